#include "incoming/auto_responder_editing.h"

#include "foundation/email_address.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/member_address.h"
#include "foundation/prompts.h"
#include "incoming/retrieval_accounts.h"
#include "members/request_checks.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kLoadError = QStringLiteral("An error was encountered loading your task settings.");
const QString kSaveError = QStringLiteral("An error was encountered saving your task settings.");
constexpr int kCaptionLength = 30;
/// The section of a schedule that holds its stop conditions; every other section is a delayed message.
const QString kScheduleSettingsSection = QStringLiteral("Global_Settings");

/// Removes the files made so far when a copy is not finished.
class CopiedFiles {
public:
    ~CopiedFiles()
    {
        if (!m_kept)
            for (const QString& file : m_files)
                QFile::remove(file);
    }
    bool Copy(const QString& from, const QString& to)
    {
        if (!QFile::copy(from, to))
            return false;
        m_files.append(to);
        return true;
    }
    void Keep() { m_kept = true; }

private:
    QStringList m_files;
    bool m_kept = false;
};

/// A delayed message's file, or the file of that name in the responder folder when the stored one has moved, as the
/// queuing of a schedule finds it; empty when there is none.
QString DelayedMessageFile(const QString& stored)
{
    if (stored.isEmpty() || QFileInfo::exists(stored))
        return stored;
    const QString moved = GetResponderFolder() + QFileInfo(stored).fileName();
    return QFileInfo::exists(moved) ? moved : QString();
}

/// Each delayed message of the clone's schedule gets its own copy of its message, so that editing a follow-up of
/// one rule leaves the other's alone. The sections keep their names.
bool CopyDelayedMessages(const QString& schedule, const QString& prefix, CopiedFiles& copies)
{
    IniFile ini;
    ini.SetFileName(schedule);
    if (!ini.Reload())
        return false;
    bool changed = false;
    for (const QString& section : ini.ReadSections()) {
        const QString message = DelayedMessageFile(ini.ReadString(section, "MessageFile"));
        if (message.isEmpty() || section.compare(kScheduleSettingsSection, Qt::CaseInsensitive) == 0)
            continue;
        const QString copy = NewResponderMessageFile(prefix);
        if (!copies.Copy(message, copy))
            return false;
        ini.WriteString(section, "MessageFile", copy);
        changed = true;
    }
    return !changed || ini.UpdateFile();
}

/// A clone answers with its own copy of the source's message and of its schedule.
bool CopyMessageForClone(TAutoResponderRule& rule, const QString& section)
{
    CopiedFiles copies;
    const QString copy = NewResponderMessageFile(section);
    if (!copies.Copy(rule.MessageFile, copy))
        return false;
    const QString schedule = SkdFileName(rule.MessageFile);
    if (QFileInfo::exists(schedule) &&
        (!copies.Copy(schedule, SkdFileName(copy)) ||
         !CopyDelayedMessages(SkdFileName(copy), DelayedResponderMessagesPrefix(copy), copies)))
        return false;
    copies.Keep();
    rule.MessageFile = copy;
    return true;
}

/// A rule whose message is gone starts a new one; a schedule that already lies under the new name belongs to no
/// rule and would otherwise start with the new message.
bool FreshMessageFor(TAutoResponderRule& rule, const QString& section)
{
    rule.MessageFile = NewResponderMessageFile(section);
    const QString schedule = SkdFileName(rule.MessageFile);
    return !QFileInfo::exists(schedule) || QFile::remove(schedule);
}

}  // namespace

QString NewResponderMessageFile(const QString& section)
{
    const QString folder = GetResponderFolder();
    MakePrivateFolder(folder);
    return UniqueFileName(folder + section + ".qvn", "_");
}

TAutoResponderRule NewAutoResponderRule(const QString& section)
{
    TAutoResponderRule rule;
    rule.DefaultToAccount = RuleAccountChoice::AllMailingListAccounts;
    rule.WebFormEmail = false;
    // A schedule left under the fresh name by a rule that was never saved is not this rule's.
    FreshMessageFor(rule, section);
    rule.Account = Instance<TRetrievalAccounts>().GetDefaultAccount();
    rule.Account.OutlookFolder = InitOutlookFolder(kInboxFolderName);
    rule.Account.Pop.Username.clear();
    rule.Account.Pop.Password.clear();
    return rule;
}

bool LoadAutoResponderRuleForEditing(TAutoResponderRule& rule, const QString& section, const QString& sourceSection)
{
    const bool clone = !sourceSection.isEmpty();
    if (!LoadAutoResponderRule(rule, AutoResponderRulesFileName(), clone ? sourceSection : section, true))
        return false;
    const bool messageExists = !rule.MessageFile.isEmpty() && QFileInfo::exists(rule.MessageFile);
    bool done = true;
    if (!messageExists)
        done = FreshMessageFor(rule, section);
    else if (clone)
        done = CopyMessageForClone(rule, section);
    if (!done)
        ShowError(kLoadError);
    return done;
}

bool SaveAutoResponderRule(TAutoResponderRule& rule, const QString& section)
{
    const QString fileName = AutoResponderRulesFileName();
    IniFile ini;
    ini.SetFileName(fileName);
    bool saved = false;
    try {
        // The other rules stay as they are: the section is written into the file as it stands.
        saved = (!QFileInfo::exists(fileName) || ini.Reload()) && WriteAutoResponderRule(rule, ini, section);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        ShowError(kSaveError);
    return saved;
}

TAutoResponderRule BuildAutoResponderRule(const AutoResponderRuleChoices& choices)
{
    TAutoResponderRule rule;
    rule.DisplayName = choices.DisplayName;
    rule.RuleRecipientAddress = choices.RecipientAddress.Stored();
    rule.RuleSubjectText = choices.SubjectText.Stored();
    rule.RuleBodyText = choices.BodyText.Stored();
    rule.RuleExistsInGroup = choices.ExistsInGroup.Ticked ? choices.ExistsInGroup.Text : QString();
    rule.RuleNotExistsInGroup = choices.NotExistsInGroup.Ticked ? choices.NotExistsInGroup.Text : QString();
    rule.RuleReceivedFromAccount = choices.ReceivedFromTicked ? choices.ReceivedFromAccount : 0;
    rule.WebFormEmail = choices.WebFormEmail;
    rule.WebFormSchema = choices.WebFormSchema;
    rule.Group = choices.AddToGroup.Ticked ? choices.AddToGroup.Text : QString();
    rule.DefaultToAccount = choices.AccountChoice;
    rule.Account = choices.Account;
    rule.Sender = choices.ReplyTicked ? choices.ReplyAddress : TSmtpAddress();
    rule.CcAddress = choices.CcTicked ? choices.CcAddress : TSmtpAddress();
    rule.MessageFile = choices.MessageFile;
    return rule;
}

QString AutoResponderRuleSummary(const AutoResponderRuleChoices& choices)
{
    if (choices.SubjectText.Ticked)
        return QString("Messages with subject, \"%1\"").arg(choices.SubjectText.Text);
    if (choices.BodyText.Ticked)
        return QString("Messages containing text, \"%1\"").arg(choices.BodyText.Text);
    if (choices.RecipientAddress.Ticked)
        return QString("Messages sent to %1").arg(choices.RecipientAddress.Text);
    return {};
}

bool RuleSourceAccount(RuleAccountChoice choice, const TRetrievalAccount& ownAccount, TRetrievalAccount& account)
{
    switch (choice) {
    case RuleAccountChoice::AutoRespondersAccount:
        account = Instance<TRetrievalAccounts>().AutoRespondersAccount;
        return true;
    case RuleAccountChoice::OwnAccount: account = ownAccount; return true;
    default: return false;
    }
}

QString AutoResponderRuleSourceText(RuleAccountChoice choice, const TRetrievalAccount& ownAccount)
{
    TRetrievalAccount account;
    const QString text = RuleSourceAccount(choice, ownAccount, account)
                             ? GetRetrievalAccountName(account)
                             : Instance<TRetrievalAccounts>().GetSummaryText();
    return text.isEmpty() ? QStringLiteral("None") : text;
}

bool CheckAutoResponderRuleSource(RuleAccountChoice choice, const TRetrievalAccount& ownAccount)
{
    TRetrievalAccount account;
    if (!RuleSourceAccount(choice, ownAccount, account) || RetrievalAccountComplete(account))
        return true;
    ShowInformation("You have specified a POP retrieval account, but have not specified the POP server settings.  "
                    "You can do this by clicking the \"Settings\" button");
    return false;
}

bool CheckAutoResponderRuleConditions(AutoResponderRuleChoices& choices)
{
    if (choices.RecipientAddress.Stored().isEmpty() && choices.SubjectText.Stored().isEmpty() &&
        choices.BodyText.Stored().isEmpty()) {
        ShowInformation("You have not specified the rules for when this auto-responder should be processed.");
        return false;
    }
    if (choices.ExistsInGroup.Ticked && choices.NotExistsInGroup.Ticked &&
        choices.ExistsInGroup.Text == choices.NotExistsInGroup.Text) {
        ShowInformation("You have specified the same group that the sender must belong AND must not belong to.");
        return false;
    }
    if (choices.AddToGroupEnabled && choices.AddToGroup.Ticked && !choices.AddToGroup.Text.isEmpty() &&
        !CheckGroupSupported_GroupsCombo(choices.AddToGroup.Text, false, true, false))
        return false;
    for (RuleTextChoice* condition : {&choices.ExistsInGroup, &choices.NotExistsInGroup})
        if (condition->Ticked && !condition->Text.isEmpty() &&
            !CheckGroupSupported_GroupsCombo(condition->Text, true, false, false))
            return false;
    return true;
}

bool CheckAutoResponderRuleFinish(AutoResponderRuleChoices& choices)
{
    choices.RecipientAddress.Text = ExtractEmailAddress(choices.RecipientAddress.Text);
    if (choices.MessageFile.isEmpty() || !QFileInfo::exists(choices.MessageFile)) {
        ShowInformation("You have not created a message to send for this rule.");
        EditAutoResponderMessage(choices.MessageFile);
        return false;
    }
    if (choices.RecipientAddress.Ticked && !ValidEmailAddressText(choices.RecipientAddress.Text.trimmed(), false) &&
        !Confirm("The e-mail addresses you have specified to check for does not appear to be valid. Are you sure you "
                 "want to use it?"))
        return false;
    if (choices.DisplayName.trimmed().isEmpty()) {
        ShowInformation("You have not specified a name for this rule.");
        return false;
    }
    return true;
}

QString DelayedResponderMessagesCaption(const QString& ruleName)
{
    QString caption = "Delayed Message for " + (ruleName.isEmpty() ? QStringLiteral("Auto Responder") : ruleName);
    if (caption.size() > kCaptionLength)
        caption = caption.left(kCaptionLength) + "...";
    return caption;
}

QString DelayedResponderMessagesPrefix(const QString& messageFile)
{
    return QFileInfo(messageFile).completeBaseName() + "_Delayed";
}
