#pragma once

#include "sending/mail_send.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TLinkLabel;

/// How a finished sending task went, in a window of its own beside the main window: its log, another attempt at
/// the failed recipients, and the deletion of the task. It is never modal and frees itself when closed.
class TdlgSendSummary : public QDialog {
public:
    explicit TdlgSendSummary(const SendSummaryDetails& details);

private:
    void btnYesClick();
    void btnDeleteTaskClick();
    void lnkLogFileClick();

    SendSummaryDetails m_details;
    QLabel* lblHeading;
    QLabel* lblTaskCaption;
    QLabel* lblTask;
    QLabel* lblLogFileCaption;
    TLinkLabel* lnkLogFile;
    QLabel* lblResend;
    QPushButton* btnYes;
    QPushButton* btnClose;
    QPushButton* btnDeleteTask;
};

/// Creates the window and shows it without waiting for it.
TdlgSendSummary* ShowSendSummaryWindow(const SendSummaryDetails& details);

/// The program's SendingSummaryView.
class SendSummaryWindows : public SendingSummaryView {
public:
    void Show(const SendSummaryDetails& details) override;
};
