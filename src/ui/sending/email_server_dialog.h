#pragma once

#include "sending/bulk_sender.h"
#include "sending/email_server_run.h"

#include <QDialog>
#include <QSet>
#include <QTimer>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;

/// "Message Sending Progress": one delivery through the built-in engine, one row for each session. The window only
/// shows the run and passes the user's commands on; the run does the work.
class TdlgEmailServer : public QDialog, public TEmailServerRunView {
public:
    TdlgEmailServer(TEmailServerRunHost& host, QWidget* owner = nullptr);
    ~TdlgEmailServer() override;

    TEmailServerRun& Run() { return *m_run; }

    /// 3 or 10 rows, or as many as asked.
    void SetListHeight(int rows);
    void SetValidationMode(bool on);
    /// "View Recipients" is offered for deliveries from a task.
    void SetViewRecipientsVisible(bool visible);

    QTreeWidget* lvwProcessing;
    QLabel* lblTask;
    QLabel* lblNameCaption;
    QLabel* lblName;
    QLabel* lblProgressCaption;
    QLabel* lblProgress;
    QProgressBar* pbrSendProgress;
    QLabel* lblTimeTaken;
    QLabel* lblTimeRemaining;
    QLabel* lblSpeedCaption;
    QLabel* lblSpeed;
    QLabel* lblSuccessRate;
    QPushButton* btnPause;
    QPushButton* btnCancel;
    QPushButton* lnkViewRecipients;
    QPushButton* lnkShowLog;
    QMenu* popSend;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RowChanged(int row) override;
    void ShowChangedRows();
    void ShowRow(int row);
    void ProgressChanged(const TEmailServerRunProgress& progress) override;
    void Closed(bool ok) override;
    void StopClicked(bool pauseButton);
    void TerminateSelected();
    void SetTimeOut();

    TEmailServerRunHost& m_host;
    std::unique_ptr<TEmailServerRun> m_run;
    QTimer m_start;
    QTimer m_rowPace;
    QSet<int> m_changedRows;
    QString m_previousTitle;
};

/// The built-in engine of the delivery methods, with its progress window.
class EmailServerWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
