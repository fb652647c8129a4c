#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTimeEdit;

/// "ISP Limits": the limits that keep sending within a provider's restrictions.
class IspLimitsPage : public OptionsPage {
public:
    explicit IspLimitsPage(OptionsDialogContext& context);

    QString Caption() const override { return "ISP Limits"; }
    QString HelpTopic() const override { return "ISP_Limits.htm"; }
    void Load() override;
    void AfterLoad() override;
    CheckResult Check(OptionsCheck check) override;
    void WriteBack(OptionsWriteBack piece) override;
    std::optional<bool> TabPictureOn() const override;
    QList<QWidget*> WidthFollowers() const override;

    /// The enabling of the limit controls, after a click of a limit box and after a change of profile.
    void ISPLimitOptionChanged();
    void UpdateThroughputDescription();
    /// The stagger box is disabled when the stored profile for the user's own messages sends through several
    /// connections at once.
    void SettleStaggerBox();

    QGroupBox* grpLimits;
    QCheckBox* chkSendLimit;
    QSpinBox* spnSendLimit;
    QLabel* lblSendLimitPer;
    QSpinBox* spnSendLimitPeriod;
    QComboBox* cmbSendLimitPeriod;
    QCheckBox* chkStrictISPLimits;
    QCheckBox* chkStaggerSending;
    QSpinBox* spnStaggerDelay;
    QLabel* lblStaggerDelay;
    QCheckBox* chkSendLimitTime;
    QTimeEdit* dtpSendLimitTimeStart;
    QLabel* lblSendLimitTimeAnd;
    QTimeEdit* dtpSendLimitTimeEnd;
    QLabel* lblSendLimitDays;
    QListWidget* cbxSendLimitTime;
    QCheckBox* chkSendLimitIncludeAutomated;
    QCheckBox* chkServerNotBoundByLimits;
    QLabel* lblThroughput;

private:
    QString CheckedDays() const;
    int PeriodMinutes() const;
};
