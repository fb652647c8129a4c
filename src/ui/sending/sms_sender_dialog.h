#pragma once

#include "sending/bulk_sender.h"
#include "sending/sms_send_run.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class SmsRowsModel;

/// "SMS Delivery Progress": one SMS delivery, one row for each recipient. The window only shows the run and passes the
/// user's commands on; the run does the work. The rows come from a model over the run's own list, so a long run adds
/// no widget for each recipient.
class TdlgSmsSender : public QDialog, public TSmsSendRunView {
public:
    TdlgSmsSender(TEmailServerRunHost& host, QWidget* owner = nullptr);
    ~TdlgSmsSender() override;

    TSmsSendRun& Run() { return *m_run; }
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
    QPushButton* btnPause;
    QPushButton* btnAbort;
    QPushButton* lnkViewRecipients;
    QPushButton* lnkShowLog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RowsChanged(int first, int last) override;
    void ProgressChanged(const TEmailServerRunProgress& progress) override;
    void Closed(bool ok) override;
    void StopClicked(bool pauseButton);

    TEmailServerRunHost& m_host;
    std::unique_ptr<TSmsSendRun> m_run;
    SmsRowsModel* m_model;
    QTimer m_start;
    QString m_previousTitle;
};

/// The SMS method of the delivery methods, with its progress window.
class SmsWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
