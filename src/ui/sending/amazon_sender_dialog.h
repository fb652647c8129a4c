#pragma once

#include "sending/amazon_ses_run.h"
#include "sending/bulk_sender.h"
#include "ui/sending/bulk_run_window.h"

#include <QAbstractTableModel>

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
class TdlgAmazonSender : public BulkRunWindow, public TEmailServerRunView {
public:
    TdlgAmazonSender(TEmailServerRunHost& host, QWidget* owner = nullptr);

    TAmazonSesRun& Run() { return *m_run; }

    QTreeView* lvwProcessing;

private:
    void StartRun() override { m_run->Start(); }
    bool RunDone() const override { return m_run->Done(); }
    void RequestRunStop(bool pauseButton) override { m_run->RequestStop(pauseButton); }
    void RowChanged(int row) override;
    void ProgressChanged(const TEmailServerRunProgress& progress) override { ShowProgress(progress); }
    void Closed(bool ok) override { Finish(ok); }

    std::unique_ptr<TAmazonSesRun> m_run;
    AmazonSenderRowsModel* m_rows;
};

/// Amazon SES for the delivery methods, with its progress window.
class AmazonSesWindowSender : public BulkSender {
public:
    bool Run(const BulkDelivery& delivery, BulkOutcome& outcome) override;
};
