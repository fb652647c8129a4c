/*
 * Shows one history row at a time in a modal dialog and turns the way the user leaves it into the
 * next action. The row is not passed in: the code reads the current row of the shared history
 * cursor, and stepping relies on the grid's moves to carry that cursor along. ShowHistoryRecord
 * checks that there is a row, runs the dialog, copies out its address and ids, and only then opens
 * a message. The dialog opens none itself; its links just end it with a result code.
 */
#include "ui/history/history_record_dialog.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/subscribe_message.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/link_label.h"
#include "ui/editor/view_log_message_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Table& HistoryCursor()
{
    return dmQV().tblHistory;
}

}  // namespace

TdlgHistoryRecord::TdlgHistoryRecord(QWidget* owner)
    : QDialog(owner), lblDateL(new QLabel("Date:", this)), lblDate(new QLabel(this)),
      lblEmailL(new QLabel("Email:", this)), lblEmail(new TLinkLabel({}, this)),
      lblHistoryL(new QLabel("History:", this)), lblHistory(new QLabel(this)),
      lnkViewMessage(new TLinkLabel("View Message", this)), btnPrior(new QPushButton("&Previous", this)),
      btnNext(new QPushButton("&Next", this)), btnClose(new QPushButton("Close", this))
{
    setObjectName("dlgHistoryRecord");
    setWindowTitle("History Record");
    const std::pair<QWidget*, const char*> names[] = {{lblDateL, "lblDateL"},
                                                      {lblDate, "lblDate"},
                                                      {lblEmailL, "lblEmailL"},
                                                      {lblEmail, "lblEmail"},
                                                      {lblHistoryL, "lblHistoryL"},
                                                      {lblHistory, "lblHistory"},
                                                      {lnkViewMessage, "lnkViewMessage"},
                                                      {btnPrior, "btnPrior"},
                                                      {btnNext, "btnNext"},
                                                      {btnClose, "btnClose"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);
    lblHistory->setWordWrap(true);
    lblHistory->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblHistory->setMinimumWidth(360);
    lblHistory->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {lblDateL, lblEmailL, lblHistoryL})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnPrior->setToolTip("Show the message for the previous recipient");
    btnNext->setToolTip("Show the message for the next recipient");

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(lblDateL, 0, 0);
    fields->addWidget(lblDate, 0, 1);
    fields->addWidget(lblEmailL, 1, 0);
    fields->addWidget(lblEmail, 1, 1);
    fields->addWidget(lblHistoryL, 2, 0);
    fields->addWidget(lblHistory, 2, 1);
    fields->addWidget(lnkViewMessage, 3, 1);
    fields->setRowStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrior, &QPushButton::clicked, this, [this] { Step(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Step(true); });
    // Both links close the dialog through done(), so exec() returns their code and the caller does
    // the work after the dialog has gone.
    connect(lblEmail, &TLinkLabel::Clicked, this, [this] { done(kHistoryRecordShowAddressHistory); });
    connect(lnkViewMessage, &TLinkLabel::Clicked, this, [this] { done(kHistoryRecordViewMessage); });
    // Starts with the step buttons hidden; they appear when a caller hands over a grid.
    SetGrid(nullptr);
    resize(480, 220);
}

// Only the visibility changes here. Whether each button is enabled is worked out in
// LoadCurrentRecord, so the grid has to be set before the dialog is shown.
void TdlgHistoryRecord::SetGrid(DataGrid* grid)
{
    m_grid = grid;
    btnPrior->setVisible(grid != nullptr);
    btnNext->setVisible(grid != nullptr);
}

// The row is loaded on showing, not in the constructor, so that SetGrid can come in between. The
// result is not needed here because ShowHistoryRecord has already checked the row.
void TdlgHistoryRecord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LoadCurrentRecord();
}

bool TdlgHistoryRecord::LoadCurrentRecord()
{
    const Table& history = HistoryCursor();
    const DateTime date = history.Get(History::Date);
    if (!history.Active() || history.IsEmpty() || date.IsZero())
        return false;
    lblDate->setText(QLocale().toString(date.ToQDateTime(), QLocale::ShortFormat));
    m_address = TextToSmtpAddress(history.Get(History::Email));
    lblEmail->setText(m_address.GetDisplayText());
    // Without an address the sentence takes the address's row.
    const bool hasAddress = !m_address.IsEmpty();
    lblEmailL->setVisible(hasAddress);
    lblEmail->setVisible(hasAddress);
    lblHistory->setText(GetCurrentHistoryItemText(true));

    const int code = history.Get(History::HistoryCode);
    const int detailId = history.Get(History::DetailID);
    m_subscribeGroupId = GetHistorySubscribeGroupID(code, detailId);
    // A group id counts only while there is a subscribe message to show for it. Set back to -1, it
    // lets the link fall through to a sent message: group 7 without a message but with sent
    // message 42 gives "View Message".
    if (m_subscribeGroupId >= 0 && !HasSubscribeMessage(m_address, m_subscribeGroupId))
        m_subscribeGroupId = -1;
    m_sendLogId = GetHistorySentMessageID(code, detailId);
    // The rows of a message to a group keep the group in DetailID and the sent message in Detail.
    if (m_sendLogId < 0)
        m_sendLogId = GetGroupHistorySentMessageID(code, history.Get(History::Detail));
    // Ids from 0 up are valid and -1 means none. The subscribe message wins when both are present,
    // and ShowHistoryRecord tests them in the same order, so the caption matches what opens.
    lnkViewMessage->setVisible(m_subscribeGroupId >= 0 || m_sendLogId >= 0);
    lnkViewMessage->setText(m_subscribeGroupId >= 0 ? "View Subscribe Message" : "View Message");
    if (m_grid) {
        btnPrior->setEnabled(!IsFirstGridNode(*m_grid));
        btnNext->setEnabled(!IsLastGridNode(*m_grid));
    }
    return true;
}

void TdlgHistoryRecord::Step(bool forward)
{
    if (!m_grid)
        return;
    // The grid has to move first, since LoadCurrentRecord reads whatever row the cursor is on
    // afterwards. With no further row, or one that cannot be shown, the dialog closes.
    const bool moved = forward ? GridNext(*m_grid) : GridPrior(*m_grid);
    if (!moved || !LoadCurrentRecord())
        reject();
}

int ShowHistoryRecord(QWidget* owner, DataGrid* grid)
{
    const Table& history = HistoryCursor();
    if (!history.Active() || history.IsEmpty() || history.Get(History::Date).IsZero())
        return 0;
    int sendLogId = -1;
    int groupId = -1;
    TSmtpAddress address;
    int result = 0;
    {
        // The inner scope destroys the dialog before a message viewer opens, so the ids and
        // address are copied out first. They belong to the row last stepped to, which need not be
        // the one the dialog opened on.
        TdlgHistoryRecord dialog(owner);
        dialog.SetGrid(grid);
        result = dialog.exec();
        sendLogId = dialog.SendLogID();
        groupId = dialog.SubscribeGroupID();
        address = dialog.Address();
    }
    if (result == kHistoryRecordShowAddressHistory)
        return result;
    if (result != kHistoryRecordViewMessage)
        return 0;
    if (groupId >= 0) {
        ShowSubscribeMessage(address, groupId);
        return 0;
    }
    // The sent message has to be located before the viewer is shown; if it cannot be found, the
    // answer is 0 as for a plain close.
    if (sendLogId >= 0 && LocateSentMessage(sendLogId))
        return ShowLogMessageViewer(ViewedMessageSource::SentMessages);
    return 0;
}
