#pragma once

#include <QString>

class QWidget;

/// The windows that show one sending task: Instance<SendTaskWindows>(). The task-properties window provides them; the
/// default shows the send log read-only, in a plain window of its own.
class SendTaskWindows {
public:
    virtual ~SendTaskWindows() = default;
    /// The send log alone, captioned "Sending Log", modally. The file exists.
    virtual void ShowSendLog(const QString& logFile, QWidget* owner);
    /// The recipients of the running send, live; the default shows nothing.
    virtual void ShowSendingRecipients(QWidget* /*owner*/) {}
    /// Whether ShowSendingRecipients shows a window.
    virtual bool ProvidesSendingRecipients() const { return false; }
};
