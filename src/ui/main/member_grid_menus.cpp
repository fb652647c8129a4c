// The menus of the member grid: its columns, its sorting, and the commands on its check boxes.

#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/member_sql_updates.h"
#include "database/tables/member_table.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "members/custom_fields.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/menu_helpers.h"
#include "ui/main/display_modes.h"
#include "ui/main/filter_panel.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QMenu>

#include <span>

namespace {

// The member filters that show the checked and the unchecked members.
constexpr int kCheckedFilter = 48;
constexpr int kUncheckedFilter = 49;

const char* const kCheckListError = "Error encountered inverting your displayed list.";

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
    m_window.State().CustomFilterChanged();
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
