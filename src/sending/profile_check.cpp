#include "sending/profile_check.h"

#include "foundation/format.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/sending_profiles.h"
#include "sending/smtp_connection_check.h"

namespace {

/// A problem of a method's settings, which the user may answer by switching to the default e-mail software.
struct SettingsProblem {
    bool Applies;
    QString Question;  ///< Asked interactively: Yes switches.
    QString Message;   ///< Shown otherwise.
};

void ShowCheckMessage(const QString& text)
{
    MessageDialog({.Text = text, .Type = MessageType::Information, .Buttons = {Answer::Ok}});
}

void SwitchToEmailSoftware(TSendingProfile& profile, bool& changed)
{
    const bool outlook = Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
    profile.SendingMethod =
        static_cast<quint8>(MethodNumber(outlook ? SendingMethod::Outlook : SendingMethod::DefaultEmailSoftware));
    changed = true;
}

/// Asks for a new sender; true when the user gave one.
bool AskForSender(TSendingProfile& profile)
{
    const std::optional<QString> text = PromptForText({.Caption = "Sender Address",
                                                       .Label = "Specify the sender (reply) address for your message:",
                                                       .Text = profile.Sender.GetDisplayText()});
    if (!text)
        return false;
    const TSmtpAddress sender = TextToSmtpAddress(text->trimmed());
    if (!sender.IsValid())
        return false;
    profile.Sender = sender;
    Instance<TSendingProfiles>().DefaultEmailAddress = sender;
    return true;
}

bool CheckSender(TSendingProfile& profile, bool interactive, bool& changed)
{
    if (!profile.SupportsCustomSender() || profile.Sender.IsValid())
        return true;
    if (!interactive) {
        ShowCheckMessage("You have not specified a valid sender (reply) address.");
        return false;
    }
    if (Confirm("You have not specified a valid sender (reply) address. Do you want to do so now?") &&
        AskForSender(profile))
        changed = true;
    // The caller starts again with the new sender.
    return false;
}

SettingsProblem FindSettingsProblem(const TSendingProfile& profile)
{
    const int method = profile.GetSendingMethod();
    const TSmtpSettings& smtp = profile.SmtpSettings;
    const TAmazonApiSettings& amazon = profile.AmazonApiSettings;
    if (method == MethodNumber(SendingMethod::Smtp) && smtp.Host.isEmpty())
        return {true,
                "You have not specified an SMTP Server for delivery of your messages.  You can do this under File > "
                "Options, Sending, \"Settings\".\r\n\r\n"
                "Do you want to switch to sending via your email software instead?",
                "You have not specified your SMTP Server."};
    if (method == MethodNumber(SendingMethod::AmazonSmtp) &&
        (smtp.Username.isEmpty() || smtp.Password.isEmpty() || smtp.Host.isEmpty()))
        return {true,
                "You have not specified your username or password for the Amazon SMTP service.  You can do this under "
                "File > Options, Sending, \"Settings\".\r\n\r\n"
                "Do you want to switch to sending via your email software instead?",
                "You have not specified the username or password for the Amazon SMTP service."};
    if (method == MethodNumber(SendingMethod::AmazonSes)) {
        if (amazon.AccessKeyId.isEmpty() || amazon.SecretAccessKey.isEmpty())
            return {true,
                    "You have not specified the key details for your Amazon SES service.  You can do this under File > "
                    "Options, Sending, \"Settings\".\r\n\r\n"
                    "Do you want to switch to sending via your email software instead?",
                    "You have not specified the key details for your Amazon SES service."};
        if (!SameText(profile.Sender.GetAddress(), amazon.LastVerifiedSenderAddress))
            return {true,
                    "You have not verified your reply address with the Amazon SES service.  You can do this under File "
                    "> Options, Sending, \"Settings\".\r\n\r\n"
                    "Do you want to switch to sending via your email software instead?",
                    "You have not verified your reply address with the Amazon SES service."};
    }
    return {false, {}, {}};
}

}  // namespace

bool CheckSendingProfile(TSendingProfile& profile, bool interactive, bool& changed)
{
    changed = false;
    const int method = profile.GetSendingMethod();
    if (!IsSendingMethodAvailable(method)) {
        MessageDialog(
            {.Text = SendingMethodUnavailableText(method), .Type = MessageType::Error, .Buttons = {Answer::Ok}});
        return false;
    }
    if (!CheckSender(profile, interactive, changed))
        return false;

    const SettingsProblem problem = FindSettingsProblem(profile);
    if (problem.Applies) {
        if (!interactive) {
            ShowCheckMessage(problem.Message);
            return false;
        }
        if (!Confirm(problem.Question, MessageType::Information)) {
            // The message stays unsent in its window: the user is told so, and why.
            ShowCheckMessage("Your message has not been sent.  " + problem.Message);
            return false;
        }
        SwitchToEmailSoftware(profile, changed);
        return true;
    }

    if (method != 0)
        return true;
    if (!interactive) {
        ShowCheckMessage("You have not specified a sending method.");
        return false;
    }
    const Answer answer = MessageDialog(
        {.Text = "Your preferred e-mail sending method has not been specified.  The default sending method (via your "
                 "email software) will be used.  You can change this under File > Options, Sending, if you prefer "
                 "another method or encounter any problems.",
         .Type = MessageType::Information,
         .Buttons = {Answer::Ok, Answer::Cancel}});
    if (answer != Answer::Ok)
        return false;
    SwitchToEmailSoftware(profile, changed);
    return true;
}

bool CheckAndSaveSendingProfile(TSendingProfile& profile)
{
    bool changed = false;
    const bool passed = CheckSendingProfile(profile, true, changed);
    if (changed)
        Instance<TSendingProfiles>().SaveChangesToProfile(profile);
    return passed;
}

bool CheckSendingProfileQuietly(TSendingProfile profile)
{
    bool changed = false;
    return CheckSendingProfile(profile, false, changed);
}

ProfileTestMessage MakeProfileTestMessage(const TSendingProfile& profile)
{
    const QString product = ProductRegistry::kProduct;
    const int method = profile.GetSendingMethod();
    QStringList lines = {Format("Test message from %s", product), QString(),
                         Format("Profile: %s", profile.GetProfileName()),
                         Format("Sending Method: %s", SendingMethodName(method, "Unknown"))};
    if (method == MethodNumber(SendingMethod::Smtp))
        lines.append(Format("Server: %s", profile.SmtpSettings.Host));
    if (method == MethodNumber(SendingMethod::Outlook) && !profile.OutlookSendingSettings.SendUsingAccount.isEmpty())
        lines.append(Format("Account: %s", profile.OutlookSendingSettings.SendUsingAccount));
    return {.Subject = Format("%s test message using profile: %s", product, profile.GetProfileName()),
            .Body = lines.join("\r\n")};
}

bool SendProfileTestMessage(const TSendingProfile& profile)
{
    if (!CheckSendingProfileQuietly(profile))
        return false;
    // A server that cannot be reached is told in words that name the cause, before anything is asked.
    const int method = profile.GetSendingMethod();
    if ((method == MethodNumber(SendingMethod::Smtp) || method == MethodNumber(SendingMethod::AmazonSmtp)) &&
        !CheckSmtpConnectionWithProgress(profile.SmtpSettings))
        return false;
    const ProfileTestMessage message = MakeProfileTestMessage(profile);
    return dmMailSend().SendTestMessageText(profile, message.Subject, message.Body);
}
