#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TLinkLabel;
class TVtjvCheckTreeViewComboBox;

/// "Other": the e-mail software, the interface, the confirmation of deletions, message tracking and SMS sending.
class OtherPage : public OptionsPage {
public:
    explicit OtherPage(OptionsDialogContext& context);

    QString Caption() const override { return "Other"; }
    QString HelpTopic() const override { return "index28.htm"; }
    void Load() override;
    CheckResult Check(OptionsCheck check) override;
    void WriteBack(OptionsWriteBack piece) override;
    QList<QWidget*> WidthFollowers() const override;

    /// The kinds that this machine can work with, each with its stored code as the item's data. Outlook is among
    /// them once the desktop mail store's retrieval is connected.
    void FillEmailSoftwareCombo();
    /// The code that OK stores: the chosen one, or the stored one while the user chose none and it is not offered.
    int EmailSoftwareToStore() const;

    QGroupBox* grpEmailSoftware;
    QComboBox* cmbEmailSoftware;
    QPushButton* btnEmailWizard;
    QPushButton* btnOutlookOptions;
    QGroupBox* grpInterface;
    QComboBox* cmbUISkin;
    QCheckBox* chkCloseToTray;
    QCheckBox* chkConfirmSingleUserDeletion;
    QGroupBox* grpTracking;
    QComboBox* cmbResponseMethod;
    QLabel* lblResponseGroup;
    TVtjvCheckTreeViewComboBox* cmbResponseGroup;
    TLinkLabel* lblProcessResponse;
    QCheckBox* chkRequestReadReceipts;
    QGroupBox* grpSms;
    QCheckBox* chkSMSSending_;
    QPushButton* btnSMSSending;

private:
    void ShowStoredEmailSoftware();
    void EmailSoftwareChosen();
    void RunSetUpWizard();
    /// "Outlook Options..." serves only the kind that OK would store.
    void UpdateOutlookOptionsButton();
    /// The account list and the member-sending enabling, and with sendingMethod the sending method shown.
    void FollowEmailSoftware(bool sendingMethod);
    void ResponseMethodChanged();
    void ReadReceiptsClicked();

    int m_storedSoftware = 0;
    int m_shownSoftwareIndex = -1;
    bool m_softwareChosen = false;
};
