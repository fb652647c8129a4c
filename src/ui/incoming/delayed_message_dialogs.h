#pragma once

// The two windows of one delayed message of a schedule: the editor of its delay, repetition and message, and the
// choice of when it goes out when the user sends it to addresses by hand. Both read and write the schedule through
// requests/delayed_messages.h; the delay chosen in the second applies to that sending only.

#include "platform/date_time.h"
#include "requests/delayed_messages.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TVtSpinEdit;

/// "Create Delayed Message": the delay, the repetition and the message file of one delayed message.
class TdlgDelayedMessageEdit : public QDialog {
public:
    /// groupMessage: the message editor offers the group's fields.
    explicit TdlgDelayedMessageEdit(bool groupMessage, QWidget* parent = nullptr);

    void SetChoice(const DelayedMessageChoice& choice);
    DelayedMessageChoice Choice() const;
    /// Saves into this section on OK; OK stays open while the message is missing or the save fails.
    void SetTarget(const QString& scheduleFile, const QString& section);

    void accept() override;

    QLabel* lblHeading;
    TVtSpinEdit* spnDelay;
    QComboBox* cmbDelayUnit;
    QCheckBox* chkResend;
    TVtSpinEdit* spnResend;
    QComboBox* cmbResendUnit;
    QLineEdit* edtMessageFile;
    QPushButton* btnEditMessage;

private:
    void UpdateControls();

    bool m_groupMessage;
    QString m_scheduleFile;
    QString m_section;
};

/// "Create Delayed Message" for sending by hand: now, or after a delay, with or without the task's repetition.
class TdlgDelayedMessageSend : public QDialog {
public:
    explicit TdlgDelayedMessageSend(qint64 recipients, QWidget* parent = nullptr);

    /// Shows the task: its delay, its repetition (which can be switched off but not on) and its message.
    void SetTask(const DelayedMessageChoice& choice);
    bool SendNow() const;
    DateTime SendTime() const;
    bool Resend() const;

    void accept() override;

    QLabel* lblHeading;
    QRadioButton* rbSendNow;
    QRadioButton* rbSendAfter;
    TVtSpinEdit* spnDelay;
    QComboBox* cmbDelayUnit;
    QCheckBox* chkResend;
    QLineEdit* edtMessageFile;
    QPushButton* btnEditMessage;

private:
    void UpdateControls();
};

/// Where the editor of a delayed message saves, and what it starts from.
struct DelayedMessageTaskEdit {
    QString ScheduleFile;
    QString SubFolder;  ///< "GroupMessages" or "Responder", in the settings folder.
    QString Section;
    bool IsNew = false;
    QString SourceSection;  ///< A new task copied from this one, with a copy of its message file.
    bool GroupMessage = false;
};
/// Opens the editor; true when the task was saved.
bool EditDelayedMessageTask(QWidget* owner, const DelayedMessageTaskEdit& edit);

struct DelayedMessageSendRequest {
    QString ScheduleFile;
    QString SubFolder;
    QString Section;
    qint64 Recipients = 0;
};
struct DelayedMessageSendChoice {
    DateTime SendTime;
    bool Resend = false;
};
/// Asks when the task goes out to that many recipients; nothing when cancelled.
std::optional<DelayedMessageSendChoice> AskDelayedMessageSend(QWidget* owner, const DelayedMessageSendRequest& request);
