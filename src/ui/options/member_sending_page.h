#pragma once

#include "ui/options/options_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TVtjvCheckTreeViewComboBox;

/// "Member Sending": whether and how members may post to the list.
class MemberSendingPage : public OptionsPage {
public:
    explicit MemberSendingPage(OptionsDialogContext& context);

    QString Caption() const override { return "Member Sending"; }
    QString HelpTopic() const override { return "index23.htm"; }
    void Load() override;
    void AfterLoad() override;
    CheckResult Check(OptionsCheck check) override;
    void WriteBack(OptionsWriteBack piece) override;
    std::optional<bool> TabPictureOn() const override;
    QList<QWidget*> WidthFollowers() const override;

    /// The enabling of the page; also run after the account list's checks and the sub-grouping box change.
    void UpdateMemberSendingControls();
    /// Sets both group pickers up from the list's groups, keeping their texts.
    void ReloadGroupCombos();

    QCheckBox* chkMemberSendingEnabled;
    QGroupBox* grpRights;
    QLabel* lblMemberForwardingRights;
    QComboBox* cmbMemberForwardingRights;
    QCheckBox* chkMembersDontSendByDefault;
    QWidget* pnlMemberSendingAddresses;
    QLabel* lblMemberSendingAddresses;
    QLineEdit* edtMemberSendingAddresses;
    QPushButton* btnForwardingAddresses;
    QWidget* pnlMemberSendingGroup;
    QLabel* lblMemberSendingGroup;
    TVtjvCheckTreeViewComboBox* cmbMemberSendingGroup;
    QGroupBox* grpRetrieval;
    QLabel* lblMemberSendingAccount;
    QComboBox* cmbMemberSendingAccount;
    QLineEdit* edtMemberSendingAccount;
    QPushButton* btnMemberSendingAccount;
    QLabel* lblWhichMessages;
    QRadioButton* rdbUMDForwardAll;
    QRadioButton* rdbUMDSubject;
    QRadioButton* rdbUMDEmailStem;
    QGroupBox* grpDestination;
    QLabel* lblMemberSendGroup;
    QComboBox* cmbMemberSendGroup;
    QCheckBox* chkMemberSendingDefaultGroup;
    TVtjvCheckTreeViewComboBox* cmbMemberSendingDefaultGroup;
    QCheckBox* chkMemberSendingSendToSubGroups;
    QPushButton* btnAdvancedMemberSending;

private:
    void EditAccount();
    void EditAddresses();
    /// Hides or shows the main window's sending-rights command with the main box.
    void FollowWithSendingRightsAction();
    bool NewAccountChosen() const;
    QString DefaultGroupText() const;

    OptionBindings m_source;
    QString m_shownSendingGroup;
    bool m_unofferedDestination = false;
    bool m_updating = false;
};
