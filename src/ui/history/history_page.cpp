/*
 * Shows six lists on tabs: errors, pending opt-ins, vacations, removals, sent mail and history,
 * each in a grid over a database table. A choice in a tab's combo becomes a filter on its table;
 * then the grid is read again, the row count renewed and the toolbar brought up to date.
 * ActivateTab binds a grid to its table when the tab is shown, and ReleaseDataSources unbinds the
 * grids. Opt-ins and vacations share one table, so at most one of the two is bound. The main
 * window reaches the page through HistoryPageProvider, which looks up the living page at each
 * call.
 */
#include "ui/history/history_page.h"

#include "app/history_operations.h"
#include "app/program_settings.h"
#include "app/sending_timer.h"
#include "compose/viewed_messages.h"
#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/failure_codes.h"
#include "database/tables.h"
#include "exchange/import_file.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/address_check.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/history_import.h"
#include "members/history_sentences.h"
#include "members/member_search.h"
#include "members/processing_error_log.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/history/double_opt_edit_dialog.h"
#include "ui/history/history_add_dialog.h"
#include "ui/history/history_page_tabs.h"
#include "ui/history/history_record_dialog.h"
#include "ui/history/reprocess_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexed by the tab constants, so the order must follow theirs. The names become the grids'
// object names, by which GridByName finds a grid.
constexpr const char* kGridNames[kHistoryTabCount] = {"dxgErrors",   "dxgDoubleOpt", "dxgVacation",
                                                      "dxgRemovals", "dxgSendLog",   "dxgHistory"};

/// The one page while it lives, for the commands of the main window.
struct HistoryPageLink {
    // A QPointer turns null by itself when the page is destroyed, so a command that arrives later
    // finds no page instead of a dangling pointer.
    QPointer<TrfmHistoryGrids> Page;
};

// Returns a reference, because the page's constructor enters itself through it.
QPointer<TrfmHistoryGrids>& CurrentPage()
{
    return Instance<HistoryPageLink>().Page;
}

QIcon ToolbarPicture(int number)
{
    // A negative number stands for "no picture" and gives an empty icon, so the caller needs no
    // test of its own.
    return number < 0 ? QIcon() : ListIcon(ImageList::Toolbar16, number);
}

void AddItems(QComboBox& combo, const QList<std::pair<int, QString>>& items)
{
    for (const auto& [image, caption] : items)
        combo.addItem(ToolbarPicture(image), caption);
}

QString CellString(const GridNode& node, int column)
{
    // A column number below 0 reads as empty text instead of reaching the grid.
    return column < 0 ? QString() : NodeValueAsString(node, column);
}

}  // namespace

// BuildTab hands out the combos, edits and buttons through its reference parameters, so the tabs
// have to be built before the naming, the columns, the menu and the connections, which use those
// members. The page enters itself in CurrentPage as the last step, when its controls are complete.
TrfmHistoryGrids::TrfmHistoryGrids(QWidget* parent, MainWindow* window)
    : QWidget(parent), pgcDisplay(new QStackedWidget(this)), popHistoryGrid(new QMenu(this)), m_window(window)
{
    setObjectName("rfmHistoryGrids");
    setWindowTitle("History and Errors");
    pgcDisplay->setObjectName("pgcDisplay");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcDisplay);

    // The pages are added in the order of the tab constants, because the index of the stacked
    // widget is used as the tab number throughout.
    pgcDisplay->addWidget(BuildTab(kErrors, cmbErrorsFilter, edtFindError, btnFindError, "Find"));
    pgcDisplay->addWidget(BuildTab(kOptIn, cmbOptInFilter, edtFindOptIn, btnFindOptIn, "Find"));
    pgcDisplay->addWidget(BuildTab(kVacation, cmbVacationFilter, edtFindVacation, btnFindVacation, "Find"));
    pgcDisplay->addWidget(BuildTab(kRemovals, cmbRemovals, edtFindRemoved, btnFindRemoved, "Find"));
    pgcDisplay->addWidget(BuildTab(kSendLog, cmbSentMailFilter, edtFindMail, btnFindMail, "Find"));
    pgcDisplay->addWidget(BuildTab(kHistory, cmbDBLog, edtLogSearch, btnLogSearch, "Search"));

    cmbErrorsFilter->setObjectName("cmbErrorsFilter");
    // The filter methods go by the position of an entry: FilterErrors shows the find box for entry
    // 5, the sixth one here. Whoever inserts or moves an entry has to adapt the numbers there as
    // well. The same holds for the lists of opt-ins, vacations, removals and history, but not for
    // sent mail, which goes by item data.
    AddItems(*cmbErrorsFilter, {{218, "All Errors"},
                                {90, "Subscribe Errors"},
                                {89, "Unsubscribe Errors"},
                                {88, "Update Errors"},
                                {222, "Unknown Messages"},
                                {13, "Find Address"}});
    AddItems(*cmbOptInFilter, {{148, "All Double Opt-Ins"}, {13, "Find Address"}});
    AddItems(*cmbVacationFilter, {{143, "All Members"}, {13, "Find Address"}});
    AddItems(*cmbRemovals, {{98, "All removed addresses"},
                            {89, "Unsubscribed addresses"},
                            {92, "Undeliverable addresses"},
                            {20, "Deleted addresses"},
                            {13, "Find address"}});
    // The items' data are the filter codes; SMS texts only while SMS sending is on.
    for (const int code : SentMailFilterCodes(Instance<TProgramSettings>().EnableSMSSending))
        cmbSentMailFilter->addItem(ToolbarPicture(SentMailFilterImage(code)), SentMailFilterCaption(code), code);
    AddItems(*cmbDBLog, {{104, "All History"},
                         {37, "History for Month"},
                         {195, "History for Group"},
                         {148, "History Type"},
                         {13, "Find Email or Domain"}});
    const char* names[][3] = {{"cmbOptInFilter", "edtFindOptIn", "btnFindOptIn"},
                              {"cmbVacationFilter", "edtFindVacation", "btnFindVacation"},
                              {"cmbRemovals", "edtFindRemoved", "btnFindRemoved"},
                              {"cmbSentMailFilter", "edtFindMail", "btnFindMail"},
                              {"cmbDBLog", "edtLogSearch", "btnLogSearch"}};
    QComboBox* combos[] = {cmbOptInFilter, cmbVacationFilter, cmbRemovals, cmbSentMailFilter, cmbDBLog};
    QLineEdit* edits[] = {edtFindOptIn, edtFindVacation, edtFindRemoved, edtFindMail, edtLogSearch};
    QPushButton* buttons[] = {btnFindOptIn, btnFindVacation, btnFindRemoved, btnFindMail, btnLogSearch};
    // The four arrays run in parallel: row i of the names belongs to combo, edit and button i. The
    // errors tab is named separately.
    for (int i = 0; i < 5; ++i) {
        combos[i]->setObjectName(names[i][0]);
        edits[i]->setObjectName(names[i][1]);
        buttons[i]->setObjectName(names[i][2]);
    }
    edtFindError->setObjectName("edtFindError");
    btnFindError->setObjectName("btnFindError");
    // A combo selects its first entry by itself when it is filled. Back at -1 it means "no filter
    // applied yet", and ActivateTab takes that as the sign to choose entry 0 and run the filter.
    for (QComboBox* combo : {cmbErrorsFilter, cmbOptInFilter, cmbVacationFilter, cmbRemovals, cmbSentMailFilter})
        combo->setCurrentIndex(-1);

    // The panel is found by the object name that BuildTab gave it, so the two names have to stay
    // alike.
    BuildHistoryTop(pgcDisplay->widget(kHistory)->findChild<QWidget*>("pnlHistoryTabTop"));
    BuildColumns();
    BuildMenu();
    ConnectControls();
    // The find boxes stay hidden until a filter method meets the "find" entry of its combo. Those
    // of the history tab were hidden by BuildHistoryTop.
    for (QLineEdit* edit : {edtFindError, edtFindOptIn, edtFindVacation, edtFindRemoved, edtFindMail})
        edit->hide();
    for (QPushButton* button : {btnFindError, btnFindOptIn, btnFindVacation, btnFindRemoved, btnFindMail})
        button->hide();
    CurrentPage() = this;
}

TrfmHistoryGrids::~TrfmHistoryGrids()
{
    // The main window takes its commands down before its pages: nothing of it is reached from here on.
    m_window = nullptr;
    // Cuts the grids' signals to the page first, so that the steps below cannot call back into an
    // object that is being taken down.
    for (DataGrid* grid : m_grids)
        grid->disconnect(this);
    Leave();
    // The layouts are loaded at the first showing. A page that was never shown still has the
    // built-in columns, and saving those would overwrite the user's layout.
    if (m_shown) {
        for (DataGrid* grid : m_grids)
            SaveGridLayout(*grid);
    }
    // Lets go of the tables, which outlive the page, before the grids themselves are destroyed.
    for (DataGrid* grid : m_grids)
        grid->SetCursor(nullptr);
}

// Builds the controls common to the six tabs and hands three of them out through the reference
// parameters; the grid goes into m_grids under its tab number. The page returned has no parent
// yet: adding it to the stacked widget gives it one, and with that an owner.
QWidget* TrfmHistoryGrids::BuildTab(int tab, QComboBox*& combo, QLineEdit*& edit, QPushButton*& button,
                                    const QString& findCaption)
{
    static const char* const kTabNames[] = {"tabErrors",   "tabOptIn",   "tabVacation",
                                            "tabRemovals", "tabSendLog", "tabHistory"};
    auto* page = new QWidget;
    page->setObjectName(kTabNames[tab]);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* top = new QWidget(page);
    top->setObjectName(tab == kHistory ? "pnlHistoryTabTop" : QString("pnlTop%1").arg(tab));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tab == kHistory ? "&Show:" : "&Filter:", top);
    combo = new QComboBox(top);
    combo->setMinimumContentsLength(22);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(combo);
    edit = new QLineEdit(top);
    edit->setClearButtonEnabled(true);
    edit->setMinimumWidth(200);
    button = new QPushButton(findCaption, top);
    row->addWidget(label);
    row->addWidget(combo);
    row->addWidget(edit);
    row->addWidget(button);
    row->addStretch(1);
    layout->addWidget(top);

    auto* grid = new DataGrid(page);
    grid->setObjectName(kGridNames[tab]);
    grid->SetMultiSelect(true);
    // A header click does not sort by itself. ConnectControls adds sorting for the removals and
    // the history, so the other four grids keep the order of their tables.
    grid->SetSortOnHeaderClick(false);
    grid->SetAutoFitColumns(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grid, 1);
    m_grids[static_cast<size_t>(tab)] = grid;
    setTabOrder(combo, edit);
    setTabOrder(edit, button);
    setTabOrder(button, grid);
    return page;
}

void TrfmHistoryGrids::BuildHistoryTop(QWidget* top)
{
    // The cast relies on BuildTab, which gives this panel a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(top->layout());
    cmbLogMonth = new QComboBox(top);
    cmbLogMonth->setObjectName("cmbLogMonth");
    // The C locale gives English month names whatever the user's locale is, in line with the other
    // captions. The index is the month less one.
    for (int month = 1; month <= 12; ++month)
        cmbLogMonth->addItem(QLocale::c().standaloneMonthName(month));
    cmbLogMonth->setCurrentIndex(-1);
    cmbLogYear = new QComboBox(top);
    cmbLogYear->setObjectName("cmbLogYear");
    // The index is the year less 2000, and the filter and the month stepping convert by that rule:
    // 2024 stands at index 24. The list ends with the year in which the page was made.
    for (int year = 2000; year <= Today().Date().year(); ++year)
        cmbLogYear->addItem(QString::number(year));
    // Both boxes start without a choice. ActivateTab sees the missing month and then sets the
    // current month and year together.
    cmbLogYear->setCurrentIndex(-1);
    cmbHistoryGroup = new QComboBox(top);
    cmbHistoryGroup->setObjectName("cmbHistoryGroup");
    cmbHistoryGroup->setMinimumContentsLength(20);
    cmbHistoryCode = new QComboBox(top);
    cmbHistoryCode->setObjectName("cmbHistoryCode");
    cmbHistoryCode->setMinimumContentsLength(30);
    cmbHistoryCode->setMaximumWidth(400);
    cmbHistoryCode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // After the show combo: the choices of its entries stand in its row.
    int at = row->indexOf(cmbDBLog) + 1;
    // Each insertion moves the position on by one, so the four boxes stand in the order of this
    // list.
    for (QWidget* widget : {static_cast<QWidget*>(cmbLogMonth), static_cast<QWidget*>(cmbLogYear),
                            static_cast<QWidget*>(cmbHistoryGroup), static_cast<QWidget*>(cmbHistoryCode)})
        row->insertWidget(at++, widget);
    cmbLogMonth->hide();
    cmbLogYear->hide();
    cmbHistoryGroup->hide();
    cmbHistoryCode->hide();
    edtLogSearch->hide();
    btnLogSearch->hide();
    cmbDBLog->setCurrentIndex(-1);
}

void TrfmHistoryGrids::BuildColumns()
{
    // The callback keeps its column number by value, since it is called long after this method has
    // returned.
    const auto dateText = [](int column) {
        return [column](const GridNode& node, QString& text) { GridDateColumnGetText(column, node, text); };
    };
    const auto addDate = [&](DataGrid& grid, const char* name, const char* field = "Date") {
        // The field name doubles as the caption. The column number is returned because the
        // vacation grid needs the starting date to work out an end date.
        const int column = grid.AddColumn(
            {.Name = name, .FieldName = field, .Caption = QString(field), .Content = ColumnContent::DateTime});
        grid.Column(column).GetText = dateText(column);
        return column;
    };
    // An address column shows the full name in front while the full-name column is hidden.
    const auto addressWithName = [](DataGrid& grid, int emailColumn, int nameColumn) {
        // Whether the name column is visible is asked each time a text is fetched, so showing or
        // hiding that column changes the address text without new callbacks. The reference to the
        // grid holds because the callback belongs to a column of that same grid.
        grid.Column(emailColumn).GetText = [&grid, nameColumn](const GridNode& node, QString& text) {
            if (!grid.IsColumnVisible(nameColumn))
                text = FormatAddressWithName(text, CellString(node, nameColumn));
        };
    };

    // The processing errors
    {
        DataGrid& grid = *m_grids[kErrors];
        // The picture and the later "Action" column read the same field: the number chooses an
        // image here and a text there. The caption is empty, and the column is kept out of the
        // user's choice of columns.
        const int glyph = grid.AddColumn({.Name = "dxgErrorsGlyph",
                                          .FieldName = "Action",
                                          .Caption = QString(),
                                          .Kind = ColumnKind::Image,
                                          .Width = 22,
                                          .Customizable = false});
        grid.Column(glyph).ImageIndex = [glyph](const GridNode& node) {
            return ErrorTypeImage(NodeValueAsInteger(node, glyph));
        };
        addDate(grid, "dxgErrorsDate");
        const int type =
            grid.AddColumn({.Name = "dxgErrorsErrorType", .FieldName = "Action", .Caption = QString("Action")});
        grid.Column(type).GetText = [type](const GridNode& node, QString& text) {
            text = ErrorTypeText(NodeValueAsInteger(node, type));
        };
        const int email = grid.AddColumn({.Name = "dxgErrorsEmail",
                                          .FieldName = "Email",
                                          .Caption = QString("Email"),
                                          .Content = ColumnContent::Address,
                                          .SearchableText = true});
        const int name = grid.AddColumn({.Name = "dxgErrorsFullName",
                                         .FieldName = "FullName",
                                         .Caption = QString("Full Name"),
                                         .Content = ColumnContent::Name});
        addressWithName(grid, email, name);
        grid.AddColumn({.Name = "dxgErrorsGroup", .FieldName = "Group", .Caption = QString("Group")});
        const int failure =
            grid.AddColumn({.Name = "dxgErrorsFailureCode", .FieldName = "FailureCode", .Caption = QString("Error")});
        grid.Column(failure).GetText = [failure](const GridNode& node, QString& text) {
            text = GetFailureCodeText(NodeValueAsInteger(node, failure));
        };
    }
    // The double opt-ins and the vacations share the pending table.
    for (const int tab : {kOptIn, kVacation}) {
        DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
        // The prefix keeps the names of the two grids apart although this loop builds both:
        // "dxgDoubleOptGlyph" for the one and "dxgVacationGlyph" for the other.
        const QString prefix = tab == kOptIn ? "dxgDoubleOpt" : "dxgVacation";
        const int glyph = grid.AddColumn({.Name = prefix + "Glyph",
                                          .FieldName = "Action",
                                          .Caption = QString(),
                                          .Kind = ColumnKind::Image,
                                          .Width = 20,
                                          .Customizable = false});
        grid.Column(glyph).ImageIndex = [glyph](const GridNode& node) {
            return PendingActionImage(NodeValueAsInteger(node, glyph));
        };
        // The temporary bytes live until this call has returned, so addDate may read the pointer
        // but must not keep it.
        const int date = addDate(grid, (prefix + "Date").toLatin1().constData());
        if (tab == kOptIn) {
            grid.AddColumn({.Name = "dxgDoubleOptIndex", .FieldName = "Index", .Caption = QString("Confirmation")});
            const int email = grid.AddColumn({.Name = "dxgDoubleOptEmail",
                                              .FieldName = "Email",
                                              .Caption = QString("Email"),
                                              .Content = ColumnContent::Address,
                                              .SearchableText = true});
            const int group =
                grid.AddColumn({.Name = "dxgDoubleOptGroup", .FieldName = "Group", .Caption = QString("Group")});
            // The field holds a group ID as text, and the callback replaces it with the group's
            // name in place.
            grid.Column(group).GetText = [](const GridNode&, QString& text) {
                text = GroupIDTextToName(text, true, false);
            };
            const int name = grid.AddColumn({.Name = "dxgDoubleOptFullName",
                                             .FieldName = "FullName",
                                             .Caption = QString("Full Name"),
                                             .Content = ColumnContent::Name});
            addressWithName(grid, email, name);
            const int action =
                grid.AddColumn({.Name = "dxgDoubleOptAction", .FieldName = "Action", .Caption = QString("Action")});
            grid.Column(action).GetText = [action](const GridNode& node, QString& text) {
                text = PendingActionText(NodeValueAsInteger(node, action));
            };
        } else {
            const int email = grid.AddColumn({.Name = "dxgVacationEmail",
                                              .FieldName = "Email",
                                              .Caption = QString("Email"),
                                              .Content = ColumnContent::Address,
                                              .SearchableText = true});
            const int name = grid.AddColumn({.Name = "dxgVacationFullName",
                                             .FieldName = "FullName",
                                             .Caption = QString("Full Name"),
                                             .Content = ColumnContent::Name});
            addressWithName(grid, email, name);
            grid.AddColumn({.Name = "dxgVacationUserID", .FieldName = "UserID", .Caption = QString("Member ID")});
            const int expiry = grid.AddColumn({.Name = "dxgVacationExpiryDate",
                                               .FieldName = "ExpiryDate",
                                               .Caption = QString("Expires"),
                                               .Content = ColumnContent::Date});
            // Shows the stored end of the vacation, or else works one out. With a maximum of 30
            // days, a vacation that began on 1 March and has no end of its own is shown as ending
            // on 31 March. That date is for display and is not written to the table.
            grid.Column(expiry).GetText = [expiry, date](const GridNode& node, QString& text) {
                const DateTime stored = NodeValueAsDateTime(node, expiry, {});
                if (!stored.IsZero()) {
                    GridDateColumnGetText(expiry, node, text);
                    return;
                }
                // A vacation without its own end lasts as long as the longest vacation allowed.
                const int days = Instance<TDatabaseSettings>().MaximumVacationDays;
                // Without a limit there is nothing to work out, and the cell stays blank.
                if (days < 1) {
                    text.clear();
                    return;
                }
                // A row without a starting date counts from now.
                const DateTime began = NodeValueAsDateTime(node, date, Now());
                text = QLocale().toString(began.AddDays(days).Date(), QLocale::ShortFormat);
            };
        }
    }
    // The removed addresses
    {
        DataGrid& grid = *m_grids[kRemovals];
        const int glyph = grid.AddColumn({.Name = "dxgRemovalsWasBounce",
                                          .FieldName = "WasBounce",
                                          .Caption = QString(),
                                          .Kind = ColumnKind::Image,
                                          .Width = 22,
                                          .Customizable = false});
        grid.Column(glyph).ImageIndex = [glyph](const GridNode& node) {
            // The raw value is needed because the field has three states. Null, meaning neither
            // yes nor no, is passed on as an empty optional and must not be taken for "false".
            const Value value = node.Grid->RowValue(node.Row, glyph);
            if (value.IsNull())
                return RemovedKindImage(std::nullopt);
            return RemovedKindImage(value.AsBoolean());
        };
        addDate(grid, "dxgRemovalsDate");
        const int email = grid.AddColumn({.Name = "dxgRemovalsEmail",
                                          .FieldName = "Email",
                                          .Caption = QString("Email"),
                                          .Content = ColumnContent::Address,
                                          .SearchableText = true});
        const int name = grid.AddColumn({.Name = "dxgRemovalsFullName",
                                         .FieldName = "FullName",
                                         .Caption = QString("Full Name"),
                                         .Content = ColumnContent::Name});
        addressWithName(grid, email, name);
        // This column has to exist before the next one, whose callback takes its number and reads
        // its cell.
        const int left = grid.AddColumn(
            {.Name = "dxgRemovalsUnsubcribeGroup", .FieldName = "WasInGroup", .Caption = QString("Unsubscribe Group")});
        grid.Column(left).GetText = [](const GridNode&, QString& text) { text = GroupIDTextToName(text, true, false); };
        const int groups =
            grid.AddColumn({.Name = "dxgRemovalsWasInGroups", .FieldName = "Notes", .Caption = QString("Group")});
        // Translates the list of group IDs in Notes. When that gives no names, the single group in
        // WasInGroup is shown in its place, so older or shorter records need not leave the cell
        // empty.
        grid.Column(groups).GetText = [left](const GridNode& node, QString& text) {
            text = GroupIDListToNames(text, true, false);
            if (text.isEmpty())
                text = GroupIDTextToName(CellString(node, left), true, false);
        };
    }
    // The sent mail
    {
        DataGrid& grid = *m_grids[kSendLog];
        const int glyph = grid.AddColumn({.Name = "dxgSendLogGlyph",
                                          .FieldName = "SenderIsAdmin",
                                          .Caption = QString(),
                                          .Kind = ColumnKind::Image,
                                          .Width = 22,
                                          .Customizable = false});
        addDate(grid, "dxgSendLogDate");
        grid.AddColumn({.Name = "dxgSendLogSubject",
                        .FieldName = "Subject",
                        .Caption = QString("Subject"),
                        .Content = ColumnContent::Sentence,
                        .SearchableText = true});
        grid.AddColumn({.Name = "dxgSendLogSenderEmail",
                        .FieldName = "SenderEmail",
                        .Caption = QString("Sender"),
                        .Content = ColumnContent::Address});
        const int recipients = grid.AddColumn(
            {.Name = "dxgSendLogRecipientStr", .FieldName = "Recipients", .Caption = QString("Recipients")});
        const int count = grid.AddColumn({.Name = "dxgSendLogRecipientCount",
                                          .FieldName = "RecipientCount",
                                          .Caption = QString("Recipients"),
                                          .Content = ColumnContent::Count,
                                          .Alignment = Qt::AlignRight | Qt::AlignVCenter});
        // Makes one column serve for two. While the recipients column is hidden, "Customers" and
        // 120 are joined to "Customers (120)"; when one of them is empty, the other stands alone.
        // While it is visible, the number is shown by itself, so the description does not appear
        // twice.
        grid.Column(count).GetText = [&grid, count, recipients](const GridNode& node, QString& text) {
            GridNumberColumnGetText(count, node, text);
            if (grid.IsColumnVisible(recipients))
                return;
            const QString who = CellString(node, recipients);
            if (!who.isEmpty() && !text.isEmpty())
                text = Format("%s (%s)", who, text);
            else
                text = who + text;
        };
        const int type =
            grid.AddColumn({.Name = "dxgSendLogTaskType", .FieldName = "ExtraInt", .Caption = QString("Type")});
        // The text arrives as a number: "2" becomes "SMS". An empty cell converts to 0, and like
        // other values outside 1 to 3 it is shown as "Message".
        grid.Column(type).GetText = [](const GridNode&, QString& text) {
            static const char* const kTypes[] = {"", "Message", "SMS", "Letter"};
            const int value = text.toInt();
            text = value >= 1 && value <= 3 ? QString(kTypes[value]) : QString("Message");
        };
        // Set after the other columns, because the picture depends on the sender flag and on the
        // type, whose column number is known only now.
        grid.Column(glyph).ImageIndex = [glyph, type](const GridNode& node) {
            return SentMailImage(NodeValueAsBoolean(node, glyph), NodeValueAsInteger(node, type));
        };
    }
    // The mailing list's history
    {
        DataGrid& grid = *m_grids[kHistory];
        const int glyph = grid.AddColumn({.Name = "dxgHistoryResultGlyph",
                                          .FieldName = "HistoryCode",
                                          .Caption = QString(),
                                          .Kind = ColumnKind::Image,
                                          .Width = 22,
                                          .Customizable = false});
        grid.Column(glyph).ImageIndex = [glyph](const GridNode& node) {
            return GetHistoryImageIndex(NodeValueAsInteger(node, glyph));
        };
        addDate(grid, "dxgHistoryDate");
        const int email = grid.AddColumn({.Name = "dxgHistoryEmail",
                                          .FieldName = "Email",
                                          .Caption = QString("Email"),
                                          .Content = ColumnContent::Address,
                                          .SearchableText = true});
        const int code = grid.AddColumn({.Name = "dxgHistoryHistoryCode",
                                         .FieldName = "HistoryCode",
                                         .Caption = QString("History"),
                                         .Content = ColumnContent::Sentence});
        const int detail = grid.AddColumn({.Name = "dxgHistoryDetail",
                                           .FieldName = "Detail",
                                           .Caption = QString("Detail"),
                                           .Content = ColumnContent::ShortText,
                                           .OneLine = true});
        const int detailId = grid.AddColumn({.Name = "dxgHistoryDetailID",
                                             .FieldName = "DetailID",
                                             .Caption = QString("Detail ID"),
                                             .Content = ColumnContent::Count});
        // The sentence is put together from four cells of the row: the address, the code, the
        // detail and the detail's ID. The callback is therefore set after those columns have been
        // added.
        grid.Column(code).GetText = [code, email, detail, detailId](const GridNode& node, QString& text) {
            text = GetHistoryDescription(MakeSmtpAddress(CellString(node, email)), NodeValueAsInteger(node, code),
                                         CellString(node, detail), true, NodeValueAsInteger(node, detailId));
        };
    }
    // Typing in a grid searches the subject in the sent mail and the address elsewhere. GridKey
    // makes the same choice again, so the two have to be changed together.
    for (int tab = 0; tab < kHistoryTabCount; ++tab)
        m_grids[static_cast<size_t>(tab)]->SetIncrementalSearchField(tab == kSendLog ? "Subject" : "Email");
    ApplyGridCacheSettings(*m_grids[kHistory]);
    ApplyGridCacheSettings(*m_grids[kRemovals]);
}

void TrfmHistoryGrids::BuildMenu()
{
    popHistoryGrid->setObjectName("popHistoryGrid");
    // This item works on the page alone. The later ones are actions of the main window's
    // catalogue, shared with its other command controls.
    QAction* selectAll = popHistoryGrid->addAction("Select All", [this] {
        if (DataGrid* grid = GetActiveGrid())
            grid->SelectAll();
        UpdateToolbar();
    });
    selectAll->setObjectName("btnSelectAll");
    // Without a main window there is no catalogue, and the menu ends with "Select All".
    if (!m_window)
        return;
    ActionCatalogue& actions = m_window->Actions();
    // A name that the catalogue does not have is skipped without a message, so the menu just lacks
    // that item.
    const auto add = [&](QMenu& menu, const char* name) {
        if (QAction* action = actions.Action(name))
            menu.addAction(action);
    };
    // Builds a submenu from an action that serves as its heading and lends it text and icon. An
    // empty string among the items stands for a separator. If the heading is missing, the whole
    // submenu is left out.
    const auto submenu = [&](const char* name, std::initializer_list<const char*> items) {
        QAction* heading = actions.Action(name);
        if (!heading)
            return;
        auto* menu = new QMenu(heading->text(), popHistoryGrid);
        menu->setIcon(heading->icon());
        for (const char* item : items) {
            if (*item)
                add(*menu, item);
            else
                menu->addSeparator();
        }
        QAction* entry = popHistoryGrid->addMenu(menu);
        // The heading's visibility and enabling are the submenu's.
        const auto follow = [entry, heading] {
            entry->setVisible(heading->isVisible());
            entry->setEnabled(heading->isEnabled());
        };
        // The entry is the context of the connection, so the link ends when the entry is destroyed
        // and the lambda cannot touch a dead entry.
        connect(heading, &QAction::changed, entry, follow);
        // The signal reports later changes only, so the present state is copied once by hand.
        follow();
    };
    popHistoryGrid->addSeparator();
    submenu("actErrorReprocess", {"actErrorEditAndReprocess", "actErrorReprocessAll", "", "actErrorAddToUnsub"});
    submenu("actDoubleOptReprocess", {"actDoubleOptEdit", "", "actDoubleOptProcess", "actDoubleOptResendConfirmation"});
    submenu("actRemovedReprocess", {"actRemovedRestore", "", "actRemovedRemoveAgain", "actRemovedRemoveFromAll"});
    for (const char* name : {"actHistoryViewMessage", "actSendLogResendMessage", "actSendLogFindRecipients",
                             "actRemovedViewRemoval", "actHistoryViewEntry", "actHistoryEditEntry"})
        add(*popHistoryGrid, name);
    submenu("actVacationLogMode", {"actVacationLogTurnOn", "actVacationLogTurnOff", "", "actVacationLogSetExpiry"});
    popHistoryGrid->addSeparator();
    add(*popHistoryGrid, "actHistoryCopyRecords");
    add(*popHistoryGrid, "actHistoryCopyAddresses");
    popHistoryGrid->addSeparator();
    add(*popHistoryGrid, "actHistoryDelete");
}

void TrfmHistoryGrids::ConnectControls()
{
    // Uses activated, which fires for the user's choice but not for setCurrentIndex. Code that
    // sets a combo therefore has to call the filter method itself, and it can set several boxes
    // first and filter once.
    const auto onChange = [this](QComboBox* combo, auto filter) {
        connect(combo, &QComboBox::activated, this, [this, filter] { (this->*filter)(); });
    };
    onChange(cmbErrorsFilter, &TrfmHistoryGrids::FilterErrors);
    onChange(cmbOptInFilter, &TrfmHistoryGrids::FilterDoubleOptIns);
    onChange(cmbVacationFilter, &TrfmHistoryGrids::FilterVacations);
    onChange(cmbRemovals, &TrfmHistoryGrids::FilterRemovedList);
    onChange(cmbSentMailFilter, &TrfmHistoryGrids::FilterSentMail);
    // The show combo and its four detail boxes lead to the same method, which reads them together.
    for (QComboBox* combo : {cmbDBLog, cmbHistoryCode, cmbLogMonth, cmbLogYear, cmbHistoryGroup})
        onChange(combo, &TrfmHistoryGrids::FilterHistoryLog);

    struct Find {
        QPushButton* Button;
        QLineEdit* Edit;
        int Tab;
    };
    for (const Find& find :
         {Find{btnFindError, edtFindError, kErrors}, Find{btnFindOptIn, edtFindOptIn, kOptIn},
          Find{btnFindVacation, edtFindVacation, kVacation}, Find{btnFindRemoved, edtFindRemoved, kRemovals},
          Find{btnFindMail, edtFindMail, kSendLog}, Find{btnLogSearch, edtLogSearch, kHistory}}) {
        const int tab = find.Tab;
        connect(find.Button, &QPushButton::clicked, this, [this, tab] { RunFind(tab); });
        // Enter in the box clicks the button, so both ways run through RunFind and its check for
        // an empty text.
        connect(find.Edit, &QLineEdit::returnPressed, find.Button, &QPushButton::click);
    }

    for (int tab = 0; tab < kHistoryTabCount; ++tab) {
        DataGrid* grid = m_grids[static_cast<size_t>(tab)];
        // Click, selection and focus each refresh the toolbar, because the commands depend on the
        // selection and on the type of the current row.
        connect(grid, &DataGrid::cellClicked, this, [this] {
            UpdateToolbar();
            NoteActivity();
        });
        connect(grid, &DataGrid::rowDoubleClicked, this, [this] { GridDoubleClick(); });
        connect(grid, &DataGrid::selectionChanged, this, [this] { UpdateToolbar(); });
        connect(grid, &DataGrid::focusedRowChanged, this, [this] { UpdateToolbar(); });
        connect(grid, &DataGrid::keyReleased, this, &TrfmHistoryGrids::GridKeyUp);
        // The submenus and items mirror the catalogue's actions, so the states are worked out for
        // the present selection before the menu opens.
        connect(grid, &DataGrid::contextMenu, this, [this](const QPoint& at) {
            UpdateToolbar();
            popHistoryGrid->exec(at);
        });
        grid->OnKeyDown = [this, tab](QKeyEvent& event) { return GridKey(tab, event); };
        // For these two grids the header click sorts by hand through SortGridByColumn; the grids'
        // own sorting was switched off in BuildTab.
        if (tab == kRemovals || tab == kHistory)
            connect(grid, &DataGrid::columnClicked, this, [grid](int column) { SortGridByColumn(*grid, column); });
    }
}

void TrfmHistoryGrids::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The rest belongs to the first showing. Later showings leave layouts, position and filter as
    // they are.
    if (m_shown)
        return;
    // Loaded before ActivateTab: a sort column that comes back with the layout is then known to
    // BindTab, which puts the history in date order only when no column is sorted.
    for (DataGrid* grid : m_grids)
        LoadGridLayout(*grid);
    if (DataGrid* grid = GetActiveGrid())
        GridFirst(*grid);
    ActivateTab();
    // From here on the destructor saves the layouts, and ShowPage no longer activates tabs while
    // the page is hidden.
    m_shown = true;
}

// Pages

Table& TrfmHistoryGrids::TabTable(int tab) const
{
    return HistoryTabTable(tab);
}

void TrfmHistoryGrids::ShowPage(int tab)
{
    // A number outside the six tabs is ignored, and the shown tab stays.
    if (tab < 0 || tab >= kHistoryTabCount)
        return;
    pgcDisplay->setCurrentIndex(tab);
    // Activates a tab when the page is on screen, or when it has not been shown yet. A page that
    // was shown before and is hidden now just changes its index, without reading a table.
    if (isVisible() || !m_shown)
        ActivateTab();
    UpdateToolbar();
}

int TrfmHistoryGrids::GetActivePageIndex() const
{
    return pgcDisplay->currentIndex();
}

DataGrid* TrfmHistoryGrids::GetActiveGrid() const
{
    const int tab = GetActivePageIndex();
    return tab >= 0 && tab < kHistoryTabCount ? m_grids[static_cast<size_t>(tab)] : nullptr;
}

DataGrid* TrfmHistoryGrids::GridByName(const QString& name) const
{
    // Letter case does not matter for the name. An unknown name gives null, which the caller has
    // to test.
    for (DataGrid* grid : m_grids)
        if (grid->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return grid;
    return nullptr;
}

void TrfmHistoryGrids::ReleaseDataSources()
{
    for (size_t tab = 0; tab < m_grids.size(); ++tab) {
        // Detaching the grid and clearing its flag go together: the flag is what makes the next
        // ActivateTab bind the grid again. The combos and the filters on the tables are not
        // touched.
        m_grids[tab]->SetCursor(nullptr);
        m_bound[tab] = false;
    }
    // The other users of the history cursor find it in its usual order.
    if (m_historyOrdered) {
        // Cleared before the attempt, so a failure below is logged once and not tried again at the
        // next release.
        m_historyOrdered = false;
        try {
            Table& history = TabTable(kHistory);
            // Takes back the date order only if it is still the one BindTab set. An order chosen
            // by someone else in the meantime stays.
            if (history.Active() && history.IndexFieldNames() == QStringLiteral("Date"))
                history.SetIndexName({});
        } catch (const std::exception& error) {
            AddToDebugLog("ReleaseDataSources", "Error: %s", ErrorText(error));
        }
    }
}

void TrfmHistoryGrids::Leave()
{
    // A member search of the history that is still running stops with the page.
    SetSearchCancelled(true, false);
}

void TrfmHistoryGrids::BindTab(int tab)
{
    DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
    Table& table = TabTable(tab);
    // A closed table leaves the tab unbound, so a later ActivateTab gets another chance.
    if (!table.Active())
        return;
    // The pending tabs share one table: whichever shows last has it.
    if (tab == kOptIn)
        m_bound[kVacation] = false, m_grids[kVacation]->SetCursor(nullptr);
    if (tab == kVacation)
        m_bound[kOptIn] = false, m_grids[kOptIn]->SetCursor(nullptr);
    // The history shows the newest first, by its date index. Its filters are of dates and codes, which the date index
    // serves in this order, so that a month of a long history opens by reading a screenful instead of sorting the
    // month.
    if (tab == kHistory && grid.SortedColumn() < 0 && table.IndexName().isEmpty() &&
        table.IndexFieldNames().isEmpty()) {
        // Reached when neither the grid nor the table has an order yet; an order already in place
        // wins over this default.
        table.SetIndexFieldNames(QStringLiteral("Date"));
        grid.SetColumnSorting(grid.ColumnIndex("dxgHistoryDate"), ColumnSort::Descending);
        // Notes that the order came from here, so that ReleaseDataSources knows to remove it from
        // the shared table.
        m_historyOrdered = true;
    }
    grid.SetCursor(&table);
    m_bound[static_cast<size_t>(tab)] = true;
}

// Brings the shown tab into working order: it picks a filter where none is chosen or the table has
// lost it, binds the grid if needed and reads the rows. The flag "changed" records whether one of
// these steps was taken. If not, the rows and the position stay, and just the count and the
// toolbar are renewed.
void TrfmHistoryGrids::ActivateTab()
{
    const int tab = GetActivePageIndex();
    if (tab < 0)
        return;
    try {
        Table& table = TabTable(tab);
        if (!table.Active())
            return;
        DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
        bool changed = false;
        // Besides a combo without a choice, this catches a combo that promises a selection while
        // the table is unfiltered. With "Unsubscribe Errors" chosen and the filter gone, the grid
        // would list the whole table under that label, so the combo goes back to entry 0. Setting
        // the index raises no activated signal, hence the direct call of the filter method.
        const auto repair = [&](QComboBox* combo, auto filter) {
            if (combo->currentIndex() < 0 || (!table.Filtered() && combo->currentIndex() > 0)) {
                combo->setCurrentIndex(0);
                (this->*filter)();
                changed = true;
            }
        };
        switch (tab) {
        case kErrors: repair(cmbErrorsFilter, &TrfmHistoryGrids::FilterErrors); break;
        case kRemovals: repair(cmbRemovals, &TrfmHistoryGrids::FilterRemovedList); break;
        case kSendLog: repair(cmbSentMailFilter, &TrfmHistoryGrids::FilterSentMail); break;
        case kOptIn:
        case kVacation: {
            QComboBox* combo = tab == kOptIn ? cmbOptInFilter : cmbVacationFilter;
            // The shared table may carry the other tab's filter.
            const QString wanted = tab == kOptIn ? DoubleOptInFilter(combo->currentIndex(), edtFindOptIn->text())
                                                 : VacationFilter(combo->currentIndex(), edtFindVacation->text());
            // The filter texts are compared because "filtered" alone says too little here: after a
            // visit to the vacations the table is filtered, but by the vacation text. The text
            // worked out for index -1 does not matter, as that case is caught by the first test.
            if (combo->currentIndex() < 0 || !table.Filtered() || table.Filter() != wanted) {
                if (combo->currentIndex() < 0)
                    combo->setCurrentIndex(0);
                tab == kOptIn ? FilterDoubleOptIns() : FilterVacations();
                changed = true;
            }
            break;
        }
        case kHistory: {
            const auto hourglass = ShowHourglass();
            // Fewer than two entries means the list has not been filled yet. It is filled when the
            // tab is first activated and kept from then on.
            if (cmbHistoryCode->count() < 2) {
                cmbHistoryCode->clear();
                for (const QString& line : HistoryCategoryList()) {
                    // A line has three parts, image~caption~filter, and value() gives an empty
                    // text for a missing one. A '>' in the filter marks a whole category, which is
                    // shown in bold and without a picture. The filter text is kept as the item's
                    // data, where FilterHistoryLog picks it up.
                    const QStringList parts = line.split('~');
                    const QString filter = parts.value(2);
                    const bool category = filter.contains('>');
                    cmbHistoryCode->addItem(category ? QIcon() : ToolbarPicture(parts.value(0).toInt()), parts.value(1),
                                            filter);
                    if (category) {
                        QFont bold = font();
                        bold.setBold(true);
                        cmbHistoryCode->setItemData(cmbHistoryCode->count() - 1, bold, Qt::FontRole);
                    }
                }
                if (cmbHistoryCode->currentIndex() < 0)
                    cmbHistoryCode->setCurrentIndex(0);
            }
            if (cmbLogMonth->currentIndex() < 0) {
                const QDate today = Today().Date();
                // The boxes count from 0: March 2024 gives index 2 for the month and 24 for the
                // year.
                cmbLogMonth->setCurrentIndex(today.month() - 1);
                cmbLogYear->setCurrentIndex(today.year() - 2000);
            }
            if (cmbDBLog->currentIndex() < 0 || (!table.Filtered() && cmbDBLog->currentIndex() > 0)) {
                // Index 1 is "History for Month", so the history opens with a single month, where
                // the other tabs open with entry 0. The filter itself is not run here but further
                // down, after the binding.
                cmbDBLog->setCurrentIndex(1);
                changed = true;
            }
            break;
        }
        default: break;
        }
        // Also reached after ReleaseDataSources, and after the other pending tab took over the
        // shared table.
        if (!m_bound[static_cast<size_t>(tab)]) {
            BindTab(tab);
            changed = true;
        }
        // Runs after BindTab, which may just have set the date index, so the filter is applied to
        // the table in its final order.
        if (tab == kHistory && changed)
            FilterHistoryLog();
        if (changed) {
            // The grid remembers its sorted column even after its table was released or given
            // another order. Sorting by it again makes the rows agree with the mark in the header.
            if ((tab == kRemovals || tab == kHistory) && grid.SortedColumn() >= 0)
                grid.SortByColumn(grid.SortedColumn(), grid.ColumnSorting(grid.SortedColumn()));
            grid.RefreshData();
            GridFirst(grid);
        }
        RenewCount(tab);
    } catch (const std::exception& error) {
        // An error goes to the debug log without a message, because tabs are also activated when
        // the page is merely being shown. The toolbar below is updated in either case.
        AddToDebugLog("pgcDisplayChange", "Error: %s", ErrorText(error));
    }
    UpdateToolbar();
}

// Filters

void TrfmHistoryGrids::ApplyFilter(int tab, const QString& filter, bool on, const QString& errorText)
{
    // The text and the switch are set separately: a filter method passes "off" for an entry that
    // lists the whole table. The details of an error go to the debug log, while the user sees the
    // caller's sentence. When setting the filter throws, AfterFilter is not reached, so count and
    // rows stay as they were.
    try {
        Table& table = TabTable(tab);
        table.SetFilter(filter);
        table.SetFiltered(on);
        AfterFilter(tab);
    } catch (const std::exception& error) {
        AddToDebugLog("HistoryFilter", "Error: %s", ErrorText(error));
        ShowInformation(errorText);
    }
}

void TrfmHistoryGrids::AfterFilter(int tab)
{
    DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
    // An unbound grid has nothing to read again. The count is renewed all the same, since it can
    // come straight from the table.
    if (m_bound[static_cast<size_t>(tab)]) {
        grid.RefreshData();
        GridFirst(grid);
    }
    RenewCount(tab);
    UpdateToolbar();
}

// Keeps the number of rows per tab for the status text, which can then be shown often without
// counting. The count has to be renewed after each change of the rows or the filter.
void TrfmHistoryGrids::RenewCount(int tab)
{
    try {
        Table& table = TabTable(tab);
        const DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
        // A grid that has just read its rows counted them already: a long log is not counted twice.
        if (m_bound[static_cast<size_t>(tab)] && !grid.IsUpdating() && grid.Cursor() == &table) {
            m_counts[static_cast<size_t>(tab)] = grid.Rows().RecordCount();
            return;
        }
        // A closed table counts as 0, and so does a count that fails, so the status text has a
        // number to work with in each case.
        m_counts[static_cast<size_t>(tab)] = table.Active() ? table.RecordCount() : 0;
    } catch (const std::exception&) {
        m_counts[static_cast<size_t>(tab)] = 0;
    }
}

void TrfmHistoryGrids::FilterErrors()
{
    const int entry = cmbErrorsFilter->currentIndex();
    // Entry 5 is "Find Address"; the box and its button are shown for it alone.
    edtFindError->setVisible(entry == 5);
    btnFindError->setVisible(entry == 5);
    const QString filter = ErrorsFilter(entry, edtFindError->text());
    // An empty filter text means that the whole list is wanted, so filtering is switched off
    // instead of being applied with nothing.
    ApplyFilter(kErrors, filter, !filter.isEmpty(), "Error encountered opening your Errors list");
}

void TrfmHistoryGrids::FilterDoubleOptIns()
{
    const int entry = cmbOptInFilter->currentIndex();
    edtFindOptIn->setVisible(entry == 1);
    btnFindOptIn->setVisible(entry == 1);
    // Filtering stays on even for "All Double Opt-Ins": the table also holds the vacations, and
    // without a filter they would appear in this list.
    ApplyFilter(kOptIn, DoubleOptInFilter(entry, edtFindOptIn->text()), true,
                "Error encountered opening your Double Opt-In list");
    // The tab may be shown while its grid is detached, for instance after ReleaseDataSources.
    // Binding comes after the filter, so the grid opens on the right rows.
    if (!m_bound[kOptIn] && GetActivePageIndex() == kOptIn)
        BindTab(kOptIn);
}

void TrfmHistoryGrids::FilterVacations()
{
    const int entry = cmbVacationFilter->currentIndex();
    edtFindVacation->setVisible(entry == 1);
    btnFindVacation->setVisible(entry == 1);
    ApplyFilter(kVacation, VacationFilter(entry, edtFindVacation->text()), true,
                "Error encountered opening your vacation list");
    // The counterpart of the step in FilterDoubleOptIns: binding the vacations detaches the opt-in
    // grid, as the two share a table.
    if (!m_bound[kVacation] && GetActivePageIndex() == kVacation)
        BindTab(kVacation);
}

void TrfmHistoryGrids::FilterRemovedList()
{
    const int entry = cmbRemovals->currentIndex();
    edtFindRemoved->setVisible(entry == 4);
    btnFindRemoved->setVisible(entry == 4);
    try {
        Table& table = TabTable(kRemovals);
        table.SetFilter(RemovedFilter(entry, edtFindRemoved->text()));
        // Entry 0 lists the removed addresses without a filter; the other entries switch it on.
        table.SetFiltered(entry > 0);
        AfterFilter(kRemovals);
    } catch (const std::exception& error) {
        // Here the cause of the error is part of the message, unlike in ApplyFilter, which shows a
        // fixed sentence and logs the cause.
        ShowInformation("Error encountered opening your removed addresses list: " + ErrorText(error));
    }
}

void TrfmHistoryGrids::FilterSentMail()
{
    // Goes by the item's data and not by its position, because the SMS entries may be missing and
    // the later ones then move up. Without a selected item the data is invalid, and code 0 is
    // used.
    const int code = cmbSentMailFilter->currentData().isValid() ? cmbSentMailFilter->currentData().toInt() : 0;
    edtFindMail->setVisible(code == 5);
    btnFindMail->setVisible(code == 5);
    DataGrid& grid = *m_grids[kSendLog];
    // The sender column is hidden for codes 1, 3 and 4. This happens before the filter is set, so
    // the columns follow the combo even when the search below is still waiting for a text.
    grid.SetColumnVisible(grid.ColumnIndex("dxgSendLogSenderEmail"), code != 1 && code != 3 && code != 4);
    // Choosing the "find" entry only brings up the box. The rows stay as they are until RunFind
    // comes back with a text.
    if (code == 5 && edtFindMail->text().isEmpty())
        return;
    const QString filter = SentMailFilter(code, edtFindMail->text());
    ApplyFilter(kSendLog, filter, !filter.isEmpty(), "Error encountered opening your sent mail list");
}

void TrfmHistoryGrids::FilterHistoryLog()
{
    // Guards against being entered again while a filter is being applied. The scope guard clears
    // the flag on each way out, including the early returns and an exception.
    if (m_filtering)
        return;
    m_filtering = true;
    const auto done = qScopeGuard([this] { m_filtering = false; });
    const int entry = cmbDBLog->currentIndex();
    // Each entry of the show combo has its own controls: 1 the month and year, 2 the group, 3 the
    // history type, 4 the search box. Entry 0 needs none, so the row then shows the combo alone.
    edtLogSearch->setVisible(entry == 4);
    btnLogSearch->setVisible(entry == 4);
    cmbLogMonth->setVisible(entry == 1);
    cmbLogYear->setVisible(entry == 1);
    cmbHistoryGroup->setVisible(entry == 2);
    cmbHistoryCode->setVisible(entry == 3);
    // The group list is fetched when it is first needed. As long as it has fewer than two entries
    // it is fetched again each time, so a group created meanwhile can appear.
    if (entry == 2 && cmbHistoryGroup->count() < 2) {
        cmbHistoryGroup->clear();
        for (const QString& name : GetGroupNames(false))
            cmbHistoryGroup->addItem(ToolbarPicture(95), name);
        cmbHistoryGroup->setCurrentIndex(0);
    }
    // Reset for each entry, since only the month view sets it. ApplyCommandStates passes it on,
    // together with the fact that a month is shown.
    m_showingCurrentMonth = false;
    if (entry < 0 || entry > 4)
        return;
    const auto hourglass = ShowHourglass();
    Table& history = TabTable(kHistory);
    try {
        QString filter;
        switch (entry) {
        case 0: filter = AllHistoryFilter(); break;
        case 1: {
            const int month = cmbLogMonth->currentIndex() + 1;
            const int year = 2000 + cmbLogYear->currentIndex();
            const QDate today = Today().Date();
            m_showingCurrentMonth = month == today.month() && year == today.year();
            // This call puts the filter on the history itself, so the case ends here and bypasses
            // the common lines below. Indexes 2 and 24 ask for month 3 of 2024.
            FilterHistoryByMonth(month, year, true);
            AfterFilter(kHistory);
            return;
        }
        case 2:
            filter = GetGroupHistoryFilter(GetGroupIDByName(cmbHistoryGroup->currentText()));
            // An empty text would filter nothing and list the whole history under the name of one
            // group, so a condition on a single code takes its place. The next case does the same
            // for a type without a filter.
            if (filter.isEmpty())
                filter = Format("%s=-999", "\"HistoryCode\"");
            break;
        case 3:
            filter = cmbHistoryCode->currentData().toString();
            if (filter.isEmpty())
                filter = Format("%s=-999", "\"HistoryCode\"");
            break;
        case 4: {
            // A complete address and a part of one, such as a domain, are searched differently;
            // the second argument tells which it is. Blanks around the text are dropped, so a
            // pasted address still counts as complete.
            const QString text = edtLogSearch->text().trimmed();
            filter = HistoryAddressSearchFilter(text, IsValidEmailAddress(text));
            break;
        }
        default: break;
        }
        // The entries other than the month end up here with their filter text. It is switched on
        // in each case, even for the entire history.
        history.SetFilter(filter);
        history.SetFiltered(true);
        AfterFilter(kHistory);
    } catch (const std::exception& error) {
        AddToDebugLog("FilterHistoryLog", "Error: %s", ErrorText(error));
        ShowInformation("An error was encountered performing your search: " + ErrorText(error));
    }
}

// Runs the search of a tab's find button. Its own part is to refuse an empty box; after that the
// tab's filter method reads the same box again and does the work. The method is thus the one place
// that turns the text into a filter.
void TrfmHistoryGrids::RunFind(int tab)
{
    switch (tab) {
    case kErrors:
    case kOptIn:
    case kVacation: {
        QLineEdit* edit = tab == kErrors ? edtFindError : tab == kOptIn ? edtFindOptIn : edtFindVacation;
        if (edit->text().isEmpty()) {
            ShowError("You have not specified an email address to search for");
            return;
        }
        // The combo still stands on its "find" entry, as the button is visible only then, so the
        // filter method takes the search branch.
        tab == kErrors ? FilterErrors() : tab == kOptIn ? FilterDoubleOptIns() : FilterVacations();
        return;
    }
    case kRemovals:
        if (edtFindRemoved->text().isEmpty()) {
            ShowError("You have not specified an address to search for");
            return;
        }
        FilterRemovedList();
        return;
    case kSendLog:
        if (edtFindMail->text().isEmpty()) {
            ShowError("You have not specified any text to search for");
            return;
        }
        FilterSentMail();
        return;
    default:
        if (edtLogSearch->text().isEmpty()) {
            ShowInformation("You have not specified an e-mail address or domain to search for.");
            return;
        }
        FilterHistoryLog();
    }
}

void TrfmHistoryGrids::NextLogMonth()
{
    // Turns the indexes into a month and a year and gives the range of years the box offers: with
    // 25 entries that is 2000 to 1999 + 25 = 2024. From December 2023, at indexes 11 and 23, the
    // next month is January 2024, at indexes 0 and 24.
    const std::optional<LogMonth> next = StepLogMonth(
        {cmbLogMonth->currentIndex() + 1, 2000 + cmbLogYear->currentIndex()}, true, 2000, 1999 + cmbLogYear->count());
    // No result means that the step would leave the range; the boxes and the rows then stay.
    if (!next) {
        Beep();
        return;
    }
    cmbLogMonth->setCurrentIndex(next->Month - 1);
    cmbLogYear->setCurrentIndex(next->Year - 2000);
    // Setting the two boxes did not start a filter, so it runs once here, with both values in
    // place.
    FilterHistoryLog();
}

void TrfmHistoryGrids::PreviousLogMonth()
{
    // Same range and conversion as in NextLogMonth, with the direction flag reversed.
    const std::optional<LogMonth> previous = StepLogMonth(
        {cmbLogMonth->currentIndex() + 1, 2000 + cmbLogYear->currentIndex()}, false, 2000, 1999 + cmbLogYear->count());
    if (!previous) {
        Beep();
        return;
    }
    cmbLogMonth->setCurrentIndex(previous->Month - 1);
    cmbLogYear->setCurrentIndex(previous->Year - 2000);
    FilterHistoryLog();
}

// Runs the tab's own filter method again with the present choices, which reads the rows anew and
// goes to the first one. AfterChange is the gentler way, as it does not move to the first row.
void TrfmHistoryGrids::RefreshActivePage()
{
    switch (GetActivePageIndex()) {
    case kErrors: FilterErrors(); break;
    case kOptIn: FilterDoubleOptIns(); break;
    case kVacation: FilterVacations(); break;
    case kRemovals: FilterRemovedList(); break;
    case kSendLog: FilterSentMail(); break;
    case kHistory: FilterHistoryLog(); break;
    default: break;
    }
    UpdateStatusText();
}

// Status and commands

QString TrfmHistoryGrids::GetStatusText() const
{
    const int tab = GetActivePageIndex();
    // With a closed table there is nothing to report, and the text is empty.
    if (tab < 0 || !TabTable(tab).Active())
        return {};
    const DataGrid* grid = GetActiveGrid();
    // Uses the stored count, so a change of the selection does not make the table count its rows
    // again.
    return HistoryStatusText(tab, m_counts[static_cast<size_t>(tab)], grid ? grid->SelectedCount() : 0);
}

void TrfmHistoryGrids::UpdateStatusText()
{
    // The status bar belongs to the main window, so a hidden page must not write its text over
    // that of the page on screen.
    if (m_window && isVisible())
        m_window->Chrome().SetStatusText(GetStatusText());
}

// Commands pass true, so that the user learns why nothing happens; the state checks run often and
// pass false. A missing grid gives false without a message.
bool TrfmHistoryGrids::HasSelection(bool showMessage) const
{
    const DataGrid* grid = GetActiveGrid();
    if (!grid)
        return false;
    if (grid->SelectedCount() > 0)
        return true;
    if (showMessage)
        ShowInformation("You have not selected any records.");
    return false;
}

int TrfmHistoryGrids::CurrentErrorType() const
{
    // Looks at the table's current row and not at the selection. A closed or empty table has no
    // row to read and gives 0, and so does CurrentHistoryCode below.
    const Table& errors = TabTable(kErrors);
    return errors.Active() && !errors.IsEmpty() ? errors.Get(ProcessingError::Action) : 0;
}

int TrfmHistoryGrids::CurrentHistoryCode() const
{
    const Table& history = TabTable(kHistory);
    return history.Active() && !history.IsEmpty() ? history.Get(History::HistoryCode) : 0;
}

// To be called after each change of tab, selection, filter or data. The status text comes first
// and the commands after it; without a main window neither has a place to go, and the method does
// nothing.
void TrfmHistoryGrids::UpdateToolbar()
{
    UpdateStatusText();
    if (!m_window)
        return;
    ApplyCommandStates();
    if (RibbonGroup* group = m_window->Pages().Group("tpnHistory"))
        group->SetTitle(GetActivePageTitle());
    // The ribbon arranges its groups anew for the commands shown.
    m_window->Actions().ScheduleUpdate();
}

void TrfmHistoryGrids::ApplyCommandStates()
{
    if (!m_window)
        return;
    const int tab = GetActivePageIndex();
    // Collects the facts about the page in one struct. The rules themselves are in
    // ComputeHistoryCommandStates, which gets no access to the page, so a new rule usually needs
    // its fact added here. Type and code are read only on their own tabs and are 0 elsewhere.
    const HistoryCommandInput input{.Tab = tab,
                                    .Selection = HasSelection(false),
                                    .CurrentErrorType = tab == kErrors ? CurrentErrorType() : 0,
                                    .CurrentHistoryCode = tab == kHistory ? CurrentHistoryCode() : 0,
                                    .MonthView = cmbDBLog->currentIndex() == 1,
                                    .ShowingCurrentMonth = m_showingCurrentMonth,
                                    .TabTitle = GetActivePageTitle()};
    ActionCatalogue& actions = m_window->Actions();
    for (const HistoryCommandState& state : ComputeHistoryCommandStates(input)) {
        QAction* action = actions.Action(state.Name);
        if (!action)
            continue;
        // The three parts of a state are optional, and a part that is not set leaves that property
        // of the action alone. An action the catalogue lacks was skipped above.
        if (state.Visible)
            actions.SetVisible(state.Name, *state.Visible);
        if (state.Enabled)
            action->setEnabled(*state.Enabled);
        if (state.Caption)
            action->setText(*state.Caption);
    }
}

void TrfmHistoryGrids::NoteActivity()
{
    if (m_window)
        m_window->State().NoteUserActivity();
}

void TrfmHistoryGrids::Trigger(const char* name)
{
    if (!m_window)
        return;
    // Runs the action just as its menu item would, and does nothing while it is hidden or
    // disabled. Double click and Enter therefore cannot reach a command that the toolbar
    // withholds.
    if (QAction* action = m_window->Actions().Action(name); action && action->isVisible() && action->isEnabled())
        action->trigger();
}

void TrfmHistoryGrids::GridDoubleClick()
{
    // Trigger goes by the state of the actions, so it has to be worked out for the row just
    // clicked before one is chosen.
    UpdateToolbar();
    switch (GetActivePageIndex()) {
    case kErrors:
        // A message that could not be processed is opened for reading. The other kinds of errors
        // go to the dialog that edits and reprocesses them.
        if (CurrentErrorType() == kUnprocessedMessageAction)
            Trigger("actHistoryViewMessage");
        else
            Trigger("actErrorEditAndReprocess");
        break;
    case kOptIn: Trigger("actDoubleOptEdit"); break;
    case kVacation: Trigger("actVacationLogSetExpiry"); break;
    case kRemovals: Trigger("actRemovedViewRemoval"); break;
    case kSendLog: Trigger("actHistoryViewMessage"); break;
    case kHistory: Trigger("actHistoryViewEntry"); break;
    default: break;
    }
}

bool TrfmHistoryGrids::GridKey(int tab, QKeyEvent& event)
{
    const int key = event.key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event.modifiers() == Qt::NoModifier) {
        // Enter does the same as a double click. The key counts as handled even without a
        // selection, so it does not travel on to the grid.
        if (HasSelection(false))
            GridDoubleClick();
        return true;
    }
    // Letters typed without a modifier look for a row by subject or address, as set up in
    // BuildColumns; other keys are returned as not handled.
    if (IsTypeAheadKey(key) && event.modifiers() == Qt::NoModifier)
        return GridIncrementalSearch(*m_grids[static_cast<size_t>(tab)], key, event.modifiers(),
                                     tab == kSendLog ? "Subject" : "Email", {});
    return false;
}

void TrfmHistoryGrids::GridKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    DataGrid* grid = GetActiveGrid();
    if (!grid)
        return;
    // The modifiers must be exactly Control, so Ctrl+Shift+A does nothing here. Delete needs no
    // modifier at all and a selection; without one it is ignored silently.
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C: CopySelectedToClipboard(false); break;
        case Qt::Key_A:
            grid->SelectAll();
            UpdateToolbar();
            break;
        case Qt::Key_Home: GridFirst(*grid); break;
        case Qt::Key_End: GridLast(*grid); break;
        default: break;
        }
    } else if (key == Qt::Key_Delete && modifiers == Qt::NoModifier && HasSelection(false)) {
        ClearSelectedRecords();
    }
}

QList<qint64> TrfmHistoryGrids::SelectedKeys() const
{
    QList<qint64> keys;
    // Collects the keys of the selected rows into a list, so that a command can work through them
    // without depending on the grid's row numbers, which may change when rows go. Without an
    // active grid the list is empty.
    if (DataGrid* grid = GetActiveGrid())
        grid->VisitSelectedRows([&keys, grid](const GridNode& node, const GridRecord&) {
            keys << grid->RowKey(node.Row);
            return true;
        });
    return keys;
}

/// After an operation wrote to the tables: the grid reads again, with its count.
void TrfmHistoryGrids::AfterChange()
{
    const int tab = GetActivePageIndex();
    if (tab < 0)
        return;
    // Reads the rows again but does not jump to the first one, unlike AfterFilter. An unbound grid
    // is skipped, and only its count is renewed.
    if (m_bound[static_cast<size_t>(tab)]) {
        DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
        grid.RefreshData();
    }
    RenewCount(tab);
    UpdateToolbar();
}

// The main window's interfaces

namespace {

// Connects the main window with the page and keeps no state of its own. Each call asks CurrentPage
// afresh: while no page lives, commands do nothing and queries return an empty text, null or
// false. The object can therefore be provided before the page is made and stays usable after the
// page is gone.
class HistoryPageProvider : public HistoryPage {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent) override
    {
        // The window is found through the parent. With no parent, or inside another kind of
        // window, the pointer is null, and the page then works without commands, ribbon and status
        // text.
        MainWindow* window = parent ? qobject_cast<MainWindow*>(parent->window()) : nullptr;
        return new TrfmHistoryGrids(parent, window);
    }
    void ShowTab(int tab) override
    {
        if (TrfmHistoryGrids* page = CurrentPage())
            page->ShowPage(tab);
    }
    void SetDataSourcesEnabled(bool) override
    {
        if (TrfmHistoryGrids* page = CurrentPage())
            page->ReleaseDataSources();
    }
    void Left() override
    {
        if (TrfmHistoryGrids* page = CurrentPage())
            page->Leave();
    }
    bool ShowsGrid() const override { return CurrentPage() && CurrentPage()->GetActiveGrid(); }
    void ReloadVisibleTab() override
    {
        if (TrfmHistoryGrids* page = CurrentPage())
            page->RefreshActivePage();
    }
    void Refresh() override { ReloadVisibleTab(); }
    QString StatusText() override
    {
        TrfmHistoryGrids* page = CurrentPage();
        return page ? page->GetStatusText() : QString();
    }
    DataGrid* ActiveGrid() override
    {
        TrfmHistoryGrids* page = CurrentPage();
        return page ? page->GetActiveGrid() : nullptr;
    }
    QString Title() override
    {
        TrfmHistoryGrids* page = CurrentPage();
        return page ? page->GetActivePageTitle() : QString();
    }
    DataGrid* Grid(const QString& name) override
    {
        TrfmHistoryGrids* page = CurrentPage();
        return page ? page->GridByName(name) : nullptr;
    }
    bool PendingTabShowsDoubleOptIns() override
    {
        TrfmHistoryGrids* page = CurrentPage();
        // True for the opt-in tab alone; the vacation tab uses the same pending table but gives
        // false.
        return page && page->GetActivePageIndex() == kOptIn;
    }

    void ReprocessErroneousEntry() override { OnPage(&P::ReprocessErroneousEntry); }
    void ReprocessSelectedErrors() override { OnPage(&P::ReprocessSelectedErrors); }
    void AddSelectedErrorsToUnsubscribers() override { OnPage(&P::AddSelectedErrorsToUnsubscribers); }
    void ProcessDoubleOptRecords(bool resend) override
    {
        if (P* page = CurrentPage())
            page->ProcessDoubleOptRecords(resend);
    }
    void EditDoubleOptRecipient() override { OnPage(&P::EditDoubleOptRecipient); }
    void ReprocessRemovedMembers(int how) override
    {
        // Turns the mode into two flags: 0 sets the first, 2 sets the second, and 1 sets neither.
        if (P* page = CurrentPage())
            page->ReprocessRemovedMembers(how == 0, how == 2);
    }
    void ShowRemovalDetails() override { OnPage(&P::ShowRemovalDetails); }
    bool FindSendTaskRecipients(const QString& caption) override
    {
        P* page = CurrentPage();
        // Without a page the answer is false, the same as when the page's own search reports
        // false.
        return page && page->FindSendTaskRecipients(caption);
    }
    void ViewHistoryEntry() override { OnPage(&P::ViewHistoryEntry); }
    void EditHistoryEntry() override { OnPage(&P::EditHistoryEntry); }
    void ViewMessage() override { OnPage(&P::ViewMessage); }
    void CopySelectedToClipboard(bool addressesOnly) override
    {
        if (P* page = CurrentPage())
            page->CopySelectedToClipboard(addressesOnly);
    }
    void ClearSelectedRecords() override { OnPage(&P::ClearSelectedRecords); }
    void PreviousLogMonth() override { OnPage(&P::PreviousLogMonth); }
    void NextLogMonth() override { OnPage(&P::NextLogMonth); }
    void DisableVacationOfSelected() override { OnPage(&P::DisableVacationOfSelected); }
    void SetVacationExpiryOfSelected() override { OnPage(&P::SetVacationExpiryOfSelected); }
    void ImportHistory() override { OnPage(&P::ImportHistory); }
    void ImportUnsubscribers() override { OnPage(&P::ImportUnsubscribers); }
    void ImportUndeliverableAddresses() override { OnPage(&P::ImportUndeliverableAddresses); }
    void ImportVacationAddresses() override { OnPage(&P::ImportVacationAddresses); }
    void ExportActivePage() override { OnPage(&P::ExportActivePage); }
    void PrintActiveGrid() override { OnPage(&P::PrintActiveGrid); }
    void UpdateActions() override
    {
        // Calls the two steps directly and not UpdateToolbar, which would schedule another update
        // of the actions from within this one.
        if (P* page = CurrentPage()) {
            page->UpdateStatusText();
            page->ApplyCommandStates();
        }
    }

private:
    using P = TrfmHistoryGrids;

    /// Runs the page's command when the page is made.
    static void OnPage(void (P::*command)())
    {
        // The member pointer lets the commands without arguments share this one test for a living
        // page. Those with arguments or a result make the test themselves.
        if (P* page = CurrentPage())
            (page->*command)();
    }
};

}  // namespace

void ProvideHistoryPage()
{
    // Registers the provider and creates no page; a page comes into being when Create is called.
    Provide<HistoryPage, HistoryPageProvider>();
}
