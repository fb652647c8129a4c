#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

/// "Delivery Failure": how undeliverable reports and out-of-office replies are handled.
class DeliveryFailurePage : public OptionsPage {
public:
    explicit DeliveryFailurePage(OptionsDialogContext& context);

    QString Caption() const override { return "Delivery Failure"; }
    QString HelpTopic() const override { return "index27.htm"; }
    void Load() override;
    void WriteBack(OptionsWriteBack piece) override;
    std::optional<bool> TabPictureOn() const override;
    QList<QWidget*> WidthFollowers() const override;

    QGroupBox* grpDeliveryFailure;
    QCheckBox* chkProcessUndeliverables;
    QLabel* lblUndeliverableSubjects;
    QListWidget* lbxUndeliverableSubjects;
    QPushButton* btndeliveryfailure;
    QCheckBox* chkUndeliverableMax_;
    QSpinBox* spnUndeliverableMax_;
    /// What a permanent and a temporary failure add to the count that the limit is measured against.
    QLabel* lblFailureWeight;
    QCheckBox* chkResetBounceMonths_;
    QSpinBox* spnResetBounceMonths_;
    QGroupBox* grpOutOfOffice;
    QCheckBox* chkDeleteOutofOffice;
    QPushButton* btnOutofOffice;

private:
    void UpdateEnabling();
    void UpdateFailureWeight();
    QStringList Subjects() const;
};
