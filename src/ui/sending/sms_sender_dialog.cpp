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

TdlgSmsSender::TdlgSmsSender(TEmailServerRunHost& host, QWidget* owner)
    : BulkRunWindow(host, {.Title = "SMS Delivery Progress", .TextCaption = "Text:"}, owner),
      lvwProcessing(new QTreeView(this)), m_run(std::make_unique<TSmsSendRun>(host, this)),
      m_model(new SmsRowsModel(m_run->Rows(), this))
{
    setObjectName("dlgSmsSender");
    lvwProcessing->setObjectName("lvwProcessing");
    lvwProcessing->setModel(m_model);
    lvwProcessing->setRootIsDecorated(false);
    lvwProcessing->setUniformRowHeights(true);
    lvwProcessing->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwProcessing->header()->setStretchLastSection(true);
    // Wide enough for a name with an international number, and the start of the gateway's answer beside it.
    lvwProcessing->header()->resizeSection(0, fontMetrics().averageCharWidth() * 40);
    lvwProcessing->setMinimumWidth(fontMetrics().averageCharWidth() * 72);
    const int rowHeight = fontMetrics().height() + 6;
    lvwProcessing->setMinimumHeight(lvwProcessing->header()->sizeHint().height() + rowHeight * 5 + 4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTask);
    layout->addLayout(MakeFigureRows());
    layout->addWidget(pbrSendProgress);
    layout->addWidget(lvwProcessing, 1);
    layout->addLayout(MakeButtonRow());
    setTabOrder(lvwProcessing, btnPauseSending);
    setTabOrder(btnPauseSending, btnAbort);
}

void TdlgSmsSender::RowsChanged(int first, int last)
{
    m_model->Changed(first, last);
    if (last >= 0 && m_model->rowCount() > 5)
        lvwProcessing->scrollTo(m_model->index(last, 0));
}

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
