#include "ui/sending/sms_sender_dialog.h"

#include "platform/program_state.h"
#include "sending/email_server_sender.h"
#include "sending/sms_sender.h"
#include "ui/controls/application_title.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/sending/run_figures.h"
#include "ui/sending/send_task_windows.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

/// The run's rows as the list shows them: the recipient and the status.
class SmsRowsModel : public QAbstractTableModel {
public:
    SmsRowsModel(const QList<TSmsSendRow>& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_shown);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown)
            return {};
        const TSmsSendRow& row = m_rows[index.row()];
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? row.Caption : row.Status;
        if (role == Qt::DecorationRole && index.column() == 0)
            return Icon(row.Icon);
        if (role == Qt::ToolTipRole && index.column() == 1)
            return row.Status;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Recipient") : QStringLiteral("Status");
    }

    /// The run's list has grown to at least last + 1 rows, or rows up to last have changed.
    void Changed(int first, int last)
    {
        if (last >= m_shown) {
            const qsizetype from = m_shown;
            beginInsertRows({}, static_cast<int>(from), last);
            m_shown = last + 1;
            endInsertRows();
        }
        if (first <= last)
            Q_EMIT dataChanged(index(first, 0), index(last, 1));
    }

private:
    static QIcon Icon(SmsRowIcon icon)
    {
        switch (icon) {
        case SmsRowIcon::Sending: return QIcon::fromTheme("mail-send");
        case SmsRowIcon::Sent: return QIcon::fromTheme("mail-mark-read");
        case SmsRowIcon::Error: return QIcon::fromTheme("dialog-error");
        case SmsRowIcon::None: break;
        }
        return {};
    }

    const QList<TSmsSendRow>& m_rows;
    qsizetype m_shown = 0;
};

namespace {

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

TdlgSmsSender::TdlgSmsSender(TEmailServerRunHost& host, QWidget* owner)
    : QDialog(owner), lvwProcessing(new QTreeView(this)), lblTask(MakeLabel(this, "lblTask")),
      lblText(MakeLabel(this, "lblText")), lblSendCount(MakeLabel(this, "lblSendCount")),
      pbrSendProgress(new QProgressBar(this)), lblTimeTaken(MakeLabel(this, "lblTimeTaken")),
      lblTimeRemaining(MakeLabel(this, "lblTimeRemaining")), lblSendSpeed(MakeLabel(this, "lblSendSpeed")),
      lblSuccessRate(MakeLabel(this, "lblSuccessRate")), btnPause(new QPushButton("&Pause Sending", this)),
      btnAbort(new QPushButton("&Abort Sending", this)),
      lnkViewRecipients(MakeLink(this, "lnkViewRecipients", "View Recipients")),
      lnkShowLog(MakeLink(this, "lnkShowLog", "Show Log")), m_host(host),
      m_run(std::make_unique<TSmsSendRun>(host, this)), m_model(new SmsRowsModel(m_run->Rows(), this))
{
    setObjectName("dlgSmsSender");
    setWindowTitle("SMS Delivery Progress");
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setModel(m_model);
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setUniformRowHeights(true);
    lvwProcessing->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwProcessing->header()->setStretchLastSection(true);
    lvwProcessing->header()->resizeSection(0, fontMetrics().averageCharWidth() * 32);
    const int rowHeight = fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * 5 + 4);
    pbrSendProgress->setObjectName("pbrSendProgress");
    pbrSendProgress->setRange(0, 100);
    btnPause->setObjectName("btnPause");
    btnAbort->setObjectName("btnAbort");
    lblTask->setWordWrap(true);
    const int figureWidth = fontMetrics().averageCharWidth() * 40;
    for (QLabel* figure : {lblText, lblSendCount, lblTimeTaken, lblTimeRemaining, lblSendSpeed, lblSuccessRate})
        FixFigureSize(*figure, figureWidth);

    connect(btnPause, &QPushButton::clicked, this, [this] { StopClicked(true); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { StopClicked(false); });
    connect(lnkViewRecipients, &QPushButton::clicked, this, [this] { m_host.ViewRecipients(); });
    connect(lnkShowLog, &QPushButton::clicked, this, [this] { m_host.ShowSendLogWindow(); });

    auto* figures = new QFormLayout;
    figures->addRow("Text:", lblText);
    figures->addRow("Sending Progress:", lblSendCount);
    figures->addRow("Time Taken:", lblTimeTaken);
    figures->addRow("Time Remaining:", lblTimeRemaining);
    figures->addRow("Send Speed:", lblSendSpeed);
    figures->addRow("Success Rate:", lblSuccessRate);
    auto* links = new QHBoxLayout;
    links->addWidget(lnkViewRecipients);
    links->addWidget(lnkShowLog);
    links->addStretch(1);
    links->addWidget(btnPause);
    links->addWidget(btnAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(figures);
    layout->addWidget(pbrSendProgress);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(links);
    setTabOrder(lvwProcessing, btnPause);
    setTabOrder(btnPause, btnAbort);

    m_start.setSingleShot(true);
    m_start.setInterval(250);
    connect(&m_start, &QTimer::timeout, this, [this] { m_run->Start(); });
}

TdlgSmsSender::~TdlgSmsSender()
{
    m_start.stop();
}

void TdlgSmsSender::SetViewRecipientsVisible(bool visible)
{
    lnkViewRecipients->setVisible(visible);
}

void TdlgSmsSender::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_start.isActive() || m_run->Done())
        return;
    m_previousTitle = ApplicationTitle();
    SetApplicationTitle("Quorvane (Preparing to Send)");
    btnPause->setEnabled(m_host.AllowPause());
    m_start.start();
}

void TdlgSmsSender::closeEvent(QCloseEvent* event)
{
    if (!m_run->Done()) {
        event->ignore();
        StopClicked(false);
        return;
    }
    QDialog::closeEvent(event);
}

void TdlgSmsSender::reject()
{
    if (m_run->Done())
        QDialog::reject();
    else
        StopClicked(false);
}

void TdlgSmsSender::RowsChanged(int first, int last)
{
    m_model->Changed(first, last);
    if (last >= 0 && m_model->rowCount() > 5)
        lvwProcessing->scrollTo(m_model->index(last, 0));
}

void TdlgSmsSender::ProgressChanged(const TEmailServerRunProgress& progress)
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

void TdlgSmsSender::Closed(bool ok)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_previousTitle.isNull())
        SetApplicationTitle(m_previousTitle);
    QGuiApplication::restoreOverrideCursor();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TdlgSmsSender::StopClicked(bool pauseButton)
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
class WindowRunHost : public MailSendRunHost {
public:
    void ViewRecipients() override { Instance<SendTaskWindows>().ShowSendingRecipients(nullptr); }
};

}  // namespace

bool SmsWindowSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    WindowRunHost host;
    TdlgSmsSender dialog(host, DialogOwner());
    dialog.SetViewRecipientsVisible(delivery.FromTable && Instance<SendTaskWindows>().ProvidesSendingRecipients());
    ConfigureSmsSendRun(dialog.Run(), delivery);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    outcome.SentCount = dialog.Run().TakenCount();
    return accepted;
}
