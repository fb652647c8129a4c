/*
 * Runs the host: it owns the main window, keeps track of the inspectors, and stands between them
 * and the add-in's module. Loading makes the bars and groups from the module's tables, Start draws
 * them and announces the main window, and window events are then passed on to the module. Each
 * event and click asks Module() afresh, which gives null without an add-in or after Finish, so the
 * windows work on without one. Load the add-in before Start, because the main window gets its
 * parts there.
 */
#include "addin/host/host_session.h"

#include "addin/host/addin_library.h"
#include "addin/host/host_bars.h"
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_store.h"
#include "mailstore/store_contacts_folder.h"

#include <QApplication>
#include <QMessageBox>

using namespace AddInHostInterface;

HostSession::HostSession(const MailStore& store, const TOutlookSettings& settings)
    : m_store(store), m_settings(settings), m_explorer(std::make_unique<ExplorerWindow>(store, settings, *this))
{
}

HostSession::~HostSession()
{
    // The add-in ends while the inspectors still exist; those the user has already closed and
    // deleted read as null below.
    Finish();
    for (const QPointer<InspectorWindow>& inspector : m_inspectors)
        delete inspector.data();
}

bool HostSession::LoadAddIn(const QString& library, QString* error)
{
    return Loaded(std::make_unique<LoadedAddIn>(library, *this), error);
}

bool HostSession::LoadAddInModule(CreateFunction create, DestroyFunction destroy, QString* error)
{
    return Loaded(std::make_unique<LoadedAddIn>(create, destroy, *this), error);
}

bool HostSession::Loaded(std::unique_ptr<LoadedAddIn> addIn, QString* error)
{
    m_addIn = std::move(addIn);
    AddInModule* module = m_addIn->Module();
    // On failure the empty holder is dropped, so Module() gives null and the session can go on
    // without an add-in. The error pointer may be null.
    if (!module) {
        if (error)
            *error = m_addIn->Error();
        m_addIn.reset();
        return false;
    }
    // The handler looks the module up at each click rather than keeping the pointer, which would
    // dangle after Finish.
    m_explorerBar = std::make_unique<HostCommandBar>(HostCommandBar::Place::Explorer, module->ExplorerCommandBarTable(),
                                                     [this](int tag) {
                                                         if (AddInModule* addIn = Module())
                                                             addIn->ExplorerButtonClick(tag);
                                                     });
    m_inspectorBar = std::make_unique<HostCommandBar>(HostCommandBar::Place::Inspector,
                                                      module->InspectorCommandBarTable(), [this](int tag) {
                                                          if (AddInModule* addIn = Module())
                                                              addIn->InspectorButtonClick(tag);
                                                      });
    for (const RibbonTabTable& tab : module->RibbonTabs()) {
        const RibbonTabKind kind = tab.Kind;
        // Groups are keyed by kind, so a second tab of the same kind would replace the first one's
        // group.
        m_groups[kind] = std::make_unique<HostRibbonGroup>(tab, [this, kind](const QString& id) {
            if (AddInModule* addIn = Module())
                addIn->RibbonClick(kind, id);
        });
    }
    return true;
}

AddInModule* HostSession::Module() const
{
    // Turns null as soon as m_finished is set, while m_addIn itself still lives for the last steps
    // of Finish.
    return m_addIn && !m_finished ? m_addIn->Module() : nullptr;
}

void HostSession::Start()
{
    // The parts are drawn before the module initializes, and the window is shown before
    // NewExplorer and AddInStartupComplete tell the module of it.
    m_explorer->DrawAddIn(ExplorerParts());
    if (AddInModule* module = Module())
        module->AddInInitialize();
    m_explorer->show();
    if (AddInModule* module = Module()) {
        module->NewExplorer();
        module->AddInStartupComplete();
    }
}

HostAddInParts HostSession::ExplorerParts() const
{
    const auto group = [this](RibbonTabKind kind) {
        const auto found = m_groups.find(kind);
        // A tab kind that the add-in did not supply gives a null group, and with no add-in the bar
        // is null as well.
        return found == m_groups.end() ? nullptr : found->second.get();
    };
    return {.Bar = m_explorerBar.get(),
            .MailGroup = group(RibbonTabKind::Explorer),
            .ContactsGroup = group(RibbonTabKind::ContactsExplorer)};
}

HostAddInParts HostSession::InspectorParts() const
{
    const auto group = [this](RibbonTabKind kind) {
        const auto found = m_groups.find(kind);
        return found == m_groups.end() ? nullptr : found->second.get();
    };
    return {.Bar = m_inspectorBar.get(),
            .MailGroup = group(RibbonTabKind::EmailInspector),
            .ContactsGroup = group(RibbonTabKind::ContactInspector)};
}

// Gives a copy of the list: ExplorerClosing closes windows while it walks the result, and
// InspectorClosing removes entries from m_inspectors meanwhile.
QList<InspectorWindow*> HostSession::Inspectors() const
{
    QList<InspectorWindow*> open;
    for (const QPointer<InspectorWindow>& inspector : m_inspectors)
        if (inspector)
            open.append(inspector);
    return open;
}

bool HostSession::Open(const Item& item)
{
    InspectorWindow* inspector = nullptr;
    try {
        if (item.Class == kContactItemClass || item.Class == kDistributionListItemClass) {
            // Contacts and distribution lists are opened from the contacts folder's own path, not
            // from m_store. The folder is looked up at each opening, as it may have gone since the
            // last one.
            const auto contacts = FindStoreContactsFolder(m_settings);
            if (!contacts)
                throw EError(QStringLiteral("The contacts folder is no longer there."));
            inspector = new InspectorWindow(contacts->DiskPath, item.EntryID, *this);
        } else {
            inspector = new InspectorWindow(m_store, item.EntryID, *this);
        }
    } catch (const EError& error) {
        QMessageBox::warning(m_explorer.get(), QStringLiteral("Quorvane Add-in Host"),
                             QStringLiteral("The item cannot be opened.\n\n%1").arg(error.Message()));
        // Nothing has been added to m_inspectors yet, so a failed opening leaves the session as it
        // was.
        return false;
    }
    m_inspectors.removeIf([](const QPointer<InspectorWindow>& open) { return open.isNull(); });
    m_inspectors.append(inspector);
    // An inspector opened after Finish gets no add-in parts, because the bar and groups are gone.
    if (!m_finished)
        inspector->DrawAddIn(InspectorParts());
    // Until the window manager brings it forward, the new window is the one in front.
    m_activeInspector = inspector;
    inspector->show();
    inspector->activateWindow();
    return true;
}

Inspector* HostSession::ActiveInspector()
{
    if (m_activeInspector)
        return m_activeInspector.data();
    // With no active window on record, the inspector opened last that still exists is taken; null
    // when none does.
    for (qsizetype i = m_inspectors.size() - 1; i >= 0; --i)
        if (m_inspectors[i])
            return m_inspectors[i].data();
    return nullptr;
}

CommandBar* HostSession::ExplorerCommandBar()
{
    return m_explorerBar.get();
}

CommandBar* HostSession::InspectorCommandBar()
{
    return m_inspectorBar.get();
}

RibbonGroup* HostSession::Group(RibbonTabKind tab)
{
    const auto found = m_groups.find(tab);
    return found == m_groups.end() ? nullptr : found->second.get();
}

void HostSession::ExplorerActivated()
{
    if (AddInModule* module = Module())
        module->ExplorerActivate();
}

void HostSession::ExplorerBeforeFolderSwitch()
{
    if (AddInModule* module = Module())
        module->ExplorerBeforeFolderSwitch();
}

void HostSession::ExplorerFolderSwitched()
{
    if (AddInModule* module = Module())
        module->ExplorerFolderSwitch();
}

void HostSession::ExplorerSelectionChanged()
{
    if (AddInModule* module = Module())
        module->ExplorerSelectionChange();
}

void HostSession::ExplorerClosing()
{
    // The main window ends the program: the inspectors close first, then the add-in ends while the main window is
    // still there.
    for (InspectorWindow* inspector : Inspectors())
        inspector->close();
    // Comes before Finish, after which Module() is null and the module could no longer be told.
    if (AddInModule* module = Module())
        module->ExplorerClose();
    Finish();
}

void HostSession::InspectorActivated(InspectorWindow* inspector)
{
    m_activeInspector = inspector;
    if (AddInModule* module = Module())
        module->InspectorActivate();
}

void HostSession::InspectorClosing(InspectorWindow* inspector)
{
    // While the module handles InspectorClose, ActiveInspector must give the window that is
    // closing, even if another was in front.
    m_activeInspector = inspector;
    if (AddInModule* module = Module())
        module->InspectorClose();
    m_inspectors.removeIf([inspector](const QPointer<InspectorWindow>& open) { return open == inspector; });
    // Cleared so that ActiveInspector falls back to the newest inspector left, until one is
    // activated.
    m_activeInspector = nullptr;
}

void HostSession::Finish()
{
    // ExplorerClosing and the destructor both call this, so the second call must do nothing.
    if (m_finished)
        return;
    if (AddInModule* module = Module())
        module->AddInFinalize();
    // Set after AddInFinalize, which still needs Module(), and before the drawings go, so that
    // window events set off by their removal no longer reach the module.
    m_finished = true;
    // Every button is temporary: nothing of the add-in stays drawn once it is gone.
    m_groups.clear();
    // The bars and groups refer to the module's tables, so they go before the module is destroyed.
    m_explorerBar.reset();
    m_inspectorBar.reset();
    if (m_addIn)
        m_addIn->DestroyModule();
    // Unloads the library, now that the module is destroyed.
    m_addIn.reset();
}
