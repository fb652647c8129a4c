#pragma once

#include "sending/task_schedule.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;
class TLinkLabel;
class TVtSpinEdit;

/// "Schedule Sending of Message": when a task starts, its batches, the pause between them and its name. For a new
/// task the message window stores the task and then lets the dialog write the schedule into it; for a stored task
/// the dialog also edits its sender and its recipients per message with the displayed To address.
class TdlgSendScheduled : public QDialog {
public:
    explicit TdlgSendScheduled(QWidget* owner = nullptr);
    ~TdlgSendScheduled() override;

    /// Edit mode shows the options of a stored task, otherwise the options of a new one.
    void SetScheduleDialogMode(bool edit);
    bool EditMode() const { return m_editMode; }
    /// Offers "Build recipient list when sending starts"; the message window allows it only where the chooser can.
    void SetBuildListOptionEnabled(bool enabled);
    /// The box is offered and checked, and the task does not start at once.
    bool BuildListWhenSending() const;

    /// Shows the current task's schedule; an error is shown and leaves the defaults.
    void LoadScheduleFromCurrentTask();
    bool SaveScheduleToCurrentTask();

    /// The schedule as the controls hold it.
    TaskSchedule Schedule() const;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;
    void done(int result) override;

private:
    void ShowSchedule(const TaskSchedule& schedule);
    void UpdateControls();
    void ArrangePanels();
    void ShowBatchPanel();
    void SpecifySender();
    void SpecifyTo();
    void SaveDefaults() const;

    bool m_editMode = false;
    bool m_buildOptionEnabled = true;
    bool m_personalized = false;
    int m_loadedRecipientsPerMessage = 0;
    TSmtpAddress m_loadedTo;

    QWidget* pnlWhenSend;
    QRadioButton* rdbStartNow;
    QRadioButton* rdbStartDate;
    QDateEdit* dtSendDate;
    QTimeEdit* dtSendTime;
    QRadioButton* rdbStartManual;
    TLinkLabel* lnkBatchSending;

    QGroupBox* pnlBatchSending;
    QCheckBox* chkSendSome;
    TVtSpinEdit* spnSendCount;
    QLabel* lblRecipients;
    QLabel* lblAfterBatch;
    QRadioButton* rdbSendDelay;
    TVtSpinEdit* spnSendDelay;
    QComboBox* cmbSendDelay;
    QRadioButton* rdbSendManual;

    QGroupBox* pnlOtherOptions;
    QLineEdit* edtName;

    QWidget* pnlCreateOptions;
    QCheckBox* chkBuildRecipListWhenSend;

    QGroupBox* pnlEditOptions;
    TVtSpinEdit* spnRecipPerMessage;
    QCheckBox* chkSenderAddress;
    QComboBox* cmbSenderAddress;
    QPushButton* btnSenderAddress;
    QLabel* lblToAddress;
    QComboBox* cmbToAddress;
    QPushButton* btnToAddress;
};

/// "Edit Schedule..." of a stored task: the dialog in edit mode on the current task; true when it was saved.
bool ShowScheduleDialogForCurrentTask(QWidget* owner);
