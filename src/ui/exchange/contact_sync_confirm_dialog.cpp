/*
 * Lets the user review and change what a contact synchronization will do, by group of equal status
 * or row by row. TdmOutlookSyncData owns the rows; the dialog shows a copy of them in
 * SyncRowModel, and Refresh reloads that copy and recounts the groups. Group links, cell buttons
 * and the context menu all lead to ShowMenu, which passes the choice to SetGroupAction or
 * SetRowAction. Both write to the data at once, so Finish and Cancel decide just what
 * ConfirmSyncActions returns. The grid's column layout is loaded in the constructor and saved in
 * done.
 */
#include "ui/exchange/contact_sync_confirm_dialog.h"

#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/list_drawing.h"
#include "ui/exchange/contact_sync_wizard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

constexpr char kHelpTopic[] = "Synchronizing_Contacts_with_Outlook.htm";
/// The picture of a group whose link is disabled.
constexpr int kDisabledPicture = 157;

// One line of the group list above the grid. Name is the stem of the object names: "OnlyInQVN"
// gives lblOnlyInQVN, lblOnlyInQVNCount, imgOnlyInQVNAction and lnkOnlyInQVNAction.
struct GroupSpec {
    int Status;
    const char* Caption;
    const char* Hint;
    const char* Name;
};

// The constructor pairs these entries by position with its groupActions array, so both must keep
// the same order. Status 7 has a text and actions but no group here, so its rows can be changed
// one at a time in the grid but not together.
constexpr GroupSpec kGroups[] = {
    {1, "Only found in Quorvane:", "Contacts that exist in Quorvane, but not Outlook", "OnlyInQVN"},
    {2, "Only found in Outlook:", "Contacts that exist in Outlook, but not Quorvane", "OnlyInOutlook"},
    {3, "Changed in Quorvane:", "Contacts you have modified in Quorvane since your last synchronization",
     "ChangedInQVN"},
    {4, "Changed in Outlook:", "Contacts you have modified in Outlook since your last synchronization",
     "ChangedInOutlook"},
    {5, "Changed in Outlook and QVN:",
     "Contacts you have modified in Quorvane and Outlook since your last synchronization", "ChangedInBoth"},
    {9, "Already Synchronized:", "Contacts that appear to be identical in Outlook and Quorvane", "AlreadySynced"},
};

/// The columns' names in the layouts file, whose sections the data grids' layouts share.
constexpr const char* kColumnNames[] = {"dxgSyncGlyph",        "dxgSyncEmail",  "dxgSyncFullName", "dxgSyncCompany",
                                        "dxgSyncModifiedDate", "dxgSyncStatus", "dxgSyncAction"};

// Logical column numbers. kColumnNames, the captions in headerData and the column count of 7
// follow the same order, so a new column has to be added in all of them.
enum Column { GlyphColumn, EmailColumn, NameColumn, CompanyColumn, ModifiedColumn, StatusColumn, ActionColumn };

/// The picture of a row's action, as an index into the program's small pictures.
constexpr int ActionImageRole = Qt::UserRole + 1;
/// The width of the button at the right of every action cell.
constexpr int kCellButtonWidth = 20;

/// Where an action cell has its button: its rightmost pixels.
QRect CellButtonRect(const QRect& cell)
{
    // QRect::right() is left + width - 1, hence the + 1. A cell from x = 100 with width 80 has
    // right() 179, so the button starts at 160; the adjustment then trims a pixel at the top,
    // right and bottom, and it ends at 178. Painting and the mouse test both use this rectangle,
    // so the area that reacts is the one drawn.
    return QRect(cell.right() - kCellButtonWidth + 1, cell.top(), kCellButtonWidth, cell.height())
        .adjusted(0, 1, -1, -1);
}

/// The action cells: the short text of the row's action with its picture, and a button that is always shown and
/// opens the row's menu when it is pressed. The button looks pressed while that menu is open.
class ActionCellDelegate : public QStyledItemDelegate {
public:
    using Press = std::function<void(const QModelIndex& index, const QRect& button)>;

    // The view becomes the delegate's parent and deletes it, so the reference to the view holds as
    // long as the delegate is in use.
    ActionCellDelegate(QAbstractItemView& view, Press press)
        : QStyledItemDelegate(&view), m_view(view), m_press(std::move(press))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QRect text = option.rect;
        // The text part ends where the button's strip begins: for a cell from 100 to 179 it runs
        // to 159, and the strip fills 160 to 179.
        text.setRight(option.rect.right() - kCellButtonWidth);
        DrawTextImageCell({.Painter = *painter,
                           .Rect = text,
                           .Selected = selected,
                           .Palette = option.palette,
                           .Widget = option.widget},
                          -1, index.data(Qt::DisplayRole).toString(), index.data(ActionImageRole).toInt(),
                          ImageList::Toolbar16);
        // The button is a little smaller than its strip, so the background is filled first to give
        // the uncovered edge the row's colour.
        painter->fillRect(QRect(text.right() + 1, option.rect.top(), kCellButtonWidth, option.rect.height()),
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        DrawCellButton(*painter, option.widget, CellButtonRect(option.rect),
                       option.state.testFlag(QStyle::State_Enabled), index.row() == m_pressedRow, "...");
    }

    // Adds 24 pixels, the button and a small gap, so that a column sized to its contents does not
    // cut the text off behind the button.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += kCellButtonWidth + 4;
        return size;
    }

    // Handles a left press inside the button and leaves everything else to the base class. Qt
    // reports the second press of a quick pair as a double click, so that event counts as a press
    // too.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect button = CellButtonRect(option.rect);
        if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // Must be set before the callback, which does not return until the menu is closed. The
        // repaint requested next happens while the menu runs and shows the button pressed.
        m_pressedRow = index.row();
        m_view.viewport()->update(option.rect);
        m_press(index, button);
        m_pressedRow = -1;
        // The whole viewport is repainted, to release the button and to show the action that may
        // have changed.
        m_view.viewport()->update();
        return true;
    }

private:
    QAbstractItemView& m_view;
    Press m_press;
    int m_pressedRow = -1;
};

/// The working table's rows for the grid.
class SyncRowModel : public QAbstractTableModel {
public:
    // A copy of the data's rows, in the order SyncRows gave them. SetRowAction changes an entry in
    // place and must then emit dataChanged itself; a full exchange goes through Reset.
    QList<TdmOutlookSyncData::SyncRow> Rows;

    // A model reset makes the view forget its current row and selection, which is why Refresh
    // notes the row beforehand and selects it again.
    void Reset(QList<TdmOutlookSyncData::SyncRow> rows)
    {
        beginResetModel();
        Rows = std::move(rows);
        endResetModel();
    }
    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const captions[] = {"", "E-mail", "Full Name", "Company", "Modified", "Status", "Action"};
        return QString(captions[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TdmOutlookSyncData::SyncRow& row = Rows.at(index.row());
        int image = -1;
        switch (index.column()) {
        case GlyphColumn:
            if (role == Qt::DecorationRole) {
                // Called for the picture alone; the returned text is dropped because the glyph
                // column shows none.
                SyncStatusText(row.Status, image);
                return ListIcon(ImageList::Toolbar16, image);
            }
            return {};
        case ActionColumn:
            if (role == Qt::DisplayRole)
                return GetSyncActionText(row.Action, false, image);
            // Hands the picture's index as a number to ActionCellDelegate, which draws text and
            // picture itself.
            if (role == ActionImageRole) {
                GetSyncActionText(row.Action, false, image);
                return image;
            }
            return {};
        default: break;
        }
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case EmailColumn: return row.Email;
        case NameColumn: return row.FullName;
        case CompanyColumn: return row.Company;
        case ModifiedColumn:
            // A row without a modification date shows an empty cell instead of a formatted zero
            // date.
            return row.ModifiedDate.IsZero() ? QString()
                                             : QLocale().toString(row.ModifiedDate.ToQDateTime(), QLocale::ShortFormat);
        case StatusColumn: return SyncStatusText(row.Status, image);
        default: return {};
        }
    }
};

}  // namespace

// Finds the text and the small picture of a status in one table, so that they stay together: 5
// gives "Changed in Both" and picture 156. A status that is not in the table gives an empty text
// and -1, whereas SyncActionsOfStatus throws for it.
QString SyncStatusText(int status, int& imageIndex)
{
    const struct {
        int Status;
        const char* Text;
        int Image;
    } statuses[] = {{1, "Only in QVN", 118},        {2, "Only in Outlook", 153}, {3, "Changed in QVN", 154},
                    {4, "Changed in Outlook", 155}, {5, "Changed in Both", 156}, {7, "Blocked Contact", 120},
                    {9, "Synchronized", 158}};
    for (const auto& entry : statuses)
        if (entry.Status == status) {
            imageIndex = entry.Image;
            return entry.Text;
        }
    imageIndex = -1;
    return {};
}

// The actions a status may be given, in the order ShowMenu lists them. 0 closes each list. A
// status without a case throws.
QList<int> SyncActionsOfStatus(int status)
{
    switch (status) {
    case 1: return {2, 9, 0};
    case 2:
    case 7: return {1, 10, 0};
    case 3:
    case 4:
    case 5:
    case 9: return {6, 5, 0};
    default: throw EError("Unknown Status");
    }
}

// The dialog's state behind a pointer, so that the header needs neither the model nor the grid
// types. The dialog owns the object; Data belongs to the caller and must outlive the dialog.
struct TdlgOutlookSyncConfirmActions::Controls {
    TdmOutlookSyncData* Data = nullptr;
    SyncRowModel Model;
    QTableView* Grid = nullptr;
    // Action is the last choice made for the whole group. Changing a single row leaves it as it
    // is, so rows of the group may differ from it.
    struct Group {
        int Status = 0;
        int Action = 0;
        QLabel* Count = nullptr;
        QLabel* Picture = nullptr;
        QLabel* Link = nullptr;
    };
    QList<Group> Groups;
};

TdlgOutlookSyncConfirmActions::TdlgOutlookSyncConfirmActions(TdmOutlookSyncData& data, int syncAction,
                                                             bool includeUnchanged, const SyncStatusActions& actions,
                                                             QWidget* parent)
    : QDialog(parent), m_controls(new Controls)
{
    Controls& c = *m_controls;
    c.Data = &data;
    setObjectName("dlgOutlookSyncConfirmActions");
    // syncAction affects nothing but the heading and the window title: 0 is the import, 1 the
    // export, and other values the synchronization.
    const QString heading = syncAction == 0   ? "Import Outlook Contacts"
                            : syncAction == 1 ? "Export Members To Outlook"
                                              : "Synchronize Outlook Contacts";
    setWindowTitle(heading + " - Confirm Actions");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(heading);
    title->setObjectName("lblMain");
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    title->setFont(font);
    layout->addWidget(title);

    auto* groups = new QGridLayout;
    // In the order of kGroups: index 0 belongs to status 1, index 5 to status 9.
    const int groupActions[] = {actions.QvnOnly,          actions.OutlookOnly,   actions.ChangedInQvn,
                                actions.ChangedInOutlook, actions.ChangedInBoth, actions.AlreadySynced};
    int row = 0;
    for (int i = 0; i < 6; ++i) {
        const GroupSpec& spec = kGroups[i];
        // A group skipped here gets no entry in Groups, so GroupAction answers 0 for it and
        // Refresh does not count it for display.
        if (spec.Status == 9 && !includeUnchanged)
            continue;
        Controls::Group group{.Status = spec.Status, .Action = groupActions[i]};
        auto* caption = new QLabel(spec.Caption);
        caption->setObjectName(QString("lbl%1").arg(spec.Name));
        group.Count = new QLabel;
        group.Count->setObjectName(QString("lbl%1Count").arg(spec.Name));
        group.Count->setToolTip(spec.Hint);
        group.Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        group.Picture = new QLabel;
        group.Picture->setObjectName(QString("img%1Action").arg(spec.Name));
        group.Link = new QLabel;
        group.Link->setObjectName(QString("lnk%1Action").arg(spec.Name));
        groups->addWidget(caption, row, 0);
        groups->addWidget(group.Count, row, 1);
        groups->addWidget(new QLabel("Action:"), row, 2);
        groups->addWidget(group.Picture, row, 3);
        groups->addWidget(group.Link, row, 4);
        const int status = spec.Status;
        // The link is captured as a pointer because group is a local that is copied into the list
        // below. Row -1 tells ShowMenu that the choice is for the whole group, and the menu opens
        // at the link's lower edge.
        connect(group.Link, &QLabel::linkActivated, this, [this, status, link = group.Link] {
            ShowMenu(status, -1, link->mapToGlobal(QPoint(0, link->height())));
        });
        c.Groups.append(group);
        ++row;
    }
    // Column 5 holds no widget; it takes the spare width and keeps the groups together at the
    // left.
    groups->setColumnStretch(5, 1);
    // Room for six digits, so that the columns to the right do not move when a count grows.
    groups->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance("000,000") + 8);
    layout->addLayout(groups);

    c.Grid = new QTableView;
    c.Grid->setObjectName("dxgSync");
    c.Grid->setModel(&c.Model);
    c.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    c.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    c.Grid->verticalHeader()->hide();
    c.Grid->setWordWrap(false);
    c.Grid->horizontalHeader()->setStretchLastSection(true);
    // The filter sees a key before the table does, and so type-ahead can replace the table's own
    // keyboard search.
    c.Grid->installEventFilter(this);
    layout->addWidget(c.Grid, 1);
    // Shared by the context menu and the cell button. A click below the last row gives an invalid
    // index and opens nothing. The row is selected first so that the user sees which contact the
    // menu is for.
    const auto rowMenu = [this](const QModelIndex& index, const QPoint& where) {
        if (!index.isValid())
            return;
        m_controls->Grid->selectRow(index.row());
        ShowMenu(m_controls->Model.Rows.at(index.row()).Status, index.row(), where);
    };
    // For a scroll area this signal's point is in viewport coordinates, which indexAt expects too;
    // the conversion to the screen therefore has to start from the viewport.
    connect(c.Grid, &QTableView::customContextMenuRequested, this, [this, rowMenu](const QPoint& point) {
        rowMenu(m_controls->Grid->indexAt(point), m_controls->Grid->viewport()->mapToGlobal(point));
    });
    c.Grid->setItemDelegateForColumn(
        ActionColumn, new ActionCellDelegate(*c.Grid, [this, rowMenu](const QModelIndex& index, const QRect& button) {
            // One pixel below the button's bottom edge, so that the menu does not cover it.
            rowMenu(index, m_controls->Grid->viewport()->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
        }));

    auto* buttons = new QDialogButtonBox;
    auto* finish = buttons->addButton("&Finish", QDialogButtonBox::AcceptRole);
    finish->setObjectName("btnFinish");
    finish->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->addButton(QDialogButtonBox::Help)->setObjectName("btnHelp");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    layout->addWidget(buttons);

    // The actions that the run chose stand in every row already; the groups only show them.
    Refresh();
    // Comes after Refresh, since it measures the loaded rows, and before LoadGridLayout, whose
    // saved widths replace the measured ones.
    c.Grid->resizeColumnsToContents();
    LoadGridLayout();
    resize(fontMetrics().horizontalAdvance('x') * 110, fontMetrics().height() * 34);
    // Where the user left the review is kept; safe mode shows it at its first size and place.
    auto* placement = new FormPlacement(*this, "OutlookSync");
    placement->BeforeRestore = [] { return !IsSafeMode(); };
    if (!c.Model.Rows.isEmpty())
        c.Grid->selectRow(0);
}

TdlgOutlookSyncConfirmActions::~TdlgOutlookSyncConfirmActions()
{
    // The model is destroyed here, before the base class deletes the grid that shows it. A Qt view
    // lets go of a destroyed model, but nothing may read the grid's layout from here on; done has
    // saved it by then.
    delete m_controls;
}

// Finish, Cancel, Escape and the window's close button all end in done, so one call here saves the
// layout for each of them, while the grid and model still exist.
void TdlgOutlookSyncConfirmActions::done(int result)
{
    SaveGridLayout();
    QDialog::done(result);
}

// Applies visibility, width and place of each column from its own section, such as
// dxgSync_dxgSyncEmail. A missing entry leaves the column visible, at its measured width and in
// its standard place.
void TdlgOutlookSyncConfirmActions::LoadGridLayout()
{
    if (!dmQV().DatabaseOpen)
        return;
    const IniFile ini(GetSettingsFilePath(kGridLayoutsFileName));
    QHeaderView& header = *m_controls->Grid->horizontalHeader();
    QList<std::pair<int, int>> order;
    for (int column = 0; column < 7; ++column) {
        const QString section = QString("dxgSync_") + kColumnNames[column];
        header.setSectionHidden(column, !IniReadBool(ini, section, "Visible", true));
        // 0 stands for no saved width. SaveGridLayout also writes 0 for a hidden column, as that
        // is the size Qt reports for it.
        const int width = IniReadInt(ini, section, "Width", 0);
        if (width > 0)
            header.resizeSection(column, width);
        order.append({IniReadInt(ini, section, "Index", column), column});
    }
    // Pairs sort by saved place first and by column number second, so two columns with the same
    // place still get a definite order.
    std::sort(order.begin(), order.end());
    // Filling the places from the left never disturbs those already filled. With Glyph at 0,
    // E-mail at 2 and Full Name at 1, Full Name moves from 2 to 1 and pushes E-mail to 2, where it
    // belongs. moveSection takes visual positions, hence the lookup for each column.
    for (int place = 0; place < order.size(); ++place)
        header.moveSection(header.visualIndex(order.at(place).second), place);
}

void TdlgOutlookSyncConfirmActions::SaveGridLayout()
{
    if (!dmQV().DatabaseOpen)
        return;
    IniFile ini(GetSettingsFilePath(kGridLayoutsFileName));
    const QHeaderView& header = *m_controls->Grid->horizontalHeader();
    for (int column = 0; column < 7; ++column) {
        const QString section = QString("dxgSync_") + kColumnNames[column];
        IniWriteBool(ini, section, "Visible", !header.isSectionHidden(column));
        IniWriteInt(ini, section, "Index", header.visualIndex(column));
        // GroupIndex and Sorted are fixed values that LoadGridLayout does not read; they complete
        // the sections in the shared layouts file.
        IniWriteInt(ini, section, "GroupIndex", -1);
        IniWriteInt(ini, section, "Width", header.sectionSize(column));
        IniWriteInt(ini, section, "Sorted", column == EmailColumn ? 1 : 0);
    }
    // A layout that cannot be written is just logged, so the dialog still closes with the user's
    // answer.
    if (!ini.UpdateFile())
        AddToDebugLog("SaveGridLayout", "The layout of %s cannot be written", QString("dxgSync"));
}

// Takes plain typing on the grid for the e-mail search. Keys with a modifier, or pressed while a
// mouse button is down, go on to the table; returning true keeps a handled key from it.
bool TdlgOutlookSyncConfirmActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls->Grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsTypeAheadKey(key->key()) && key->modifiers() == Qt::NoModifier &&
            QGuiApplication::mouseButtons() == Qt::NoButton) {
            TypeAheadToEmail(AddTypeAheadKey(key->key()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Selects the first row from the top whose e-mail begins with the text, ignoring case, so "an"
// also finds "AN...". The search does not start from the current row, and without a match the
// selection stays.
void TdlgOutlookSyncConfirmActions::TypeAheadToEmail(const QString& typed)
{
    const QList<TdmOutlookSyncData::SyncRow>& rows = m_controls->Model.Rows;
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).Email.startsWith(typed, Qt::CaseInsensitive)) {
            m_controls->Grid->selectRow(row);
            m_controls->Grid->scrollTo(m_controls->Model.index(row, EmailColumn));
            return;
        }
}

// 0 is the answer for a status without a group, but it is also an action that a group can have, so
// the result alone does not tell the two apart.
int TdlgOutlookSyncConfirmActions::GroupAction(int status) const
{
    for (const Controls::Group& group : m_controls->Groups)
        if (group.Status == status)
            return group.Action;
    return 0;
}

// Changes the rows in the data, not in the model, and so needs Refresh to bring the new actions
// into the grid and the group's link and picture up to date.
void TdlgOutlookSyncConfirmActions::SetGroupAction(int status, int action)
{
    try {
        for (Controls::Group& group : m_controls->Groups)
            if (group.Status == status)
                group.Action = action;
        m_controls->Data->UpdateActionForContactsOfStatus(status, action);
        Refresh();
    } catch (const std::exception& error) {
        ShowError(QString("An error was encountered updating the action for your contact: ") + error.what());
    }
}

void TdlgOutlookSyncConfirmActions::SetRowAction(int row, int action)
{
    try {
        // The data comes first: if it throws, the model is untouched and the grid still shows the
        // old action. Index is the record's own key, not its position in the grid.
        m_controls->Data->SetActionOfRow(m_controls->Model.Rows.at(row).Index, action);
        m_controls->Model.Rows[row].Action = action;
        // Covers the whole row, columns 0 to 6. No recount is needed, because the groups count by
        // status and an action does not change that.
        Q_EMIT m_controls->Model.dataChanged(m_controls->Model.index(row, 0), m_controls->Model.index(row, 6));
    } catch (const std::exception& error) {
        ShowError(QString("An error was encountered updating the action for your contact: ") + error.what());
    }
}

void TdlgOutlookSyncConfirmActions::Refresh()
{
    Controls& c = *m_controls;
    // Read before the reset, which clears it; -1 when there is no current row. The position is
    // restored, not the contact, and the size check covers a list that became shorter.
    const int selected = c.Grid->currentIndex().row();
    c.Model.Reset(c.Data->SyncRows());
    c.Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    if (selected >= 0 && selected < c.Model.Rows.size())
        c.Grid->selectRow(selected);
    QHash<int, qint64> counts;
    {
        // The inner block ends the progress scope as soon as the counting is done, before the
        // labels change.
        const ProgressScope progress;
        ShowProgress({.Message = "Counting Contacts..."});
        for (const TdmOutlookSyncData::SyncRow& row : c.Model.Rows)
            ++counts[row.Status];
    }
    for (Controls::Group& group : c.Groups) {
        // A status without rows is absent from the hash, and value then gives 0.
        const qint64 count = counts.value(group.Status);
        group.Count->setText(QLocale().toString(count));
        int image = -1;
        const QString text = GetSyncActionText(group.Action, true, image);
        // An empty group gets plain text instead of an anchor, so it cannot be clicked and no menu
        // opens for it. With a count of 0 the label is also disabled and shows picture 157. The
        // text is escaped because the label reads the anchor as HTML.
        group.Link->setText(count > 0 ? QString("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()) : text);
        group.Link->setEnabled(count > 0);
        group.Picture->setPixmap(ListIcon(ImageList::Toolbar16, count > 0 ? image : kDisabledPicture).pixmap(16, 16));
    }
}

// Offers the actions of the status and applies the one chosen: to the row when row is 0 or more,
// to the whole group when it is negative.
void TdlgOutlookSyncConfirmActions::ShowMenu(int status, int row, const QPoint& where)
{
    QMenu menu(this);
    menu.setObjectName("popAction");
    for (const int action : SyncActionsOfStatus(status)) {
        int image = -1;
        const QString text = GetSyncActionText(action, true, image);
        QAction* item = menu.addAction(ListIcon(ImageList::Toolbar16, image), text);
        // The number travels with the item, so the choice does not have to be recognized by its
        // text.
        item->setData(action);
    }
    // Blocks until the menu closes and gives null when the user dismisses it, which changes
    // nothing. The item belongs to the menu, so it must be read before this method returns.
    QAction* chosen = menu.exec(where);
    if (!chosen)
        return;
    if (row < 0)
        SetGroupAction(status, chosen->data().toInt());
    else
        SetRowAction(row, chosen->data().toInt());
}

// True when the user chose Finish. The chosen actions are not returned: they already stand in
// data, also when the answer is false.
bool ConfirmSyncActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                        const SyncStatusActions& actions)
{
    // Done first, so that no progress display of the preceding work remains while the modal dialog
    // waits for the user.
    HideProgress();
    TdlgOutlookSyncConfirmActions dialog(data, syncAction, includeUnchanged, actions, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
