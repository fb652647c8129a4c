#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

/// "Double Opt-In": whether subscribing and unsubscribing wait for the member's confirmation, the confirmation
/// messages of the list, and the reminders and removal of requests that were never confirmed.
class OptionsOptInPage : public OptionsPage {
public:
    explicit OptionsOptInPage(OptionsDialogContext& context);

    QString Caption() const override { return "Double Opt-In"; }
    QString HelpTopic() const override { return "index76.htm"; }
    void AfterLoad() override;
    std::optional<bool> TabPictureOn() const override;
    QList<QWidget*> WidthFollowers() const override;

    QGroupBox* grpDoubleOptIn;
    QCheckBox* chkSubscribeDoubleOptIn;
    QPushButton* btnEditSubscribeConfirmation;
    QCheckBox* chkUnsubscribeDoubleOptOut;
    QPushButton* btnEditUnsubscribeConfirmation;
    QGroupBox* grpUnconfirmed;
    QCheckBox* chkSendOptInsReminders;
    QSpinBox* spnSendOptInsReminders;
    QLabel* lblSendOptInsRemindersDays;
    QCheckBox* chkDeleteOldOptIns;
    QSpinBox* spnDeleteOldOptIns;
    QLabel* lblDeleteOldOptInsDays;

private:
    void UpdateEnabling();
};

std::unique_ptr<OptionsPage> MakeOptInPage(OptionsDialogContext& context);
