#pragma once

#include "sending/amazon_ses_run.h"
#include "sending/bulk_sender.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

/// The processing list of an SES delivery: one row for each message sent, read from the run as the view asks, so
/// that a run of many thousand messages costs the list nothing.
class AmazonSenderRowsModel : public QAbstractTableModel {
public:
    explicit AmazonSenderRowsModel(const TAmazonSesRun& run, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// The run added or changed this row.
    void RowChanged(int row);

private:
    const TAmazonSesRun& m_run;
    int m_shown = 0;
};

/// "Email Delivery Progress": one delivery through Amazon SES. The window shows the run and passes the user's
/// commands on; the run does the work.
class TdlgAmazonSender : public QDialog, public TEmailServerRunView {
public:
    TdlgAmazonSender(TEmailServerRunHost& host, QWidget* owner = nullptr);
    ~TdlgAmazonSender() override;

    TAmazonSesRun& Run() { return *m_run; }
    /// "View Recipients" is offered for deliveries from a task.
    void SetViewRecipientsVisible(bool visible);

    QTreeView* lvwProcessing;
    QLabel* lblTask;
    QLabel* lblText;
    QLabel* lblSendCount;
    QProgressBar* pbrSendProgress;
    QLabel* lblTimeTaken;
    QLabel* lblTimeRemaining;
    QLabel* lblSendSpeed;
    QLabel* lblSuccessRate;
    QPushButton* lnkShowRecipients;
    QPushButton* lnkLog;
    QPushButton* btnPauseSending;
    QPushButton* btnAbort;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RowChanged(int row) override;
    void ProgressChanged(const TEmailServerRunProgress& progress) override;
    void Closed(bool ok) override;
    void StopClicked(bool pauseButton);

    TEmailServerRunHost& m_host;
    std::unique_ptr<TAmazonSesRun> m_run;
    AmazonSenderRowsModel* m_rows;
    QTimer m_start;
    QString m_previousTitle;
};

/// Amazon SES for the delivery methods, with its progress window.
class AmazonSesWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
