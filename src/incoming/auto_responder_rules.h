#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"
#include "incoming/retrieval_account.h"

#include <QString>
#include <QStringList>

/// Where a rule looks for the messages that it answers. Stored as these numbers.
enum class RuleAccountChoice {
    AllMailingListAccounts = 0,
    AutoRespondersAccount = 1,  ///< The auto-responder account of the account list.
    OwnAccount = 2,             ///< The rule's own Account.
};

/// One rule of RespondingRules.ddt: messages that meet its conditions are answered with a message file, and may
/// add their sender to a group and start a schedule of delayed messages. Copied by value.
struct TAutoResponderRule {
    /// Takes part in matching: the stored flag, and a message file and at least one text condition to match by.
    bool Active = false;
    QString DisplayName;
    QString RuleRecipientAddress;  ///< The message was sent to this address.
    QString RuleSubjectText;       ///< The subject holds this text.
    QString RuleBodyText;          ///< The body holds this text.
    QString RuleExistsInGroup;
    QString RuleNotExistsInGroup;
    int RuleReceivedFromAccount = 0;  ///< A listed account's ID, with AllMailingListAccounts only; 0 for any.
    bool WebFormEmail = false;        ///< The messages are web-form submissions, processed with WebFormSchema.
    QString WebFormSchema;
    QString Group;        ///< The group or groups that the sender is added to; empty for none.
    QString MessageFile;  ///< The response; its schedule of delayed messages lies beside it with ".skd".
    RuleAccountChoice DefaultToAccount = RuleAccountChoice::AutoRespondersAccount;
    TRetrievalAccount Account;  ///< Stored for every rule under "Account_" keys; used with OwnAccount only.
    TSmtpAddress Sender;        ///< Empty: the automated messages' sending profile gives it.
    TSmtpAddress CcAddress;
};

/// The file of the rules, in the settings folder.
QString AutoResponderRulesFileName();

/// The rule of a section, with its Active flag worked out. An empty section name gives an inactive rule.
void ReadAutoResponderRule(TAutoResponderRule& rule, const IniFile& ini, const QString& section);
/// False, with the rule inactive, when the file cannot be read; the message only when asked.
bool LoadAutoResponderRule(TAutoResponderRule& rule, const QString& fileName, const QString& section, bool showErrors);
/// Writes the rule's section and the file. The Active key is left alone: only the task list writes it.
bool WriteAutoResponderRule(TAutoResponderRule& rule, IniFile& ini, const QString& section);

struct AutoResponderRuleAccount {
    QString DisplayName;
    TRetrievalAccount Account;
};
/// The rule's name and own account; a default account when the rule cannot be read.
AutoResponderRuleAccount GetAutoResponderRuleAccount(const QString& section);

struct ActiveAutoResponderRules {
    int ForMailingListAccounts = 0;
    int ForAutoRespondersAccount = 0;
    int ForOwnAccounts = 0;
    QStringList OwnAccountSections;  ///< The sections of the active rules with their own account, in file order.

    bool Any() const { return ForMailingListAccounts + ForAutoRespondersAccount + ForOwnAccounts > 0; }
};
/// Counts the active rules by where they look.
ActiveAutoResponderRules CountActiveAutoResponderRules();
