#pragma once

#include "sending/bulk_sender.h"
#include "sending/email_server_run.h"
#include "ui/sending/bulk_run_window.h"

#include <QSet>
#include <QTimer>

class QMenu;
class QTreeWidget;

/// "Message Sending Progress": one delivery through the built-in engine, one row for each session. The window only
/// shows the run and passes the user's commands on; the run does the work.
class TdlgEmailServer : public BulkRunWindow, public TEmailServerRunView {
public:
    TdlgEmailServer(TEmailServerRunHost& host, QWidget* owner = nullptr);
    ~TdlgEmailServer() override;

    TEmailServerRun& Run() { return *m_run; }

    /// 3 or 10 rows, or as many as asked.
    void SetListHeight(int rows);
    void SetValidationMode(bool on);

    QTreeWidget* lvwProcessing;
    QMenu* popSend;

private:
    void StartRun() override { m_run->Start(); }
    bool RunDone() const override { return m_run->Done(); }
    void RequestRunStop(bool pauseButton) override { m_run->RequestStop(pauseButton); }
    void RowChanged(int row) override;
    void ShowChangedRows();
    void ShowRow(int row);
    void ProgressChanged(const TEmailServerRunProgress& progress) override { ShowProgress(progress); }
    void Closed(bool ok) override;
    void TerminateSelected();
    void SetTimeOut();

    std::unique_ptr<TEmailServerRun> m_run;
    QTimer m_rowPace;
    QSet<int> m_changedRows;
};

/// The built-in engine of the delivery methods, with its progress window.
class EmailServerWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
