#pragma once

#include "foundation/smtp_address.h"
#include "sending/recipient_chooser.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TVtSpinEdit;

/// One of the fixed addresses of an e-mail message: whether the window offers it, and the address.
struct RecipientOption {
    bool Enabled = false;
    TSmtpAddress Address;
};

/// The four fixed addresses: given as the message holds them, and given back as chosen.
struct RecipientOptions {
    RecipientOption DisplayedTo;
    RecipientOption Sender;
    RecipientOption Bcc;
    RecipientOption Cc;
};

/// "Message Recipients": the window over a recipient chooser, which its owner keeps for as long as it lives. It
/// reads only counts from the members table, never the members themselves, so it opens at once on any list.
class TdlgSendRecipients : public QDialog {
public:
    explicit TdlgSendRecipients(QWidget* owner = nullptr);
    ~TdlgSendRecipients() override;

    TRecipientChooser& Chooser() { return m_chooser; }

    /// The main window's group choice with the prompt, starting from its checked groups; true when the user chose
    /// groups, which the main window then shows in its groups display.
    std::function<bool(const QString& prompt)> SelectGroups;

    void SetRecipientType(RecipientType type, std::function<void(TRecipientChooser&)> onChange = {});
    void SetRecipientMode(RecipientChoice choice);

    /// Shows the window modally with the options asked for; afterwards each enabled option holds the address chosen.
    void ShowRecipientOptions(RecipientOptions& options);
    /// The same without any of the four addresses: for SMS and letters.
    void ShowRecipientsOnly();
    /// The recipients-file dialog, with OK and Cancel or with Close; with OK and Cancel whether it ended with OK
    /// holding a file, else whether it holds a file.
    bool ShowRecipientsFileDialog(bool okAndCancel);

    TSmtpAddress GetDisplayedToAddress() const;
    TSmtpAddress GetSenderOverrideAddress() const;
    TSmtpAddress GetCcAddress() const;
    TSmtpAddress GetBccAddress() const;

    /// Enables, names and shows the controls as the choice and the main window's display need.
    void UpdateControls();
    /// Shows only the boxes in use, and fits the window round them.
    void ArrangeGroupBoxes();
    /// Its message window closes: when the recipients came from the members that an "Other Filters" kind shows and
    /// the mailing changes who they are, the members' filter goes off.
    void ReleaseChangedMemberFilter();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    void ChoiceClicked(RecipientChoice choice);
    void SelectGroupsClicked();
    void SpecifyAddressesClicked();
    void SpecifyExcludedClicked();
    void SpecifyFileClicked();
    void ExclusionClicked();
    void LoadOptions(const RecipientOptions& options);
    bool CloseQuery();
    RecipientChoice CheckedChoice() const;
    QRadioButton* ChoiceButton(RecipientChoice choice) const;
    int DisplayMode() const;

    /// Declared before the chooser, which points at it.
    std::unique_ptr<RecipientsFileSource> m_file;
    TRecipientChooser m_chooser;
    bool m_showCheckedAnyway = false;

    QGroupBox* grpRecipients;
    QRadioButton* rbAllMembers;
    QRadioButton* rbSelectedGroups;
    QRadioButton* rbFile;
    QRadioButton* rbCustomList;
    QRadioButton* rbCheckedMembers;
    QPushButton* btnSelectGroups;
    QPushButton* btnSpecifyFile;
    QPushButton* btnSpecifyAddresses;

    QGroupBox* grpExclusions;
    QCheckBox* chkUnsubscribed;
    QCheckBox* chkLastDays;
    TVtSpinEdit* spnLastDays;
    QLabel* lblDays;
    QCheckBox* chkPostal;
    QPushButton* btnExcluded;

    QGroupBox* grpSettings;
    QLabel* lblTo;
    QComboBox* cmbTo;
    QPushButton* btnTo;
    QCheckBox* chkSender;
    QComboBox* cmbSender;
    QPushButton* btnSender;
    QCheckBox* chkCc;
    QComboBox* cmbCc;
    QPushButton* btnCc;
    QCheckBox* chkBcc;
    QComboBox* cmbBcc;
    QPushButton* btnBcc;

    QPushButton* btnClose;
    QPushButton* btnHelp;
};
