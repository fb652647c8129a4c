/*
 * Reads and writes auto-responder rules, one per section of an INI file in the settings folder.
 * ReadAutoResponderRule is the one place where a section becomes a rule and where its Active flag
 * is worked out; loading, looking up an account and counting all go through it.
 * WriteAutoResponderRule stores the same keys in reverse, so a key changed in one must be changed
 * in the other.
 */
#include "incoming/auto_responder_rules.h"

#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"

#include <QFile>

namespace {

// Sets the account's keys apart from the rule's own, since both lie in the same section. Reading
// and writing must use the same prefix.
const QString kAccountPrefix = QStringLiteral("Account_");
// Written with every rule as DisplayImage, which the task list reads back for its items.
constexpr int kRuleImage = 145;

/// The file's content, or nothing when it exists and cannot be read. A missing file holds no rules.
bool OpenRules(IniFile& ini, const QString& fileName)
{
    ini.SetFileName(fileName);
    // A missing file succeeds without a reload and leaves the file object empty, so callers see no
    // sections instead of an error.
    return !QFile::exists(fileName) || ini.Reload();
}

}  // namespace

QString AutoResponderRulesFileName()
{
    return GetSettingsFilePath("RespondingRules.ddt");
}

void ReadAutoResponderRule(TAutoResponderRule& rule, const IniFile& ini, const QString& section)
{
    // Everything is reset first, so a rule object used again carries nothing over from the section
    // read before.
    rule = TAutoResponderRule();
    InitRetrievalAccount(rule.Account);
    if (section.isEmpty())
        return;
    rule.DisplayName = ini.ReadString(section, "DisplayName");
    rule.RuleRecipientAddress = ini.ReadString(section, "RuleRecipientAddress");
    rule.RuleSubjectText = ini.ReadString(section, "RuleSubjectText");
    rule.RuleBodyText = ini.ReadString(section, "RuleBodyText");
    rule.RuleExistsInGroup = ini.ReadString(section, "RuleExistsInGroup");
    rule.RuleNotExistsInGroup = ini.ReadString(section, "RuleNotExistsInGroup");
    rule.RuleReceivedFromAccount = IniReadInt(ini, section, "RuleReceivedFromAccount", 0);
    rule.WebFormEmail = IniReadBool(ini, section, "WebFormEmail", false);
    rule.WebFormSchema = ini.ReadString(section, "WebFormSchema");
    rule.Group = ini.ReadString(section, "Group");
    rule.MessageFile = ini.ReadString(section, "MessageFile");
    rule.DefaultToAccount =
        RuleAccountChoice(IniReadInt(ini, section, "DefaultToAccount", int(RuleAccountChoice::AutoRespondersAccount)));
    ReadRetrievalAccount(rule.Account, ini, section, kAccountPrefix);
    rule.Sender = TextToSmtpAddress(ini.ReadString(section, "Sender"));
    rule.CcAddress = TextToSmtpAddress(ini.ReadString(section, "CcAddress"));
    // A rule without a response or without a text to match would answer nothing, or everything.
    const bool hasCondition =
        !rule.RuleSubjectText.isEmpty() || !rule.RuleBodyText.isEmpty() || !rule.RuleRecipientAddress.isEmpty();
    // Conditions on group membership do not count here: a rule with the stored flag, a message
    // file and only RuleExistsInGroup stays inactive.
    rule.Active = IniReadBool(ini, section, "Active", false) && !rule.MessageFile.isEmpty() && hasCondition;
}

bool LoadAutoResponderRule(TAutoResponderRule& rule, const QString& fileName, const QString& section, bool showErrors)
{
    IniFile ini;
    if (!OpenRules(ini, fileName)) {
        // The empty section name resets the rule, so a caller that ignores the result does not go
        // on with old values.
        ReadAutoResponderRule(rule, ini, {});
        if (showErrors)
            ShowError("An error was encountered loading your task settings.");
        return false;
    }
    ReadAutoResponderRule(rule, ini, section);
    return true;
}

bool WriteAutoResponderRule(TAutoResponderRule& rule, IniFile& ini, const QString& section)
{
    ini.WriteString(section, "MessageFile", rule.MessageFile);
    ini.WriteString(section, "RuleRecipientAddress", rule.RuleRecipientAddress);
    ini.WriteString(section, "RuleSubjectText", rule.RuleSubjectText);
    ini.WriteString(section, "RuleBodyText", rule.RuleBodyText);
    ini.WriteString(section, "RuleExistsInGroup", rule.RuleExistsInGroup);
    ini.WriteString(section, "RuleNotExistsInGroup", rule.RuleNotExistsInGroup);
    IniWriteInt(ini, section, "RuleReceivedFromAccount", rule.RuleReceivedFromAccount);
    IniWriteBool(ini, section, "WebFormEmail", rule.WebFormEmail);
    ini.WriteString(section, "WebFormSchema", rule.WebFormSchema);
    ini.WriteString(section, "Group", rule.Group);
    // Name and address are stored as one text, which TextToSmtpAddress takes apart again on
    // reading.
    ini.WriteString(section, "Sender", rule.Sender.GetDisplayText());
    ini.WriteString(section, "CcAddress", rule.CcAddress.GetDisplayText());
    ini.WriteString(section, "DisplayName", rule.DisplayName);
    IniWriteInt(ini, section, "DisplayImage", kRuleImage);
    IniWriteInt(ini, section, "DefaultToAccount", int(rule.DefaultToAccount));
    WriteRetrievalAccount(rule.Account, ini, section, kAccountPrefix);
    return ini.UpdateFile();
}

AutoResponderRuleAccount GetAutoResponderRuleAccount(const QString& section)
{
    AutoResponderRuleAccount result{.DisplayName = {}, .Account = DefaultRetrievalAccount()};
    TAutoResponderRule rule;
    // A missing rules file also counts as loaded. The name is then empty and the account is the
    // one read from an empty section.
    if (LoadAutoResponderRule(rule, AutoResponderRulesFileName(), section, false)) {
        result.DisplayName = rule.DisplayName;
        result.Account = rule.Account;
    }
    return result;
}

ActiveAutoResponderRules CountActiveAutoResponderRules()
{
    ActiveAutoResponderRules counts;
    IniFile ini;
    if (!OpenRules(ini, AutoResponderRulesFileName()))
        return counts;
    // Inactive rules are left out, including those whose stored flag is on but which lack a
    // message file or a text condition.
    for (const QString& section : ini.ReadSections()) {
        TAutoResponderRule rule;
        ReadAutoResponderRule(rule, ini, section);
        if (!rule.Active)
            continue;
        // A stored number outside the three choices, such as 7, is counted nowhere.
        switch (rule.DefaultToAccount) {
        case RuleAccountChoice::AllMailingListAccounts: ++counts.ForMailingListAccounts; break;
        case RuleAccountChoice::AutoRespondersAccount: ++counts.ForAutoRespondersAccount; break;
        case RuleAccountChoice::OwnAccount:
            ++counts.ForOwnAccounts;
            counts.OwnAccountSections.append(section);
            break;
        }
    }
    return counts;
}
