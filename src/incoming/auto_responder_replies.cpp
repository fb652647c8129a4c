/*
 * Decides whether a retrieved message is answered by an auto-responder rule, and answers it.
 * LoadResponderRules fills the run once with the sections that take part and the texts they match
 * by. IsAutoResponderMessage tests each message against those texts first, and only a possible
 * match goes on to RespondToRule, which reads the rule from the file and checks its full
 * conditions. The rule then either hands the message to the web-form processing or sends a
 * response, adds the sender to a group and starts the delayed messages. Sections are tried in
 * order until one reports success.
 */
#include "database/change_reasons.h"
#include "foundation/debug_log.h"
#include "foundation/member_address.h"
#include "incoming/auto_responder_rules.h"
#include "incoming/member_posts.h"
#include "incoming/retrieval_host.h"
#include "incoming/retrieval_run.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/subscribe.h"
#include "requests/web_forms.h"

#include <QFileInfo>

#include <algorithm>

// Auto-responder rules answering the messages of a run. The run keeps the texts of the rules that take part, so that
// most messages are passed over without reading the rule file again.

namespace {

// Shared by web-form answers and message answers, so that both enter a member's history under the
// same code.
constexpr int kAutoResponseHistory = HistoryCode::SentAutoResponse;

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

/// Adds a text to a list kept sorted without regard to case, once.
void AddSortedOnce(QStringList& list, const QString& text)
{
    // The order must stay the same as the one in SortedListHolds, because its binary search works
    // only on a list sorted by that very comparison.
    const auto less = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // The first place whose text is not less than the new one: either the same text in some case,
    // which ends the matter, or the spot where inserting keeps the order. With "Help" and "Order"
    // in the list, "HELP" adds nothing and "Info" goes between them.
    const auto place = std::lower_bound(list.begin(), list.end(), text, less);
    if (place == list.end() || QString::compare(*place, text, Qt::CaseInsensitive) != 0)
        list.insert(place, text);
}

// Matches whole entries without regard to case, never parts of them. The list must have been built
// by AddSortedOnce.
bool SortedListHolds(const QStringList& list, const QString& text)
{
    const auto less = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    return std::binary_search(list.begin(), list.end(), text, less);
}

// An empty part is contained in every text, so callers test for an empty condition before they
// ask.
bool HoldsUpper(const QString& text, const QString& part)
{
    return text.toUpper().contains(part.toUpper());
}

// Lines are joined with CR LF, so a rule text is found across a line break only if it holds the
// same two characters there.
QString BodyText(const TRetrievalRun& run)
{
    return run.PlainBody.join(QStringLiteral("\r\n"));
}

/// A rule on the listed accounts that names one of them answers only that account's messages.
bool RuleTakesPart(const TAutoResponderRule& rule, TRetrievalRun& run)
{
    // The stored choice is compared as a number with the kind of the run, so the values of
    // RuleAccountChoice and of RuleAccountKind must stay in step.
    if (!rule.Active || static_cast<int>(rule.DefaultToAccount) != run.RuleAccountKind)
        return false;
    // The account ID counts only in runs of kind 0, the mailing list accounts. There, a rule with
    // ID 3 is dropped from a run on account 5, while ID 0 takes part on every account.
    return run.RuleAccountKind != 0 || rule.RuleReceivedFromAccount <= 0 ||
           rule.RuleReceivedFromAccount == GetRetrievalAccountID(run.Account);
}

// All conditions that are filled in must hold together; an empty one is passed over. The text
// tests come before the group lookups, so membership is looked up only for messages that already
// match by text.
bool ConditionsHold(const TAutoResponderRule& rule, TRetrievalRun& run)
{
    // Repeats the account test of RuleTakesPart for sections that reach RespondToRule by another
    // way than the loaded list. A run for one named rule skips it.
    if (rule.RuleReceivedFromAccount >= 1 && rule.DefaultToAccount == RuleAccountChoice::AllMailingListAccounts &&
        run.RuleName.isEmpty() && rule.RuleReceivedFromAccount != GetRetrievalAccountID(run.Account))
        return false;
    // The address must match as a whole, unlike subject and body, where the rule's text may stand
    // anywhere.
    if (!rule.RuleRecipientAddress.isEmpty() && rule.RuleRecipientAddress.toUpper() != run.FirstToAddress.toUpper())
        return false;
    if (!rule.RuleSubjectText.isEmpty() && !HoldsUpper(run.Subject, rule.RuleSubjectText))
        return false;
    if (!rule.RuleBodyText.isEmpty() && !HoldsUpper(BodyText(run), rule.RuleBodyText))
        return false;
    const QString sender = run.Sender.GetAddress();
    if (!rule.RuleExistsInGroup.isEmpty() && !IsAddressInGroup(sender, rule.RuleExistsInGroup))
        return false;
    if (!rule.RuleNotExistsInGroup.isEmpty() && IsAddressInGroup(sender, rule.RuleNotExistsInGroup))
        return false;
    return true;
}

/// The saved message, or the file of that name in the responder folder when the saved one is gone.
QString StoredMessageFile(const QString& storedFile)
{
    if (storedFile.isEmpty() || QFileInfo::exists(storedFile))
        return storedFile;
    // Only the file name is kept from the old path, and the folder is put before it without a
    // separator, so GetResponderFolder has to end with one. If neither file exists, the old path
    // is returned unchanged.
    const QString moved = GetResponderFolder() + QFileInfo(storedFile).fileName();
    return QFileInfo::exists(moved) ? moved : storedFile;
}

// Everything needed for the response goes along in this one call, so the caller must not run
// AnswerWithMessage as well. The result is what the form processing reports.
bool AnswerWebForm(const TAutoResponderRule& rule, const TRetrievalRun& run, const QString& storedFile)
{
    RetrievalHost& host = run.Host();
    const QString sender = run.Sender.GetAddress();
    return ProcessWebFormMessage({.SchemaName = rule.WebFormSchema,
                                  .Body = run.PlainBody,
                                  .SavedMessageFile = storedFile,
                                  .MessageDate = run.MessageDate,
                                  .SenderAddress = sender,
                                  .SendAcknowledgements = host.AutoRespondersSendAcknowledgement(),
                                  .DoubleOptIn = host.AutoRespondersSendOptIn(),
                                  .ResponseMessageFile = rule.MessageFile,
                                  .ResponseSubject = "Automatic Response to " + sender,
                                  .ResponseHistoryCode = kAutoResponseHistory,
                                  .ResponseRuleName = rule.DisplayName,
                                  .ResponseSender = rule.Sender.GetDisplayText(),
                                  .ResponseCc = rule.CcAddress.GetDisplayText()});
}

// Works in three steps: the response, the subscription when the rule names a group, and the
// schedule of delayed messages. The last two do not depend on whether the response was sent, and
// only the response's result is returned.
bool AnswerWithMessage(const TAutoResponderRule& rule, const TRetrievalRun& run, const QString& storedFile)
{
    RetrievalHost& host = run.Host();
    const QString sender = run.Sender.GetAddress();
    QStringList copies;
    if (!rule.CcAddress.IsEmpty())
        copies.append(rule.CcAddress.GetDisplayText());
    const bool sent = SendMessageFromFile2({.TaskName = "Automatic Response to " + sender,
                                            .MessageFile = rule.MessageFile,
                                            .Recipient = run.Sender,
                                            .ProfileID = kAutomatedProfile,
                                            .Sender = rule.Sender,
                                            .Group = rule.Group,
                                            .Date = run.MessageDate,
                                            .HistoryCode = kAutoResponseHistory,
                                            .HistoryText = rule.DisplayName,
                                            .CopyAddresses = copies});
    // The response goes to the sender, but the address added to the group is the run's
    // ProcessAddress. The sender's address is kept in the join reason.
    if (!rule.Group.isEmpty())
        ProcessSubscribeOrUnsubscribe(true, {.Address = run.ProcessAddress,
                                             .Group = rule.Group,
                                             .JoinReason = EncodeChangeReason(ChangeReason::AutoResponder, sender),
                                             .RequestDate = run.MessageDate,
                                             .SendAcknowledgements = host.AutoRespondersSendAcknowledgement(),
                                             .DoubleOptIn = host.AutoRespondersSendOptIn(),
                                             .MessageFile = storedFile,
                                             .IgnoreGroupLock = host.AutoRespondersCanJoinLockedGroup()});
    ProcessScheduledMessagesFile({.ScheduleFile = SkdFileName(rule.MessageFile),
                                  .Recipient = run.Sender,
                                  .ProfileID = kAutomatedProfile,
                                  .Sender = rule.Sender,
                                  .Group = rule.Group,
                                  .Date = run.MessageDate,
                                  .CopyAddresses = copies,
                                  .MessageFolder = GetResponderFolder()});
    return sent;
}

}  // namespace

void LoadResponderRules(TRetrievalRun& run)
{
    // Set before the file is read, so that a failed load is not tried again for each message of
    // the run.
    run.RulesLoaded = true;
    run.RecipientOnlyRuleExists = false;
    run.RuleSections.clear();
    run.RuleSubjects.clear();
    run.RuleBodies.clear();
    run.RuleRecipients.clear();
    try {
        const IniFile rules(AutoResponderRulesFileName());
        // A run for a named rule considers that section alone; otherwise every section of the file
        // is a candidate.
        run.RuleSections = run.RuleName.isEmpty() ? rules.ReadSections() : QStringList{run.RuleName};
        // Goes from the end because sections are removed on the way. Removing index 2 of 5 moves
        // only sections already seen, and the rest keep their file order, which is the order in
        // which rules are tried.
        for (qsizetype i = run.RuleSections.size() - 1; i >= 0; --i) {
            TAutoResponderRule rule;
            ReadAutoResponderRule(rule, rules, run.RuleSections[i]);
            if (!RuleTakesPart(rule, run)) {
                run.RuleSections.removeAt(i);
                continue;
            }
            // Collected from every rule that takes part, also from those with a subject or body
            // text. The list therefore lets through more messages than it should answer, and
            // ConditionsHold decides.
            if (!rule.RuleRecipientAddress.isEmpty())
                AddSortedOnce(run.RuleRecipients, rule.RuleRecipientAddress);
            // An active rule has at least one text condition, so one without subject and body must
            // match by recipient.
            if (rule.RuleSubjectText.isEmpty() && rule.RuleBodyText.isEmpty())
                run.RecipientOnlyRuleExists = true;
            if (!rule.RuleSubjectText.isEmpty())
                AddSortedOnce(run.RuleSubjects, rule.RuleSubjectText);
            if (!rule.RuleBodyText.isEmpty())
                AddSortedOnce(run.RuleBodies, rule.RuleBodyText);
        }
    } catch (const std::exception& error) {
        AddToDebugLog(u"LoadResponderRules", u"Error: %s", error);
    }
}

// True when a rule has answered the message. The tests before the loop only rule messages out: a
// subject that holds one rule's text passes even if that rule also wants another recipient, and
// RespondToRule then turns it down.
bool IsAutoResponderMessage(TRetrievalRun& run, const QString& storedFile)
{
    AddToDebugLog(u"IsAutoResponderMessage", u"Start for %s", run.Sender.GetAddress());
    if (!run.RulesLoaded)
        LoadResponderRules(run);

    bool possible = false;
    const QString subject = run.Subject.toUpper();
    for (const QString& text : run.RuleSubjects)
        if (subject.contains(text.toUpper())) {
            AddToDebugLog(u"IsAutoResponderMessage", u"Matches Subject: %s", text);
            possible = true;
            break;
        }
    // The body is joined and turned to upper case only when the subject has not decided already,
    // and once for all texts.
    if (!possible && !run.RuleBodies.isEmpty()) {
        const QString body = BodyText(run).toUpper();
        for (const QString& text : run.RuleBodies)
            if (body.contains(text.toUpper())) {
                AddToDebugLog(u"IsAutoResponderMessage", u"Matches Body: %s", text);
                possible = true;
                break;
            }
    }
    // Recipients matter here only if some rule matches by recipient alone. A rule that also has a
    // subject or body text would have had to pass one of the tests above.
    if (!possible && run.RecipientOnlyRuleExists)
        possible = SortedListHolds(run.RuleRecipients, run.FirstToAddress);
    if (!possible) {
        AddToDebugLog(u"IsAutoResponderMessage", u"Possible Match=False");
        return false;
    }

    for (const QString& section : run.RuleSections) {
        // Opened anew for each section, so each rule is judged by what the file holds at that
        // moment, not by what was loaded at the start of the run.
        const IniFile rules(AutoResponderRulesFileName());
        if (RespondToRule(run, rules, section, storedFile))
            return true;
    }
    AddToDebugLog(u"IsAutoResponderMessage", u"End, result: False");
    return false;
}

// An error is logged and becomes false, so a rule that fails does not keep the caller from trying
// the next section.
bool RespondToRule(TRetrievalRun& run, const IniFile& rules, const QString& section, const QString& storedFile)
{
    bool result = false;
    try {
        TAutoResponderRule rule;
        ReadAutoResponderRule(rule, rules, section);
        // The rule may have been switched off since the run loaded its sections, so Active is
        // tested again.
        if (!rule.Active || !ConditionsHold(rule, run))
            return false;
        AddToDebugLog(u"RespondToRule", u"Message to %s matches responder rule: %s", run.Sender.GetAddress(),
                      rule.DisplayName);
        const QString messageFile = StoredMessageFile(storedFile);
        result = rule.WebFormEmail ? AnswerWebForm(rule, run, messageFile) : AnswerWithMessage(rule, run, messageFile);
    } catch (const std::exception& error) {
        AddToDebugLog(u"RespondToRule", u"Error: %s", error);
        result = false;
    }
    AddToDebugLog(u"RespondToRule", u"SendMessage Result: %s", TrueFalse(result));
    return result;
}
