/*
 * Shows a delivery or an address validation by the built-in engine, with one list row for each
 * session and commands to end a session or change the connect time-out. The run reports the
 * numbers of changed rows, which are gathered in a set and drawn together when a timer fires. At
 * the end the waiting rows are drawn before the frame closes the dialog. The sender sets list
 * height, mode and links, configures the run, opens the window and reads the sent count back
 * afterwards.
 */
#include "ui/sending/email_server_dialog.h"

#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "sending/email_server_sender.h"
#include "ui/controls/application_title.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/sending/run_figures.h"
#include "ui/sending/send_task_windows.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// This column is hidden from the user; ShowRow writes the row's batch number into it as text.
constexpr int kRecordIdColumn = 3;

QIcon RowIcon(RunRowIcon icon)
{
    switch (icon) {
    case RunRowIcon::Connecting: return QIcon::fromTheme("network-connect");
    case RunRowIcon::Sending: return QIcon::fromTheme("mail-send");
    case RunRowIcon::Sent: return QIcon::fromTheme("mail-mark-read");
    case RunRowIcon::Error: return QIcon::fromTheme("dialog-error");
    // A row without a state gets an empty icon, which also clears the one it showed before.
    case RunRowIcon::None: break;
    }
    return {};
}

}  // namespace

TdlgEmailServer::TdlgEmailServer(TEmailServerRunHost& host, QWidget* owner)
    : BulkRunWindow(host, {.Title = "Message Sending Progress", .StoppingTitle = "Terminating sending threads..."},
                    owner),
      lvwProcessing(new QTreeWidget(this)), popSend(new QMenu(this)),
      m_run(std::make_unique<TEmailServerRun>(host, this))
{
    setObjectName("dlgEmailServer");
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setHeaderLabels({"Email Addresses", "Status", "Time", "RecordID"});
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setColumnHidden(kRecordIdColumn, true);
    lvwProcessing->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvwProcessing->setContextMenuPolicy(Qt::CustomContextMenu);

    popSend->setObjectName("popSend");
    QAction* terminate = popSend->addAction("Terminate send to selected address");
    QAction* timeOut = popSend->addAction("Set Time-Out");
    connect(terminate, &QAction::triggered, this, [this] { TerminateSelected(); });
    connect(timeOut, &QAction::triggered, this, [this] { SetTimeOut(); });
    connect(lvwProcessing, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popSend->popup(lvwProcessing->viewport()->mapToGlobal(at)); });
    connect(lvwProcessing, &QTreeWidget::itemDoubleClicked, this, [this] { TerminateSelected(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(MakeFigureRows());
    layout->addWidget(pbrSendProgress);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(MakeButtonRow());
    setTabOrder(lvwProcessing, btnPauseSending);
    setTabOrder(btnPauseSending, btnAbort);

    m_rowPace.setSingleShot(true);
    m_rowPace.setInterval(static_cast<int>(DisplayPace::kIntervalMs));
    connect(&m_rowPace, &QTimer::timeout, this, [this] { ShowChangedRows(); });
    SetListHeight(3);
}

TdlgEmailServer::~TdlgEmailServer()
{
    m_rowPace.stop();
}

void TdlgEmailServer::SetListHeight(int rows)
{
    // With a font height of 16 a row counts as 22, so three rows ask for 66 on top of the header's
    // height and the final 4.
    const int rowHeight = lvwProcessing->fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * rows + 4);
    adjustSize();
}

void TdlgEmailServer::SetValidationMode(bool on)
{
    m_run->SetValidationMode(on);
    // Switching the mode off reaches the run but restores no captions, so a window once switched
    // on keeps its validation texts.
    if (!on)
        return;
    setWindowTitle("Address Validation Progress");
    lblSendCountCaption->setText("Validation Progress:");
    lblSendSpeedCaption->setText("Check Speed:");
    btnAbort->setText("&Abort Validation");
    btnPauseSending->hide();
    lnkShowRecipients->hide();
}

void TdlgEmailServer::RowChanged(int row)
{
    // The sessions change their rows several times for each message: the list shows them at the window's pace.
    m_changedRows.insert(row);
    // A running timer is left alone. Restarting it on each change would put the display off for as
    // long as changes came faster than the interval.
    if (!m_rowPace.isActive())
        m_rowPace.start();
}

void TdlgEmailServer::ShowChangedRows()
{
    m_rowPace.stop();
    // The set is copied and emptied before drawing, so a change reported meanwhile stays in it for
    // the next round.
    QList<int> changed(m_changedRows.begin(), m_changedRows.end());
    m_changedRows.clear();
    std::sort(changed.begin(), changed.end());
    for (const int row : std::as_const(changed))
        ShowRow(row);
}

void TdlgEmailServer::ShowRow(int row)
{
    const QList<TEmailServerRunRow>& rows = m_run->Rows();
    if (row < 0 || row >= rows.size())
        return;
    // A later session may report before an earlier one. Row 4 in a list of 2 adds rows 2, 3 and 4,
    // and the empty ones are filled when their own changes arrive.
    while (lvwProcessing->topLevelItemCount() <= row)
        lvwProcessing->addTopLevelItem(new QTreeWidgetItem);
    QTreeWidgetItem* item = lvwProcessing->topLevelItem(row);
    const TEmailServerRunRow& entry = rows[row];
    // Compared before the text is overwritten. Only a new caption in a list of more than 10 rows
    // scrolls, so plain status changes do not move the list under the user.
    const bool newCaption = item->text(0) != entry.Caption;
    item->setText(0, entry.Caption);
    item->setIcon(0, RowIcon(entry.Icon));
    item->setText(1, entry.Status);
    item->setText(2, entry.Time);
    item->setText(kRecordIdColumn, QString::number(entry.BatchId));
    if (newCaption && rows.size() > 10)
        lvwProcessing->scrollToItem(item);
}

void TdlgEmailServer::Closed(bool ok)
{
    // Finish ends the dialog, so rows still waiting for the timer would otherwise not show their
    // last state.
    ShowChangedRows();
    Finish(ok);
}

void TdlgEmailServer::TerminateSelected()
{
    QTreeWidgetItem* item = lvwProcessing->currentItem();
    // ShowRow keeps list and run in step, so the item's index is also the run's row number. A row
    // with an empty caption has no address to terminate.
    if (item && !item->text(0).isEmpty())
        m_run->TerminateRow(lvwProcessing->indexOfTopLevelItem(item));
}

void TdlgEmailServer::SetTimeOut()
{
    const std::optional<QString> answer =
        PromptForText({.Caption = "Time-Out",
                       .Label = "Specify number of seconds before we give up connecting:",
                       .Text = QString::number(m_run->ConnectTimeOut())});
    if (!answer)
        return;
    bool number = false;
    // "15" and " 15 " are accepted; "1.5", "abc" and numbers too large for an int bring the
    // message and leave the time-out unchanged.
    const int seconds = answer->trimmed().toInt(&number);
    if (!number)
        ShowInformation("You did not specify a valid number.");
    else
        m_run->SetConnectTimeOut(seconds);
}

bool EmailServerWindowSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    WindowRunHost host;
    TdlgEmailServer dialog(host, DialogOwner());
    const int connections = delivery.ConnectionCount;
    // Either figure being small is enough for a short list: 500 recipients over 2 connections give
    // 3 rows, 5 recipients over 20 connections give 5, and 500 over 20 give 10.
    dialog.SetListHeight(delivery.RecipientCount <= 3 || connections <= 3 ? 3
                         : delivery.RecipientCount < 6 || connections < 6 ? 5
                                                                          : 10);
    dialog.SetValidationMode(delivery.Validation);
    dialog.SetViewRecipientsVisible(delivery.FromTable && !delivery.Validation &&
                                    Instance<SendTaskWindows>().ProvidesSendingRecipients());
    // The run must be configured before exec, because the window's start timer begins it from
    // inside that call.
    ConfigureEmailServerRun(dialog.Run(), delivery);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    outcome.SentCount = dialog.Run().SentCount();
    return accepted;
}
