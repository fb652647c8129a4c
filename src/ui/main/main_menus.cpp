#include "ui/main/main_menus.h"

#include "app/component_registration.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/member_sql_updates.h"
#include "database/tables/member_table.h"
#include "foundation/debug_logger.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/chart_settings.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/menu_helpers.h"
#include "ui/controls/ribbon.h"
#include "ui/incoming/command_list_processor.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QMenu>

namespace {

/// The menus whose items are commands of the catalogue, in order; "-" is a line and "name>" opens a sub-menu of
/// the items up to "<".
struct DesignedMenu {
    const char* Name;
    std::initializer_list<const char*> Items;
};

const DesignedMenu kDesignedMenus[] = {
    {"popAddAddresses", {"actAddAddresses", "actAddFromAddressBook", "actAddFromFiles", "-", "actImportFromFile"}},
    {"popCommunicate", {"actNewEmail", "actNewEmailToFile"}},
    {"popSendNow", {"actSendTaskNow", "actSendTaskToAll", "actRestartTask"}},
    {"popPauseTask", {"actPauseTask", "actPauseAllTasksUntil"}},
    {"popSendingRights", {"actMemberCanSend", "actMemberCannotSend"}},
    {"popVacation", {"actVacationModeOn", "actVacationModeOff", "-", "actSetVacationExpiry"}},
    {"popMemberOther",
     {"actAddHistory", "actSendingResultHeader>", "actSetUndeliverable", "actSetReadMessage", "actSetResponseReceived",
      "<", "-", "actCapitalizeNames", "actUpdateField", "actFindDuplicates", "actResetBounces", "-",
      "actFindMemberInOutlook", "actAddMemberToContacts", "-", "actCopyAddresses"}},
    {"popRemoveMember", {"actRemoveMember", "-", "actBlockMember", "actBlockDomain"}},
    {"popVacationLog", {"actVacationLogTurnOn", "actVacationLogTurnOff", "-", "actVacationLogSetExpiry"}},
    {"popErrors", {"actErrorEditAndReprocess", "-", "actErrorReprocessAll", "actErrorAddToUnsub"}},
    {"popRemovals", {"actRemovedRemoveAgain", "actRemovedRemoveFromAll"}},
    {"popDoubleOpt", {"actDoubleOptProcess", "actDoubleOptResendConfirmation"}},
    {"popGroups", {"actNewGroup", "actNewSubGroup", "-", "actBulkAddGroups"}},
    {"popFind", {"actFindMember", "actReplace"}},
    {"popMainGraph", {"actMainGraphShowMembership", "actMainGraphShowSending", "-", "actMainGraphSettings"}},
};

void AddCommands(MainWindow& window, QMenu& menu, std::initializer_list<const char*> items)
{
    QMenu* target = &menu;
    for (const QString item : items) {
        if (item == "-") {
            target->addSeparator();
        } else if (item == "<") {
            target = &menu;
        } else if (item.endsWith('>')) {
            QAction* heading = window.Actions().Action(item.chopped(1));
            auto* sub = new QMenu(heading->text(), &menu);
            sub->setObjectName("pop" + item.chopped(1).mid(3));
            // The heading's state goes with the sub-menu, which shows and enables as it does.
            const auto follow = [sub, heading] {
                sub->menuAction()->setVisible(heading->isVisible());
                sub->menuAction()->setEnabled(heading->isEnabled());
                sub->setTitle(heading->text());
            };
            follow();
            QObject::connect(heading, &QAction::changed, sub, follow);
            menu.addMenu(sub);
            target = sub;
        } else {
            target->addAction(window.Actions().Action(item));
        }
    }
}

/// A menu item that runs a routine of the window.
QAction* AddItem(QMenu& menu, const QString& caption, const QString& objectName, std::function<void()> run)
{
    QAction* item = menu.addAction(caption);
    item->setObjectName(objectName);
    QObject::connect(item, &QAction::triggered, &menu, std::move(run));
    return item;
}

}  // namespace

MainMenus::MainMenus(MainWindow& window) : m_window(window)
{
    for (const DesignedMenu& menu : kDesignedMenus)
        Make(menu.Name);
    for (const char* name : {"popRightClick", "popTray", "popDisplayMode", "popGridColumns", "popGridSorting",
                             "popQuickAlpha", "popChartStyle", "popTimeScale", "popGroupPanelPosition"})
        Make(name);
    // Inside the mode menu, so that preparing that menu finds its items.
    Make("popAdvanced")->setParent(Menu("popDisplayMode"), Qt::Popup);
}

MainMenus::~MainMenus() = default;

QMenu* MainMenus::Make(const QString& name)
{
    auto* menu = new QMenu(&m_window);
    menu->setObjectName(name);
    m_menus.insert(name, menu);
    return menu;
}

QMenu* MainMenus::Menu(const QString& name) const
{
    return m_menus.value(name);
}

void MainMenus::Build()
{
    FillDesignedMenus();
    FillRightClickMenu();
    FillTrayMenu();
    FillAdvancedMenu();
    FillDisplayModeMenu();
    const auto fillOnShow = [this](const char* name, auto fill) {
        QMenu* menu = Menu(name);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, fill] { (this->*fill)(*menu); });
    };
    fillOnShow("popGridColumns", &MainMenus::FillGridColumnsMenu);
    fillOnShow("popGridSorting", &MainMenus::FillGridSortingMenu);
    fillOnShow("popQuickAlpha", &MainMenus::FillQuickAlphaMenu);
    fillOnShow("popGroupPanelPosition", &MainMenus::FillGroupPanelPositionMenu);
    QMenu* styles = Menu("popChartStyle");
    QObject::connect(styles, &QMenu::aboutToShow, styles, [this, styles] { FillChartMenu(*styles, true); });
    QMenu* scales = Menu("popTimeScale");
    QObject::connect(scales, &QMenu::aboutToShow, scales, [this, scales] { FillChartMenu(*scales, false); });
    // Only the advanced set-up offers the files and folders.
    QMenu* adding = Menu("popAddAddresses");
    QObject::connect(adding, &QMenu::aboutToShow, adding, [this] {
        m_window.Actions().SetVisible("actAddFromFiles", Instance<TProgramSettings>().ShowAdvancedMenuItems);
    });

    QAction* help = m_window.RibbonBar().HelpAction();
    QObject::connect(help, &QAction::triggered, &m_window, [this] {
        ShowHelpTopic(&m_window, HelpTopicOfMode(m_window.Display().GetDisplayMode()));
        m_window.State().NoteUserActivity();
    });
    SetUIStyle(Instance<TProgramSettings>().UIStyle);
}

void MainMenus::FillDesignedMenus()
{
    for (const DesignedMenu& designed : kDesignedMenus)
        AddCommands(m_window, *Menu(designed.Name), designed.Items);
}

void MainMenus::FillRightClickMenu()
{
    QMenu& menu = *Menu("popRightClick");
    AddItem(menu, "Select All", "pitSelectAll", [this] {
        if (DataGrid* grid = m_window.Members().Grid()) {
            grid->SelectAll();
            m_window.Members().SelectionChanged();
        }
    });
    AddItem(menu, "Show Only Checked Members", "pitShowOnlyCheckedMembers", [this] { ShowOnlyCheckedMembers(); });
    AddItem(menu, "Invert the Displayed List", "pitInvertTheDisplayedList", [this] { InvertDisplayedList(); });
    menu.addSeparator();
    AddCommands(m_window, menu,
                {"actEditMember", "actGroupMembership", "actSendingRights>", "actMemberCanSend", "actMemberCannotSend",
                 "<", "actVacationMode>", "actVacationModeOn", "actVacationModeOff", "-", "actSetVacationExpiry", "<"});

    auto* checks = new QMenu("Checkbox", &menu);
    checks->setObjectName("pitCheckbox");
    AddItem(*checks, "Checked", "pitSetChecked", [this] {
        BatchProcessSelectedMembers(BatchAction::Check);
        RefreshMemberChecks();
    });
    AddItem(*checks, "Unchecked", "pitSetUnchecked", [this] {
        BatchProcessSelectedMembers(BatchAction::Uncheck);
        RefreshMemberChecks();
    });
    checks->addSeparator();
    AddItem(*checks, "Check all members", "pitCheckAllMembers", [this] {
        if (!CheckAllMembers(false))
            Beep();
        RefreshMemberChecks();
    });
    AddItem(*checks, "Uncheck all members", "pitUncheckAllMembers", [this] {
        if (!UncheckAllMembers(false))
            Beep();
        RefreshMemberChecks();
    });
    checks->addSeparator();
    AddItem(*checks, "Toggle checkboxes", "pitToggleChecks", [this] {
        if (!ToggleMemberChecks())
            Beep();
        RefreshMemberChecks();
    });
    menu.addMenu(checks);

    AddCommands(m_window, menu,
                {"actUpdateEmailAddress",
                 "actAddHistory",
                 "actSendingResultHeader>",
                 "actSetUndeliverable",
                 "actSetReadMessage",
                 "actSetResponseReceived",
                 "<",
                 "-",
                 "actUpdateField",
                 "actCapitalizeNames",
                 "actFindDuplicates",
                 "actResetBounces",
                 "-",
                 "actEmailToSelection",
                 "actSMSToSelection",
                 "actPhoneMember",
                 "-",
                 "actFindMemberInOutlook",
                 "actAddMemberToContacts",
                 "-",
                 "actRemoveMember",
                 "actBlockMember",
                 "actBlockDomain"});
}

void MainMenus::FillTrayMenu()
{
    QMenu& menu = *Menu("popTray");
    AddItem(menu, "Open Quorvane", "pitOpenQuorvane", [this] { m_window.Chrome().OpenFromTray(); });
    menu.addSeparator();
    AddCommands(m_window, menu, {"actNewEmail", "actNewSMS", "actCheckForNew"});
    auto* tasks = new QMenu("Start Sending Task", &menu);
    tasks->setObjectName("pitStartSendingTask");
    menu.addMenu(tasks);
    QObject::connect(&menu, &QMenu::aboutToShow, tasks,
                     [this, tasks] { m_window.Help().FillStartSendingTaskMenu(tasks); });
    menu.addSeparator();
    menu.addAction(m_window.Actions().Action("actClose"));
}

void MainMenus::FillDisplayModeMenu()
{
    QMenu& menu = *Menu("popDisplayMode");
    auto* tasks = new QMenu("Start Sending Task", &menu);
    tasks->setObjectName("pitModeStartSendingTask");
    menu.addMenu(tasks);
    menu.addSeparator();
    menu.addMenu(Menu("popAdvanced"));
}

void MainMenus::FillAdvancedMenu()
{
    QMenu& menu = *Menu("popAdvanced");
    menu.setTitle("Advanced...");
    QAction* unrestricted = AddItem(menu, "Send Now without ISP Limits...", "tbpSendWithoutRestrictions",
                                    [this] { m_window.Help().SendWithoutRestrictions(); });
    QObject::connect(&menu, &QMenu::aboutToShow, unrestricted, [this, unrestricted] {
        unrestricted->setVisible(m_window.Help().SendWithoutRestrictionsOffered());
    });
    AddItem(menu, "Perform Daily Tasks Now", "tbiPerformDailyTasks", [] { PerformDailyTasks(false, true); });
    menu.addSeparator();
    AddItem(menu, "Display QVN Folders...", "tbpDisplayKeyFolders", [this] { m_window.Help().ShowKeyFolders(); });
    AddItem(menu, "Display Command List Editor...", "tbpDisplayCommandEditor", [this] {
        ShowCommandListProcessor(&m_window);
        m_window.Display().UpdateDisplay(false, false);
    });
    AddItem(menu, "Perform SQL Query...", "tbiPerformSQL", [this] { m_window.State().PerformSqlQuery(); });
    AddItem(menu, "Register QVN DLLs...", "tbpRegisterQVNDLLs", [] { ConfirmRegisterComponents(); });
    AddItem(menu, "Check a Database...", "tbpPromptToUpdateTable", [this] { m_window.Help().PromptToUpdateTable(); });
    menu.addSeparator();
    menu.addAction(m_window.Actions().Action("actCopyDBToFolder"));
    menu.addAction(m_window.Actions().Action("actCopySettingsToFolder"));
    menu.addSeparator();
    AddItem(menu, "Debug Logging...", "tbpDebugLogging", [] { AskToEnableDebugLogging(); })->setCheckable(true);
    AddItem(menu, "Confirm All Automated Actions...", "tbpConfirmAllAutomatedActions", [] {
        Instance<TProgramSettings>().ConfirmAllAutomatedActions =
            Confirm("Require confirmation for all automated actions?");
    })->setCheckable(true);
}

QString MainMenus::HelpTopicOfMode(int mode)
{
    if (IsSendingTaskMode(mode))
        return "index49.htm";
    if (mode >= dmHistory && mode <= dmMailingListHistory)
        return "index71.htm";
    if (mode >= dmStatistics && mode <= dmSendingActivityGraph)
        return "index66.htm";
    return "index1.htm";
}

void MainMenus::FillQuickAlphaMenu(QMenu& menu)
{
    if (!menu.isEmpty())
        return;
    try {
        menu.setUpdatesEnabled(false);
        QStringList captions{"123"};
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            captions << QString(QChar(letter));
        for (const QString& caption : captions) {
            AddMenuItemEx(
                &menu, {.Caption = caption,
                        .OnClick = [this](QAction* item) { m_window.Alphabet().JumpToCharacter(item->data().toInt()); },
                        .Tag = caption[0].unicode()});
        }
        menu.setUpdatesEnabled(true);
    } catch (const std::exception& error) {
        menu.setUpdatesEnabled(true);
        ShowError("An error was encountered:" + QString::fromUtf8(error.what()));
    }
}

void MainMenus::DropQuickAlphaMenu()
{
    QMenu& menu = *Menu("popQuickAlpha");
    if (QWidget* button = m_window.QuickAccess().Control(9); button && button->isVisible())
        PopupMenuBelowControl(menu, *button);
    else
        menu.popup(m_window.mapToGlobal(m_window.rect().center()));
}

void MainMenus::FillChartMenu(QMenu& menu, bool styles)
{
    ClearPopupMenu(menu);
    const TStatsChartSettings& charts = Instance<TStatsChartSettings>();
    const QStringList captions = styles ? QStringList{"Standard 2D", "Standard 3D", "Enhanced 3D"}
                                        : QStringList{"Daily", "Weekly", "Monthly", "Quarterly", "Annually"};
    const int current = styles ? charts.StatsChartsStyle : charts.StatsChartsTimeScale;
    for (int number = 0; number < captions.size(); ++number) {
        QAction* item = AddMenuItemEx(&menu, {.Caption = captions[number],
                                              .OnClick =
                                                  [this, styles](QAction* clicked) {
                                                      m_window.State().NoteUserActivity();
                                                      StatisticsPage& page = Instance<StatisticsPage>();
                                                      if (styles)
                                                          page.SetChartStyle(clicked->data().toInt());
                                                      else
                                                          page.SetTimeScale(clicked->data().toInt());
                                                  },
                                              .Tag = number,
                                              .Checked = number == current});
        item->setCheckable(true);
        item->setChecked(number == current);
    }
}

void MainMenus::FillGroupPanelPositionMenu(QMenu& menu)
{
    ClearPopupMenu(menu);
    GroupPanel& groups = m_window.Groups();
    const bool onLeft = groups.GroupPanelOnLeft();
    const auto place = [this](QAction* item) {
        m_window.State().RememberGroupPanelSize();
        m_window.Groups().SetGroupPanelOnLeft(item->data().toInt() == 1);
    };
    for (const auto& [caption, name, tag] :
         {std::tuple{"On Left", "pitGroupSearchOnLeft", 1}, std::tuple{"On Top", "pitGroupSearchOnTop", 0}}) {
        QAction* item = AddMenuItemEx(&menu, {.Caption = caption, .OnClick = place, .Tag = tag});
        item->setObjectName(name);
        item->setCheckable(true);
        item->setChecked((tag == 1) == onLeft);
    }
}

void MainMenus::SetUIStyle(int style)
{
    Ribbon& ribbon = m_window.RibbonBar();
    if (style >= 0 && style <= 3)
        ribbon.SetStyle(RibbonStyleFromNumber(style));
    ribbon.update();
}

int MainMenus::GetUIStyle() const
{
    return static_cast<int>(m_window.RibbonBar().Style());
}
