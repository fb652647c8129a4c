#include "ui/sending/amazon_sender_dialog.h"

#include "platform/program_state.h"
#include "sending/amazon_ses_sender.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QIcon RowIcon(RunRowIcon icon)
{
    switch (icon) {
    case RunRowIcon::Sending: return QIcon::fromTheme("mail-send");
    case RunRowIcon::Sent: return QIcon::fromTheme("mail-mark-read");
    case RunRowIcon::Error: return QIcon::fromTheme("dialog-error");
    case RunRowIcon::Connecting: return QIcon::fromTheme("network-connect");
    case RunRowIcon::None: break;
    }
    return {};
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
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

AmazonSenderRowsModel::AmazonSenderRowsModel(const TAmazonSesRun& run, QObject* parent)
    : QAbstractTableModel(parent), m_run(run)
{
}

int AmazonSenderRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int AmazonSenderRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AmazonSenderRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_run.Rows().size())
        return {};
    const TEmailServerRunRow& row = m_run.Rows()[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() == 0 ? row.Caption : row.Status;
    if (role == Qt::DecorationRole && index.column() == 0)
        return RowIcon(row.Icon);
    return {};
}

QVariant AmazonSenderRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Recipient") : QStringLiteral("Status");
}

void AmazonSenderRowsModel::RowChanged(int row)
{
    const int count = static_cast<int>(m_run.Rows().size());
    if (count > m_shown) {
        beginInsertRows({}, m_shown, count - 1);
        m_shown = count;
        endInsertRows();
    } else if (row >= 0 && row < m_shown) {
        Q_EMIT dataChanged(index(row, 0), index(row, 1));
    }
}

TdlgAmazonSender::TdlgAmazonSender(TEmailServerRunHost& host, QWidget* owner)
    : QDialog(owner), lvwProcessing(new QTreeView(this)), lblTask(MakeLabel(this, "lblTask")),
      lblText(MakeLabel(this, "lblText")), lblSendCount(MakeLabel(this, "lblSendCount")),
      pbrSendProgress(new QProgressBar(this)), lblTimeTaken(MakeLabel(this, "lblTimeTaken")),
      lblTimeRemaining(MakeLabel(this, "lblTimeRemaining")), lblSendSpeed(MakeLabel(this, "lblSendSpeed")),
      lblSuccessRate(MakeLabel(this, "lblSuccessRate")),
      lnkShowRecipients(MakeLink(this, "lnkShowRecipients", "View Recipients")),
      lnkLog(MakeLink(this, "lnkLog", "Display Log")), btnPauseSending(new QPushButton("&Pause Sending", this)),
      btnAbort(new QPushButton("&Abort Sending", this)), m_host(host),
      m_run(std::make_unique<TAmazonSesRun>(host, this))
{
    setObjectName("dlgAmazonSender");
    setWindowTitle("Email Delivery Progress");
    m_rows = new AmazonSenderRowsModel(*m_run, this);
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setModel(m_rows);
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setUniformRowHeights(true);
    lvwProcessing->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwProcessing->header()->setStretchLastSection(true);
    lvwProcessing->setColumnWidth(0, fontMetrics().averageCharWidth() * 34);
    pbrSendProgress->setObjectName("pbrSendProgress");
    pbrSendProgress->setRange(0, 100);
    pbrSendProgress->setValue(0);
    btnPauseSending->setObjectName("btnPauseSending");
    btnAbort->setObjectName("btnAbort");
    btnPauseSending->setAutoDefault(false);
    QFont bold = lblTask->font();
    bold.setBold(true);
    lblTask->setFont(bold);
    lblTask->setWordWrap(true);
    // Wide enough for "100% (1,000,000 of 1,000,000)", a time in hours and minutes and a subject of fair length.
    const int figureWidth = fontMetrics().averageCharWidth() * 40;
    for (QLabel* figure : {lblText, lblSendCount, lblTimeTaken, lblTimeRemaining, lblSendSpeed, lblSuccessRate})
        FixFigureSize(*figure, figureWidth);

    connect(btnPauseSending, &QPushButton::clicked, this, [this] { StopClicked(true); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { StopClicked(false); });
    connect(lnkShowRecipients, &QPushButton::clicked, this, [this] { m_host.ViewRecipients(); });
    connect(lnkLog, &QPushButton::clicked, this, [this] { m_host.ShowSendLogWindow(); });

    auto* figures = new QFormLayout;
    figures->addRow("Subject:", lblText);
    figures->addRow("Sending Progress:", lblSendCount);
    figures->addRow(pbrSendProgress);
    figures->addRow("Time Taken:", lblTimeTaken);
    figures->addRow("Time Remaining:", lblTimeRemaining);
    figures->addRow("Send Speed:", lblSendSpeed);
    figures->addRow("Success Rate:", lblSuccessRate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lnkShowRecipients);
    buttons->addWidget(lnkLog);
    buttons->addStretch(1);
    buttons->addWidget(btnPauseSending);
    buttons->addWidget(btnAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(figures);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(buttons);
    setTabOrder(lvwProcessing, lnkShowRecipients);
    setTabOrder(lnkShowRecipients, lnkLog);
    setTabOrder(lnkLog, btnPauseSending);
    setTabOrder(btnPauseSending, btnAbort);
    const int rowHeight = lvwProcessing->fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * 5 + 4);

    m_start.setSingleShot(true);
    m_start.setInterval(250);
    connect(&m_start, &QTimer::timeout, this, [this] { m_run->Start(); });
    lnkShowRecipients->hide();
}

TdlgAmazonSender::~TdlgAmazonSender()
{
    m_start.stop();
}

void TdlgAmazonSender::SetViewRecipientsVisible(bool visible)
{
    lnkShowRecipients->setVisible(visible);
}

void TdlgAmazonSender::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_start.isActive() || m_run->Done())
        return;
    m_previousTitle = ApplicationTitle();
    SetApplicationTitle("Quorvane (Preparing to Send)");
    btnPauseSending->setEnabled(m_host.AllowPause());
    m_start.start();
}

void TdlgAmazonSender::closeEvent(QCloseEvent* event)
{
    if (!m_run->Done()) {
        event->ignore();
        StopClicked(false);
        return;
    }
    QDialog::closeEvent(event);
}

void TdlgAmazonSender::reject()
{
    if (m_run->Done())
        QDialog::reject();
    else
        StopClicked(false);
}

void TdlgAmazonSender::RowChanged(int row)
{
    const bool atEnd = row >= m_rows->rowCount();
    m_rows->RowChanged(row);
    if (atEnd)
        lvwProcessing->scrollToBottom();
}

void TdlgAmazonSender::ProgressChanged(const TEmailServerRunProgress& progress)
{
    lblTask->setText(progress.TaskLine);
    SetFigure(*lblText, progress.NameText);
    SetFigure(*lblSendCount, progress.ProgressText);
    pbrSendProgress->setValue(progress.Percent);
    SetFigure(*lblTimeTaken, progress.TimeTaken);
    SetFigure(*lblTimeRemaining, progress.TimeRemaining);
    SetFigure(*lblSendSpeed, progress.SendSpeed);
    SetFigure(*lblSuccessRate, progress.SuccessRate);
    SetApplicationTitle(progress.ApplicationTitle);
}

void TdlgAmazonSender::Closed(bool ok)
{
    if (!m_previousTitle.isNull())
        SetApplicationTitle(m_previousTitle);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TdlgAmazonSender::StopClicked(bool pauseButton)
{
    if (m_run->Done())
        return;
    const int before = m_host.SendCancelled();
    m_run->RequestStop(pauseButton);
    if (m_host.SendCancelled() != before)
        setWindowTitle("Terminating delivery...");
}

namespace {

/// The run's host with the recipients window of the running task behind "View Recipients".
class AmazonWindowRunHost : public MailSendRunHost {
public:
    void ViewRecipients() override { Instance<SendTaskWindows>().ShowSendingRecipients(nullptr); }
};

}  // namespace

bool AmazonSesWindowSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    AmazonWindowRunHost host;
    TdlgAmazonSender dialog(host, DialogOwner());
    // An attachment that the service refuses stops the send here, before the window opens.
    ConfigureAmazonSesRun(dialog.Run(), delivery);
    dialog.SetViewRecipientsVisible(delivery.FromTable && Instance<SendTaskWindows>().ProvidesSendingRecipients());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    outcome.SentCount = dialog.Run().TakenCount();
    return accepted;
}
