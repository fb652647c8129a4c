/*
 * Puts the pages into a bare tab widget and takes them through loading, checking and writing back.
 * Load has to run before Ok, because Ok stores the two working lists that Load fills. A failed
 * check shows its page and ends Ok with the option objects untouched by the write-back.
 */
#include "tests/ui/options/options_pages_host.h"

#include "foundation/mail_processing_options.h"
#include "platform/program_state.h"

namespace {

using Factory = std::unique_ptr<OptionsPage> (*)(OptionsDialogContext&);
// The position here becomes both the tab number and the slot in m_pages, and Page() and
// ActivatePage() cast an OptionsPageIndex to that number, so the order has to follow that
// enumeration.
constexpr Factory kFactories[kOptionsPageCount] = {
    MakeGroupsPage,   MakeEmailProcessingPage, MakeOptInPage,         MakeAutoEmailsPage,
    MakeSendingPage,  MakeIspLimitsPage,       MakeMemberSendingPage, MakeCommandsPage,
    MakeBlockingPage, MakeDeliveryFailurePage, MakeDatabasePage,      MakeOtherPage,
};

}  // namespace

OptionsPagesHost::OptionsPagesHost()
{
    m_tabs.setObjectName("pgcOptions");
    for (int i = 0; i < kOptionsPageCount; ++i) {
        m_pages[size_t(i)] = kFactories[i](*this);
        m_tabs.addTab(m_pages[size_t(i)].get(), m_pages[size_t(i)]->Caption());
    }
}

OptionsPagesHost::~OptionsPagesHost()
{
    // The pages belong to the host, not to the tab control.
    for (auto& page : m_pages)
        page->setParent(nullptr);
}

void OptionsPagesHost::Load()
{
    m_loaded = false;
    // Only these two lists are copied in and out. WorkingList() on another key creates an empty
    // list in the map, which Ok never stores.
    m_lists[OptionsList::BlockedTexts] = Instance<TBlockingOptions>().ExceptionList.Entries();
    m_lists[OptionsList::OutOfOfficeSubjects] = Instance<TBounceOptions>().OutOfOfficeWords.Entries();
    for (auto& page : m_pages)
        page->Load();
    m_loaded = true;
    for (auto& page : m_pages)
        page->AfterLoad();
}

bool OptionsPagesHost::Ok()
{
    for (int check = 0; check <= int(OptionsCheck::MemberRules); ++check)
        for (auto& page : m_pages)
            if (page->Check(OptionsCheck(check)) != CheckResult::Pass) {
                m_tabs.setCurrentWidget(page.get());
                return false;
            }
    for (int piece = 0; piece <= int(OptionsWriteBack::InterfaceAndTracking); ++piece)
        for (auto& page : m_pages)
            page->WriteBack(OptionsWriteBack(piece));
    Instance<TBlockingOptions>().ExceptionList.SetEntries(m_lists[OptionsList::BlockedTexts]);
    Instance<TBounceOptions>().OutOfOfficeWords.SetEntries(m_lists[OptionsList::OutOfOfficeSubjects]);
    return true;
}
