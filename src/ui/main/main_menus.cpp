#include "ui/main/main_menus.h"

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
#include "ui/main/filter_panel.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/page_commands.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QMenu>

namespace {

// The member filters that show the checked and the unchecked members.
constexpr int kCheckedFilter = 48;
constexpr int kUncheckedFilter = 49;

const char* const kCheckListError = "Error encountered inverting your displayed list.";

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

bool Exactly(const char* indexFields, const QString& field)
{
    return field.compare(QLatin1StringView(indexFields), Qt::CaseInsensitive) == 0;
}

/// The table has an index on exactly these fields.
bool TableHasIndexOnFields(std::span<const IndexSpec> indexes, const QString& fields)
{
    return std::any_of(indexes.begin(), indexes.end(),
                       [&fields](const IndexSpec& index) { return Exactly(index.Fields, fields); });
}

}  // namespace

MainMenus::MainMenus(MainWindow& window) : m_window(window)
{
    for (const DesignedMenu& menu : kDesignedMenus)
        Make(menu.Name);
    for (const char* name : {"popRightClick", "popTray", "popAdvanced", "popGridColumns", "popGridSorting",
                             "popQuickAlpha", "popChartStyle", "popTimeScale", "popGroupPanelPosition"})
        Make(name);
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
    QAction* sql =
        AddItem(menu, "Perform SQL Query...", "tbiPerformSQL", [] { Instance<CommandDialogs>().SqlEditor(); });
    QObject::connect(&menu, &QMenu::aboutToShow, sql,
                     [sql] { sql->setVisible(bool(Instance<CommandDialogs>().SqlEditor)); });
    QAction* components = AddItem(menu, "Register QVN DLLs...", "tbpRegisterQVNDLLs",
                                  [] { Instance<CommandDialogs>().RegisterComponents(); });
    QObject::connect(&menu, &QMenu::aboutToShow, components,
                     [components] { components->setVisible(bool(Instance<CommandDialogs>().RegisterComponents)); });
    AddItem(menu, "Check a Database...", "tbpPromptToUpdateTable", [this] { m_window.Help().PromptToUpdateTable(); });
    menu.addSeparator();
    menu.addAction(m_window.Actions().Action("actCopyDBToFolder"));
    menu.addAction(m_window.Actions().Action("actCopySettingsToFolder"));
    menu.addSeparator();
    AddItem(menu, "Debug Logging...", "tbpDebugLogging", [] { AskToEnableDebugLogging(); });
    AddItem(menu, "Confirm All Automated Actions...", "tbpConfirmAllAutomatedActions", [] {
        Instance<TProgramSettings>().ConfirmAllAutomatedActions =
            Confirm("Require confirmation for all automated actions?");
    });
}

void MainMenus::RefreshMemberChecks()
{
    m_window.Members().InvalidateCellCaches();
    if (DataGrid* grid = m_window.Members().Grid())
        grid->RefreshData();
}

void MainMenus::ShowCustomFilter(int filter)
{
    m_window.Filters().SetCustomFilterIndex(filter);
    m_window.Display().SelectDisplayMode(dmOtherFilters, QString::number(filter), false);
    m_window.Display().UpdateDisplay(false, false);
}

void MainMenus::ShowOnlyCheckedMembers()
{
    const auto hourglass = ShowHourglass();
    MemberGrid& members = m_window.Members();
    try {
        members.Suspend(true, false);
        const bool cleared = UncheckAllMembers(true);
        members.Suspend(false, false);
        if (cleared)
            ShowCustomFilter(kCheckedFilter);
        else
            Beep();
    } catch (const std::exception&) {
        members.Suspend(false, false);
        ShowError(kCheckListError);
    }
}

void MainMenus::InvertDisplayedList()
{
    const auto hourglass = ShowHourglass();
    MemberGrid& members = m_window.Members();
    try {
        if (m_window.Display().GetDisplayMode() == dmOtherFilters) {
            const int filter = m_window.Filters().GetCustomFilterIndex();
            if (filter == kCheckedFilter || filter == kUncheckedFilter) {
                ShowCustomFilter(filter == kCheckedFilter ? kUncheckedFilter : kCheckedFilter);
                return;
            }
        }
        // The members displayed now get the check mark, all others lose it; showing the unchecked ones then shows
        // exactly those that were not displayed.
        members.Suspend(true, false);
        const bool done = UncheckAllMembers(false) && CheckAllMembers(true);
        members.Suspend(false, false);
        RefreshMemberChecks();
        if (!done) {
            Beep();
            return;
        }
        ShowCustomFilter(kUncheckedFilter);
    } catch (const std::exception&) {
        members.Suspend(false, false);
        ShowError(kCheckListError);
    }
}

bool MainMenus::OfferedForSorting(const QString& fieldName)
{
    for (const char* unindexed : {"RecordDate", "FirstName", "Mobile"}) {
        if (Exactly(unindexed, fieldName))
            return true;
    }
    return TableHasIndexOnFields(Member::kIndexes, fieldName);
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

void MainMenus::FillGridColumnsMenu(QMenu& menu)
{
    ClearPopupMenu(menu);
    const int mode = m_window.Display().GetDisplayMode();
    if (IsSendingTaskMode(mode)) {
        DataGrid* grid = m_window.Display().GetActiveGrid();
        for (int column = 0; grid && column < grid->ColumnCount(); ++column) {
            if (grid->ColumnCaption(column).isEmpty() || !grid->Column(column).Customizable)
                continue;
            AddMenuItemEx(&menu, {.Caption = grid->ColumnCaption(column),
                                  .OnClick =
                                      [grid](QAction* item) {
                                          const int c = item->data().toInt();
                                          grid->SetColumnVisible(c, !grid->IsColumnVisible(c));
                                      },
                                  .Tag = column,
                                  .Checked = grid->IsColumnVisible(column)});
        }
        return;
    }
    MemberGrid& members = m_window.Members();
    DataGrid* grid = members.Grid();
    if (!grid)
        return;
    AddMenuItemEx(
        &menu, {.Caption = FieldNameToDisplayName(Member::Tagged.Name),
                .OnClick = [&members](QAction*) { members.SetCheckBoxColumnVisible(!members.CheckBoxColumnVisible()); },
                .Checked = members.CheckBoxColumnVisible()});
    if (const int glyph = grid->ColumnIndex("dxgGlyph"); glyph >= 0) {
        AddMenuItemEx(&menu,
                      {.Caption = "User Icon",
                       .OnClick = [&members](QAction* item) { members.ToggleMemberColumn(item->data().toInt()); },
                       .Tag = glyph,
                       .Checked = grid->IsColumnVisible(glyph)});
    }
    const bool attached = members.DataSourceAttached();
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const GridColumn& spec = grid->Column(column);
        if (spec.Name == "dxgGlyph" || spec.FieldName == Member::Tagged.Name)
            continue;
        QString caption;
        if (!IsLegacyCustomFieldsField(spec.FieldName))
            caption = attached ? grid->ColumnCaption(column) : FieldNameToDisplayName(spec.FieldName);
        if (caption.isEmpty())
            continue;
        AddMenuItemEx(&menu,
                      {.Caption = caption,
                       .OnClick = [&members](QAction* item) { members.ToggleMemberColumn(item->data().toInt()); },
                       .Tag = column,
                       .Checked = grid->IsColumnVisible(column)});
    }
    LoadCustomFieldNames();
    const QStringList customFields = CustomFieldNameList();
    if (!customFields.isEmpty()) {
        auto* sub = new QMenu("Custom Fields", &menu);
        sub->setObjectName("pitCustomFields");
        int position = 0;
        for (const QString& name : customFields) {
            ++position;
            if (name.trimmed().isEmpty())
                continue;
            AddMenuItemEx(sub, {.Caption = name,
                                .Hint = name,
                                .OnClick = [&members, name](QAction*) { members.ToggleCustomFieldColumn(name); },
                                .Tag = position - 1,
                                .Checked = members.IsCustomFieldColumnShown(name)});
        }
        menu.addMenu(sub);
    }
    // Grouping by a column needs every record loaded.
    if (grid->LoadAllRecords()) {
        menu.addSeparator();
        AddMenuItemEx(
            &menu,
            {.Caption = "Allow Grouping",
             .OnClick = [&members](QAction*) { members.SetColumnGroupingAllowed(!members.ColumnGroupingAllowed()); },
             .Checked = members.ColumnGroupingAllowed()});
    }
}

void MainMenus::FillGridSortingMenu(QMenu& menu)
{
    ClearPopupMenu(menu);
    const int mode = m_window.Display().GetDisplayMode();
    const bool taskMode = IsSendingTaskMode(mode);
    try {
        if (!IsMemberMode(mode)) {
            // The task, history and statistics grids sort by any column that has a caption.
            DataGrid* grid = m_window.Display().GetActiveGrid();
            for (int column = 0; grid && column < grid->ColumnCount(); ++column) {
                if (grid->ColumnCaption(column).isEmpty())
                    continue;
                AddMenuItemEx(&menu, {.Caption = grid->ColumnCaption(column),
                                      .OnClick =
                                          [grid](QAction* item) {
                                              const int c = item->data().toInt();
                                              const bool ascending = grid->ColumnSorting(c) == ColumnSort::Ascending;
                                              grid->SortByColumn(c, ascending ? ColumnSort::Descending
                                                                              : ColumnSort::Ascending);
                                          },
                                      .Tag = column,
                                      .Checked = grid->ColumnSorting(column) != ColumnSort::None});
            }
            return;
        }
        MemberGrid& members = m_window.Members();
        DataGrid* grid = members.Grid();
        const bool attached = members.DataSourceAttached();
        for (int column = 0; grid && column < grid->ColumnCount(); ++column) {
            const QString field = grid->Column(column).FieldName;
            if (!OfferedForSorting(field))
                continue;
            QString caption;
            if (field == Member::Tagged.Name)
                caption = FieldNameToDisplayName(field);
            else if (attached)
                caption = grid->ColumnCaption(column);
            if (caption.isEmpty())
                caption = FieldNameToDisplayName(field);
            if (caption.isEmpty())
                continue;
            AddMenuItemEx(&menu,
                          {.Caption = caption,
                           .OnClick = [&members](QAction* item) { members.ClickColumnSorting(item->data().toInt()); },
                           .Tag = column,
                           .Checked = grid->ColumnSorting(column) != ColumnSort::None});
        }
    } catch (const std::exception& error) {
        ShowError((taskMode ? QString("An error was encountered displaying Task Sorting:")
                            : QString("An error was encountered displaying Member Sorting:")) +
                  QString::fromUtf8(error.what()));
    }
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
            AddMenuItemEx(&menu, {.Caption = caption,
                                  .OnClick = [](QAction*) {},  // PENDING JumpToCharacter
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
                                                      const StatisticsPageCommands& page =
                                                          Instance<StatisticsPageCommands>();
                                                      const auto& set = styles ? page.SetChartStyle : page.SetTimeScale;
                                                      if (set)
                                                          set(clicked->data().toInt());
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
