#include "app/setup_choices.h"
#include "foundation/settings/mail_program_settings.h"
#include "tests/support/program_test.h"

namespace {

constexpr int kNone = int(EmailSoftwareKind::None);
constexpr int kEudora = int(EmailSoftwareKind::Eudora);
constexpr int kOutlook = int(EmailSoftwareKind::Outlook);
constexpr int kNotChosen = int(EmailSoftwareKind::NotChosen);

using SetupChoicesTest = ProgramTest;

TEST_F(SetupChoicesTest, TheEmailSoftwareDecidesItsOwnRetrievalAndSendingChoices)
{
    using R = SetupRetrieval;
    using S = SetupSending;
    const struct {
        const char* what;
        int stored, chosen;
        R retrieval;
        S sending;
        R retrievalAfter;
        S sendingAfter;
    } cases[] = {
        {"a first run without e-mail software", kNotChosen, kNone, R::Pop, S::BuiltInServer, R::Pop, S::Smtp},
        {"no kind drops its retrieval", kNone, kNone, R::EmailSoftware, S::EmailSoftware, R::None, S::Smtp},
        {"no kind as before keeps the server", kNone, kNone, R::None, S::BuiltInServer, R::None, S::BuiltInServer},
        {"a new kind fills what was none", kNone, kEudora, R::None, S::None, R::EmailSoftware, S::EmailSoftware},
        {"a new kind keeps what was chosen", kNone, kEudora, R::Pop, S::Smtp, R::Pop, S::Smtp},
        {"the same kind changes nothing", kEudora, kEudora, R::None, S::None, R::None, S::None},
    };
    for (const auto& c : cases) {
        SetupChoices choices{
            .StoredEmailSoftware = c.stored, .EmailSoftware = c.chosen, .Retrieval = c.retrieval, .Sending = c.sending};
        AdjustToEmailSoftware(choices, {.EmailSoftware = true, .EmailSoftwareRetrieval = true});
        EXPECT_EQ(choices.Retrieval, c.retrievalAfter) << c.what;
        EXPECT_EQ(choices.Sending, c.sendingAfter) << c.what;
    }

    // What this machine cannot do is never chosen for the user.
    SetupChoices choices{.StoredEmailSoftware = kNone, .EmailSoftware = kEudora};
    AdjustToEmailSoftware(choices, {});
    EXPECT_EQ(choices.Retrieval, R::None);
    EXPECT_EQ(choices.Sending, S::None);

    // Outlook brings the store's folders; its Outbox sends only where msmtp has an account.
    SetupChoices outlook{.StoredEmailSoftware = kEudora,
                         .EmailSoftware = kOutlook,
                         .Retrieval = R::EmailSoftware,
                         .Sending = S::EmailSoftware};
    AdjustToEmailSoftware(outlook, {.EmailSoftware = true, .EmailSoftwareRetrieval = true, .Outlook = true});
    EXPECT_EQ(outlook.Retrieval, R::EmailSoftware);
    EXPECT_EQ(outlook.Sending, S::Smtp);
    EXPECT_EQ(RetrievalMethodOf(outlook), int(RetrievalMethod::OutlookFolder));
}

TEST_F(SetupChoicesTest, TheProfileKeepsItsNameUnlessSenderMethodOrServerChanged)
{
    SetupChoices choices{.EmailSoftware = kNone, .Sending = SetupSending::Smtp};
    choices.Profile.ProfileName = "Club mail";
    choices.Profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
    choices.Profile.Sender = MakeSmtpAddress("club@example.org", "Club");
    choices.Profile.SmtpSettings.Host = "smtp.example.org";
    choices.Sender = choices.Profile.Sender;
    choices.Smtp = choices.Profile.SmtpSettings;
    choices.Smtp.Port = 587;
    EXPECT_EQ(SetupProfile(choices).ProfileName, "Club mail") << "a new port is no new server";
    EXPECT_EQ(SetupProfile(choices).SmtpSettings.Port, 587);

    const struct {
        const char* what;
        std::function<void(SetupChoices&)> change;
    } changes[] = {
        {"sender", [](SetupChoices& c) { c.Sender.Name = "The Club"; }},
        {"method", [](SetupChoices& c) { c.Sending = SetupSending::BuiltInServer; }},
        {"server", [](SetupChoices& c) { c.Smtp.Host = "mail.example.org"; }},
    };
    for (const auto& [what, change] : changes) {
        SetupChoices changed = choices;
        change(changed);
        EXPECT_EQ(SetupProfile(changed).ProfileName, "") << what;
    }
}

}  // namespace
