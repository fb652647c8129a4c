#pragma once

#include <QString>

class QWidget;

class PlainSendLogWindow;

/// The windows that show one sending task: Instance<SendTaskWindows>(). The task-properties window provides them;
/// until then PlainSendLogWindow shows the send log read-only, in a plain window of its own.
class SendTaskWindows {
public:
    using Standby = PlainSendLogWindow;

    virtual ~SendTaskWindows() = default;
    /// The send log alone, captioned "Sending Log", modally. The file exists.
    virtual void ShowSendLog(const QString& logFile, QWidget* owner) = 0;
    /// The recipients of the running send, live; the default shows nothing.
    virtual void ShowSendingRecipients(QWidget* owner) = 0;
    /// Whether ShowSendingRecipients shows a window.
    virtual bool ProvidesSendingRecipients() const = 0;
};

/// Without the task-properties window: the send log shows read-only, in a plain window of its own, and the recipients
/// of a running send show nothing.
class PlainSendLogWindow : public SendTaskWindows {
public:
    void ShowSendLog(const QString& logFile, QWidget* owner) override;
    void ShowSendingRecipients(QWidget* /*owner*/) override {}
    bool ProvidesSendingRecipients() const override { return false; }
};
