#pragma once

#include "sending/email_server_run.h"
#include "sending/email_server_sender.h"

#include <QDialog>
#include <QString>
#include <QTimer>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress windows of the bulk senders (the built-in engine, Amazon SES and SMS) share one frame: the figures of
// the run, the buttons that pause and abort it, the links to the task's recipients and to the live log, the start of
// the run just after the window shows, the application title while it runs, and a close that asks the run to stop
// first. Each window adds the list of its messages, its captions and its run.

/// What a window calls its figures and its log link.
struct BulkRunWindowTexts {
    QString Title;
    QString TextCaption = "Subject:";
    QString SendCountCaption = "Sending Progress:";
    QString SendSpeedCaption = "Send Speed:";
    QString LogLink = "Show Log";
    QString StoppingTitle = "Terminating delivery...";
};

class BulkRunWindow : public QDialog {
public:
    /// "View Recipients" is offered for deliveries from a task.
    void SetViewRecipientsVisible(bool visible);

    QLabel* lblTask;
    QLabel* lblTextCaption;
    QLabel* lblText;
    QLabel* lblSendCountCaption;
    QLabel* lblSendCount;
    QProgressBar* pbrSendProgress;
    QLabel* lblTimeTaken;
    QLabel* lblTimeRemaining;
    QLabel* lblSendSpeedCaption;
    QLabel* lblSendSpeed;
    QLabel* lblSuccessRate;
    QPushButton* lnkShowRecipients;
    QPushButton* lnkLog;
    QPushButton* btnPauseSending;
    QPushButton* btnAbort;

protected:
    BulkRunWindow(TEmailServerRunHost& host, const BulkRunWindowTexts& texts, QWidget* owner);
    ~BulkRunWindow() override;

    virtual void StartRun() = 0;
    virtual bool RunDone() const = 0;
    /// "Pause Sending" (pauseButton) or "Abort Sending": the run asks the user and sets the stop byte.
    virtual void RequestRunStop(bool pauseButton) = 0;

    /// The figures, in the order the windows show them.
    QFormLayout* MakeFigureRows();
    /// The links at the left and the two buttons at the right, under the list.
    QHBoxLayout* MakeButtonRow();
    /// The run's figures and the application title.
    void ShowProgress(const TEmailServerRunProgress& progress);
    /// The run has ended: the application title as it was, and the window closed with the run's result.
    void Finish(bool ok);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    TEmailServerRunHost& m_host;

private:
    void StopClicked(bool pauseButton);

    QString m_stoppingTitle;
    QTimer m_start;
    QString m_previousTitle;
};

/// The run's host behind a window: "View Recipients" opens the recipients window of the running task.
class WindowRunHost : public MailSendRunHost {
public:
    void ViewRecipients() override;
};
