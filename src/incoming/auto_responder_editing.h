#pragma once

#include "incoming/auto_responder_rules.h"

#include <QString>

// What the rule editor does that needs no window: a new rule's defaults, loading a rule to edit or to clone, the
// rule built from the editor's choices, the name it suggests, the checks of its steps and the save.
//
// A clone gets copies of the source's message file and schedule as soon as it is loaded, so that whatever the user
// then edits through the clone (its message, its delayed messages) never reaches the rule it was copied from. Each
// delayed message of a schedule has a message file of its own, so the clone's schedule points to copies of those
// too; a schedule that shared them would let an edit of one rule's follow-up change the other's.
//
// A fresh message file name never brings a schedule with it: one that lies under that name already was left by a
// rule that is gone or was never saved, and is removed.

/// A free name for a response message in the responder folder, made from the section name; the folder is created.
QString NewResponderMessageFile(const QString& section);

/// A new rule: all mailing-list accounts, standard e-mails, no name, a fresh message file without a schedule, and as
/// its own account a copy of the default listed account that reads the Inbox and holds no POP log-on.
TAutoResponderRule NewAutoResponderRule(const QString& section);

/// Loads the section to edit, or with a source section a copy of that for the new section. A rule whose message
/// file does not exist gets a fresh name (and a schedule left over under that name goes); a clone whose message file
/// exists gets copies of it, of its schedule and of the schedule's messages. False, after "An error was encountered
/// loading your task settings.", when the file cannot be read or a copy cannot be made.
bool LoadAutoResponderRuleForEditing(TAutoResponderRule& rule, const QString& section,
                                     const QString& sourceSection = {});

/// Writes the rule into its section of the rule file. False, after "An error was encountered saving your task
/// settings.", when the file cannot be read or written; the file is then as it was.
bool SaveAutoResponderRule(TAutoResponderRule& rule, const QString& section);

/// A condition or option of the editor: its box and its text.
struct RuleTextChoice {
    bool Ticked = false;
    QString Text;

    /// The text that the rule stores: none while the box is not ticked.
    QString Stored() const { return Ticked ? Text.trimmed() : QString(); }
};

/// What the editor's controls hold.
struct AutoResponderRuleChoices {
    RuleAccountChoice AccountChoice = RuleAccountChoice::AllMailingListAccounts;
    TRetrievalAccount Account;  ///< The rule's own account, kept whatever the choice.
    bool WebFormEmail = false;
    QString WebFormSchema;
    RuleTextChoice RecipientAddress;
    RuleTextChoice SubjectText;
    RuleTextChoice BodyText;
    RuleTextChoice ExistsInGroup;
    RuleTextChoice NotExistsInGroup;
    bool ReceivedFromTicked = false;
    int ReceivedFromAccount = 0;
    /// Enabled only for standard e-mails: a web-form rule never adds the sender to a group.
    bool AddToGroupEnabled = true;
    RuleTextChoice AddToGroup;
    bool ReplyTicked = false;
    TSmtpAddress ReplyAddress;
    bool CcTicked = false;
    TSmtpAddress CcAddress;
    QString DisplayName;
    QString MessageFile;
};

/// The rule as the choices give it.
TAutoResponderRule BuildAutoResponderRule(const AutoResponderRuleChoices& choices);

/// The name suggested for a rule without one, from its first ticked condition: subject, body, then address. Empty
/// when none is ticked.
QString AutoResponderRuleSummary(const AutoResponderRuleChoices& choices);

/// What the source field shows for the account choice: the listed accounts' summary, the name of the auto-responder
/// account or of the rule's own account, "None" for an empty text.
QString AutoResponderRuleSourceText(RuleAccountChoice choice, const TRetrievalAccount& ownAccount);

/// The account that the choice reads itself; none (false) for the mailing-list accounts.
bool RuleSourceAccount(RuleAccountChoice choice, const TRetrievalAccount& ownAccount, TRetrievalAccount& account);

// The checks before the editor goes on. Each tells the user what is wrong and answers false.

/// Leaving the first step: an account that the rule reads by POP names its server.
bool CheckAutoResponderRuleSource(RuleAccountChoice choice, const TRetrievalAccount& ownAccount);
/// Leaving the second step: a text condition, two different groups, and groups that the list has. The group texts
/// come back as the group check corrected them.
bool CheckAutoResponderRuleConditions(AutoResponderRuleChoices& choices);
/// Finishing: a message to send, an address condition that is an address (or that the user wants anyway), and a
/// name. The address condition comes back as the bare address. The message editor opens when there is no message.
bool CheckAutoResponderRuleFinish(AutoResponderRuleChoices& choices);

/// The caption of the rule's delayed messages: "Delayed Message for " and the rule's name, cut after 30 characters.
QString DelayedResponderMessagesCaption(const QString& ruleName);
/// The section names of the rule's delayed messages begin with this.
QString DelayedResponderMessagesPrefix(const QString& messageFile);
