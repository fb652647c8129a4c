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
constexpr int kRecordIdColumn = 3;

QIcon RowIcon(RunRowIcon icon)
{
    switch (icon) {
    case RunRowIcon::Connecting: return QIcon::fromTheme("network-connect");
    case RunRowIcon::Sending: return QIcon::fromTheme("mail-send");
    case RunRowIcon::Sent: return QIcon::fromTheme("mail-mark-read");
    case RunRowIcon::Error: return QIcon::fromTheme("dialog-error");
    case RunRowIcon::None: break;
    }
    return {};
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeLink(QWidget* parent, const char* name, const QString& text)
{
    auto* link = new QPushButton(text, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoDefault(false);
    return link;
}
}  // namespace

TdlgEmailServer::TdlgEmailServer(TEmailServerRunHost& host, QWidget* owner)
    : QDialog(owner), lvwProcessing(new QTreeWidget(this)), lblTask(MakeLabel(this, "lblTask")),
      lblNameCaption(MakeLabel(this, "lblNameCaption", "Subject:")), lblName(MakeLabel(this, "lblName")),
      lblProgressCaption(MakeLabel(this, "lblProgressCaption", "Sending Progress:")),
      lblProgress(MakeLabel(this, "lblProgress")), pbrSendProgress(new QProgressBar(this)),
      lblTimeTaken(MakeLabel(this, "lblTimeTaken")), lblTimeRemaining(MakeLabel(this, "lblTimeRemaining")),
      lblSpeedCaption(MakeLabel(this, "lblSpeedCaption", "Send Speed:")), lblSpeed(MakeLabel(this, "lblSpeed")),
      lblSuccessRate(MakeLabel(this, "lblSuccessRate")), btnPause(new QPushButton("&Pause Sending", this)),
      btnCancel(new QPushButton("&Abort Sending", this)),
      lnkViewRecipients(MakeLink(this, "lnkViewRecipients", "View Recipients")),
      lnkShowLog(MakeLink(this, "lnkShowLog", "Show Log")), popSend(new QMenu(this)), m_host(host),
      m_run(std::make_unique<TEmailServerRun>(host, this))
{
    setObjectName("dlgEmailServer");
    setWindowTitle("Message Sending Progress");
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setHeaderLabels({"Email Addresses", "Status", "Time", "RecordID"});
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setColumnHidden(kRecordIdColumn, true);
    lvwProcessing->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvwProcessing->setContextMenuPolicy(Qt::CustomContextMenu);
    pbrSendProgress->setObjectName("pbrSendProgress");
    pbrSendProgress->setRange(0, 100);
    btnPause->setObjectName("btnPause");
    btnCancel->setObjectName("btnCancel");
    lblTask->setWordWrap(true);
    // Wide enough for "100% (1,000,000 of 1,000,000)", a time in hours and minutes and a subject of fair length.
    const int figureWidth = fontMetrics().averageCharWidth() * 40;
    for (QLabel* figure : {lblProgress, lblTimeTaken, lblTimeRemaining, lblSpeed, lblSuccessRate})
        FixFigureSize(*figure, figureWidth);

    popSend->setObjectName("popSend");
    QAction* terminate = popSend->addAction("Terminate send to selected address");
    QAction* timeOut = popSend->addAction("Set Time-Out");
    connect(terminate, &QAction::triggered, this, [this] { TerminateSelected(); });
    connect(timeOut, &QAction::triggered, this, [this] { SetTimeOut(); });
    connect(lvwProcessing, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popSend->popup(lvwProcessing->viewport()->mapToGlobal(at)); });
    connect(lvwProcessing, &QTreeWidget::itemDoubleClicked, this, [this] { TerminateSelected(); });
    connect(btnPause, &QPushButton::clicked, this, [this] { StopClicked(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { StopClicked(false); });
    connect(lnkViewRecipients, &QPushButton::clicked, this, [this] { m_host.ViewRecipients(); });
    connect(lnkShowLog, &QPushButton::clicked, this, [this] { m_host.ShowSendLogWindow(); });

    auto* figures = new QFormLayout;
    figures->addRow(lblNameCaption, lblName);
    figures->addRow(lblProgressCaption, lblProgress);
    figures->addRow("Time Taken:", lblTimeTaken);
    figures->addRow("Time Remaining:", lblTimeRemaining);
    figures->addRow(lblSpeedCaption, lblSpeed);
    figures->addRow("Success Rate:", lblSuccessRate);
    auto* links = new QHBoxLayout;
    links->addWidget(lnkViewRecipients);
    links->addWidget(lnkShowLog);
    links->addStretch(1);
    links->addWidget(btnPause);
    links->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(figures);
    layout->addWidget(pbrSendProgress);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(links);
    setTabOrder(lvwProcessing, btnPause);
    setTabOrder(btnPause, btnCancel);

    m_start.setSingleShot(true);
    m_start.setInterval(250);
    connect(&m_start, &QTimer::timeout, this, [this] { m_run->Start(); });
    m_rowPace.setSingleShot(true);
    m_rowPace.setInterval(static_cast<int>(DisplayPace::kIntervalMs));
    connect(&m_rowPace, &QTimer::timeout, this, [this] { ShowChangedRows(); });
    SetListHeight(3);
}

TdlgEmailServer::~TdlgEmailServer()
{
    m_start.stop();
    m_rowPace.stop();
}

void TdlgEmailServer::SetListHeight(int rows)
{
    const int rowHeight = lvwProcessing->fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * rows + 4);
    adjustSize();
}

void TdlgEmailServer::SetValidationMode(bool on)
{
    m_run->SetValidationMode(on);
    if (!on)
        return;
    setWindowTitle("Address Validation Progress");
    lblProgressCaption->setText("Validation Progress:");
    lblSpeedCaption->setText("Check Speed:");
    btnCancel->setText("&Abort Validation");
    btnPause->hide();
    lnkViewRecipients->hide();
}

void TdlgEmailServer::SetViewRecipientsVisible(bool visible)
{
    lnkViewRecipients->setVisible(visible);
}

void TdlgEmailServer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_start.isActive() || m_run->Done())
        return;
    m_previousTitle = ApplicationTitle();
    SetApplicationTitle("Quorvane (Preparing to Send)");
    btnPause->setEnabled(m_host.AllowPause());
    m_start.start();
}

void TdlgEmailServer::closeEvent(QCloseEvent* event)
{
    if (!m_run->Done()) {
        event->ignore();
        StopClicked(false);
        return;
    }
    QDialog::closeEvent(event);
}

void TdlgEmailServer::reject()
{
    if (m_run->Done())
        QDialog::reject();
    else
        StopClicked(false);
}

void TdlgEmailServer::RowChanged(int row)
{
    // The sessions change their rows several times for each message: the list shows them at the window's pace.
    m_changedRows.insert(row);
    if (!m_rowPace.isActive())
        m_rowPace.start();
}

void TdlgEmailServer::ShowChangedRows()
{
    m_rowPace.stop();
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
    while (lvwProcessing->topLevelItemCount() <= row)
        lvwProcessing->addTopLevelItem(new QTreeWidgetItem);
    QTreeWidgetItem* item = lvwProcessing->topLevelItem(row);
    const TEmailServerRunRow& entry = rows[row];
    const bool newCaption = item->text(0) != entry.Caption;
    item->setText(0, entry.Caption);
    item->setIcon(0, RowIcon(entry.Icon));
    item->setText(1, entry.Status);
    item->setText(2, entry.Time);
    item->setText(kRecordIdColumn, QString::number(entry.BatchId));
    if (newCaption && rows.size() > 10)
        lvwProcessing->scrollToItem(item);
}

void TdlgEmailServer::ProgressChanged(const TEmailServerRunProgress& progress)
{
    lblTask->setText(progress.TaskLine);
    lblNameCaption->setText(progress.NameLabel);
    lblName->setText(progress.NameText);
    SetFigure(*lblProgress, progress.ProgressText);
    pbrSendProgress->setValue(progress.Percent);
    SetFigure(*lblTimeTaken, progress.TimeTaken);
    SetFigure(*lblTimeRemaining, progress.TimeRemaining);
    SetFigure(*lblSpeed, progress.SendSpeed);
    SetFigure(*lblSuccessRate, progress.SuccessRate);
    SetApplicationTitle(progress.ApplicationTitle);
}

void TdlgEmailServer::Closed(bool ok)
{
    ShowChangedRows();
    if (!m_previousTitle.isNull())
        SetApplicationTitle(m_previousTitle);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TdlgEmailServer::StopClicked(bool pauseButton)
{
    if (m_run->Done())
        return;
    const int before = m_host.SendCancelled();
    m_run->RequestStop(pauseButton);
    if (m_host.SendCancelled() != before && !m_run->Done())
        setWindowTitle("Terminating sending threads...");
}

void TdlgEmailServer::TerminateSelected()
{
    QTreeWidgetItem* item = lvwProcessing->currentItem();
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
    const int seconds = answer->trimmed().toInt(&number);
    if (!number)
        ShowInformation("You did not specify a valid number.");
    else
        m_run->SetConnectTimeOut(seconds);
}

namespace {

/// The run's host with the recipients window of the running task behind "View Recipients".
class WindowRunHost : public MailSendRunHost {
public:
    void ViewRecipients() override { Instance<SendTaskWindows>().ShowSendingRecipients(nullptr); }
};

}  // namespace

bool EmailServerWindowSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    WindowRunHost host;
    TdlgEmailServer dialog(host, DialogOwner());
    const int connections = delivery.ConnectionCount;
    dialog.SetListHeight(delivery.RecipientCount <= 3 || connections <= 3 ? 3
                         : delivery.RecipientCount < 6 || connections < 6 ? 5
                                                                          : 10);
    dialog.SetValidationMode(delivery.Validation);
    dialog.SetViewRecipientsVisible(delivery.FromTable && !delivery.Validation &&
                                    Instance<SendTaskWindows>().ProvidesSendingRecipients());
    ConfigureEmailServerRun(dialog.Run(), delivery);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    outcome.SentCount = dialog.Run().SentCount();
    return accepted;
}
