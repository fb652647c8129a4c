#pragma once

#include "platform/date_time.h"
#include "sending/sms_gateway.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;
class TLinkLabel;
class TVtSpinEdit;

/// "SMS Sending Options": the gateway (editHost) and the start of an SMS task (editSchedule), as asked. The start is
/// exchanged as a date-time: 19 paused, 123 at once, else the date and time. On OK the gateway settings are stored
/// into the program's TSmsHostSettings and the start is written back; Cancel changes nothing.
bool PromptToEditSMSSendingOptions(QWidget* owner, bool editHost, bool editSchedule, DateTime& startTime);
/// The current sending task's start through the schedule part alone, written back to the task on OK.
bool EditSmsTaskSchedule(QWidget* owner);

/// The dialog itself; the two routines above are how the program opens it.
class TdlgOptionsSMS : public QDialog {
public:
    explicit TdlgOptionsSMS(QWidget* owner = nullptr);

    /// Shows the chosen groups and fits the window's height to them.
    void ShowGroups(bool host, bool schedule);
    /// The host group from the settings; with keepSenderAndCountry the reply number and the country stay as shown.
    void LoadFromSettings(const TSmsHostSettings& settings, bool keepSenderAndCountry = false);
    void SaveToSettings(TSmsHostSettings& settings) const;
    void SetStartTime(DateTime startTime);
    DateTime StartTime() const;
    /// The host group's checks; each failure is shown.
    bool ValidateHost();

    QGroupBox* grpSchedule;
    QRadioButton* rdbStartNow;
    QRadioButton* rdbStartDate;
    QDateEdit* dtSendDate;
    QTimeEdit* dtSendTime;
    QRadioButton* rdbStartManual;

    QGroupBox* grpHost;
    QLineEdit* edtPostURL;
    /// The parameters hold the log-on at the gateway: they show their names and placeholders only, and cannot be
    /// changed, until chkShowParameterValues shows the values.
    QPlainTextEdit* edtPostParameters;
    QCheckBox* chkShowParameterValues;
    QComboBox* cmbCountryPrefix;
    QCheckBox* chkBatchRecipients;
    TVtSpinEdit* spnBatchRecipients;
    QLabel* lblSender;
    QLineEdit* edtSender;
    QCheckBox* chkIncludePlusPrefix;
    TLinkLabel* lnkLoadSettings;
    TLinkLabel* lnkSignUp;
    TLinkLabel* lnkGuide;
    QPushButton* btnSendTest;

protected:
    void accept() override;

private:
    void LoadCountryList();
    void UpdateControls();
    void LoadSettingsFile();
    void SendTestMessage();
    QStringList Parameters() const;
    /// Shows the parameters whole or masked, as the box says.
    void ShowParameters();

    /// The parameters as they stand while their values are hidden.
    QStringList m_parameters;
};
