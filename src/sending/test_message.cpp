// The test message of the new-message window and the sending-profile manager.

#include "compose/personalization.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/run_observer.h"
#include "sending/sending_profiles.h"
#include "sending/sms_gateway.h"

bool TdmMailSend::SendTestMessage(const TestMessage& test)
{
    TDeliverySettings& settings = Instance<TDeliverySettings>();
    const bool sms = test.Profile.GetSendingMethod() == MethodNumber(SendingMethod::Sms);
    // A test SMS goes to the last test number, else to the gateway's own reply number; a test message to the last
    // test address, else to the sender.
    QString& remembered = sms ? settings.TestSMSRecipient : settings.TestMessageRecipient;
    const QString fallback = !remembered.isEmpty() ? remembered
                             : sms                 ? Instance<TSmsHostSettings>().Sender
                                                   : test.Profile.Sender.GetDisplayText();
    const std::optional<QString> answer =
        PromptForText({.Caption = "Test Message",
                       .Label = sms ? "Specify a mobile number for your test message:"
                                    : "Specify a destination address for your test message:",
                       .Text = fallback});
    if (!answer || answer->trimmed().isEmpty())
        return false;
    remembered = answer->trimmed();
    const TSmtpAddress destination = TextToSmtpAddress(answer->trimmed());

    QStringList to = test.To;
    QStringList cc = test.Cc;
    QStringList bcc = test.Bcc;
    (test.RecipientField == 0 || sms ? to : test.RecipientField == 1 ? cc : bcc).append(destination.GetDisplayText());
    const QString name = destination.Name.isEmpty() ? QStringLiteral("TestFirstName TestLastName") : destination.Name;
    QStringList values;
    if (test.Personalized)
        GetPersonalizationFieldsForAddress(values, destination.GetAddress(), name, test.Tokens, true);

    if (!CheckInternetConnection(test.Profile.GetSendingMethod(), true))
        return false;
    Instance<SendingRunFlags>().HideErrorsForTask = false;
    bool sent = false;
    try {
        if (!PrepareDelivery({.RecipientCount = 1,
                              .To = to,
                              .Cc = cc,
                              .Bcc = bcc,
                              .Message = test.Message,
                              .Attachments = test.Attachments,
                              .Personalized = test.Personalized,
                              .Tokens = test.Tokens,
                              .Defaults = test.Defaults,
                              .DateFormat = test.DateFormat,
                              .DateCurrentYear = test.DateCurrentYear,
                              .Sender = test.Profile.Sender,
                              .LogFile = GetSettingsFolder() + "TestSend.txt",
                              .ProfileName = test.Profile.GetProfileName(),
                              .Method = test.Profile.GetSendingMethod()}))
            throw EError("Error initializing fields");
        FixedTo.clear();
        FixedCc.clear();
        FixedBcc.clear();
        To = to;
        Cc = cc;
        Bcc = bcc;
        sent = SendMail({.To = to,
                         .Cc = cc,
                         .Bcc = bcc,
                         .ConnectPerMessage = true,
                         .ErrorMode = 2,
                         .Sender = Sender,
                         .Profile = test.Profile,
                         .Attachments = Attachments,
                         .Message = test.Message});
    } catch (const EError& error) {
        ::ShowError(error.Message());
    }
    if (sent)
        ShowInformation("Sending of your test message has completed successfully!");
    return sent;
}

bool TdmMailSend::SendTestMessageText(const TSendingProfile& profile, const QString& subject, const QString& body)
{
    return SendTestMessage({.Profile = profile,
                            .Message = MakePlainVtMessage(
                                subject, body, CheckCharSetValid(Instance<TDeliverySettings>().OverrideCharSet))});
}
