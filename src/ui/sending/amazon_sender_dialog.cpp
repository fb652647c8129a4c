/*
 * Shows one Amazon SES delivery in a modal progress window whose list is a table model reading its
 * rows straight from the run. The sender creates host, window and run, configures the run and
 * opens the window; the shared frame starts the run shortly after it shows. From then on the run
 * calls back: row changes go to the model, figures to the frame, and the end closes the window
 * with the run's result. The model stores only how many rows the view has been told of.
 */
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

}  // namespace

AmazonSenderRowsModel::AmazonSenderRowsModel(const TAmazonSesRun& run, QObject* parent)
    : QAbstractTableModel(parent), m_run(run)
{
}

// The count is the one last announced to the view, not the run's current one, because Qt wants new
// rows announced before a model reports them. Rows have no children, so a valid parent gives 0.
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
    // New rows are announced as one block, whatever row was passed: with 3 shown and 5 in the run,
    // rows 3 to 4 are inserted.
    if (count > m_shown) {
        beginInsertRows({}, m_shown, count - 1);
        m_shown = count;
        endInsertRows();
    } else if (row >= 0 && row < m_shown) {
        Q_EMIT dataChanged(index(row, 0), index(row, 1));
    }
}

TdlgAmazonSender::TdlgAmazonSender(TEmailServerRunHost& host, QWidget* owner)
    : BulkRunWindow(host, {.Title = "Email Delivery Progress", .LogLink = "Display Log"}, owner),
      lvwProcessing(new QTreeView(this)), m_run(std::make_unique<TAmazonSesRun>(host, this))
{
    setObjectName("dlgAmazonSender");
    m_rows = new AmazonSenderRowsModel(*m_run, this);
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setModel(m_rows);
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setUniformRowHeights(true);
    lvwProcessing->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwProcessing->header()->setStretchLastSection(true);
    lvwProcessing->setColumnWidth(0, fontMetrics().averageCharWidth() * 34);
    const int rowHeight = lvwProcessing->fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * 5 + 4);

    QFormLayout* figures = MakeFigureRows();
    // Row 2 puts the bar right below the sending progress; the frame leaves its place to each
    // window.
    figures->insertRow(2, pbrSendProgress);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(figures);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(MakeButtonRow());
    setTabOrder(lvwProcessing, lnkShowRecipients);
    setTabOrder(lnkShowRecipients, lnkLog);
    setTabOrder(lnkLog, btnPauseSending);
    setTabOrder(btnPauseSending, btnAbort);
}

void TdlgAmazonSender::RowChanged(int row)
{
    // Tested before the model grows, since afterwards the new row is already counted. With 5 rows
    // shown, row 5 scrolls to the end, while a change to row 2 leaves the scroll position alone.
    const bool atEnd = row >= m_rows->rowCount();
    m_rows->RowChanged(row);
    if (atEnd)
        lvwProcessing->scrollToBottom();
}

bool AmazonSesWindowSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    // Declared before the dialog so that it outlives the window, which keeps a reference to it.
    WindowRunHost host;
    TdlgAmazonSender dialog(host, DialogOwner());
    // An attachment that the service refuses stops the send here, before the window opens.
    ConfigureAmazonSesRun(dialog.Run(), delivery);
    dialog.SetViewRecipientsVisible(delivery.FromTable && Instance<SendTaskWindows>().ProvidesSendingRecipients());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read while the dialog, which owns the run, still exists, and also when the delivery was not
    // accepted.
    outcome.SentCount = dialog.Run().TakenCount();
    return accepted;
}
