#include "addin/toolbar_addin_module.h"

#include "addin/addin_controls.h"
#include "addin/addin_host.h"
#include "addin/addin_prompts.h"
#include "addin/main_program_launch.h"
#include "addin/toolbar_options_dialog.h"
#include "addin/toolbar_values.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "platform/program_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>

#include <dlfcn.h>

using namespace AddInHostInterface;

// The pictures are compiled into the library; a program that links it whole finds them too.
static void InitAddInResources()
{
    Q_INIT_RESOURCE(addin);
}

namespace {

// Runs a handler's work; an error is the handler's to report.
template <class Work>
void Guarded(const ToolbarAddInModule& module, const QString& prefix, Work work)
{
    try {
        work();
    } catch (const std::exception& error) {
        if (module.VerboseErrors())
            ShowError(prefix + ErrorText(error));
    }
}

bool CollectsItems(int action)
{
    return action == static_cast<int>(AddInAction::AddToGroup) ||
           action == static_cast<int>(AddInAction::SendToSelection) ||
           action == static_cast<int>(AddInAction::ForwardToGroup);
}

}  // namespace

ToolbarAddInModule::ToolbarAddInModule(AddInHost& host)
    : m_host(host), m_explorerBar((InitAddInResources(), ExplorerCommandBar())), m_inspectorBar(InspectorCommandBar()),
      m_tabs(::RibbonTabs())
{
}

QString ToolbarAddInModule::AddInName() const
{
    return kAddInName;
}

void ToolbarAddInModule::ReportError(const QString& prefix, const std::exception& error) const
{
    if (m_verboseErrors)
        ShowError(prefix + ErrorText(error));
}

void ToolbarAddInModule::AddInInitialize()
{
    try {
        // A host that starts without a main window (to show one item, say) still loads the add-in.
        const int versionClass = OutlookVersionClass(m_host.Version());
        if (Explorer* explorer = m_host.ActiveExplorer())
            Instance<AddInOwner>().Window = explorer->Window();
        if (CommandBar* bar = m_host.ExplorerCommandBar())
            bar->SetUseForRibbon(UseForRibbon(versionClass));
        m_toolbarInExplorer = VendorRegReadBoolDef(ToolbarValues::kExplorer, true);
        m_toolbarInInspector = VendorRegReadBoolDef(ToolbarValues::kInspectors, true);
        m_verboseErrors = VendorRegReadBoolDef(ToolbarValues::kShowErrors, true);
        m_loadedInExplorer = m_toolbarInExplorer;
        m_loadedInInspector = m_toolbarInInspector;
        m_toolbarVisibilityChanged = true;
        ShowExplorerToolbar(m_toolbarInExplorer);
        ShowInspectorToolbar(m_toolbarInInspector);
    } catch (const std::exception& error) {
        ReportError("An error was encountered initializing the Quorvane toolbar: ", error);
    }
}

void ToolbarAddInModule::AddInStartupComplete()
{
    SyncInspectorToolbarState();
}

void ToolbarAddInModule::AddInFinalize()
{
    Instance<AddInOwner>().Window = nullptr;
    Guarded(*this, "An error was encountered closing the Quorvane toolbar: ", [this] {
        if (!m_toolbarVisibilityChanged)
            return;
        m_toolbarVisibilityChanged = false;
        if (m_toolbarInExplorer != m_loadedInExplorer)
            VendorRegWriteBool(ToolbarValues::kExplorer, m_toolbarInExplorer);
        if (m_toolbarInInspector != m_loadedInInspector)
            VendorRegWriteBool(ToolbarValues::kInspectors, m_toolbarInInspector);
        VendorRegWriteInt(ToolbarValues::kVersion, ToolbarValues::kToolbarVersionNumber);
    });
}

void ToolbarAddInModule::NewExplorer()
{
    ShowExplorerToolbar(m_toolbarInExplorer);
}

void ToolbarAddInModule::ExplorerBeforeFolderSwitch()
{
    SyncExplorerToolbarState();
}

void ToolbarAddInModule::ExplorerFolderSwitch()
{
    ShowExplorerToolbar(m_toolbarInExplorer);
    SyncInspectorToolbarState();
}

void ToolbarAddInModule::ExplorerSelectionChange()
{
    SyncInspectorToolbarState();
}

void ToolbarAddInModule::ExplorerClose()
{
    SyncExplorerToolbarState();
}

void ToolbarAddInModule::InspectorActivate()
{
    ShowInspectorToolbar(m_toolbarInInspector);
}

void ToolbarAddInModule::InspectorClose()
{
    SyncInspectorToolbarState();
}

void ToolbarAddInModule::ExplorerButtonClick(int tag)
{
    PerformAction(tag, true);
}

void ToolbarAddInModule::InspectorButtonClick(int tag)
{
    PerformAction(tag, false);
}

void ToolbarAddInModule::RibbonClick(RibbonTabKind tab, const QString& controlId)
{
    if (const auto click = RibbonClickAction(tab, controlId))
        PerformAction(click->Action, click->FromExplorer);
}

bool ToolbarAddInModule::ExplorerToolbarVisible()
{
    CommandBar* bar = m_host.ExplorerCommandBar();
    return bar && bar->Visible();
}

bool ToolbarAddInModule::InspectorToolbarVisible()
{
    CommandBar* bar = m_host.InspectorCommandBar();
    return bar && bar->Visible();
}

void ToolbarAddInModule::SetToolbarInExplorer(bool value)
{
    if (value == m_toolbarInExplorer)
        return;
    m_toolbarInExplorer = value;
    m_toolbarVisibilityChanged = true;
}

void ToolbarAddInModule::SetToolbarInInspector(bool value)
{
    if (value == m_toolbarInInspector)
        return;
    m_toolbarInInspector = value;
    m_toolbarVisibilityChanged = true;
}

void ToolbarAddInModule::ShowExplorerToolbar(bool value)
{
    Guarded(*this, "Error encountered showing the Quorvane main toolbar: ", [this, value] {
        m_expectedExplorerCommandBarVisibility = value;
        if (CommandBar* bar = m_host.ExplorerCommandBar())
            bar->SetVisible(value);
        for (const RibbonTabKind tab : {RibbonTabKind::Explorer, RibbonTabKind::ContactsExplorer}) {
            if (RibbonGroup* group = m_host.Group(tab))
                group->SetVisible(value);
        }
    });
}

void ToolbarAddInModule::ShowInspectorToolbar(bool value)
{
    Guarded(*this, "An error was encountered showing the Quorvane email toolbar: ", [this, value] {
        m_expectedInspectorCommandBarVisibility = value;
        if (CommandBar* bar = m_host.InspectorCommandBar())
            bar->SetVisible(value);
        // Showing leaves the groups of the message and contact windows as they are.
        if (value)
            return;
        for (const RibbonTabKind tab : {RibbonTabKind::EmailInspector, RibbonTabKind::ContactInspector}) {
            if (RibbonGroup* group = m_host.Group(tab))
                group->SetVisible(false);
        }
    });
}

void ToolbarAddInModule::SyncExplorerToolbarState()
{
    Guarded(*this, "An error was encountered updating the main Quorvane toolbar: ", [this] {
        int itemType = kNoFolder;
        if (Explorer* explorer = m_host.ActiveExplorer())
            itemType = explorer->CurrentFolderDefaultItemType();
        // In a folder of another kind the host hides the bar itself; that is no choice of the user's.
        const bool relevant = itemType == kMailFolder || itemType == kContactsFolder;
        const bool visible = ExplorerToolbarVisible();
        if ((relevant || visible) && visible != m_expectedExplorerCommandBarVisibility) {
            SetToolbarInExplorer(visible);
            m_expectedExplorerCommandBarVisibility = visible;
        }
    });
}

void ToolbarAddInModule::SyncInspectorToolbarState()
{
    Guarded(*this, "An error was encountered updating the Quorvane toolbar: ", [this] {
        const bool visible = InspectorToolbarVisible();
        if (visible != m_expectedInspectorCommandBarVisibility) {
            SetToolbarInInspector(visible);
            m_expectedInspectorCommandBarVisibility = visible;
        }
    });
}

void ToolbarAddInModule::ShowToolbarOptions()
{
    try {
        SyncExplorerToolbarState();
        TdlgToolbarOptions dialog(Instance<AddInOwner>().Window);
        dialog.chkExplorerToolbar->setChecked(m_toolbarInExplorer);
        dialog.chkInspectorsToolbar->setChecked(m_toolbarInInspector);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_toolbarVisibilityChanged = true;
        SetToolbarInExplorer(dialog.chkExplorerToolbar->isChecked());
        SetToolbarInInspector(dialog.chkInspectorsToolbar->isChecked());
        if (!m_toolbarInExplorer && !m_toolbarInInspector)
            RegisterAddInServer(AddInModulePath(), false);
        ShowInformation(QStringLiteral("Your changes will take effect when you restart %1").arg(kHostProgramName));
    } catch (const std::exception&) {
        ShowError("An error was encountered setting your toolbar display options.");
    }
}

void ToolbarAddInModule::PerformAction(int action, bool fromExplorer)
{
    QStringList entryIDs;
    const auto hourglass = ShowHourglass();
    const ScopedValue owner(Instance<AddInOwner>().Window, QPointer<QWidget>(QApplication::activeWindow()));
    // The last item looked at decides whether the items are messages.
    bool isMail = true;
    try {
        if (CollectsItems(action)) {
            if (fromExplorer)
                CollectSelectionEntryIDs(action, entryIDs, isMail);
            else
                CollectInspectorEntryID(entryIDs, isMail);
            if (entryIDs.isEmpty())
                return;
        }
        RunAction(action, entryIDs, isMail);
    } catch (const std::exception& error) {
        if (m_verboseErrors)
            MessageDialog({.Text = ErrorText(error), .Type = MessageType::Information, .Buttons = {Answer::Ok}});
        else
            ShowInformation("You have not made a valid selection.");
    }
}

void ToolbarAddInModule::CollectSelectionEntryIDs(int action, QStringList& entryIDs, bool& isMail)
{
    Explorer* explorer = m_host.ActiveExplorer();
    const int count = explorer ? explorer->SelectionCount() : 0;
    if (count == 0)
        throw EError("No e-mail is selected");
    for (int index = 1; index <= count; ++index) {
        // The selection is asked again for each item, as it may change under a command that runs.
        explorer = m_host.ActiveExplorer();
        const std::optional<Item> item = explorer ? explorer->SelectionItem(index) : std::nullopt;
        if (!item)
            continue;
        isMail = item->Class == kMailItemClass;
        if (IsAcceptableEntryID(item->EntryID))
            entryIDs.append(item->EntryID);
        if (!entryIDs.isEmpty() && action == static_cast<int>(AddInAction::ForwardToGroup))
            break;
    }
    if (entryIDs.isEmpty())
        throw EError("No valid EntryIDs");
}

void ToolbarAddInModule::CollectInspectorEntryID(QStringList& entryIDs, bool& isMail)
{
    QString entryID;
    if (Inspector* inspector = m_host.ActiveInspector()) {
        const Item item = inspector->CurrentItem();
        entryID = item.EntryID;
        isMail = item.Class == kMailItemClass;
    }
    if (IsAcceptableEntryID(entryID))
        entryIDs.append(entryID);
    else
        ShowInformation("This message cannot be accessed.  You will need to save it before proceeding.");
}

void ToolbarAddInModule::RunAction(int action, const QStringList& entryIDs, bool isMail)
{
    switch (static_cast<AddInAction>(action)) {
    case AddInAction::ShowProgram: return RunMainProgramCommand(u'M');
    case AddInAction::AddToGroup: return RunMainProgramCommand(isMail ? u'A' : u'B', &entryIDs);
    case AddInAction::SendToSelection: return RunMainProgramCommand(u'S', &entryIDs);
    case AddInAction::ForwardToGroup: return RunMainProgramCommand(u'F', &entryIDs);
    case AddInAction::CheckForNew: return RunMainProgramCommand(u'C');
    case AddInAction::Options: return ShowToolbarOptions();
    case AddInAction::SyncContacts: return RunMainProgramCommand(u'X');
    case AddInAction::OpenMessage: return OpenCurrentMessage();
    }
    throw EError("Unknown action");
}

void ToolbarAddInModule::OpenCurrentMessage()
{
    try {
        // Without a message window there is no message to save, and nothing is started.
        Inspector* inspector = m_host.ActiveInspector();
        if (!inspector)
            throw EError("No message window");
        if (inspector->EditorType() != kDocumentEditor)
            throw EError("Unexpected editor");
        HandOverFile file = NewHandOverFile("~Outlook.html");
        file.File->close();
        QString error;
        if (!inspector->SaveAs(file.Path, kFilteredHtmlFormat, &error)) {
            // Never handed over, so it is still ours to remove.
            file.File->remove();
            throw EError(error);
        }
        LaunchMainProgram(file.Path);
    } catch (const std::exception&) {
        ShowInformation("You have not selected a valid message.");
    }
}

void RegisterAddInServer(const QString& libraryPath, bool registerServer)
{
    QStringList arguments{"/s"};
    if (!registerServer)
        arguments.append("/u");
    arguments.append(libraryPath);
    const QString host = QFileInfo(libraryPath).absolutePath() + '/' + kHostProgramName;
    // The outcome is the registration's own to report: here it stays unknown.
    Instance<ProgramStarter>().RunAndWait({.Program = host, .Arguments = arguments});
}

QString AddInModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&AddInModulePath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
