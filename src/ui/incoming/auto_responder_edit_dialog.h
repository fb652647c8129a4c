#pragma once

#include "incoming/auto_responder_editing.h"
#include "ui/incoming/web_form_schema_editor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TVtjvCheckTreeViewComboBox;

/// "Create Auto-Responder": three steps that say where a rule looks for messages and in which format they come,
/// which messages it answers, and with what (the message, its delayed messages, the name, the group that the sender
/// joins, the reply and copy addresses). The window holds the choices; the rule is built, checked and stored by the
/// routines of incoming/auto_responder_editing.h.
class TdlgAutoResponderEdit : public QDialog {
public:
    enum Page { kSourcePage = 0, kRulesPage = 1, kMessagePage = 2 };

    explicit TdlgAutoResponderEdit(QWidget* owner = nullptr);

    void LoadRule(const TAutoResponderRule& rule);
    /// The rule as the controls stand now.
    TAutoResponderRule BuildRule() const;
    AutoResponderRuleChoices Choices() const;
    void ShowPage(int page);
    int CurrentPage() const;

    QStackedWidget* pgcWiz;
    QLabel* lblHeading;
    // The source of the messages.
    QComboBox* cmbAccount;
    QLineEdit* edtSource;
    QPushButton* btnSettings;
    QRadioButton* rdbStandard;
    QRadioButton* rdbWebForm;
    QLabel* lblWebFormFormat;
    QComboBox* cmbWebFormFormat;
    QPushButton* btnEditFormat;
    // The conditions.
    QCheckBox* chkSentTo;
    QLineEdit* edtSentTo;
    QCheckBox* chkSubject;
    QLineEdit* edtSubject;
    QCheckBox* chkBody;
    QLineEdit* edtBody;
    QCheckBox* chkInGroup;
    TVtjvCheckTreeViewComboBox* cmbInGroup;
    QCheckBox* chkNotInGroup;
    TVtjvCheckTreeViewComboBox* cmbNotInGroup;
    QCheckBox* chkFromAccount;
    QComboBox* cmbFromAccount;
    // The response.
    QLineEdit* edtMessageFile;
    QPushButton* btnEditMessage;
    QPushButton* btnDelayedMessages;
    QLineEdit* edtRuleName;
    QCheckBox* chkAddToGroup;
    TVtjvCheckTreeViewComboBox* cmbAddToGroup;
    QCheckBox* chkReply;
    QComboBox* cmbReply;
    QPushButton* btnSpecifyReply;
    QCheckBox* chkCc;
    QComboBox* cmbCc;
    QPushButton* btnSpecifyCc;

    QPushButton* btnHelp;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnFinish;
    QPushButton* btnCancel;

private:
    QWidget* MakeSourcePage();
    QWidget* MakeRulesPage();
    QWidget* MakeMessagePage();
    QWidget* MakeButtons();
    void Connect();

    RuleAccountChoice AccountChoice() const;
    void UpdateControls();
    void UpdateSource();
    void FillSchemaCombo(const QString& schemaName);
    void SchemaChosen(int index);
    void FillAccountCombo(int accountId);
    void EditSourceAccount();
    void EditFormat();
    void EditDelayedMessages();
    void NextClicked();
    void PreviousClicked();
    void FinishClicked();
    /// Puts the texts that a check corrected back into the controls.
    void ShowCorrected(const AutoResponderRuleChoices& choices);

    TRetrievalAccount m_ownAccount;
    int m_lastSchemaIndex = 0;
    bool m_addressEntriesConnected = false;
    /// The automated messages' profile can send with another sender than its own.
    bool m_customSender = false;
};
