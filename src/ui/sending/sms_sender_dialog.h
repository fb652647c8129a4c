#pragma once

#include "sending/bulk_sender.h"
#include "sending/sms_send_run.h"
#include "ui/sending/bulk_run_window.h"

#include <memory>

class QTreeView;
class SmsRowsModel;

/// "SMS Delivery Progress": one SMS delivery, one row for each recipient. The window only shows the run and passes the
/// user's commands on; the run does the work. The rows come from a model over the run's own list, so a long run adds
/// no widget for each recipient.
class TdlgSmsSender : public BulkRunWindow, public TSmsSendRunView {
public:
    TdlgSmsSender(TEmailServerRunHost& host, QWidget* owner = nullptr);

    TSmsSendRun& Run() { return *m_run; }

    QTreeView* lvwProcessing;

private:
    void StartRun() override { m_run->Start(); }
    bool RunDone() const override { return m_run->Done(); }
    void RequestRunStop(bool pauseButton) override { m_run->RequestStop(pauseButton); }
    void RowsChanged(int first, int last) override;
    void ProgressChanged(const TEmailServerRunProgress& progress) override { ShowProgress(progress); }
    void Closed(bool ok) override { Finish(ok); }

    std::unique_ptr<TSmsSendRun> m_run;
    SmsRowsModel* m_model;
};

/// The SMS method of the delivery methods, with its progress window.
class SmsWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
