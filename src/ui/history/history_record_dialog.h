#pragma once

#include "foundation/smtp_address.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QPushButton;
class TLinkLabel;

/// The answers of the history record viewer besides those of the message viewer.
inline constexpr int kHistoryRecordViewMessage = 1010;
inline constexpr int kHistoryRecordShowAddressHistory = 1020;

/// "History Record": one row of the history as its sentence, with the message behind it, stepping through the
/// history grid when it has one.
class TdlgHistoryRecord : public QDialog {
public:
    explicit TdlgHistoryRecord(QWidget* owner = nullptr);

    void SetGrid(DataGrid* grid);
    /// Shows the history cursor's current row; false when there is none.
    bool LoadCurrentRecord();

    TSmtpAddress Address() const { return m_address; }
    int SendLogID() const { return m_sendLogId; }
    int SubscribeGroupID() const { return m_subscribeGroupId; }

    QLabel* lblDateL;
    QLabel* lblDate;
    QLabel* lblEmailL;
    TLinkLabel* lblEmail;
    QLabel* lblHistoryL;
    QLabel* lblHistory;
    TLinkLabel* lnkViewMessage;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Step(bool forward);

    DataGrid* m_grid = nullptr;
    TSmtpAddress m_address;
    int m_sendLogId = -1;
    int m_subscribeGroupId = -1;
};

/// Shows the history cursor's current row. 0 when there is none or nothing more is wanted; 1020 when the user asks
/// for the history of the address; else what the message viewer answered for the row's message.
int ShowHistoryRecord(QWidget* owner, DataGrid* grid);
