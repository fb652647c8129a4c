#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

/// "Sending Email": how mailings are batched and summarised, and which sending profiles deliver the user's own and
/// the automated messages.
class SendingPage : public OptionsPage {
public:
    explicit SendingPage(OptionsDialogContext& context);

    QString Caption() const override { return "Sending Email"; }
    QString HelpTopic() const override { return "index21.htm"; }
    void Load() override;
    void AfterLoad() override;
    CheckResult Check(OptionsCheck check) override;
    void WriteBack(OptionsWriteBack piece) override;
    QList<QWidget*> WidthFollowers() const override;

    /// Fills both profile combos, the automated box and the batch controls from the settings; run at loading and
    /// after the email-software wizard.
    void UpdateSendMethodDisplay();
    /// Refills both profile combos from the accounts file, keeping their selections.
    void RefreshSendingProfileCombos();
    /// A chosen profile delivers through the built-in direct-delivery engine.
    bool InternalServerMark() const { return m_internalServer; }
    /// The recipients per message as the page shows them: 1 for separate messages.
    int RecipientsPerMessage() const;

    QGroupBox* grpBatch;
    QSpinBox* spnAutoIndividualizeMaxRecipientCount;
    QRadioButton* rdbEmailSingleRecipients;
    QRadioButton* rdbEmailMultipleRecipients;
    QLabel* lblEmailMultipleRecipientsCount;
    QSpinBox* spnEmailMultipleRecipientsCount;
    QLabel* lblToAddress;
    QComboBox* cmbToAddress;
    QPushButton* btnToAddress;
    QGroupBox* grpSummary;
    QComboBox* cmbDisplaySendingSummary_;
    QLineEdit* edtEmailSendingSummary_;
    QGroupBox* grpProfiles;
    QComboBox* cmbAdminSendingProfile;
    QPushButton* btnAdminSendingProfile;
    QCheckBox* chkAutomatedSendMethodEnabled;
    QLabel* lblAutomatedSendingProfile;
    QComboBox* cmbAutomatedSendingProfile;
    QPushButton* btnAutomatedSendingProfile;
    QPushButton* btnSendingProfiles;
    QPushButton* btnOtherSendingOptions;

private:
    void UpdateBatchControls();
    void UpdateAutomatedControls();
    /// After every change of a profile choice.
    void ProfileChoiceChanged();
    void ProfileChosen(QComboBox* combo);
    void EditProfile(QComboBox* combo);
    void SpecifyToAddress();
    void ShowOtherSendingOptions();
    /// The profile ID of a combo's selection; -1 for the fixed items.
    int SelectedProfileID(const QComboBox* combo) const;
    void SelectProfile(QComboBox* combo, int id);

    bool m_internalServer = false;
    bool m_filling = false;
};
