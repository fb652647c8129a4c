/*
 * Builds the ribbon from a constant table in which pages hold groups and groups hold buttons, and
 * each button is tied by name to a command of the action catalogue. Build walks the table once and
 * files what it makes under object names, and the lookups then read those maps. Group visibility
 * takes two steps: SetGroupVisible records what the caller wants, and RefreshGroups weighs that
 * against the commands that are visible at the time. Before Build has run the maps are empty, so
 * the lookups give null and the setters do nothing.
 */
#include "ui/main/ribbon_pages.h"

#include "app/program_start.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/sending_limits.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

using Size = RibbonButtonSize;

/// One button of a group: its command, its size, and the menu that it drops down.
struct ButtonSpec {
    const char* Action;  ///< "-" for a line, named by Menu.
    Size ButtonSize = Size::Small;
    // Null gives the button no menu. For a line, Build files the separator under this text instead
    // of looking up a menu.
    const char* Menu = nullptr;
    /// With a menu: true when the button only drops it down, as the heading commands do.
    bool MenuOnly = false;
};

// Name is the key for Group, SetGroupVisible and m_wanted, so it must be unique over all pages and
// not just within one. That is why the two "Home Graph" groups share a title but not a name.
struct GroupSpec {
    const char* Name;
    const char* Title;
    int Picture;
    // An initializer_list does not own its elements, so entries belong directly in the braces of
    // kPages, where they live as long as the table.
    std::initializer_list<ButtonSpec> Buttons;
    const char* OptionAction = nullptr;  ///< The command of the group's option button.
};

// Name is the key that Tab looks up, and Title is what the ribbon gets to show.
struct PageSpec {
    const char* Name;
    const char* Title;
    std::initializer_list<GroupSpec> Groups;
};

// Pages, groups and buttons are added in the order given here. The ampersand marks the key letter
// in Qt's manner: "H&istory" takes the i because "&Home" already has the h. A command may stand in
// several groups, as actISPLimits does under Sending Task and Tools.
const PageSpec kPages[] = {
    {"tabHome",
     "&Home",
     {
         {"tpnMailingList",
          "Mailing List",
          8,
          {{"actCheckForNew", Size::Large},
           {"actAddAddresses", Size::Large, "popAddAddresses"},
           {"actAddFromOutlook", Size::Small, "popAddAddresses"},
           {"actPasteAddresses"},
           {"actSyncWithOutlook"}}},
         {"tpnCommunicate",
          "Communicate",
          26,
          {{"actNewEmail", Size::Large, "popCommunicate"},
           {"actNewSMS", Size::Large},
           {"actPrintLetters"},
           {"actPrintLabels"},
           {"actPhoneMember"}}},
         {"tpnMember",
          "Member",
          128,
          {{"actNewMember", Size::Large},
           {"actEditMember", Size::Large},
           {"actRemoveMember", Size::Large, "popRemoveMember"},
           {"actBlockMember"},
           {"actBlockDomain"},
           {"-", Size::Large, "sepMemberPanel"},
           {"actGroupMembership"},
           {"actSendingRights", Size::Small, "popSendingRights", true},
           {"actVacationMode", Size::Small, "popVacation", true},
           {"actEmailToSelection"},
           {"actMemberMoreFunctions", Size::Small, "popMemberOther", true}}},
         {"tpnFind", "Find", 35, {{"actFindMember", Size::Large, "popFind"}, {"actReplace"}}},
         {"tpnMainGraphOnHome",
          "Home Graph",
          50,
          {{"actMainGraphShowMembership"}, {"actMainGraphShowSending"}, {"actMainGraphSettings"}}},
     }},
    {"tabSendingTask",
     "&Sending Task",
     {
         {"tpnSendingTask",
          "Sending Task",
          131,
          {{"actTaskProperties", Size::Large},
           {"actSendTaskNow", Size::Large, "popSendNow"},
           {"actPauseTask", Size::Large, "popPauseTask"},
           {"actEditTaskSchedule"},
           {"actEditTaskMessage"},
           {"actSendWithoutISPLImits"},
           {"actDeleteTask"},
           {"actArchiveTask"},
           {"actUnarchiveTask"},
           {"actExportSendingTasks"},
           {"actISPLimits"}}},
     }},
    {"tabHistory",
     "H&istory",
     {
         {"tpnHistory",
          "History",
          104,
          {{"actErrorReprocess", Size::Large, "popErrors", true},
           {"actDoubleOptReprocess", Size::Large, "popDoubleOpt", true},
           {"actDoubleOptEdit"},
           {"actRemovedReprocess", Size::Large, "popRemovals", true},
           {"actRemovedRestore"},
           {"actRemovedViewRemoval"},
           {"actVacationLogMode", Size::Large, "popVacationLog", true},
           {"actSendLogResendMessage"},
           {"actSendLogFindRecipients"},
           {"actSendLogFindResponses"},
           {"actHistoryViewEntry"},
           {"actHistoryEditEntry"},
           {"actHistoryViewMessage"},
           {"actHistoryCopyRecords"},
           {"actHistoryCopyAddresses"},
           {"actHistoryDelete"},
           {"actHistoryPreviousMonth"},
           {"actHistoryNextMonth"}}},
     }},
    {"tabGroup",
     "&Group",
     {
         {"tpnGroup",
          "Groups",
          18,
          {{"actNewGroup", Size::Large, "popGroups"},
           {"actNewSubGroup"},
           {"actEditGroup"},
           {"actDeleteGroup"},
           {"actBulkAddGroups"},
           {"actGroupList"},
           {"actExportGroupTree"}},
          "actGroupList"},
         {"tpnGroupSelection",
          "Selection",
          95,
          {{"actGroupsSelectAll"}, {"actGroupsDeselectAll"}, {"actGroupsSkipAll"}, {"actGroupsFindGroup"}}},
         {"tpnGroupDisplay",
          "Group Display",
          116,
          {{"actStatisticsGroupColumns"}, {"actStatisticsHideEmpty"}},
          "actGroupList"},
     }},
    {"tabTools",
     "&Tools",
     {
         {"tpnTools", "Tools", 12, {{"actValidate", Size::Large}, {"actISPLimits"}, {"actOptions"}}},
         {"tpnSupport",
          "Help and Support",
          121,
          {{"actQuickStartGuide", Size::Large},
           {"actEmailSupport"},
           {"actSupportPage"},
           {"actFAQ"},
           {"actVantorelWebSite"},
           {"actCheckForUpdates"},
           {"actAboutQVN"}}},
     }},
    {"tabView",
     "&View",
     {
         {"tpnDisplay",
          "Display",
          17,
          {{"actShowAlphabetToolbar"},
           {"actShowMemberProperties"},
           {"actShowTaskProperties"},
           {"actGridSorting", Size::Small, "popGridSorting", true},
           {"actGridColumns", Size::Small, "popGridColumns", true},
           {"actGroupPanelPosition", Size::Small, "popGroupPanelPosition", true}}},
         {"tpnMainGraph",
          "Home Graph",
          50,
          {{"actMainGraphShowMembership"}, {"actMainGraphShowSending"}, {"actMainGraphSettings"}}},
         {"tpnStatistics",
          "Graphs and Charts",
          191,
          {{"actShowResponses"},
           {"actShowBounces"},
           {"actShowDeletes"},
           {"actShowLegend"},
           {"actStackColumns"},
           {"actRotateLabels"},
           {"actTimeScale", Size::Small, "popTimeScale", true},
           {"actChartStyle", Size::Small, "popChartStyle", true}}},
         {"tpnStatisticsPeriod",
          "Date Range",
          111,
          {{"actStatisticsPrevious", Size::Large}, {"actStatisticsNext", Size::Large}}},
     }},
};

// The buttons that keep names of their own, which the rules and the other parts reach them by.
const QHash<QString, QString> kButtonNames = {
    {"tpnMainGraphOnHome/actMainGraphShowMembership", "btnShowMembershipGraphOnHome"},
    {"tpnMainGraphOnHome/actMainGraphShowSending", "btnShowSendingGraphOnHome"},
    {"tpnFind/actFindMember", "btnFind"},
    {"tpnMember/actSendingRights", "btnSendingRights"},
};

}  // namespace

// Only the reference is taken here; the ribbon, the actions and the menus are first asked for in
// Build.
RibbonPages::RibbonPages(MainWindow& window) : m_window(window) {}
// The maps hold plain pointers, so the destructor deletes none of the widgets.
RibbonPages::~RibbonPages() = default;

// Meant for a single call: a second one would add the pages again and point the maps at the new
// ones.
void RibbonPages::Build()
{
    Ribbon& ribbon = m_window.RibbonBar();
    ActionCatalogue& actions = m_window.Actions();
    for (const PageSpec& pageSpec : kPages) {
        RibbonPage* page = ribbon.AddPage(pageSpec.Title, pageSpec.Name);
        m_pages.insert(pageSpec.Name, page);
        for (const GroupSpec& groupSpec : pageSpec.Groups) {
            RibbonGroup* group = page->AddGroup(groupSpec.Title, PictureIcon(groupSpec.Picture), groupSpec.Name);
            m_groups.insert(groupSpec.Name, group);
            // A group counts as wanted until SetGroupVisible says otherwise, so at first
            // RefreshGroups goes by the commands alone.
            m_wanted.insert(groupSpec.Name, true);
            for (const ButtonSpec& spec : groupSpec.Buttons) {
                // The text is wrapped in a QString because comparing two char pointers would
                // compare addresses. A line ignores its size and takes its key from Menu, so the
                // one in tpnMember is filed as "sepMemberPanel".
                if (QString(spec.Action) == "-") {
                    m_separators.insert(spec.Menu, group->AddSeparator());
                    continue;
                }
                QMenu* menu = spec.Menu ? m_window.Menus().Menu(spec.Menu) : nullptr;
                QToolButton* button =
                    group->AddAction(actions.Action(spec.Action), spec.ButtonSize, menu,
                                     spec.MenuOnly ? RibbonMenuMode::MenuOnly : RibbonMenuMode::ActionAndMenu);
                // The group is part of the key because the same command can have a button in two
                // groups. "tpnFind/actFindMember" becomes "btnFind", while a key that is not in
                // kButtonNames leaves the button's name as it is.
                const QString key = QString(groupSpec.Name) + '/' + spec.Action;
                if (kButtonNames.contains(key))
                    button->setObjectName(kButtonNames.value(key));
                // This has to follow the renaming, since the key is read back from the button. Two
                // buttons with the same object name leave only the later one in the map.
                m_buttons.insert(button->objectName(), button);
            }
            if (groupSpec.OptionAction)
                group->SetOptionAction(actions.Action(groupSpec.OptionAction));
        }
    }
    // The sending page's options open the limits while they hold sending back, else the sending options.
    auto* sendingOptions = new QAction("Sending Options", &m_window);
    // This action is made here and not taken from the catalogue; the window is its parent and
    // deletes it.
    sendingOptions->setObjectName("actSendingTaskOptions");
    QObject::connect(sendingOptions, &QAction::triggered, &m_window, [] {
        // Both flags are read at each click, not once in Build, so a changed setting counts at
        // once. Either of them is enough to pass 5 instead of 4.
        const bool limited =
            Instance<TSendingRestrictions>().IsActive() || Instance<SendingLimits>().TimeRestriction.Enabled;
        LifeCycle().DisplayOptions(true, limited ? 5 : 4, false);
    });
    // The result is used without a test for null, so the name must stay the same as in kPages.
    m_groups.value("tpnSendingTask")->SetOptionAction(sendingOptions);
    // Pages of later modes appear when the display update shows them.
    ribbon.SetPageVisible(Tab("tabSendingTask"), false);
    ribbon.SetPageVisible(Tab("tabHistory"), false);
    SetupToolbarPager(ribbon, true);
}

// Gives null for a name that is not in the table, as Group and Button do too.
RibbonPage* RibbonPages::Tab(const QString& objectName) const
{
    return m_pages.value(objectName);
}

RibbonGroup* RibbonPages::Group(const QString& objectName) const
{
    return m_groups.value(objectName);
}

// Goes by the object name after the renaming in Build, so the Find button is reached as "btnFind"
// and not by its command.
QToolButton* RibbonPages::Button(const QString& objectName) const
{
    return m_buttons.value(objectName);
}

// Only records the wish; nothing changes on the screen until RefreshGroups runs. Unknown names are
// dropped, which keeps m_wanted to the keys of m_groups.
void RibbonPages::SetGroupVisible(const QString& objectName, bool visible)
{
    if (!m_groups.contains(objectName))
        return;
    m_wanted[objectName] = visible;
}

// Unlike the groups, a separator changes at once. An unknown name does nothing.
void RibbonPages::SetSeparatorVisible(const QString& objectName, bool visible)
{
    if (QAction* separator = m_separators.value(objectName))
        separator->setVisible(visible);
}

// Reads the commands as they stand, so it belongs after the calls that show or hide them and after
// SetGroupVisible.
void RibbonPages::RefreshGroups()
{
    bool changed = false;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        const QList<QAction*> commands = it.value()->GroupActions();
        // One visible command is enough to keep a group; a separator does not count, or a lone
        // line could hold an empty group open.
        const bool any = std::any_of(commands.begin(), commands.end(), [](const QAction* action) {
            return !action->isSeparator() && action->isVisible();
        });
        // Both conditions must hold: a wanted group goes when all its commands are hidden, and an
        // unwanted one stays away whatever it holds.
        const bool visible = m_wanted.value(it.key(), true) && any;
        // Hidden being equal to the wanted visibility means that the state has to flip. isHidden
        // tells the group's own state, whereas isVisible would also be false on a page that is not
        // in front.
        if (it.value()->isHidden() == visible) {
            it.value()->setVisible(visible);
            changed = true;
        }
    }
    // The lines between the groups follow at once, not with the next layout pass.
    if (changed) {
        // All pages are arranged, because the flag does not say which page the changed group is
        // on.
        for (RibbonPage* page : m_pages)
            page->Arrange();
    }
}
