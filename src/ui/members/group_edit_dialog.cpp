/*
 * Builds and runs the four-tab dialog in which a mailing group's name, options, automated messages
 * and reply address are edited and its history and statistics charts are viewed. Callers fill it
 * through the setters, run it and read the getters afterwards. The history and the charts are read
 * only when their tab is first opened. Closing passes through done, which can refuse to close when
 * Validate finds a problem, and which saves the column widths before it frees the history model.
 * History rows are fetched in pages by GroupHistoryModel, and chart redraws are gathered by a
 * short timer.
 */
#include "ui/members/group_edit_dialog.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "foundation/address_history.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/registry.h"
#include "foundation/settings/chart_settings.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_checks.h"
#include "members/group_history.h"
#include "members/group_message_files.h"
#include "members/group_name_rules.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/statistics_charts.h"
#include "members/subscribe_message.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/sending_profiles.h"
#include "ui/controls/address_combo.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/icons.h"
#include "ui/editor/view_log_message_dialog.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

/// The group's history, read a page at a time as the grid scrolls.
class GroupHistoryModel : public QAbstractTableModel {
public:
    // The order matters beyond this enum: the titles in headerData and the saved column widths are
    // both matched to it by position. ColumnCount has to stay last, as it serves as the number of
    // columns.
    enum Column { Glyph, Date, Email, History, Detail, Movement, Total, ColumnCount };

    // Reads nothing yet. The model reports no rows until Reload has counted them.
    explicit GroupHistoryModel(int groupId) : m_reader(groupId), m_groupId(groupId) {}

    // Forgets the cached pages and counts again, so that rows added or deleted meanwhile show up.
    // The reset makes the view drop its current row, which LoadHistory then sets again, and
    // pointers obtained from Row are dead afterwards.
    void Reload()
    {
        beginResetModel();
        m_pages.clear();
        m_count = m_reader.Count();
        endResetModel();
    }

    // Finds the page that holds the row, reads it if it is not cached yet, and returns a pointer
    // into the cache. Row 450, for example, lies in page 2, which starts at row 400, at position
    // 50. The pointer belongs to the model and must not be used after a Reload or once the model
    // is gone.
    const GroupHistoryRow* Row(int row) const
    {
        // An invalid index has row -1, so callers may pass the view's current index without
        // checking it first and get null when nothing is selected.
        if (row < 0 || row >= m_count)
            return nullptr;
        const qint64 page = row / kPageRows;
        auto found = m_pages.find(page);
        if (found == m_pages.end()) {
            // Painting asks for rows: a failed read shows empty rows rather than leaving the event.
            QList<GroupHistoryRow> rows;
            try {
                rows = m_reader.Rows(page * kPageRows, kPageRows);
            } catch (const std::exception&) {
            }
            // The empty list of a failed read is cached too. The page then stays blank until the
            // next Reload instead of being queried again at each repaint.
            found = m_pages.insert(page, rows);
        }
        const qint64 inPage = row - page * kPageRows;
        // A page can hold fewer rows than were asked for, at the end of the history or after a
        // failed read, so the position is checked against what really came back.
        return inPage < found->size() ? &(*found)[inPage] : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The table is flat: a valid parent means a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_count);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    // Serves two kinds of row from one record type. A movement row, which stands for a month's
    // statistics, fills the Movement and Total columns, while an event row fills Detail and shows
    // a time with its date.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const GroupHistoryRow* row = Row(index.row());
        if (!row)
            return {};
        if (role == Qt::DecorationRole && index.column() == Glyph)
            return ListIcon(ImageList::Toolbar16, GroupHistoryRowImage(*row));
        if (role == Qt::TextAlignmentRole && (index.column() == Movement || index.column() == Total))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // The grid doesn't wrap text and the sentence only gets the room left by the other
        // columns, so the tooltip gives it in full.
        if (role == Qt::ToolTipRole && index.column() == History)
            return GroupHistoryRowText(*row, m_groupId);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Date:
            // A month's row stands for its last day of statistics, which has no time.
            if (row->Date.IsZero())
                return QString();
            return row->IsMovement() ? QLocale().toString(row->Date.ToQDateTime().date(), QLocale::ShortFormat)
                                     : QLocale().toString(row->Date.ToQDateTime(), QLocale::ShortFormat);
        case Email: return row->Email;
        case History: return GroupHistoryRowText(*row, m_groupId);
        case Detail: return row->IsMovement() ? QString() : row->Detail;
        case Movement: return row->IsMovement() ? FormatThousands(row->Movement) : QString();
        // Only a movement row holds a member count in this field. For other rows DeleteHistoryRow
        // passes the same field on as the item to delete, so it must not be displayed as a total.
        case Total: return row->IsMovement() ? FormatThousands(row->DBRecordTotal) : QString();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // One title for each Column value, in the same order. The section is used as an index
        // without a check, so a new column needs a title here as well.
        static const char* const kTitles[] = {"", "Date", "Email", "History", "Detail", "Movement", "Members"};
        return QString::fromLatin1(kTitles[section]);
    }

private:
    // Rows fetched by one query. A larger page means fewer queries while scrolling but a longer
    // wait for each.
    static constexpr int kPageRows = 200;
    GroupHistoryReader m_reader;
    int m_groupId;
    // Row count as of the last Reload. Row and rowCount both rely on it, so the grid keeps one
    // consistent length between reloads.
    qint64 m_count = 0;
    // Pages read so far, by page number. It is mutable because the const Row fills it while the
    // view paints, and nothing is dropped from it before the next Reload.
    mutable QHash<qint64, QList<GroupHistoryRow>> m_pages;
};

namespace {

/// Where the history grid's column widths are kept between dialogs.
QString HistoryLayoutKey()
{
    return VendorKeyPath(ProductRegistry::kProduct, QString(ProductRegistry::kFormPos) + "\\dlgGroupEdit");
}

// Holds the widths as one comma-separated text, a number for each column in Column order.
constexpr char kHistoryColumnsValue[] = "HistoryColumns";

// Makes one of the combos that choose how an automated message is sent. An item's position is the
// mode that the dialog's getters return and that IsCustom compares with GroupMessageMode, so the
// captions must keep the order of that enumeration.
QComboBox* MessageChoice(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems({"Send Default", "Custom Message", "Don't send"});
    return combo;
}

QPushButton* Button(QWidget* parent, const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

bool IsCustom(const QComboBox* combo)
{
    return combo->currentIndex() == static_cast<int>(GroupMessageMode::CustomMessage);
}

// Accepts modes 0 to 2 and turns anything else into 0, \"Send Default\". A stored value of 7 or -1
// therefore still leaves the combo with a selection, and the getters can't hand the bad value
// back.
void SetMode(QComboBox* combo, int mode)
{
    combo->setCurrentIndex(mode >= 0 && mode <= 2 ? mode : 0);
}

// Positions in cmbCharts, which are also the positions of the two chart views in the stacked
// layout.
constexpr int kMembershipChart = 0;
constexpr int kActivityChart = 1;

}  // namespace

// Builds the pages first and wires them up afterwards, because Connect uses the widgets that the
// Build methods create. Adding the tabs before the signals are connected also keeps PageChanged
// from running during construction.
TdlgGroupEdit::TdlgGroupEdit(QWidget* owner)
    : QDialog(owner), pgcGroup(new QTabWidget(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgGroupEdit");
    setWindowTitle("Edit Group");
    pgcGroup->setObjectName("pgcGroup");
    // The tabs are addressed by number elsewhere: 0 Properties, 1 Messages, 2 History, 3 Activity.
    // SetNewGroup, PageChanged, ShowMessagesPage, Validate and showEvent depend on this order.
    pgcGroup->addTab(BuildPropertiesPage(), "Properties");
    pgcGroup->addTab(BuildMessagesPage(), "Messages");
    pgcGroup->addTab(BuildHistoryPage(), "History");
    pgcGroup->addTab(BuildActivityPage(), "Activity");
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcGroup, 1);
    layout->addWidget(btnButtons);
    // The charts first show the period that ends now; ShiftPeriod moves this date.
    m_chartEndDate = Now();
    Connect();
    pgcGroup->setCurrentIndex(0);
    resize(900, 560);
}

// Defaulted here rather than in the header because the history model's class is only complete in
// this source, and deleting it through its unique_ptr needs the complete type.
TdlgGroupEdit::~TdlgGroupEdit() = default;

QWidget* TdlgGroupEdit::BuildPropertiesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabProperties");
    edtGroupName = new QLineEdit(page);
    edtGroupName->setObjectName("edtGroupName");
    memDescription = new QPlainTextEdit(page);
    memDescription->setObjectName("memDescription");
    // Without this the Tab key would type a tab into the description instead of moving on to the
    // next control.
    memDescription->setTabChangesFocus(true);
    grpStatistics = new QGroupBox("Statistics", page);
    grpStatistics->setObjectName("grpStatistics");
    lblCreateDate = ValueLabel(grpStatistics, "lblCreateDate");
    lblMembership = ValueLabel(grpStatistics, "lblMembership");
    lblAdminSent = ValueLabel(grpStatistics, "lblAdminSent");
    lblUserSent = ValueLabel(grpStatistics, "lblUserSent");
    auto* statistics = new QFormLayout(grpStatistics);
    statistics->addRow("Group created:", lblCreateDate);
    statistics->addRow("Membership:", lblMembership);
    statistics->addRow("Messages sent:", lblAdminSent);
    statistics->addRow("Members messages:", lblUserSent);
    auto* options = new QGroupBox("Options", page);
    options->setObjectName("grpOptions");
    chkNotLocked = new QCheckBox("Members can &join this group", options);
    chkNotLocked->setObjectName("chkNotLocked");
    chkAllowUserSending = new QCheckBox("Members can &send to group", options);
    chkAllowUserSending->setObjectName("chkAllowUserSending");
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(chkNotLocked);
    optionsLayout->addWidget(chkAllowUserSending);

    auto* nameLabel = new QLabel("&Name:", page);
    nameLabel->setBuddy(edtGroupName);
    auto* descriptionLabel = new QLabel("&Description:", page);
    descriptionLabel->setBuddy(memDescription);
    auto* form = new QFormLayout;
    form->addRow(nameLabel, edtGroupName);
    form->addRow(descriptionLabel, memDescription);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addWidget(grpStatistics);
    layout->addWidget(options);
    return page;
}

QWidget* TdlgGroupEdit::BuildMessagesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabMessages");
    cmbSubscribeAck = MessageChoice(page, "cmbSubscribeAck");
    cmbUnsubscribeAck = MessageChoice(page, "cmbUnsubscribeAck");
    cmbWelcomeMessage = MessageChoice(page, "cmbWelcomeMessage");
    cmbSubscribeDoubleOpt = MessageChoice(page, "cmbSubscribeDoubleOpt");
    cmbUnsubscribeDoubleOpt = MessageChoice(page, "cmbUnsubscribeDoubleOpt");
    cmbReminderMessage = MessageChoice(page, "cmbReminderMessage");
    btnEditSubscribeAck = Button(page, "Edit Message...", "btnEditSubscribeAck");
    btnEditUnsubscribeAck = Button(page, "Edit Message...", "btnEditUnsubscribeAck");
    btnEditWelcomeMessage = Button(page, "Edit Message...", "btnEditWelcomeMessage");
    btnEditReminderMessage = Button(page, "Edit Message...", "btnEditReminderMessage");
    btnEditSubscribeDoubleOpt = Button(page, "Edit Confirmation...", "btnEditSubscribeDoubleOpt");
    btnEditUnsubscribeDoubleOpt = Button(page, "Edit Confirmation...", "btnEditUnsubscribeDoubleOpt");
    btnDelayedWelcome = Button(page, "Delayed Messages...", "btnDelayedWelcome");
    btnDelayedReminder = Button(page, "Delayed Messages...", "btnDelayedReminder");
    lblDoubleOpt = new QLabel("Double Opt-In and Opt-Out", page);
    lblDoubleOpt->setObjectName("lblDoubleOpt");
    // The bold font is kept in a variable because the \"Automated Messages\" heading below uses it
    // as well.
    QFont bold = lblDoubleOpt->font();
    bold.setBold(true);
    lblDoubleOpt->setFont(bold);
    chkCustomReplyAddress = new QCheckBox("Custom &reply address:", page);
    chkCustomReplyAddress->setObjectName("chkCustomReplyAddress");
    cmbCustomReplyAddress = new QComboBox(page);
    cmbCustomReplyAddress->setObjectName("cmbCustomReplyAddress");
    cmbCustomReplyAddress->setMinimumWidth(220);
    btnSpecifyReplyAddress = Button(page, "Specify...", "btnSpecifyReplyAddress");

    auto* automated = new QLabel("Automated Messages", page);
    automated->setFont(bold);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one line to the grid and moves on to the next. It captures row by reference, so its
    // calls and the headings placed directly share one counter, and the order of the calls is the
    // order on screen.
    const auto addRow = [&](const QString& caption, QComboBox* combo, QPushButton* edit, QPushButton* delayed) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        grid->addWidget(edit, row, 2);
        // Only the joining and anniversary messages have delayed messages; the other rows pass
        // null and leave the fourth column empty.
        if (delayed)
            grid->addWidget(delayed, row, 3);
        ++row;
    };
    grid->addWidget(automated, row++, 0, 1, 4);
    addRow("When a member &subscribes:", cmbSubscribeAck, btnEditSubscribeAck, nullptr);
    addRow("When a member &unsubscribes:", cmbUnsubscribeAck, btnEditUnsubscribeAck, nullptr);
    addRow("When a member &joins group:", cmbWelcomeMessage, btnEditWelcomeMessage, btnDelayedWelcome);
    addRow("On their joining &anniversary:", cmbReminderMessage, btnEditReminderMessage, btnDelayedReminder);
    grid->addWidget(lblDoubleOpt, row++, 0, 1, 4);
    addRow("Subscribe &confirmation:", cmbSubscribeDoubleOpt, btnEditSubscribeDoubleOpt, nullptr);
    addRow("Unsubscribe c&onfirmation:", cmbUnsubscribeDoubleOpt, btnEditUnsubscribeDoubleOpt, nullptr);
    grid->setColumnStretch(1, 1);

    auto* reply = new QHBoxLayout;
    reply->addWidget(chkCustomReplyAddress);
    reply->addWidget(cmbCustomReplyAddress, 1);
    reply->addWidget(btnSpecifyReplyAddress);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(reply);
    layout->addStretch(1);

    // By default Tab follows the order of creation, which here would visit all the combos before
    // the first button. This chain goes along each row instead. Every link starts where the one
    // before ended, so a new control has to be inserted into the chain at its place.
    setTabOrder(cmbSubscribeAck, btnEditSubscribeAck);
    setTabOrder(btnEditSubscribeAck, cmbUnsubscribeAck);
    setTabOrder(cmbUnsubscribeAck, btnEditUnsubscribeAck);
    setTabOrder(btnEditUnsubscribeAck, cmbWelcomeMessage);
    setTabOrder(cmbWelcomeMessage, btnEditWelcomeMessage);
    setTabOrder(btnEditWelcomeMessage, btnDelayedWelcome);
    setTabOrder(btnDelayedWelcome, cmbReminderMessage);
    setTabOrder(cmbReminderMessage, btnEditReminderMessage);
    setTabOrder(btnEditReminderMessage, btnDelayedReminder);
    setTabOrder(btnDelayedReminder, cmbSubscribeDoubleOpt);
    setTabOrder(cmbSubscribeDoubleOpt, btnEditSubscribeDoubleOpt);
    setTabOrder(btnEditSubscribeDoubleOpt, cmbUnsubscribeDoubleOpt);
    setTabOrder(cmbUnsubscribeDoubleOpt, btnEditUnsubscribeDoubleOpt);
    setTabOrder(btnEditUnsubscribeDoubleOpt, chkCustomReplyAddress);
    setTabOrder(chkCustomReplyAddress, cmbCustomReplyAddress);
    setTabOrder(cmbCustomReplyAddress, btnSpecifyReplyAddress);

    // A custom sender is only possible where the automated messages' profile can send with one.
    chkCustomReplyAddress->setEnabled(
        Instance<TSendingProfiles>().GetProfile(SendingRole::Automated).SupportsCustomSender());
    ConnectEditAddressesEntry(*cmbCustomReplyAddress, AddressHistory::Admin, true);
    DrawEmailAddressComboItems(*cmbCustomReplyAddress);
    return page;
}

QWidget* TdlgGroupEdit::BuildHistoryPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabHistory");
    dxgGroupHistory = new QTableView(page);
    dxgGroupHistory->setObjectName("dxgGroupHistory");
    dxgGroupHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxgGroupHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    dxgGroupHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxgGroupHistory->verticalHeader()->hide();
    dxgGroupHistory->verticalHeader()->setDefaultSectionSize(dxgGroupHistory->fontMetrics().height() + 6);
    // The spare width goes to the History column, which LoadHistory sets to stretch, and not to
    // the last column.
    dxgGroupHistory->horizontalHeader()->setStretchLastSection(false);
    dxgGroupHistory->setWordWrap(false);
    // Lets eventFilter see the grid's keys before the grid handles them.
    dxgGroupHistory->installEventFilter(this);
    btnAddToHistory = Button(page, "Add to History...", "btnAddToHistory");
    btnViewMessage = Button(page, "View Message...", "btnViewMessage");
    // Stays off until HistoryRowChanged finds a row that has a message to show.
    btnViewMessage->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddToHistory);
    buttons->addStretch(1);
    buttons->addWidget(btnViewMessage);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dxgGroupHistory, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TdlgGroupEdit::BuildActivityPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabActivity");
    cmbCharts = new QComboBox(page);
    cmbCharts->setObjectName("cmbCharts");
    // The items must be in the order of kMembershipChart and kActivityChart, and the views must be
    // added to the stacked layout in that order too, since the combo's index selects the view
    // directly.
    cmbCharts->addItem(ListIcon(ImageList::Toolbar16, 111), "Group Membership");
    cmbCharts->addItem(ListIcon(ImageList::Toolbar16, 84), "Group Activity");
    btnPreviousPeriod = Button(page, "<", "btnPreviousPeriod");
    btnPreviousPeriod->setToolTip("Display previous time period");
    btnNextPeriod = Button(page, ">", "btnNextPeriod");
    btnNextPeriod->setToolTip("Display next time period");
    chtMembership = new ChartView(page);
    chtMembership->setObjectName("chtMembership");
    chtActivity = new ChartView(page);
    chtActivity->setObjectName("chtActivity");
    tmrUpdateCharts = new QTimer(this);
    tmrUpdateCharts->setObjectName("tmrUpdateCharts");
    // Each start begins the 100 ms wait again, so several quick clicks on the period buttons lead
    // to one redraw after the last of them.
    tmrUpdateCharts->setSingleShot(true);
    tmrUpdateCharts->setInterval(100);
    auto* chartLabel = new QLabel("&Chart:", page);
    chartLabel->setBuddy(cmbCharts);
    auto* top = new QHBoxLayout;
    top->addWidget(chartLabel);
    top->addWidget(cmbCharts, 1);
    top->addWidget(btnPreviousPeriod);
    top->addWidget(btnNextPeriod);
    auto* charts = new QStackedLayout;
    charts->addWidget(chtMembership);
    charts->addWidget(chtActivity);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(charts, 1);
    // Switches the visible view at once; its contents follow when the timer started by the same
    // signal runs out.
    connect(cmbCharts, &QComboBox::currentIndexChanged, charts, &QStackedLayout::setCurrentIndex);
    return page;
}

void TdlgGroupEdit::Connect()
{
    // Both buttons end up in done, accept with result 1 and reject with 0, so the checks there
    // need no wiring of their own.
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A change of mode decides whether the edit buttons beside the combo can be used.
    for (QComboBox* combo : {cmbSubscribeAck, cmbUnsubscribeAck, cmbWelcomeMessage, cmbSubscribeDoubleOpt,
                             cmbUnsubscribeDoubleOpt, cmbReminderMessage})
        connect(combo, &QComboBox::currentIndexChanged, this, &TdlgGroupEdit::UpdateMessageControlStatus);
    // One handler serves all these buttons. The pointer is captured by value, so each connection
    // keeps its own button for EditMessage to recognise.
    for (QPushButton* button :
         {btnEditSubscribeAck, btnEditUnsubscribeAck, btnEditWelcomeMessage, btnEditReminderMessage,
          btnEditSubscribeDoubleOpt, btnEditUnsubscribeDoubleOpt, btnDelayedWelcome, btnDelayedReminder})
        connect(button, &QPushButton::clicked, this, [this, button] { EditMessage(button); });
    connect(chkCustomReplyAddress, &QCheckBox::toggled, this, &TdlgGroupEdit::UpdateReplyAddressControls);
    connect(btnSpecifyReplyAddress, &QPushButton::clicked, this, &TdlgGroupEdit::SpecifyReplyAddress);
    connect(pgcGroup, &QTabWidget::currentChanged, this, &TdlgGroupEdit::PageChanged);
    connect(btnAddToHistory, &QPushButton::clicked, this, &TdlgGroupEdit::AddToHistory);
    connect(btnViewMessage, &QPushButton::clicked, this, &TdlgGroupEdit::ViewHistoryMessage);
    connect(dxgGroupHistory, &QTableView::doubleClicked, this, &TdlgGroupEdit::HistoryActivate);
    connect(cmbCharts, &QComboBox::currentIndexChanged, this, [this] { tmrUpdateCharts->start(); });
    connect(btnPreviousPeriod, &QPushButton::clicked, this, [this] { ShiftPeriod(-1); });
    connect(btnNextPeriod, &QPushButton::clicked, this, [this] { ShiftPeriod(1); });
    // Passes true because the charts have usually been drawn before, and without it DrawCharts
    // would return early.
    connect(tmrUpdateCharts, &QTimer::timeout, this, [this] { DrawCharts(true); });
    // The toggled signal only comes with a change, so the starting state has to be set by hand.
    UpdateReplyAddressControls();
}

// Hides what a group that doesn't exist yet cannot have: statistics, history and activity. Hidden
// tabs keep their index, so the tab numbers used elsewhere remain right. The flag also makes
// Validate look up the name in every case, with no exception for an unchanged one.
void TdlgGroupEdit::SetNewGroup(bool value)
{
    m_newGroup = value;
    grpStatistics->setVisible(!value);
    pgcGroup->setTabVisible(2, !value);
    pgcGroup->setTabVisible(3, !value);
}

// The mode setters all go through SetMode, so an unknown value becomes \"Send Default\". When the
// selection changes, the combo's signal refreshes the edit buttons as well.
void TdlgGroupEdit::SetSubscribeAck(int mode)
{
    SetMode(cmbSubscribeAck, mode);
}
// Gives the combo's position, which may differ from the value set before: the user can change it,
// and CheckMessageFiles can put it back to the default message.
int TdlgGroupEdit::SubscribeAck() const
{
    return cmbSubscribeAck->currentIndex();
}
void TdlgGroupEdit::SetSubscribeDoubleOpt(int mode)
{
    SetMode(cmbSubscribeDoubleOpt, mode);
}
int TdlgGroupEdit::SubscribeDoubleOpt() const
{
    return cmbSubscribeDoubleOpt->currentIndex();
}
void TdlgGroupEdit::SetUnsubscribeAck(int mode)
{
    SetMode(cmbUnsubscribeAck, mode);
}
int TdlgGroupEdit::UnsubscribeAck() const
{
    return cmbUnsubscribeAck->currentIndex();
}
void TdlgGroupEdit::SetUnsubscribeDoubleOpt(int mode)
{
    SetMode(cmbUnsubscribeDoubleOpt, mode);
}
int TdlgGroupEdit::UnsubscribeDoubleOpt() const
{
    return cmbUnsubscribeDoubleOpt->currentIndex();
}
void TdlgGroupEdit::SetWelcomeMessage(int mode)
{
    SetMode(cmbWelcomeMessage, mode);
}
int TdlgGroupEdit::WelcomeMessage() const
{
    return cmbWelcomeMessage->currentIndex();
}
void TdlgGroupEdit::SetReminderMessage(int mode)
{
    SetMode(cmbReminderMessage, mode);
}
int TdlgGroupEdit::ReminderMessage() const
{
    return cmbReminderMessage->currentIndex();
}

// Enabling a combo sends no index signal, so the edit button has to be updated explicitly. The
// chosen mode is left alone and is still what SubscribeDoubleOpt returns.
void TdlgGroupEdit::SetDoubleOptInAvailable(bool available)
{
    cmbSubscribeDoubleOpt->setEnabled(available);
    UpdateMessageControlStatus();
}

void TdlgGroupEdit::SetDoubleOptOutAvailable(bool available)
{
    cmbUnsubscribeDoubleOpt->setEnabled(available);
    // The heading stands over both confirmation rows and takes its state from this call alone.
    lblDoubleOpt->setEnabled(available);
    UpdateMessageControlStatus();
}

void TdlgGroupEdit::ShowMessagesPage()
{
    pgcGroup->setCurrentIndex(1);
}

// An address that isn't valid means that the group has no reply address of its own: the box is
// cleared, and the combo is loaded with the sender of the automated messages at its head, ready in
// case the box is ticked.
void TdlgGroupEdit::SetCustomReplyAddress(const TSmtpAddress& address)
{
    const bool custom = address.IsValid();
    chkCustomReplyAddress->setChecked(custom);
    const TSmtpAddress top = custom ? address : Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated);
    LoadEmailAddressCombo(*cmbCustomReplyAddress, top, AddressHistory::Admin, true, true);
    DrawEmailAddressComboItems(*cmbCustomReplyAddress);
    // Needed even after setChecked, which sends no signal when the tick stays as it was.
    UpdateReplyAddressControls();
}

// Returns an empty address when the box is not ticked, which EditMessage takes as the cue to use
// the automated sender. Only the tick counts, not whether the box is enabled, so a stored address
// is not lost just because the present sending profile can't use it.
TSmtpAddress TdlgGroupEdit::GetCustomReplyAddress() const
{
    if (!chkCustomReplyAddress->isChecked())
        return {};
    return GetEmailAddressFromCombo(*cmbCustomReplyAddress);
}

void TdlgGroupEdit::UpdateReplyAddressControls()
{
    // Both are needed: a stored address can leave the box ticked while the sending profile keeps
    // it disabled, and the combo must then be disabled too.
    const bool on = chkCustomReplyAddress->isEnabled() && chkCustomReplyAddress->isChecked();
    cmbCustomReplyAddress->setEnabled(on);
    btnSpecifyReplyAddress->setEnabled(on);
}

void TdlgGroupEdit::SpecifyReplyAddress()
{
    AskEmailAddressForCombo(this, *cmbCustomReplyAddress,
                            Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated),
                            AddressHistory::Admin, "Specify E-mail Address");
}

// Works out every edit button from the combos alone, so it can be called at any time and in any
// order. A message can be edited only while its combo says \"Custom Message\".
void TdlgGroupEdit::UpdateMessageControlStatus()
{
    btnEditSubscribeAck->setEnabled(IsCustom(cmbSubscribeAck));
    btnEditUnsubscribeAck->setEnabled(IsCustom(cmbUnsubscribeAck));
    btnEditWelcomeMessage->setEnabled(IsCustom(cmbWelcomeMessage));
    btnDelayedWelcome->setEnabled(IsCustom(cmbWelcomeMessage));
    const bool reminder = cmbReminderMessage->isEnabled() && IsCustom(cmbReminderMessage);
    btnEditReminderMessage->setEnabled(reminder);
    btnDelayedReminder->setEnabled(reminder);
    // The confirmation combos can be switched off from outside while still set to custom. With
    // opt-in unavailable and mode 1 selected, the combo is disabled and its button must be as
    // well.
    btnEditSubscribeDoubleOpt->setEnabled(cmbSubscribeDoubleOpt->isEnabled() && IsCustom(cmbSubscribeDoubleOpt));
    btnEditUnsubscribeDoubleOpt->setEnabled(cmbUnsubscribeDoubleOpt->isEnabled() && IsCustom(cmbUnsubscribeDoubleOpt));
}

// Opens the editor that belongs to the clicked button. It uses the same MessageGroupID as
// CheckMessageFiles, so the message edited and the file looked for on closing belong to the same
// group.
void TdlgGroupEdit::EditMessage(QPushButton* button)
{
    const int id = MessageGroupID();
    // Taken from the edit box and not from the original name, so the delayed message editors get a
    // name that has been typed but not yet saved.
    const QString name = edtGroupName->text().trimmed();
    TSmtpAddress sender = GetCustomReplyAddress();
    if (sender.IsEmpty())
        sender = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated);
    if (button == btnEditSubscribeAck)
        EditSubscribeAcknowledgement(id);
    else if (button == btnEditUnsubscribeAck)
        EditUnsubscribeAcknowledgement(id);
    else if (button == btnEditWelcomeMessage)
        EditWelcomeMessage(id);
    else if (button == btnEditReminderMessage)
        EditReminderMessage(id);
    else if (button == btnEditSubscribeDoubleOpt)
        EditSubscribeDoubleOptInMessage(id);
    else if (button == btnEditUnsubscribeDoubleOpt)
        EditUnsubscribeDoubleOptOutMessage(id);
    else if (button == btnDelayedWelcome)
        EditDelayedWelcomeMessages(id, name, sender);
    else if (button == btnDelayedReminder)
        EditDelayedReminderMessages(id, name, sender);
}

void TdlgGroupEdit::showEvent(QShowEvent* event)
{
    // Brings the buttons in line with whatever the caller has set before the dialog appears.
    UpdateMessageControlStatus();
    QDialog::showEvent(event);
    // If ShowMessagesPage was called beforehand, the name box lies on a hidden page and should not
    // get the focus.
    if (pgcGroup->currentIndex() == 0)
        edtGroupName->setFocus();
}

// The single way out of the dialog, for OK, Cancel and the command results from
// ViewHistoryMessage. Returning without calling the base class keeps the dialog open.
void TdlgGroupEdit::done(int result)
{
    // Result 1 and anything above it must pass the checks, so a command such as 5 from the message
    // viewer is validated just like OK. Zero and negative results close without them.
    if (result == QDialog::Accepted || (result != QDialog::Rejected && result > 1)) {
        if (!Validate())
            return;
    }
    // The order counts here. The widths can only be read while the header still has its columns,
    // that is before the model is taken off the grid, and the grid lets go of the model before it
    // is destroyed.
    if (m_historyLoaded && m_history) {
        SaveHistoryLayout();
        dxgGroupHistory->setModel(nullptr);
        m_history.reset();
        // Makes the next visit to the History tab build the model again.
        m_historyLoaded = false;
    }
    QDialog::done(result);
}

// Checks the name and then the custom message files, and tells the user what is wrong. It also
// changes the dialog on the way: it trims the name, may replace its spaces and may set message
// combos back to the default.
bool TdlgGroupEdit::Validate()
{
    bool valid = true;
    QString name = edtGroupName->text().trimmed();
    // The trimmed text goes back into the box, so the name that was checked is also the name a
    // caller reads.
    edtGroupName->setText(name);
    if (name.isEmpty()) {
        ShowInformation("You have not specified a name for this group.");
        valid = false;
    }
    if (!name.isEmpty()) {
        // An existing group that keeps its name, or changes only its letter case, is not a second group.
        const bool unchanged = !m_newGroup && UpperAZ(name) == UpperAZ(m_originalName);
        if (!unchanged && GroupExists(name, false)) {
            ShowInformation(Format("There is already a group in your mailing list with the name, \"%s\".", name));
            return false;
        }
        if (!IsValidGroupName(name, true, true, true)) {
            // Offers a corrected name rather than accepting it silently: \"News Letter\" becomes
            // \"News_Letter\", the dialog stays open, and the next OK checks the new text afresh.
            edtGroupName->setText(QString(name).replace(' ', '_'));
            valid = false;
        }
    }
    // Runs even when the name has failed, so that missing messages are dealt with in the same
    // attempt.
    if (!CheckMessageFiles())
        valid = false;
    if (!valid)
        pgcGroup->setCurrentIndex(0);
    return valid;
}

// Also remembers the name as the group's own, which Validate uses to tell a kept name from a
// clash. It should therefore be given the stored name and not an edited one.
void TdlgGroupEdit::SetGroupName(const QString& name)
{
    m_originalName = name;
    edtGroupName->setText(name);
}

// Looks for combos set to \"Custom Message\" whose message file doesn't exist. For each, the user
// can fall back to the default message, which settles it, or decline, which makes the check fail
// so that the message can still be written.
bool TdlgGroupEdit::CheckMessageFiles()
{
    const int id = MessageGroupID();
    // Ties each combo to the function that names its file and to the question to ask. A further
    // kind of message needs only a new entry here.
    const struct {
        QComboBox* Choice;
        QString (*File)(int, bool);
        const char* Question;
    } messages[] = {
        {cmbSubscribeAck, GetGroupSubscribeMessageFile,
         "You have not specified your subscribe acknowledgement message. Do you want to use the default message?"},
        {cmbUnsubscribeAck, GetGroupUnsubscribeMessageFile,
         "You have not specified your unsubscribe acknowledgement message. Do you want to use the default "
         "message?"},
        {cmbWelcomeMessage, GetGroupWelcomeMessageFile,
         "You have not specified your welcome message. Do you want to use the default message?"},
        {cmbReminderMessage, GetGroupReminderMessageFile,
         "You have not specified your reminder message. Do you want to use the default message?"},
        {cmbSubscribeDoubleOpt, GetGroupSubDoubleOptMessageFile,
         "You have not specified your subscribe double opt-in message. Do you want to use the default message?"},
        {cmbUnsubscribeDoubleOpt, GetGroupUnsubDoubleOptMessageFile,
         "You have not specified your unsubscribe double opt-out message. Do you want to use the default "
         "message?"},
    };
    bool valid = true;
    for (const auto& message : messages) {
        if (!IsCustom(message.Choice) || QFile::exists(message.File(id, false)))
            continue;
        if (Confirm(QString::fromLatin1(message.Question))) {
            message.Choice->setCurrentIndex(static_cast<int>(GroupMessageMode::SendDefault));
        } else {
            // The loop goes on after a refusal, so one pass asks about every missing message.
            valid = false;
        }
    }
    return valid;
}

// Puts off the costly reads until their tab is opened, and skips them altogether when the database
// settings turn history or statistics off. The two flags keep a return to the tab from reading
// again.
void TdlgGroupEdit::PageChanged(int index)
{
    if (index == 2 && !m_historyLoaded && !Instance<TDatabaseSettings>().DisableHistory)
        LoadHistory();
    if (index == 3 && !m_chartsDrawn && !Instance<TDatabaseSettings>().DisableStatistics)
        DrawCharts(false);
}

// Fills the grid, on the first visit and again after an item has been added or deleted.
void TdlgGroupEdit::LoadHistory()
{
    const auto hourglass = ShowHourglass();
    try {
        if (!m_history) {
            m_history = std::make_unique<GroupHistoryModel>(m_groupId);
            // Counting before the model is attached lets the grid start with its full number of
            // rows.
            m_history->Reload();
            dxgGroupHistory->setModel(m_history.get());
            // Has to follow setModel, which gives the view a new selection model; a connection
            // made earlier would be to the old one.
            connect(dxgGroupHistory->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &TdlgGroupEdit::HistoryRowChanged);
            // The sentence takes the room that the other columns leave.
            QHeaderView* header = dxgGroupHistory->horizontalHeader();
            const QFontMetrics metrics = dxgGroupHistory->fontMetrics();
            // Sets every column to user-sized; History alone is then switched to stretch below.
            header->setSectionResizeMode(QHeaderView::Interactive);
            header->resizeSection(GroupHistoryModel::Glyph, 26);
            // The sample texts stand for typical contents, so the default widths grow with the
            // font. The 16 pixels leave room for cell margins.
            header->resizeSection(GroupHistoryModel::Date, metrics.horizontalAdvance("00/00/00 00:00 AM") + 16);
            header->resizeSection(GroupHistoryModel::Email, metrics.horizontalAdvance("someone@example.org") + 16);
            header->setSectionResizeMode(GroupHistoryModel::History, QHeaderView::Stretch);
            header->resizeSection(GroupHistoryModel::Detail, 90);
            header->resizeSection(GroupHistoryModel::Movement, metrics.horizontalAdvance("Movement") + 16);
            header->resizeSection(GroupHistoryModel::Total, metrics.horizontalAdvance("Members") + 16);
            // Comes last so that the widths kept from an earlier dialog replace the defaults.
            LoadHistoryLayout();
        } else {
            m_history->Reload();
        }
        // Reached only when nothing has thrown, so after a failure the next visit to the tab tries
        // again.
        m_historyLoaded = true;
        // The reset has cleared the current row, so the selection goes to the first row, also
        // after a deletion further down.
        if (m_history->rowCount() > 0)
            dxgGroupHistory->setCurrentIndex(m_history->index(0, GroupHistoryModel::Date));
        // With an empty history no row becomes current and no signal comes; this call then
        // switches the view button off.
        HistoryRowChanged();
    } catch (const std::exception& error) {
        ShowInformation(Format("An error was encountered searching your group history: %s", ErrorText(error)));
    }
}

// Sets the caption and state of the view button for the current row, and records in
// m_viewSubscribe which of two things the button opens. ViewHistoryMessage and HistoryActivate
// trust both, so this has to run whenever the current row changes.
void TdlgGroupEdit::HistoryRowChanged()
{
    const GroupHistoryRow* row = m_history ? m_history->Row(dxgGroupHistory->currentIndex().row()) : nullptr;
    m_viewSubscribe = row && row->HistoryCode == HistoryCode::MemberSubscribed && !row->Email.isEmpty();
    if (m_viewSubscribe) {
        btnViewMessage->setText("View Subscribe...");
        // When subscribe messages are being saved the button is offered without a lookup.
        // Otherwise it is offered only if a message for this address and group is found.
        btnViewMessage->setEnabled(Instance<TDatabaseSettings>().SaveSubscribeMessages ||
                                   HasSubscribeMessage(MakeSmtpAddress(row->Email), m_groupId));
        return;
    }
    btnViewMessage->setText("View Message...");
    // Compares by range, so it relies on the codes of messages sent to a group lying together
    // between these two, both included. A null row disables the button.
    btnViewMessage->setEnabled(row && row->HistoryCode >= HistoryCode::AdminSentToGroup &&
                               row->HistoryCode <= HistoryCode::AdminPrintedLabelsForGroup);
}

void TdlgGroupEdit::ViewHistoryMessage()
{
    const GroupHistoryRow* row = m_history ? m_history->Row(dxgGroupHistory->currentIndex().row()) : nullptr;
    if (!row)
        return;
    // The flag was set for this same row by HistoryRowChanged.
    if (m_viewSubscribe) {
        ShowSubscribeMessage(MakeSmtpAddress(row->Email), m_groupId);
        return;
    }
    // A history row has no field of its own for the sent message; its id is worked out from the
    // code and the detail text.
    const int sentLogId = GetGroupHistorySentMessageID(row->HistoryCode, row->Detail);
    // Must come before the viewer is opened: the viewer is told only to show a sent message, not
    // which one.
    if (!LocateSentMessage(sentLogId)) {
        ShowInformation("The selected message is no longer available in the Sending Log.");
        return;
    }
    // A viewer that ends with a command for the main window ends this dialog too, with that command.
    if (const int result = ShowLogMessageViewer(ViewedMessageSource::SentMessages, nullptr); result != 0)
        done(result);
}

// Answers a double click or Enter. It goes by the state of the view button, so the rule for what
// can be opened stays in HistoryRowChanged; other rows show their full sentence instead.
void TdlgGroupEdit::HistoryActivate()
{
    const GroupHistoryRow* row = m_history ? m_history->Row(dxgGroupHistory->currentIndex().row()) : nullptr;
    if (!row)
        return;
    if (btnViewMessage->isEnabled())
        ViewHistoryMessage();
    else
        ShowInformation(GroupHistoryRowText(*row, m_groupId));
}

void TdlgGroupEdit::DeleteHistoryRow()
{
    const GroupHistoryRow* row = m_history ? m_history->Row(dxgGroupHistory->currentIndex().row()) : nullptr;
    // A movement row comes from the statistics and is no single history item, so there is nothing
    // to delete and only a beep.
    if (!row || row->IsMovement()) {
        Beep();
        return;
    }
    try {
        // For an event row this field identifies the item. The reload follows only if something
        // was deleted, and it leaves the row pointer dead.
        if (DeleteHistoryItem(row->DBRecordTotal))
            LoadHistory();
    } catch (const std::exception& error) {
        ShowInformation(Format("An error was encountered deleting your history: %s", ErrorText(error)));
    }
}

void TdlgGroupEdit::AddToHistory()
{
    const std::optional<QString> text =
        PromptForText({.Caption = "New History Item", .Label = "Specify an item to add to your group history"});
    // Covers both a prompt that gave no text and one that was left blank. The trimming is only for
    // this test; the note is stored as typed.
    if (!text || text->trimmed().isEmpty())
        return;
    if (AddGroupHistoryNote(m_groupId, *text))
        LoadHistory();
}

// Gives the history grid its own keys. Returning true stops the event there, which matters most
// for Enter: passed on, it could reach the dialog and press its default button.
bool TdlgGroupEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dxgGroupHistory && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            HistoryActivate();
            return true;
        }
        if (key.key() == Qt::Key_Delete) {
            DeleteHistoryRow();
            return true;
        }
        // The modifier must be exactly Ctrl, so Home and End alone keep their usual meaning in the
        // grid. The history is tested for null because the model exists only once the tab has been
        // loaded.
        if ((key.key() == Qt::Key_Home || key.key() == Qt::Key_End) && key.modifiers() == Qt::ControlModifier &&
            m_history && m_history->rowCount() > 0) {
            const int row = key.key() == Qt::Key_Home ? 0 : m_history->rowCount() - 1;
            dxgGroupHistory->setCurrentIndex(m_history->index(row, GroupHistoryModel::Date));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves by half of the visible period, so that consecutive views overlap: with a scale of 30 days
// each click shifts the chart by 15. A step past the present is allowed here, because DrawCharts
// pulls the end date back.
void TdlgGroupEdit::ShiftPeriod(int direction)
{
    const int days = Instance<TStatsChartSettings>().GetTimeScaleDays() / 2;
    m_chartEndDate = m_chartEndDate.AddDays(direction * days);
    tmrUpdateCharts->start();
}

// Draws the chart that is selected in cmbCharts, and only that one; choosing the other starts the
// timer, which draws it then. Without redraw it does nothing once a chart has been drawn, which is
// what a return to the tab needs.
void TdlgGroupEdit::DrawCharts(bool redraw)
{
    // A draw that was still waiting is covered by this one.
    tmrUpdateCharts->stop();
    if (cmbCharts->currentIndex() < 0)
        cmbCharts->setCurrentIndex(kMembershipChart);
    // The date of the oldest statistics is asked for once and serves the \"<\" button in both
    // charts.
    if (!m_firstStatisticsKnown) {
        try {
            m_firstStatisticsDate =
                dmQV()
                    .DBQV.QueryValue(Format("SELECT MIN(\"Date\") FROM %s", dmQV().tblStats.TableName()))
                    .AsDateTime();
        } catch (const std::exception&) {
            // A zero date means unknown and keeps the \"<\" button disabled. The flag below is set
            // all the same, so a failing query is not repeated with each redraw.
            m_firstStatisticsDate = DateTime();
        }
        m_firstStatisticsKnown = true;
    }
    if (m_chartsDrawn && !redraw)
        return;
    const auto hourglass = ShowHourglass();
    m_chartsDrawn = true;
    // Stops the \">\" button from leading into the future.
    if (m_chartEndDate > Now())
        m_chartEndDate = Now();
    const DateTime start = m_chartEndDate.AddDays(-Instance<TStatsChartSettings>().GetTimeScaleDays());
    try {
        if (cmbCharts->currentIndex() == kActivityChart)
            DrawActivityChart(start, m_chartEndDate);
        else
            DrawMembershipChart(start, m_chartEndDate);
    } catch (const std::exception& error) {
        ShowInformation(ErrorText(error));
    }
}

void TdlgGroupEdit::DrawMembershipChart(DateTime start, DateTime end)
{
    const TStatsChartSettings& settings = Instance<TStatsChartSettings>();
    // Only useful while the chart ends before today: off at first, on after a step back.
    btnNextPeriod->setEnabled(Today().Date() > end.Date());
    chtMembership->SetLabelsVertical(settings.StatsChartsVerticalLabels);
    chtMembership->SetStyle(static_cast<ChartStyle>(settings.StatsChartsStyle));
    chtMembership->ClearSeries();
    const int series = chtMembership->AddSeries(ChartKind::Line, "Group Membership");
    const MembershipChart chart =
        MembershipChartPoints({.GroupID = m_groupId,
                               .Period = static_cast<StatisticsPeriod>(settings.StatsChartsTimeScale),
                               .Start = start,
                               .End = end,
                               // A group's rows count its members in DBRecordTotal.
                               .DistinctMembers = false});
    for (const ChartPoint& point : chart.Points)
        chtMembership->AddPoint(series, point.Label, point.Values.value(0));
    // A placeholder has no real values to scale by, so the axis is given a fixed range. With real
    // points no minimum is imposed.
    if (chart.Placeholder)
        chtMembership->SetAxisRange(0, 100);
    else
        chtMembership->SetAxisMinimum(std::nullopt);
    // On only if statistics exist from before the visible period: with the oldest from 1 March it
    // is on for a start of 10 March and off for 1 March itself.
    btnPreviousPeriod->setEnabled(!m_firstStatisticsDate.IsZero() && m_firstStatisticsDate < start);
}

void TdlgGroupEdit::DrawActivityChart(DateTime start, DateTime end)
{
    const TStatsChartSettings& settings = Instance<TStatsChartSettings>();
    btnNextPeriod->setEnabled(Today().Date() > end.Date());
    chtActivity->SetLabelsVertical(settings.StatsChartsVerticalLabels);
    chtActivity->SetStyle(static_cast<ChartStyle>(settings.StatsChartsStyle));
    chtActivity->SetStacked(settings.StatsChartsStackColumns);
    chtActivity->ClearSeries();
    // The order in which the series are added is the order of the bars; the returned numbers are
    // what AddPoint needs.
    const int subscribes = chtActivity->AddSeries(ChartKind::Bar, "Subscribes");
    const int unsubscribes = chtActivity->AddSeries(ChartKind::Bar, "Unsubscribes");
    const int deletions = chtActivity->AddSeries(ChartKind::Bar, "Deletions");
    const int bounces = chtActivity->AddSeries(ChartKind::Bar, "Bounce Removals");
    // A hidden series still gets its points below; only its display is turned off.
    chtActivity->SetSeriesVisible(deletions, settings.StatsChartsShowAdminDeletes);
    chtActivity->SetSeriesVisible(bounces, settings.StatsChartsShowBounces);
    const QList<ChartPoint> points =
        ActivityChartPoints(m_groupId, static_cast<StatisticsPeriod>(settings.StatsChartsTimeScale), start, end);
    for (const ChartPoint& point : points) {
        chtActivity->AddPoint(subscribes, point.Label, point.Values.value(0));
        chtActivity->AddPoint(unsubscribes, point.Label, point.Values.value(1));
        // The values come in the order subscribes, unsubscribes, bounces, deletions, while the
        // series were added with deletions before bounces. The indexes must follow the values, and
        // value() yields zero if one is missing.
        chtActivity->AddPoint(bounces, point.Label, point.Values.value(2));
        chtActivity->AddPoint(deletions, point.Label, point.Values.value(3));
    }
    btnPreviousPeriod->setEnabled(!m_firstStatisticsDate.IsZero() && m_firstStatisticsDate < start);
}

// Applies saved widths over the defaults, but only if there is exactly one for each column. A list
// from a grid with a different number of columns, or an empty value, leaves the defaults in place.
void TdlgGroupEdit::LoadHistoryLayout()
{
    const QStringList widths = RegReadValue(HistoryLayoutKey(), kHistoryColumnsValue).split(',', Qt::SkipEmptyParts);
    QHeaderView* header = dxgGroupHistory->horizontalHeader();
    if (widths.size() != GroupHistoryModel::ColumnCount)
        return;
    for (int column = 0; column < GroupHistoryModel::ColumnCount; ++column)
        if (const int width = widths[column].toInt(); width > 0 && column != GroupHistoryModel::History)
            header->resizeSection(column, width);
}

// Has to run while the model is still attached, since the header has no columns without it. The
// width of History is written too, although it is ignored on loading, so that the count still
// matches.
void TdlgGroupEdit::SaveHistoryLayout()
{
    QStringList widths;
    const QHeaderView* header = dxgGroupHistory->horizontalHeader();
    for (int column = 0; column < GroupHistoryModel::ColumnCount; ++column)
        widths << QString::number(header->sectionSize(column));
    try {
        RegWriteValue(HistoryLayoutKey(), kHistoryColumnsValue, widths.join(','));
    } catch (const std::exception&) {
        // A layout that cannot be kept is no reason to keep the dialog open.
    }
}
