// The rules by which the main window shows, enables, checks and captions its commands for the display mode, the
// member grid's selection and the settings. They hold no state: every update recomputes them.

#include "app/email_software.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/tables/member_table.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "sending/sending_limits.h"
#include "sending/sms_address.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/ribbon.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/file_menu.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/properties_panel.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/ribbon_pages.h"

#include <QAction>
#include <QApplication>

#include <map>

namespace {

bool SendingRestrictionsInForce()
{
    return Instance<TSendingRestrictions>().IsActive() || Instance<SendingLimits>().TimeRestriction.Enabled;
}

// The domain as the block caption shows it: every label after "@", the first letter upper-cased.
QString CaptionDomain(const QString& email)
{
    QString domain = email.mid(email.indexOf('@') + 1).trimmed();
    if (!domain.isEmpty())
        domain[0] = domain[0].toUpper();
    return domain;
}

}  // namespace

ActionState ActionCatalogue::ReadState() const
{
    ActionState state;
    state.WindowVisible = m_window.isVisible();
    state.Mode = m_window.Display().GetDisplayMode();
    state.DatabaseOpen = dmQV().DatabaseOpen;
    state.ClipboardHasText = m_clipboardHasText;
    state.MemberPanelWanted = m_window.Properties().MemberPropertiesVisible();
    state.TaskPanelWanted = m_window.Properties().SendTaskPropertiesVisible();
    if (IsMemberMode(state.Mode)) {
        state.Selected = m_window.Members().SelectionCount();
        state.ModeHasGrid = true;
        state.MemberGridBound = m_window.Members().DataSourceAttached();
    } else {
        state.ModeHasGrid = m_window.Display().GetActiveGrid() != nullptr;
    }
    const Table& members = dmQV().tblMain;
    if (state.Selected == 1 && members.Active() && !members.IsEmpty()) {
        state.MemberEmail = members.Get(Member::Email);
        state.MemberPhone = members.Get(Member::Phone);
        state.MemberMobile = members.Get(Member::Mobile);
        state.MemberSendRights = members.Get(Member::SendRights);
        state.MemberVacation = members.Get(Member::Vacation);
    }

    TVtjvCheckTreeView* mainTree = m_window.Groups().TreeView();
    TVtjvCheckTreeView* tree = GetGroupActionTree();
    if (tree) {
        state.GroupTreeActions = tree != mainTree || state.Mode == dmGroups;
        state.GroupItemChosen = state.GroupTreeActions && !tree->selectedItems().isEmpty();
    } else if (state.Mode == dmGroupDetail) {
        state.GroupItemChosen = !Instance<StatisticsPage>().CurrentGroupName().isEmpty();
    }
    if (state.Mode == dmGroups && mainTree) {
        QString names;
        state.GroupsChosen = m_window.Groups().GetCheckedGroupNames(names) > 0 || !mainTree->selectedItems().isEmpty();
    }
    return state;
}

TVtjvCheckTreeView* ActionCatalogue::GetGroupActionTree() const
{
    // The main window counts as active while no window is, as when the program runs without a desktop.
    const QWidget* active = QApplication::activeWindow();
    if ((!active || active == &m_window) && m_window.Display().GetDisplayMode() == dmGroups)
        return m_window.Groups().TreeView();
    return m_groupActionTree;
}

void ActionCatalogue::ActionListUpdate()
{
    ApplyRules(ReadState());
}

void ActionCatalogue::ScheduleUpdate()
{
    if (m_updateTimer && !m_updateTimer->isActive())
        m_updateTimer->start();
}

void ActionCatalogue::UpdateToolbarButtons()
{
    const ActionState state = ReadState();
    SetVisible("actISPLimits", SendingRestrictionsInForce());
    m_window.File().UpdateFileMenu();
    ApplyNewEmailCaption(state);
    const bool sendingGraph = Instance<TProgramSettings>().SendingGraphInInfoMode;
    Action("actMainGraphShowMembership")->setChecked(!sendingGraph);
    Action("actMainGraphShowSending")->setChecked(sendingGraph);
    ApplyRules(state);
    m_window.Alphabet().UpdateAlphabetBar();
    m_window.Properties().UpdatePropertiesPanel();
    m_window.Pages().SetGroupVisible("tpnGroupDisplay", state.Mode == dmGroupDetail);
    m_window.Pages().RefreshGroups();
    // The colour style follows the setting, which the settings load and the Options dialog change.
    if (const int style = Instance<TProgramSettings>().UIStyle; style != m_window.Menus().GetUIStyle())
        m_window.Menus().SetUIStyle(style);
    // So does the automatic search of the group panel.
    if (const bool immediately = Instance<TProgramSettings>().AutomaticSearching;
        immediately != m_window.Groups().GroupsApplyImmediately())
        m_window.Groups().SetGroupsApplyImmediately(immediately);
}

void ActionCatalogue::ApplyNewEmailCaption(const ActionState& state)
{
    QString caption = "New Email to Mailing List...";
    if (state.Mode == dmGroups && state.GroupsChosen)
        caption = "New Email to Selected Groups...";
    else if ((state.Mode == dmFilterSearch || state.Mode == dmOtherFilters) && state.MemberGridBound)
        caption = "New Email to Displayed Members...";
    Action("actNewEmail")->setText(caption);
}

void ActionCatalogue::ApplyEmailSoftware(int kind)
{
    const bool mailProgram = kind == int(EmailSoftwareKind::Outlook);
    SetVisible("actAddMemberToContacts", mailProgram);
    SetVisible("actFindMemberInOutlook", mailProgram);
    const EmailSoftwareActionKinds kinds = EmailSoftwareActions(kind);
    SetAddressBookAction(kinds.AddressBook);
    SetAddFromMailAction(kinds.Mail);
}

void ActionCatalogue::SetAddressBookAction(int kind)
{
    static const std::map<int, const char*> captions = {{0, "Add from Outlook Contacts..."},
                                                        {1, "Add from Windows Address Book..."},
                                                        {2, "Add from Eudora Address Book..."},
                                                        {4, "Add from Windows Contacts..."}};
    if (const auto caption = captions.find(kind); caption != captions.end())
        Action("actAddFromAddressBook")->setText(caption->second);
    SetVisible("actAddFromAddressBook", kind == 1 || kind == 2 || kind == 4);
    SetVisible("actSyncWithOutlook", kind == 0);
}

void ActionCatalogue::SetAddFromMailAction(int kind)
{
    QAction* action = Action("actAddFromOutlook");
    const auto set = [action](const char* caption, const char* hint) {
        action->setText(caption);
        action->setToolTip(hint);
        action->setStatusTip(hint);
    };
    SetVisible("actAddFromOutlook", kind != 3);
    if (kind == 0)
        set("Add from Outlook",
            "Retrieve addresses from messages in your Outlook folders and add or remove them from your mailing list");
    else if (kind == 1)
        set("Add from OE", "Retrieve addresses from messages in your Outlook Express folders and add or remove them "
                           "from your mailing list");
    else if (kind == 2 && Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::WindowsMail)
        set("Add from Windows Mail", "Retrieve addresses from messages in your Windows Mail Inbox and add or remove "
                                     "them from your mailing list");
    else if (kind == 2)
        set("Add from Email", "Retrieve addresses from messages in the Inbox of your email software and add or remove "
                              "them from your mailing list");
}

void ActionCatalogue::RefreshProvided()
{
    for (const ActionDefinition& definition : ActionTable()) {
        const bool provided = Provided(definition.Name);
        bool& known = m_provided[definition.Name];
        if (provided == known)
            continue;
        known = provided;
        // A page or dialog came or went: its commands take their designed visibility again, or hide.
        Action(definition.Name)->setVisible(provided && !definition.Hidden);
    }
}

void ActionCatalogue::ApplyRules(const ActionState& s)
{
    // 1. Nothing is seen: the rules wait for the window to show.
    if (!s.WindowVisible)
        return;
    RefreshProvided();
    const auto enable = [this](const char* name, bool enabled) { Action(name)->setEnabled(enabled); };
    const auto check = [this](const char* name, bool checked) { Action(name)->setChecked(checked); };
    const auto caption = [this](const char* name, const QString& text) { Action(name)->setText(text); };
    const TProgramSettings& settings = Instance<TProgramSettings>();
    const TDatabaseSettings& database = Instance<TDatabaseSettings>();
    const bool memberMode = IsMemberMode(s.Mode);
    const bool taskMode = IsSendingTaskMode(s.Mode);
    const bool one = memberMode && s.Selected == 1;
    const bool any = memberMode && s.Selected >= 1;
    const bool several = memberMode && s.Selected > 1;

    // 2. Retrieval and adding addresses.
    enable("actCheckForNew", s.DatabaseOpen);
    enable("actAddAddresses", s.DatabaseOpen);
    enable("actAddFromOutlook", s.DatabaseOpen && Instance<TEmailSoftwareSetting>().EmailSoftware != 0);
    enable("actPasteAddresses", s.DatabaseOpen && s.ClipboardHasText);
    ApplyEmailSoftware(Instance<TEmailSoftwareSetting>().EmailSoftware);

    // 3. E-mail and SMS to the selection.
    SetVisible("actSMSToSelection", settings.EnableSMSSending);
    enable("actEmailToSelection", any);
    enable("actSMSToSelection", any);
    caption("actEmailToSelection", one ? "Email Member..." : "New Email to Selection...");
    caption("actSMSToSelection", one ? "SMS to Member..." : "New SMS to Selection...");

    // 4. A call needs a number that can be dialled.
    enable("actPhoneMember",
           s.DatabaseOpen && one && (IsValidPhoneNumber(s.MemberPhone) || IsValidPhoneNumber(s.MemberMobile)));

    // 5. Grid sorting and columns.
    enable("actGridSorting",
           memberMode || taskMode || ((IsHistoryMode(s.Mode) || IsStatisticsMode(s.Mode)) && s.ModeHasGrid));
    enable("actGridColumns", memberMode || taskMode);

    // 6. Panels of the View page.
    SetVisible("actGroupPanelPosition", s.Mode == dmGroups);
    check("actShowAlphabetToolbar", s.Mode == dmAllMembers || settings.AlphabetToolbarVisible);
    enable("actShowAlphabetToolbar", s.Mode >= dmGroups && s.Mode <= dmOtherFilters);
    check("actShowMemberProperties", s.MemberPanelWanted);
    enable("actShowMemberProperties", memberMode);
    check("actShowTaskProperties", s.TaskPanelWanted);
    enable("actShowTaskProperties", taskMode);

    // 7. Commands on the selected members, and the block captions.
    for (const char* name : {"actBlockMember", "actBlockDomain", "actEditMember", "actGroupMembership",
                             "actSendingRights", "actVacationMode"})
        enable(name, any);
    if (one) {
        caption("actBlockMember", Format("Block address: %s", s.MemberEmail));
        caption("actBlockDomain", Format("Block domain: %s", CaptionDomain(s.MemberEmail)));
    } else if (several) {
        caption("actBlockMember", Format("Block %s selected addresses", FormatThousands(s.Selected)));
        caption("actBlockDomain", Format("Block domains of %s selected members", FormatThousands(s.Selected)));
    } else {
        caption("actBlockMember", "Block address");
        caption("actBlockDomain", "Block domain");
    }

    // 8.
    for (const char* name : {"actAddHistory", "actSendingResultHeader", "actSetUndeliverable", "actSetReadMessage",
                             "actSetResponseReceived", "actRemoveMember", "actCopyAddresses", "actAddMemberToContacts",
                             "actFindMemberInOutlook", "actMemberMoreFunctions"})
        enable(name, any);

    // 9. Commands that only make sense for several members.
    SetVisible("actResetBounces", several && settings.ShowAdvancedMenuItems);
    SetVisible("actCapitalizeNames", several);
    SetVisible("actUpdateField", several);
    SetVisible("actFindDuplicates", database.AllowDuplicateEmailAddresses);
    enable("actFindDuplicates", several);

    // 10. The member commands belong to the member modes.
    SetVisible("actSendingRights", Instance<TMemberSendingOptions>().AllowMemberSending && memberMode);
    for (const char* name :
         {"actGroupMembership", "actVacationMode", "actMemberMoreFunctions", "actEditMember", "actRemoveMember"})
        SetVisible(name, memberMode);
    // The line parts the large member buttons from the small ones, so it goes when none of those is there.
    const bool largeMemberButtons = Action("actNewMember")->isVisible() || Action("actEditMember")->isVisible() ||
                                    Action("actRemoveMember")->isVisible();
    m_window.Pages().SetSeparatorVisible("sepMemberPanel", memberMode && largeMemberButtons);

    // 11. The current member's states.
    check("actMemberCanSend", one && s.MemberSendRights);
    check("actMemberCannotSend", one && !s.MemberSendRights);
    check("actVacationModeOn", one && s.MemberVacation);
    check("actVacationModeOff", one && !s.MemberVacation);
    check("actVacationMode", Action("actVacationModeOn")->isChecked());

    // 12. Group commands.
    for (const char* name : {"actEditGroup", "actNewSubGroup", "actDeleteGroup"})
        enable(name, s.GroupItemChosen);
    SetVisible("actNewSubGroup", database.AllowSubGroups);
    SetVisible("actGroupsFindGroup", database.AllowSubGroups);
    for (const char* name : {"actGroupsSelectAll", "actGroupsDeselectAll", "actGroupsSkipAll", "actGroupsFindGroup"})
        enable(name, s.GroupTreeActions);

    // 13.
    SetVisible("actCloseToTray", LifeCycle().CloseToTray);
    SetVisible("actExportGroupTree", s.Mode == dmGroupDetail && database.AllowSubGroups);

    // 14. Finding and new messages need a list.
    for (const char* name : {"actQuickFind", "actFindMember", "actNewEmail", "actNewSMS"})
        enable(name, s.DatabaseOpen);
    SetVisible("actNewSMS", settings.EnableSMSSending);
    enable("actQuickAlphaSelector", s.ModeHasGrid);

    // 15. The task grid sets the task commands itself.
    if (taskMode)
        Instance<SendingTasksPage>().UpdateTaskActions();
    SetVisible("actExportSendingTasks", s.DatabaseOpen && taskMode);

    // 16. So does the history page for its visible tab.
    if (IsHistoryMode(s.Mode))
        Instance<HistoryPage>().UpdateActions();

    // 17. Ribbon groups of the mode.
    const bool chartView = s.Mode >= dmGroupCloud && s.Mode <= dmSendingActivityGraph;
    m_window.Pages().SetGroupVisible("tpnStatistics", chartView);
    m_window.Pages().SetGroupVisible("tpnStatisticsPeriod", chartView);
    m_window.Pages().SetGroupVisible("tpnDisplay", !chartView);
    m_window.Pages().SetGroupVisible("tpnMainGraph", s.Mode == dmHome);
    m_window.Pages().SetGroupVisible("tpnMainGraphOnHome", s.Mode == dmHome);

    // 18.
    caption("actSupportPage", "Support Forum");
    Action("actSupportPage")
        ->setToolTip("Go the Support Forum to discuss Quorvane with the Vantorel team and other users");

    // 19.
    m_window.QuickAccess().UpdateQuickButtons();

    // 20. The member page's button keeps its short caption, whatever the command's own.
    Action("actSendingRights")->setIconText("Send Rights");

    m_window.Pages().RefreshGroups();
}
