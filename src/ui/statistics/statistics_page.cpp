/*
 * Shows the statistics of the open mailing list on nine tabs of grids and charts, and keeps the
 * main window's commands in step with the tab in front. ReadList opens the list's data and fills
 * the combo boxes; RefreshPage then brings the active tab up to date, and UpdateActions sets the
 * commands. The flags behind Drawn spare a redraw for tabs other than the group list, and
 * InvalidatePages or a combo box lowers them. The two activity grids share one query, so that
 * showing one empties the other. Tabs must be built in the order of StatisticsTab, whose values
 * serve as tab indexes.
 */
#include "ui/statistics/statistics_page.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_field_catalogue.h"
#include "database/member_sql_updates.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/log_archive.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "store/query.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/icons.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the widget back with its own type, so that it can be created, named and stored in one
// expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// The fixed texts of one tab. Command is worked into the captions of the save and print commands,
// and Title is both the tab's caption and the name suggested for an exported chart.
struct TabText {
    const char* Name;
    const char* Command;  ///< after "Save" and "Print"
    const char* Title;
};
// The row number is the tab's index in pgcDisplay and the value of its StatisticsTab. Row 6 is the
// sending grid, for instance, and its page is inserted at 6. A row can be moved only together with
// the enumeration and the order of the Build calls.
constexpr TabText kTabs[] = {
    {"tabGroupInfo", "Group List", "Group Detail"},
    {"tabGroupCloud", "Group Cloud", "Group Cloud"},
    {"tabGroupPie", "Membership Graph", "Group Membership"},
    {"tabActivityGrid", "Group Activity", "Group Activity Detail"},
    {"tabActivityGraph", "Activity Graph", "Group Activity Graph"},
    {"tabMembership", "Membership Graph", "Membership History"},
    {"tabSendingGrid", "Sending Detail", "Sending Activity Detail"},
    {"tabMessageSending", "Sending Graph", "Sending Activity Graph"},
    {"tabMemberDetail", "Member Graph", "Member Detail"},
};

// A reference to the shared settings, so that an assignment through it, as in the columns menu,
// changes them for the whole program.
TStatsChartSettings& Charts()
{
    return Instance<TStatsChartSettings>();
}

// The tabs on which the commands for labels and legends can apply. Membership is not among them;
// UpdateActions decides on its chart style separately, by the entry chosen in its combo box.
bool IsChartTab(StatisticsTab tab)
{
    return tab == StatisticsTab::GroupPie || tab == StatisticsTab::ActivityGraph ||
           tab == StatisticsTab::MessageSending || tab == StatisticsTab::MemberDetail;
}

// The tabs that the previous and next commands can move through time. The activity grid has a time
// scale too but no such period, so UpdateActions adds it for that one command.
bool IsPeriodTab(StatisticsTab tab)
{
    return tab == StatisticsTab::ActivityGraph || tab == StatisticsTab::Membership ||
           tab == StatisticsTab::MessageSending;
}

/// Adds an item with a picture, bold when asked.
void AddItem(QComboBox& combo, const QString& text, int picture = -1, bool bold = false)
{
    // A negative picture number gives an empty icon, which leaves plain text.
    combo.addItem(picture >= 0 ? PictureIcon(picture) : QIcon(), text);
    if (bold)
        if (auto* model = qobject_cast<QStandardItemModel*>(combo.model())) {
            // A combo box has no font for a single entry, so the font goes to the item of its
            // standard model. With a model of another kind the entry would stay in normal type.
            QFont font = combo.font();
            font.setBold(true);
            model->item(combo.count() - 1)->setFont(font);
        }
}

/// A cell of a picture and its text.
bool DrawPictureCell(const CellPaint& cell, int picture, const QString& text)
{
    QPainter& painter = cell.Painter;
    // The painter belongs to the grid, which goes on to use it for other cells, so the pen set
    // here is undone by the restore at the end.
    painter.save();
    if (cell.Selected)
        painter.fillRect(cell.Rect, cell.Palette.highlight());
    QRect rest = cell.Rect.adjusted(3, 0, -3, 0);
    if (picture >= 0) {
        // At most 16 pixels, and less in a low row so that a pixel stays free above and below: a
        // height of 20 gives a 16 pixel icon 2 pixels down, a height of 14 gives one of 12.
        const int size = std::min(16, cell.Rect.height() - 2);
        const QRect icon(rest.left(), cell.Rect.top() + (cell.Rect.height() - size) / 2, size, size);
        PictureIcon(picture).paint(&painter, icon);
        // QRect::right() is the last pixel inside the icon, so adding 5 leaves a gap of 4 before
        // the text. Without a picture the text starts at the left margin.
        rest.setLeft(icon.right() + 5);
    }
    painter.setPen(cell.Palette.color(cell.Selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.restore();
    return true;
}

/// The bold heading lines and the coloured swatches of the member breakdown's list.
class MemberDetailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A line is either a heading marked with ^ or three parts divided by ~: value, count and
    // colour. "Canada~1250~#3366CC" draws a swatch, the value at the left and the count at the
    // right. The drawing is done entirely here, without the base class.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString line = index.data(Qt::DisplayRole).toString();
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QRect rect = option.rect.adjusted(3, 0, -6, 0);
        // Headings have no parts and return early, so this path needs its own restore to match the
        // save above.
        if (line.startsWith('^')) {
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, line.mid(1));
            painter->restore();
            return;
        }
        const QStringList parts = line.split('~');
        // value() gives an empty string for a part that is not there, and a colour made from that
        // is invalid. A line without a colour therefore gets no swatch, and its text starts
        // further left.
        const QColor colour(parts.value(2));
        if (colour.isValid()) {
            const QRect swatch(rect.left(), option.rect.top() + 3, 16, option.rect.height() - 6);
            painter->fillRect(swatch, colour);
            painter->setPen(QColor(0x40, 0x40, 0x40));
            painter->drawRect(swatch.adjusted(0, 0, -1, -1));
            painter->setPen(option.palette.color(QPalette::Text));
            rect.setLeft(swatch.right() + 6);
        }
        // The user role carries the name of the field, by which the raw value is turned into the
        // text shown for it. Members with nothing in the field are listed as "Unspecified".
        QString value = GetFieldDisplayValue(index.data(Qt::UserRole).toString(), parts.value(0));
        if (value.isEmpty())
            value = "Unspecified";
        bool number = false;
        // A count that reads as a whole number is grouped by thousands; other text is drawn as it
        // stands.
        const qint64 count = parts.value(1).toLongLong(&number);
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignRight, number ? FormatThousands(count) : parts.value(1));
        // Holds the last 70 pixels of the row back for the count, so that a long value does not
        // run into it.
        painter->drawText(rect.adjusted(0, 0, -70, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, value);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The swatch is 16 pixels wide and 6 lower than its row, so a row of 22 makes it a square.
        size.setHeight(std::max(size.height(), 22));
        return size;
    }
};

}  // namespace

// Construction

TfraStatistics::TfraStatistics(QWidget* parent, MainWindow* window) : QWidget(parent), m_window(window)
{
    setObjectName("fraStatistics");
    setWindowTitle("Mailing List Statistics");
    pgcDisplay = Named(new QTabWidget, "pgcDisplay");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcDisplay);

    popGroupColumns = Named(new QMenu(this), "popGroupColumns");
    // Filled each time it opens, so that the check mark shows the column set in use at that
    // moment.
    connect(popGroupColumns, &QMenu::aboutToShow, this, [this] { ShowGroupColumnsMenu(); });
    popGridAndChart = Named(new QMenu(this), "popGridAndChart");
    tmrUpdateCharts = Named(new QTimer(this), "tmrUpdateCharts");
    // Starting the timer again before the 250 milliseconds are over begins the wait anew, so a run
    // of quick changes ends in a single redraw.
    tmrUpdateCharts->setSingleShot(true);
    tmrUpdateCharts->setInterval(250);
    connect(tmrUpdateCharts, &QTimer::timeout, this, [this] {
        tmrUpdateCharts->stop();
        InvalidatePages(false);
    });

    // The order of these calls is the order of the tabs. The chart tabs and the sending grid are
    // inserted at fixed indexes, and an index beyond the tabs present would merely append the
    // page, so the ones before must already be there.
    BuildGroupInfoTab();
    BuildGroupCloudTab();
    BuildGroupPieTab();
    BuildActivityGridTab();
    cmbActivityGroups = Named(new QComboBox, "cmbActivityGroups");
    chtActivity = Named(new ChartView, "chtActivity");
    BuildChartTab(StatisticsTab::ActivityGraph, cmbActivityGroups, chtActivity);
    cmbMembershipDisplay = Named(new QComboBox, "cmbMembershipDisplay");
    chtMembership = Named(new ChartView, "chtMembership");
    BuildChartTab(StatisticsTab::Membership, cmbMembershipDisplay, chtMembership);
    BuildSendingGridTab();
    chtSending = Named(new ChartView, "chtSending");
    // The sending chart covers the list as a whole and has nothing to choose, hence no combo box.
    BuildChartTab(StatisticsTab::MessageSending, nullptr, chtSending);
    BuildMemberDetailTab();
    HideAllTabs(*pgcDisplay);
    // Connected once the tabs are in, because adding the first one already changes the current
    // index.
    connect(pgcDisplay, &QTabWidget::currentChanged, this, [this] { RefreshPage(); });

    for (ChartView* chart :
         {chtGroupPie, chtActivity, chtMembership, chtSending, chtMemberDetailPie, chtMemberDetailBar}) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        // A chart reports the point in its own coordinates and the menu needs it in those of the
        // screen. The grids below hand over their point unchanged.
        connect(chart, &QWidget::customContextMenuRequested, this,
                [this, chart](const QPoint& at) { ShowGridAndChartMenu(chart->mapToGlobal(at)); });
    }
    for (DataGrid* grid : {dxGroups, dxGrpActivity, dxGrpSending})
        connect(grid, &DataGrid::contextMenu, this, [this](const QPoint& at) { ShowGridAndChartMenu(at); });

    // FormCreate
    ReadList();
    // Comes after ReadList, so that the first filling of the combo boxes meets no handlers.
    // ReadList in turn needs the grids and combo boxes built above.
    ConnectCombos();
    m_chartEndDate = Now();
}

// Saves the grid layouts and takes the grids off their data before that data goes away.
TfraStatistics::~TfraStatistics()
{
    // The stored layouts are loaded at the first show. A page that was never shown still has its
    // built-in columns, and saving those would overwrite the user's layout.
    if (m_shown) {
        try {
            SaveGridLayout(*dxGrpActivity);
            SaveGridLayout(*dxGroups);
        } catch (const std::exception& error) {
            // An exception must not leave a destructor, as that would end the program; a layout
            // that cannot be saved is only logged.
            AddToDebugLog("TfraStatistics", "ERROR: %s", error);
        }
    }
    // The grids are child widgets and live until the QWidget part is destroyed, which is after
    // m_groups is gone. Without this they would hold a pointer to a deleted table in between.
    for (DataGrid* grid : {dxGroups, dxGrpActivity, dxGrpSending})
        grid->SetCursor(nullptr);
    // The query belongs to the data module and outlives the page, so it is closed here rather than
    // left open on the list.
    dmQV().qryGroupActivity.Close();
}

// Attaches the page to the list that is open now. The steps have handlers of their own, so that a
// failure in one is logged and the others still run: without a first date, for example, the group
// list opens all the same.
void TfraStatistics::ReadList()
{
    // Noted before anything can fail. RefreshPage compares it with the current path, so a list
    // that cannot be read is tried once and not at each refresh.
    m_listPath = GetDatabasePath();
    try {
        ResetStatisticsTable();
        m_firstStatisticsDate =
            dmQV().DBQV.QueryValue(QStringLiteral("SELECT MIN(\"Date\") FROM qvn_stat")).AsDateTime();
    } catch (const std::exception& error) {
        AddToDebugLog("TfraStatistics", "ERROR: %s", error);
        m_firstStatisticsDate = {};
    }
    // Only lowers the flags. RefreshPage calls this method and draws the active tab afterwards, so
    // a refresh from here would draw it twice.
    InvalidatePages(true);
    // The grid has a cursor of its own, so that the look-ups on the groups elsewhere never move or filter it.
    dxGroups->SetCursor(nullptr);
    // The assignment deletes the table of the former list, which is why the grid has let go of its
    // cursor first.
    m_groups = std::make_unique<Table>(dmQV().DBQV, "qvn_grps");
    try {
        m_groups->Open();
        m_groups->SetIndexName("ByMemberCount");
        for (const QString& name : GetGroupNames(false))
            GetGroupDisplayInfo(name);
    } catch (const std::exception& error) {
        AddToDebugLog("TfraStatistics", "ERROR: %s", error);
    }
    // If the table did not open, the grid stays without a cursor and is simply empty.
    dxGroups->SetCursor(m_groups->Active() ? m_groups.get() : nullptr);
    // The four combo boxes whose entries FillCombos appends, which would otherwise pile up with
    // each list. The pie groups and the chart types are fixed, and there it just resets the
    // choice.
    for (QComboBox* combo : {cmbGroupActivity, cmbActivityGroups, cmbMembershipDisplay, cmbMemberDetailField}) {
        // Clearing changes the current index, and ComboChanged would answer that with a redraw
        // from half-read data.
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
    try {
        FillCombos();
    } catch (const std::exception& error) {
        AddToDebugLog("TfraStatistics", "ERROR: %s", error);
    }
}

// The group list with its filter bar. Most columns take their text from a callback that runs when
// a cell is shown, so the grid works on the table's rows without copying them.
void TfraStatistics::BuildGroupInfoTab()
{
    auto* tab = Named(new QWidget, kTabs[0].Name);
    cmbGroupFilter = Named(new QComboBox, "cmbGroupFilter");
    // The order is that of GroupListFilter: FilterGroupList casts the chosen index to it, and
    // ConnectCombos compares the index with Find.
    const std::pair<const char*, int> entries[] = {{"All Groups", 95},       {"Popular Groups", 96},
                                                   {"Unpopular Groups", 98}, {"Active Groups", 74},
                                                   {"Inactive Groups", 75},  {"Find Group", 79}};
    for (const auto& [caption, picture] : entries)
        AddItem(*cmbGroupFilter, caption, picture);
    edtFindGroup = Named(new QLineEdit, "edtFindGroup");
    edtFindGroup->setPlaceholderText("Group name");
    btnFindGroup = Named(new QPushButton("Find"), "btnFindGroup");
    auto* show = new QLabel("&Show:");
    show->setBuddy(cmbGroupFilter);
    auto* bar = new QHBoxLayout;
    bar->addWidget(show);
    bar->addWidget(cmbGroupFilter);
    bar->addWidget(edtFindGroup, 1);
    bar->addWidget(btnFindGroup);
    bar->addStretch(1);
    // Shown by the handler in ConnectCombos as long as "Find Group" is the chosen entry.
    edtFindGroup->hide();
    btnFindGroup->hide();

    dxGroups = Named(new DataGrid, "dxGroups");
    DataGrid& grid = *dxGroups;
    grid.setObjectName("dxGroups");
    grid.SetIncrementalSearchField("Group");
    grid.AddColumn({.Name = "dxGroupsGlyph",
                    .Caption = QString(),
                    .Kind = ColumnKind::Image,
                    .Width = 24,
                    .Customizable = false,
                    .ImageIndex = [](const GridNode& node) {
                        // This column has no field of its own and goes by the group's name in the
                        // same row. The name column is looked up at painting time, since it is
                        // added only after this one.
                        const QString name = node.Grid->RowValueText(node.Row, node.Grid->ColumnIndex("dxGroupsGroup"));
                        return GetGroupDisplayInfo(name).ImageIndex;
                    }});
    grid.AddColumn({.Name = "dxGroupsGroup",
                    .FieldName = "Group",
                    .Caption = "Group",
                    .Content = ColumnContent::Name,
                    .SearchableText = true});
    grid.AddColumn({.Name = "dxGroupsDescription",
                    .FieldName = "Description",
                    .Caption = "Description",
                    .Content = ColumnContent::ShortText,
                    .OneLine = true});
    // The callback needs the column's index, which is known only once the column has been added,
    // so it is set in a second step. It captures that index by value because it outlives this
    // helper.
    const auto number = [&grid](const char* name, const char* field, const char* caption) {
        const int column = grid.AddColumn({.Name = name,
                                           .FieldName = field,
                                           .Caption = QString(caption),
                                           .Content = ColumnContent::Count,
                                           .Alignment = Qt::AlignRight | Qt::AlignVCenter});
        grid.Column(column).GetText = [column](const GridNode& node, QString& text) {
            GridNumberColumnGetText(column, node, text);
        };
    };
    const auto date = [&grid](const char* name, const char* field, const char* caption) {
        const int column = grid.AddColumn(
            {.Name = name, .FieldName = field, .Caption = QString(caption), .Content = ColumnContent::Date});
        grid.Column(column).GetText = [column](const GridNode& node, QString& text) {
            GridDateColumnGetText(column, node, text);
        };
    };
    number("dxGroupsMemberCount", "MemberCount", "Members");
    date("dxGroupsCreationDate", "CreationDate", "Creation Date");
    date("dxGroupsLastJoinDate", "LastJoinDate", "Last Join Date");
    date("dxGroupsAdminSentDate", "AdminSentDate", "Admin Sent Date");
    number("dxGroupsAdminSentCount", "AdminSentCount", "Admin Sent");
    date("dxGroupsUserSentDate", "UserSentDate", "Member Sent Date");
    number("dxGroupsUserSentCount", "UserSentCount", "Member Sent");

    const int sending = grid.AddColumn({.Name = "dxGroupsUsersCanSendTo",
                                        .FieldName = "UsersCanSendTo",
                                        .Caption = "Member Sending",
                                        .Content = ColumnContent::ShortText});
    grid.Column(sending).DrawCell = [sending](const CellPaint& cell, const GridNode& node) {
        // The program's option is read at each paint, so that a change of it shows at the next
        // repaint without the grid being built again.
        const GroupSettingCell shown = GroupMemberSendingCell(node.Grid->RowValue(node.Row, sending),
                                                              Instance<TMemberSendingOptions>().AllowMemberSending);
        return DrawPictureCell(cell, shown.ImageIndex, shown.Text);
    };
    // Describes a column for one automatic message. Switch is a function rather than a value, so
    // that the program-wide setting is read when the cell is drawn and not when the table is made.
    struct MessageColumn {
        const char* Name;
        const char* Field;
        const char* Caption;
        bool DoubleOpt;
        bool (*Switch)();
    };
    // Static because the callbacks below keep references to its elements and run long after this
    // method has returned.
    static const MessageColumn messages[] = {
        {"dxGroupsSendSubscribeAck", "SendSubscribeAck", "Subscribe Ack", false,
         [] { return Instance<TAutomatedMessages>().SubAcknowledgement; }},
        {"dxGroupsSendUnsubscribeAck", "SendUnsubscribeAck", "Unsubscribe Ack", false,
         [] { return Instance<TAutomatedMessages>().UnsubAcknowledgement; }},
        {"dxGroupsSendWelcomeMessage", "SendWelcomeMessage", "Welcome Message", false,
         [] { return Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups; }},
        {"dxGroupsSendReminder", "SendReminder", "Reminder", false,
         [] { return Instance<TAutomatedMessages>().SendReminderForUnassignedGroups; }},
        {"dxGroupsSendDoubleOptIn", "SendDoubleOptIn", "Subscribe Opt-In", true,
         [] { return Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn; }},
        {"dxGroupsSendDoubleOptOut", "SendDoubleOptOut", "Unsubscribe Opt-Out", true,
         [] { return Instance<TDoubleOptInSettings>().UnsubscribeDoubleOptIn; }},
    };
    for (const MessageColumn& message : messages) {
        const int column = grid.AddColumn({.Name = message.Name,
                                           .FieldName = message.Field,
                                           .Caption = QString(message.Caption),
                                           .Content = ColumnContent::ShortText});
        // Text and picture come from the same GroupMessageCell call with the same arguments, so
        // what the grid uses as the cell's text agrees with what is painted.
        grid.Column(column).GetText = [column, &message](const GridNode& node, QString& text) {
            text = GroupMessageCell(node.Grid->RowValue(node.Row, column).AsInt(), message.Switch(), message.DoubleOpt)
                       .Text;
        };
        grid.Column(column).DrawCell = [column, &message](const CellPaint& cell, const GridNode& node) {
            const GroupSettingCell shown =
                GroupMessageCell(node.Grid->RowValue(node.Row, column).AsInt(), message.Switch(), message.DoubleOpt);
            return DrawPictureCell(cell, shown.ImageIndex, shown.Text);
        };
    }
    // Captions read whole; the room that fitting takes comes from the wider columns first.
    for (int n = 1; n < grid.ColumnCount(); ++n)
        grid.Column(n).MinimumWidth = grid.fontMetrics().horizontalAdvance(grid.ColumnCaption(n)) + 24;
    // The minimum widths were written straight into the columns, so the grid is asked to lay them
    // out again.
    grid.UpdateColumns();
    grid.OnKeyDown = [this](QKeyEvent& event) {
        // Tests the Ctrl bit alone, so that Enter on the keypad, which carries a modifier of its
        // own, counts too. Going through TriggerAction means that the key does nothing while the
        // command is disabled.
        if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
            (event.modifiers() & Qt::ControlModifier)) {
            TriggerAction("actEditGroup");
            return true;
        }
        if (event.key() == Qt::Key_Delete && event.modifiers() == Qt::NoModifier) {
            TriggerAction("actDeleteGroup");
            return true;
        }
        // False hands the other keys back to the grid, for moving about and for the incremental
        // search.
        return false;
    };
    connect(&grid, &DataGrid::rowDoubleClicked, this, [this] { TriggerAction("actEditGroup"); });

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(bar);
    column->addWidget(&grid, 1);
    pgcDisplay->addTab(tab, kTabs[0].Title);

    connect(btnFindGroup, &QPushButton::clicked, this, [this] { FindGroup(); });
    connect(edtFindGroup, &QLineEdit::returnPressed, this, [this] { FindGroup(); });
}

// Adds just an empty panel without margins, to which ShowGroupCloud turns when the tab is opened
// for the first time.
void TfraStatistics::BuildGroupCloudTab()
{
    pnlGroupCloud = Named(new QWidget, kTabs[1].Name);
    auto* layout = new QVBoxLayout(pnlGroupCloud);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcDisplay->addTab(pnlGroupCloud, kTabs[1].Title);
}

void TfraStatistics::BuildGroupPieTab()
{
    // These entries do not depend on the list, so they are added once here and survive a change of
    // list.
    cmbGroupPieGroups = Named(new QComboBox, "cmbGroupPieGroups");
    const std::pair<const char*, int> entries[] = {{"All Groups Summarized", 195},
                                                   {"Groups in \"Other\"", 161},
                                                   {"All Groups", 195},
                                                   {"Top Ten Groups", 95},
                                                   {"Bottom Ten Groups", 97}};
    for (const auto& [caption, picture] : entries)
        AddItem(*cmbGroupPieGroups, caption, picture);
    chtGroupPie = Named(new ChartView, "chtGroupPie");
    BuildChartTab(StatisticsTab::GroupPie, cmbGroupPieGroups, chtGroupPie);
}

// Puts a chart on a page of its own, under a bar with the combo box if there is one. The caller
// makes and keeps both controls; the page becomes their parent and deletes them.
void TfraStatistics::BuildChartTab(StatisticsTab tab, QComboBox* combo, ChartView* chart)
{
    auto* page = Named(new QWidget, kTabs[static_cast<int>(tab)].Name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    if (combo) {
        auto* bar = new QHBoxLayout;
        auto* label = new QLabel("&Show:");
        label->setBuddy(combo);
        combo->setMinimumWidth(200);
        bar->addWidget(label);
        bar->addWidget(combo);
        bar->addStretch(1);
        layout->addLayout(bar);
    }
    layout->addWidget(chart, 1);
    // The enumeration value is used as the position, which holds only if the tabs before it have
    // been added.
    pgcDisplay->insertTab(static_cast<int>(tab), page, kTabs[static_cast<int>(tab)].Title);
}

// Gives the activity and the sending grid their columns. Both read the same query, so the fields
// are the same and only captions and names differ; the prefix in the names is how
// OpenGroupActivity finds the columns of the right grid.
void TfraStatistics::BuildActivityGrid(DataGrid& grid, bool sending)
{
    if (!sending)
        grid.AddColumn(
            {.Name = "dxGrpActivityGlyph",
             .Caption = QString(),
             .Kind = ColumnKind::Image,
             .Width = 24,
             .Customizable = false,
             .ImageIndex = [](const GridNode& node) {
                 // A row with more members gained than lost has a positive movement and gets
                 // picture 123, a negative one gets 124, and 0 gives -1 for no picture.
                 const qint64 movement =
                     node.Grid->RowValue(node.Row, node.Grid->ColumnIndex("dxGrpActivityMovement")).AsInteger();
                 return movement < 0 ? 124 : movement > 0 ? 123 : -1;
             }});
    const QString prefix = sending ? "dxGrpSending" : "dxGrpActivity";
    grid.SetAutoFitColumns(true);
    const int dateColumn = grid.AddColumn(
        {.Name = prefix + "Date", .FieldName = "Date", .Caption = "Date", .Content = ColumnContent::Date});
    // A row is a day or a week: the time of day of its stored date means nothing.
    grid.Column(dateColumn).GetText = [dateColumn](const GridNode& node, QString& text) {
        GridDateColumnGetText(dateColumn, node, text);
        if (const DateTime day = node.Grid->RowValue(node.Row, dateColumn).AsDateTime();
            !text.isEmpty() && !day.IsZero())
            text = DateTimeText(DateTextKind::ShortDate, 0, {}, day, false);
    };
    const int month = grid.AddColumn(
        {.Name = prefix + "Month", .FieldName = "Month", .Caption = "Month", .Content = ColumnContent::ShortText});
    // The field holds a numeric key for the month, which arrives here as text and is turned into
    // words. Text that is no number, such as that of an empty cell, is shown as blank.
    grid.Column(month).GetText = [](const GridNode&, QString& text) {
        bool ok = false;
        const int key = text.toInt(&ok);
        text = ok ? YearMonthToText(key) : QString();
    };
    const int quarter = grid.AddColumn({.Name = prefix + "Quarter",
                                        .FieldName = "Quarter",
                                        .Caption = "Quarter",
                                        .Content = ColumnContent::ShortText});
    // Works like the month column, with the key of a quarter.
    grid.Column(quarter).GetText = [](const GridNode&, QString& text) {
        bool ok = false;
        const int key = text.toInt(&ok);
        text = ok ? YearQuarterToText(key) : QString();
    };
    grid.AddColumn({.Name = prefix + "Year", .FieldName = "Year", .Caption = "Year", .Content = ColumnContent::Count});

    const auto number = [&grid](const QString& name, const char* field, const char* caption) {
        // Sized from the caption, so that it reads whole.
        const int column = grid.AddColumn({.Name = name,
                                           .FieldName = field,
                                           .Caption = QString(caption),
                                           .Content = ColumnContent::Count,
                                           .MinimumWidth = grid.fontMetrics().horizontalAdvance(caption) + 24,
                                           .Alignment = Qt::AlignRight | Qt::AlignVCenter});
        grid.Column(column).GetText = [column](const GridNode& node, QString& text) {
            GridNumberColumnGetText(column, node, text);
        };
        // The index lets the caller put another GetText in place of the one set here, as the
        // Members and Movement columns do.
        return column;
    };
    // For sending, the query delivers its figures in the fields of the membership counts:
    // SumOfSubscribes holds the messages of the administrator and SumOfMovement the automated
    // ones. Go by the captions here, not by the field names.
    if (sending) {
        number(prefix + "AdminSent", "SumOfSubscribes", "Admin Messages");
        number(prefix + "MemberSent", "SumOfUnsubscribes", "Member Messages");
        number(prefix + "AutomatedSent", "SumOfMovement", "Automated Messages");
        number(prefix + "Undeliverables", "SumOfBounces", "Undeliverables");
        number(prefix + "Responses", "SumOfDeletes", "Responses");
        return;
    }
    number(prefix + "Subscribes", "SumOfSubscribes", "Subscribes");
    number(prefix + "Unsubscribes", "SumOfUnsubscribes", "Unsubscribes");
    number(prefix + "Bounces", "SumOfBounces", "Bounce Removals");
    number(prefix + "Deletes", "SumOfDeletes", "Deletions");
    const int members = number(prefix + "DBRecordTotal", "MaxOfDBRecordTotal", "Members");
    grid.Column(members).GetText = [members](const GridNode& node, QString& text) {
        // -1 marks a row without a member total. It is left blank, so that it is not taken for a
        // count.
        if (node.Grid->RowValue(node.Row, members).AsInteger() == -1)
            text.clear();
        else
            GridNumberColumnGetText(members, node, text);
    };
    const int movement = number(prefix + "Movement", "SumOfMovement", "Movement");
    // Puts a plus before a gain: 1250 gets a "+" and its thousands grouped, -40 keeps its own
    // minus, and 0 has no sign.
    grid.Column(movement).GetText = [](const GridNode&, QString& text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        text = !ok ? QString() : (value > 0 ? "+" : "") + FormatThousands(value);
    };
}

void TfraStatistics::BuildActivityGridTab()
{
    auto* page = Named(new QWidget, kTabs[3].Name);
    cmbGroupActivity = Named(new QComboBox, "cmbGroupActivity");
    cmbGroupActivity->setMinimumWidth(200);
    dxGrpActivity = Named(new DataGrid, "dxGrpActivity");
    BuildActivityGrid(*dxGrpActivity, false);
    auto* bar = new QHBoxLayout;
    auto* label = new QLabel("&Group:");
    label->setBuddy(cmbGroupActivity);
    bar->addWidget(label);
    bar->addWidget(cmbGroupActivity);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(dxGrpActivity, 1);
    pgcDisplay->addTab(page, kTabs[3].Title);
}

// Has no combo box, because the figures are those of the whole list and not of a group.
void TfraStatistics::BuildSendingGridTab()
{
    auto* page = Named(new QWidget, kTabs[6].Name);
    dxGrpSending = Named(new DataGrid, "dxGrpSending");
    BuildActivityGrid(*dxGrpSending, true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(dxGrpSending, 1);
    // Inserted at its fixed place, behind the Membership tab at 5.
    pgcDisplay->insertTab(6, page, kTabs[6].Title);
}

// A breakdown of the members by one field: the list of values at the left, and at the right a pie
// and a bar chart that share one place. GetActiveChart tells which of the two is in use by whether
// it is hidden.
void TfraStatistics::BuildMemberDetailTab()
{
    auto* page = Named(new QWidget, kTabs[8].Name);
    cmbMemberDetailField = Named(new QComboBox, "cmbMemberDetailField");
    cmbMemberDetailField->setMinimumWidth(180);
    cmbMemberDetailType = Named(new QComboBox, "cmbMemberDetailType");
    // The position carries the meaning. 0 and 6 are the headings for pie and bar, 1 to 4 and 7 to
    // 10 the sizes below them, and 5 a blank between. FillCombos starts with 2, the pie of the top
    // 20.
    const char* const types[] = {
        "Pie Chart", "  Top 10 Items", "  Top 20 Items", "  Top 50 Items", "  Top 100 Items", "",
        "Bar Graph", "  Top 10 Items", "  Top 20 Items", "  Top 50 Items", "  Top 100 Items"};
    for (int index = 0; index < 11; ++index) {
        const bool heading = index == 0 || index == 6;
        AddItem(*cmbMemberDetailType, types[index], heading ? (index == 0 ? 50 : 84) : -1, heading);
    }
    lbxMemberDetail = Named(new QListWidget, "lbxMemberDetail");
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    lbxMemberDetail->setItemDelegate(new MemberDetailDelegate(lbxMemberDetail));
    lbxMemberDetail->setMinimumWidth(220);
    chtMemberDetailPie = Named(new ChartView, "chtMemberDetailPie");
    chtMemberDetailBar = Named(new ChartView, "chtMemberDetailBar");
    auto* charts = new QWidget;
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(chtMemberDetailPie);
    chartsLayout->addWidget(chtMemberDetailBar);
    splMemberDetail = Named(new QSplitter(Qt::Horizontal), "splMemberDetail");
    splMemberDetail->addWidget(lbxMemberDetail);
    splMemberDetail->addWidget(charts);
    // Of extra width the charts get three parts for each one that goes to the list.
    splMemberDetail->setStretchFactor(0, 1);
    splMemberDetail->setStretchFactor(1, 3);

    auto* bar = new QHBoxLayout;
    auto* label = new QLabel("&Analyze:");
    label->setBuddy(cmbMemberDetailField);
    bar->addWidget(label);
    bar->addWidget(cmbMemberDetailField);
    bar->addStretch(1);
    bar->addWidget(cmbMemberDetailType);
    bar->addSpacing(11);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 0, 6);
    layout->addLayout(bar);
    layout->addWidget(splMemberDetail, 1);
    pgcDisplay->addTab(page, kTabs[8].Title);
}

// Fills the combo boxes that depend on the list and puts the choices back to their defaults. It
// appends, so the entries must have been cleared before, as ReadList does.
void TfraStatistics::FillCombos()
{
    // Filling is no choice of the user's: the tabs are drawn anew anyway.
    const QSignalBlocker blockers[] = {QSignalBlocker(cmbGroupActivity),     QSignalBlocker(cmbActivityGroups),
                                       QSignalBlocker(cmbMembershipDisplay), QSignalBlocker(cmbGroupPieGroups),
                                       QSignalBlocker(cmbMemberDetailField), QSignalBlocker(cmbMemberDetailType)};
    const QStringList names = GetGroupNames(true);
    for (QComboBox* combo : {cmbGroupActivity, cmbActivityGroups}) {
        // The entry for all groups comes with the names and is set apart by a bold font and its
        // own picture.
        for (const QString& name : names)
            AddItem(*combo, name, name == kAllGroupsText ? 195 : 95, name == kAllGroupsText);
        combo->setCurrentIndex(0);
    }
    AddItem(*cmbMembershipDisplay, "All Groups Combined");
    AddItem(*cmbMembershipDisplay, "Top 10 Groups");
    AddItem(*cmbMembershipDisplay, "Bottom 10 Groups");
    AddItem(*cmbMembershipDisplay, " ");
    AddItem(*cmbMembershipDisplay, "Specific Group:", -1, true);
    // Groups start at index 5, after three combined views, a blank and a heading, and are indented
    // by five spaces. The text of an entry is therefore not the bare group name.
    for (const QString& name : GetGroupNames(false))
        AddItem(*cmbMembershipDisplay, "     " + name, 95);
    // Entries 3 and 4 are the blank and the heading "Specific Group:", which must not be chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(cmbMembershipDisplay->model()))
        for (int index : {3, 4})
            model->item(index)->setEnabled(false);
    cmbMembershipDisplay->setCurrentIndex(0);
    cmbGroupPieGroups->setCurrentIndex(0);

    const QStringList fields = MemberDetailFieldLabels();
    cmbMemberDetailField->addItems(fields);
    const int country = fields.indexOf(FieldNameToDisplayName("Country"));
    // If the list has no country field, indexOf gives -1 and the first field is taken instead.
    cmbMemberDetailField->setCurrentIndex(std::max(0, country));
    cmbMemberDetailType->setCurrentIndex(2);
}

// Links the choices to the tabs they affect. It runs once, at the end of construction; the combo
// boxes stay the same when another list is read.
void TfraStatistics::ConnectCombos()
{
    connect(cmbGroupFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool find = index == static_cast<int>(GroupListFilter::Find);
        edtFindGroup->setVisible(find);
        btnFindGroup->setVisible(find);
        // Choosing "Find Group" does not filter yet, as there may be no name so far. The list
        // stays as it was until Find or Enter calls FindGroup.
        if (!find)
            FilterGroupList();
        else
            edtFindGroup->setFocus();
    });
    const std::pair<QComboBox*, StatisticsTab> combos[] = {
        {cmbGroupPieGroups, StatisticsTab::GroupPie},        {cmbGroupActivity, StatisticsTab::ActivityGrid},
        {cmbActivityGroups, StatisticsTab::ActivityGraph},   {cmbMembershipDisplay, StatisticsTab::Membership},
        {cmbMemberDetailField, StatisticsTab::MemberDetail}, {cmbMemberDetailType, StatisticsTab::MemberDetail}};
    // The tab is copied into the lambda, because the loop's own variable is gone by the time the
    // signal comes. Both combo boxes of the member breakdown lead to the same tab.
    for (const auto& [combo, tab] : combos)
        connect(combo, &QComboBox::currentIndexChanged, this, [this, tab = tab] { ComboChanged(tab); });
}

// FormShow is for the first show alone and sets m_shown, which keeps it from running again.
void TfraStatistics::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfraStatistics::FormShow()
{
    try {
        LoadGridLayout(*dxGrpActivity);
        LoadGridLayout(*dxGroups);
    } catch (const std::exception& error) {
        AddToDebugLog("TfraStatistics", "ERROR: %s", error);
    }
    // Set even if a layout failed to load; from here on the destructor saves the layouts.
    m_shown = true;
    // Follows the loading, so that the picture columns have no caption whatever the layout brought
    // with it.
    dxGroups->SetColumnCaption(dxGroups->ColumnIndex("dxGroupsGlyph"), QString());
    dxGrpActivity->SetColumnCaption(dxGrpActivity->ColumnIndex("dxGrpActivityGlyph"), QString());
    ApplyChartLook();
    RefreshPage();
    FocusFirstRows();
}

void TfraStatistics::FocusFirstRows()
{
    for (DataGrid* grid : {dxGroups, dxGrpActivity})
        if (grid->RowCount() > 0)
            grid->SetFocusedRow(0);
}

// Tabs and their commands

void TfraStatistics::ShowPage(int index)
{
    if (index < 0 || index >= pgcDisplay->count())
        return;
    // Must be read before the index is set, since afterwards the two would always agree.
    const bool same = pgcDisplay->currentIndex() == index;
    pgcDisplay->setCurrentIndex(index);
    // A change of tab refreshes by itself.
    if (same && isVisible())
        RefreshPage();
}

int TfraStatistics::GetActivePageIndex() const
{
    return pgcDisplay->currentIndex();
}

StatisticsTab TfraStatistics::ActiveTab() const
{
    return static_cast<StatisticsTab>(pgcDisplay->currentIndex());
}

DataGrid* TfraStatistics::GetActiveGrid() const
{
    switch (ActiveTab()) {
    case StatisticsTab::GroupInfo: return dxGroups;
    case StatisticsTab::ActivityGrid: return dxGrpActivity;
    default: return nullptr;
    }
}

// The chart that export works on, or null where the tab has none. In the member breakdown both
// charts may be hidden, and then there is none either.
ChartView* TfraStatistics::GetActiveChart() const
{
    switch (ActiveTab()) {
    case StatisticsTab::GroupPie: return chtGroupPie;
    case StatisticsTab::ActivityGraph: return chtActivity;
    case StatisticsTab::Membership: return chtMembership;
    case StatisticsTab::MessageSending: return chtSending;
    case StatisticsTab::MemberDetail:
        if (chtMemberDetailBar->isVisibleTo(this) && !chtMemberDetailBar->isHidden())
            return chtMemberDetailBar;
        if (!chtMemberDetailPie->isHidden())
            return chtMemberDetailPie;
        return nullptr;
    default: return nullptr;
    }
}

// Lowers the flags of the tabs, so that they are drawn anew when next opened. With keep false the
// tab in front is refreshed at once; with keep true the caller sees to that.
void TfraStatistics::InvalidatePages(bool keep)
{
    m_drawn.fill(false);
    if (!keep)
        RefreshPage();
}

// The one place that brings the active tab up to date, for a change of tab, a choice in a combo
// box and the timer alike. It can be called freely, as a tab already drawn costs little.
void TfraStatistics::RefreshPage()
{
    // A hidden page does no work. The flags stay as they are, so nothing is lost by leaving here.
    if (!isVisible())
        return;
    // The page stays while another list is opened, and then shows that one.
    if (GetDatabasePath() != m_listPath) {
        // Has to come before the tab is drawn, as it opens the new list's data and lowers the
        // flags that are tested below.
        ReadList();
        m_chartEndDate = Now();
    }
    const StatisticsTab tab = ActiveTab();
    switch (tab) {
    case StatisticsTab::GroupInfo:
        // The group list goes by no flag. It is refreshed each time, since FilterGroupList does
        // little when neither the filter nor the rows have changed.
        ApplyGroupColumns();
        FilterGroupList();
        break;
    case StatisticsTab::GroupCloud:
        if (!Drawn(tab))
            ShowGroupCloud();
        break;
    case StatisticsTab::GroupPie:
        if (!Drawn(tab))
            DrawGroupPie();
        break;
    case StatisticsTab::ActivityGrid:
        if (!Drawn(tab))
            ShowGroupActivity();
        break;
    case StatisticsTab::ActivityGraph:
        if (!Drawn(tab))
            DrawActivityChart();
        break;
    case StatisticsTab::Membership:
        if (!Drawn(tab))
            DrawMembershipChart();
        break;
    case StatisticsTab::SendingGrid:
        if (!Drawn(tab))
            ShowSendingActivity();
        break;
    case StatisticsTab::MessageSending:
        if (!Drawn(tab))
            DrawSendingChart();
        break;
    case StatisticsTab::MemberDetail:
        if (!Drawn(tab))
            DrawMemberDetail();
        break;
    }
    // Kept for ExportChart, which suggests it as the file name.
    m_pageTitle = kTabs[static_cast<int>(tab)].Title;
    UpdateActions();
}

// Null without a window or for an unknown name; the callers here test for that, so the page also
// works on its own.
QAction* TfraStatistics::Action(const char* name) const
{
    return m_window ? m_window->Actions().Action(name) : nullptr;
}

// Lets keys and double clicks run the window's commands on the same terms as its buttons: what is
// disabled there does nothing here.
void TfraStatistics::TriggerAction(const char* name)
{
    if (QAction* action = Action(name); action && action->isEnabled())
        action->trigger();
}

bool TfraStatistics::HideEmptyChecked() const
{
    const QAction* action = Action("actStatisticsHideEmpty");
    return action && action->isChecked();
}

// Sets the window's commands for the active tab from the settings and the chart period.
// RefreshPage calls it last, when the data that it asks about has been read.
void TfraStatistics::UpdateActions()
{
    if (!m_window)
        return;
    const StatisticsTab tab = ActiveTab();
    const TStatsChartSettings& charts = Charts();
    const bool period = IsPeriodTab(tab);
    const bool chart = IsChartTab(tab);
    // An empty optional leaves that property alone. The bounces command, for example, passes {}
    // for enabled and sets just its check mark and whether it is visible.
    const auto set = [this](const char* name, std::optional<bool> enabled, std::optional<bool> checked = {},
                            std::optional<bool> visible = {}) {
        QAction* action = Action(name);
        if (!action)
            return;
        if (enabled)
            action->setEnabled(*enabled);
        if (checked)
            action->setChecked(*checked);
        if (visible)
            action->setVisible(*visible);
    };
    set("actStatisticsPrevious", period && GetChartStartDate() > m_firstStatisticsDate);
    set("actStatisticsNext", period && Today() > m_chartEndDate);
    // One command for bounces serves two graphs with a setting each. On the activity graph its
    // check mark shows StatsChartsShowBounces, on the sending graph StatsChartsShowSendBounces,
    // and on other tabs it is hidden.
    const bool activityGraph = tab == StatisticsTab::ActivityGraph;
    set("actShowBounces", {}, activityGraph ? charts.StatsChartsShowBounces : charts.StatsChartsShowSendBounces,
        activityGraph || tab == StatisticsTab::MessageSending);
    set("actShowDeletes", {}, charts.StatsChartsShowAdminDeletes, activityGraph);
    set("actShowResponses", {}, charts.StatsChartsShowSendResponses, tab == StatisticsTab::MessageSending);
    set("actTimeScale", tab == StatisticsTab::ActivityGrid || period);
    // Entries 1 and 2 are the top and bottom ten groups, for which the chart style is not offered.
    // For the combined view and single groups it is.
    const int membershipEntry = cmbMembershipDisplay->currentIndex();
    set("actChartStyle", chart || (tab == StatisticsTab::Membership && membershipEntry != 1 && membershipEntry != 2));
    set("actStackColumns", activityGraph || tab == StatisticsTab::MessageSending, charts.StatsChartsStackColumns);
    set("actRotateLabels", chart, charts.StatsChartsVerticalLabels);
    set("actShowLegend", chart && tab != StatisticsTab::MemberDetail, charts.StatsChartsShowLegends);
    set("actStatisticsGroupColumns", tab == StatisticsTab::GroupInfo);
    set("actStatisticsHideEmpty", tab == StatisticsTab::GroupInfo);
    // Completes the captions by tab: on the first one they read "Save Group List to File..." and
    // "Print Group List...".
    const QString command = kTabs[static_cast<int>(tab)].Command;
    if (QAction* action = Action("actExportStatistics"))
        action->setText(QString("Save %1 to File...").arg(command));
    if (QAction* action = Action("actPrintStatistics"))
        action->setText(QString("Print %1...").arg(command));
    // The Columns button of the window drops down the page's column sets.
    if (QAction* columns = Action("actStatisticsGroupColumns"))
        for (QToolButton* button : m_window->findChildren<QToolButton*>())
            if (button->defaultAction() == columns && button->menu() != popGroupColumns) {
                // Runs once for a button, because the condition passes over one that already has
                // this menu. UpdateActions can thus be called often, and still finds a button that
                // was added later.
                button->setObjectName("btnGroupColumns");
                button->setMenu(popGroupColumns);
                button->setPopupMode(QToolButton::InstantPopup);
            }
}

// The group list

void TfraStatistics::FilterGroupList()
{
    // Without an open table, as after a failed ReadList, there is nothing to filter.
    if (!m_groups || !m_groups->Active())
        return;
    try {
        // The filter is put together from the combo box, the find text and the hide-empty command.
        // The current time goes in as well, so the same choices can give another text later.
        const QString filter =
            GroupListFilterText({.Entry = static_cast<GroupListFilter>(cmbGroupFilter->currentIndex()),
                                 .FindText = edtFindGroup->text().trimmed(),
                                 .HideEmpty = HideEmptyChecked(),
                                 .Members = gDatabaseProperties().UniqueRecords,
                                 .Now = Now()});
        // Setting a filter makes the table evaluate it again, so one that is already in force is
        // left alone.
        if (m_groups->Filter() != filter || !m_groups->Filtered()) {
            m_groups->SetFilter(filter);
            m_groups->SetFiltered(true);
            LogFilterOptimization(*m_groups);
        }
        // Also called when the filter is unchanged, since the groups themselves may have been
        // altered elsewhere.
        dxGroups->RefreshIfChanged();
    } catch (const std::exception& error) {
        AddToDebugLog("FilterGroupList", "ERROR: %s", error);
    }
}

void TfraStatistics::FindGroup()
{
    // A blank name is refused before filtering, so that the list keeps the rows it shows.
    if (edtFindGroup->text().trimmed().isEmpty()) {
        ShowError("You have not specified a group");
        return;
    }
    FilterGroupList();
}

// Shows the columns of the chosen set and hides the others. 0 is membership, 1 sending, 2 settings
// and 3 everything; with 1, the four sent columns appear and the counts, dates and settings of the
// other sets go. The picture and the group name are not touched and stay in each set.
void TfraStatistics::ApplyGroupColumns()
{
    const int set = Charts().StatsChartsGroupColumns;
    const bool all = set == 3;
    const auto show = [this](const char* name, bool visible) {
        dxGroups->SetColumnVisible(dxGroups->ColumnIndex(name), visible);
    };
    for (const char* name : {"dxGroupsMemberCount", "dxGroupsCreationDate", "dxGroupsLastJoinDate"})
        show(name, set == 0 || all);
    for (const char* name :
         {"dxGroupsAdminSentDate", "dxGroupsAdminSentCount", "dxGroupsUserSentDate", "dxGroupsUserSentCount"})
        show(name, set == 1 || all);
    for (const char* name :
         {"dxGroupsUsersCanSendTo", "dxGroupsSendSubscribeAck", "dxGroupsSendUnsubscribeAck",
          "dxGroupsSendWelcomeMessage", "dxGroupsSendReminder", "dxGroupsSendDoubleOptIn", "dxGroupsSendDoubleOptOut"})
        show(name, set == 2 || all);
    show("dxGroupsDescription", all);
    // The full set is wider than most windows, so the columns keep their widths there instead of
    // being squeezed to fit.
    dxGroups->SetAutoFitColumns(!all);
}

void TfraStatistics::ShowGroupColumnsMenu()
{
    // The menu owns its actions, and clearing deletes those of the last opening together with
    // their connections.
    popGroupColumns->clear();
    const char* const captions[] = {"Membership", "Sending", "Settings", "All Columns"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction* item = popGroupColumns->addAction(captions[tag]);
        item->setObjectName(QString("pitGroupColumns%1").arg(tag));
        item->setCheckable(true);
        item->setChecked(tag == Charts().StatsChartsGroupColumns);
        // The tag is the number that ApplyGroupColumns goes by, so the captions above must stay in
        // that order.
        connect(item, &QAction::triggered, this, [this, tag] {
            Charts().StatsChartsGroupColumns = tag;
            ApplyGroupColumns();
        });
    }
}

QString TfraStatistics::CurrentGroupName() const
{
    // Empty on the other tabs, so that a command for a group finds none to work on while the list
    // is not in front. No focused row gives an empty name too.
    if (ActiveTab() != StatisticsTab::GroupInfo)
        return {};
    const int row = dxGroups->FocusedRow();
    return row < 0 ? QString() : dxGroups->RowValueText(row, dxGroups->ColumnIndex("dxGroupsGroup"));
}

// The activity grids

void TfraStatistics::OpenGroupActivity(int groupId)
{
    // Stored scales above 4 count as Year, which keeps the index into the period columns within
    // bounds.
    const StatisticsPeriod period = static_cast<StatisticsPeriod>(std::min<int>(Charts().StatsChartsTimeScale, 4));
    Query& query = dmQV().qryGroupActivity;
    // Both grids are taken off the query before it is opened with other rows, including the one
    // that is not about to be shown.
    for (DataGrid* grid : {dxGrpActivity, dxGrpSending})
        grid->SetCursor(nullptr);
    DataGrid* grid = groupId == -99 ? dxGrpSending : dxGrpActivity;
    const QString prefix = groupId == -99 ? "dxGrpSending" : "dxGrpActivity";
    // Day and Week are both shown in the Date column, at 0. Month is 2 and gives 1, Quarter gives
    // 2 and Year gives 3, which are the places in the array below.
    const int shown = period < StatisticsPeriod::Month ? 0 : static_cast<int>(period) - 1;
    const char* const periods[] = {"Date", "Month", "Quarter", "Year"};
    for (int n = 0; n < 4; ++n) {
        const int column = grid->ColumnIndex(prefix + periods[n]);
        grid->SetColumnVisible(column, n == shown);
        grid->SetColumnSorting(column, n == shown ? ColumnSort::Ascending : ColumnSort::None);
    }
    grid->SetColumnCaption(grid->ColumnIndex(prefix + "Date"), period == StatisticsPeriod::Day ? "Date" : "Week");
    try {
        ::OpenGroupActivity(query, groupId, period);
        // Attached only once the query is open, with the columns already set for the period.
        grid->SetCursor(&query);
    } catch (const std::exception& error) {
        // The grid stays empty after a failure. The callers mark the tab as drawn all the same, so
        // the message does not come back with each refresh.
        query.Close();
        ShowError("An error was encountered displaying your activity statistics: " + QString::fromUtf8(error.what()));
    }
}

void TfraStatistics::ShowGroupActivity()
{
    // Opening the query for this grid takes it from the other, so the sending tab has to load
    // again when it is next opened.
    Drawn(StatisticsTab::SendingGrid) = false;
    const QString group = cmbGroupActivity->currentText();
    // -1 stands for the whole list; otherwise the name is turned into the group's number.
    OpenGroupActivity(IsAllGroupsName(group) ? -1 : GetGroupIDByName(group));
    Drawn(StatisticsTab::ActivityGrid) = true;
}

void TfraStatistics::ShowSendingActivity()
{
    Drawn(StatisticsTab::ActivityGrid) = false;
    // -99 is no group: it asks for the sending figures and makes OpenGroupActivity choose the
    // sending grid.
    OpenGroupActivity(-99);
    Drawn(StatisticsTab::SendingGrid) = true;
}

void TfraStatistics::ComboChanged(StatisticsTab tab)
{
    // A tab in the background just loses its flag and is drawn when it comes to the front.
    Drawn(tab) = false;
    if (ActiveTab() == tab)
        RefreshPage();
}

// Export, print and copy

QString ChartExportFileName(const QString& typed, int chosenFilter)
{
    // Makes the ending agree with the chosen filter, 1 for a bitmap and 2 for a vector picture.
    // "graph.svg" with filter 1 becomes "graph.bmp". With another filter number the typed ending
    // stands, and "graph" without one becomes "graph.bmp".
    QString name = typed;
    const QFileInfo info(name);
    // Cuts the suffix and its dot: "graph.svg" has 9 characters, less 3 and 1, which leaves
    // "graph".
    const QString stem = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    if (chosenFilter == 1)
        return stem + ".bmp";
    if (chosenFilter == 2)
        return stem + ".svg";
    return info.suffix().isEmpty() ? name + ".bmp" : name;
}

void TfraStatistics::ExportChart(ChartView& chart)
{
    // Stays 0 if the prompt reports no filter, and the ending typed by the user then decides.
    int chosen = 0;
    const QString typed = PromptForSaveFile({.Title = "Save Graph",
                                             .Filter = "Bitmap (*.bmp)|*.bmp|Vector Picture (*.svg)|*.svg",
                                             .SuggestedName = m_pageTitle,
                                             .ChosenFilter = &chosen});
    if (typed.isEmpty())
        return;
    const QString fileName = ChartExportFileName(typed, chosen);
    // Asked for the completed name, since that is the file that would be overwritten. The prompt
    // itself knew only what was typed.
    if (!ConfirmOverwrite(fileName))
        return;
    // In capitals, so that an ending typed as ".Bmp" is recognized as well.
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    // A bitmap is drawn at the size on screen, but at least 640 by 400, each side for itself: a
    // chart of 500 by 600 is saved as 640 by 600. The vector picture needs no such minimum.
    bool saved = false;
    if (extension == "BMP")
        saved = chart.Render(chart.size().expandedTo(QSize(640, 400))).save(fileName, "BMP");
    else if (extension == "SVG")
        saved = chart.ExportSvg(fileName);
    else {
        ShowInformation("The format that you specified is not supported.");
        return;
    }
    if (!saved)
        ShowError("Unable to save to " + fileName);
}

QString TfraStatistics::GroupCloudFileName()
{
    // The name is joined on directly, so the database path has to end with a separator.
    return GetDatabasePath() + "GroupCloud.html";
}

// Saves what the active tab shows: grids through ExportGrid, the group cloud as a copy of its
// page, and the remaining tabs as a picture of their chart.
void TfraStatistics::ExportCurrentPage()
{
    switch (ActiveTab()) {
    case StatisticsTab::GroupInfo: ExportGrid(*dxGroups, {}, false); return;
    case StatisticsTab::ActivityGrid: ExportGrid(*dxGrpActivity, {}, false); return;
    // The sending grid is saved like the activity grid that it stands beside.
    case StatisticsTab::SendingGrid: ExportGrid(*dxGrpSending, {}, false); return;
    case StatisticsTab::GroupCloud: {
        QString fileName = PromptForSaveFile(
            {.Title = "Save Group Cloud", .Filter = "HTML File (*.html)|*.html", .SuggestedName = "GroupCloud.html"});
        if (fileName.isEmpty())
            return;
        // The ending is added before the question about overwriting, so that the question is about
        // the file really written.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += ".html";
        if (!ConfirmOverwrite(fileName))
            return;
        // The cloud is not made anew; its file beside the database is copied. A failure is thrown
        // here rather than shown, and so reaches the caller of the command.
        if (!CopyFileChecked(GroupCloudFileName(), fileName))
            throw EError("Unable to save to " + fileName);
        return;
    }
    default:
        // A tab without a chart in view, such as a member breakdown with both charts hidden,
        // exports nothing.
        if (ChartView* chart = GetActiveChart())
            ExportChart(*chart);
    }
}
