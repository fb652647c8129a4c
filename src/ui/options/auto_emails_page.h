#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TLinkLabel;

/// "Automatic Emails ": which messages the list sends by itself (acknowledgements, welcome and reminder messages,
/// birthday greetings), the language of the processing summaries, and where copies of failures go.
class OptionsAutoEmailsPage : public OptionsPage {
public:
    explicit OptionsAutoEmailsPage(OptionsDialogContext& context);

    QString Caption() const override { return "Automatic Emails "; }
    QString HelpTopic() const override { return "index20.htm"; }
    void AfterLoad() override;
    void WriteBack(OptionsWriteBack piece) override;
    CheckResult Check(OptionsCheck check) override;
    std::optional<bool> TabPictureOn() const override;
    QList<QWidget*> WidthFollowers() const override;
    void DependenciesChanged() override { UpdateEnabling(); }

    /// "Try to subscribe to mailing list" is checked: the Blocking page shows its blocking options only then.
    bool SubscribeAcknowledged() const;

    QGroupBox* grpMessages;
    QCheckBox* chkSubscribeAck;
    QPushButton* btnEditSubscribeAck;
    QCheckBox* chkUnsubscribeAck;
    QPushButton* btnEditUnsubscribeAck;
    QCheckBox* chkModifyAck;
    QPushButton* btnEditModifyAck;
    QCheckBox* chkVacationAck;
    QPushButton* btnEditVacationAck;
    QCheckBox* chkWelcomeMessage;
    QPushButton* btnEditWelcomeMessage;
    QPushButton* btnDelayedWelcomeMessages;
    QCheckBox* chkReminderMessage;
    QPushButton* btnEditReminderMessage;
    QPushButton* btnDelayedReminderMessages;
    QCheckBox* chkBirthday;
    QPushButton* btnEditBirthday;
    TLinkLabel* lnkEditGroupMessages;
    QMenu* popGroupMessages;
    QGroupBox* grpProcessing;
    QLabel* lblAckLanguage;
    QComboBox* cmbAckLanguage;
    QCheckBox* chkCCAckFailures;
    QLineEdit* edtAckFailureEmail;
    QPushButton* btnAutoResponding;

private:
    void BuildControls();
    void BindControls();
    void UpdateEnabling();
    void ShowGroupMessagesMenu();
};

/// The languages of the acknowledgement texts: the sections of the program's Localize.txt, or "English" alone.
QStringList AckLanguages();

std::unique_ptr<OptionsPage> MakeAutoEmailsPage(OptionsDialogContext& context);
