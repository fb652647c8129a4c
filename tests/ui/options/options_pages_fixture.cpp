/*
 * Runs the options pages through a dialog's life inside a plain window: the constructor makes each
 * page and its tab, Open copies the option lists and loads the pages, and Ok checks, writes back
 * and copies the lists out. Open has to come before Ok, because the working lists start empty and
 * Ok would store them that way.
 */
#include "tests/ui/options/options_pages_fixture.h"

#include "foundation/word_list.h"
#include "ui/options/options_dialog.h"

#include <QVBoxLayout>

TestOptionsDialog::TestOptionsDialog()
{
    const OptionsPageFactories factories = StandardOptionsPages();
    m_window.setWindowTitle("Options");
    m_tabs = new QTabWidget(&m_window);
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_tabs);
    for (int i = 0; i < kOptionsPageCount; ++i) {
        m_pages[i] = factories[i](*this);
        m_tabs->addTab(m_pages[i].get(), m_pages[i]->Caption());
    }
    m_window.resize(820, 640);
}

void TestOptionsDialog::UpdateTabPictures()
{
    ++TabPictureUpdates;
    for (int i = 0; i < kOptionsPageCount; ++i)
        if (m_pages[i])
            m_pictures[i] = m_pages[i]->TabPictureOn();
}

void TestOptionsDialog::Open()
{
    m_loaded = false;
    for (int list = 0; list < int(m_lists.size()); ++list)
        m_lists[size_t(list)] = OptionListEntries(OptionsList(list));
    for (auto& page : m_pages)
        page->Load();
    // Raised between the two loops: a page asking Loaded() during any Load is told false, and
    // during any AfterLoad true.
    m_loaded = true;
    for (auto& page : m_pages)
        page->AfterLoad();
    UpdateTabPictures();
}

bool TestOptionsDialog::Ok()
{
    m_stoppedAt.reset();
    // The check is the outer loop, so a later page failing an earlier check stops OK before an
    // earlier page failing a later one.
    for (int check = int(OptionsCheck::InvalidGroupActions); check <= int(OptionsCheck::MemberRules); ++check)
        for (auto& page : m_pages)
            switch (page->Check(OptionsCheck(check))) {
            case CheckResult::Pass: break;
            // Differs from Stop only in bringing the page forward; both record the check and
            // return before anything is written back.
            case CheckResult::StopAtPage: ActivatePage(page->Index()); [[fallthrough]];
            case CheckResult::Stop: m_stoppedAt = OptionsCheck(check); return false;
            }
    for (int piece = int(OptionsWriteBack::MemberSendingSource); piece <= int(OptionsWriteBack::InterfaceAndTracking);
         ++piece)
        for (auto& page : m_pages)
            page->WriteBack(OptionsWriteBack(piece));
    for (int list = 0; list < int(m_lists.size()); ++list)
        OptionListObject(OptionsList(list)).SetEntries(m_lists[size_t(list)]);
    return true;
}

QString OptionsScreenshot(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}
