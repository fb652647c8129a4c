// The Amazon SES page of the sending-profile editor on its own: what it shows of the keys, the verified address and
// the program's sending limits, and its questions to the tests' SES server.

#include "platform/program_state.h"
#include "sending/amazon_ses_client.h"
#include "sending/sending_limits.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/amazon_settings_frame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The member frame is built before the constructor body runs, so the limits of 2 a second and 800
// a day are set on an already existing frame. The tests that expect these two numbers therefore
// rely on the frame reading the limits later than its own construction.
class AmazonSettingsFrameTest : public ProgramTest {
protected:
    AmazonSettingsFrameTest()
    {
        TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
        limits.MaxRecipPerSecond = 2;
        limits.MaxRecipientsPerDay = 800;
    }

    TfraAmazonSettings frame;
};

TEST_F(AmazonSettingsFrameTest, TheVerifiedAddressShowsNoneUnlessItIsAnAddressAndTheReplyAddress)
{
    const struct {
        const char* stored;
        const char* reply;
        const char* shown;
    } cases[] = {
        {"news@example.org", "", "news@example.org"},
        {"news", "", "None"},
        {"", "", "None"},
        {"news@example.org", "NEWS@example.org", "news@example.org"},
        {"news@example.org", "other@example.org", "None"},
    };
    for (const auto& [stored, reply, shown] : cases) {
        frame.SetAmazonSettings({"AKIDEXAMPLE12", "secret-key-1234", stored});
        // One frame serves all the rows, and a reply address stays set until it is replaced. The
        // rows without one must therefore come first: after the NEWS row, a row with an empty
        // reply would be judged against that earlier address.
        if (*reply)
            frame.SetReplyAddress(MakeSmtpAddress(reply));
        EXPECT_EQ(frame.edtVerifiedAddress->text(), shown) << stored << " / " << reply;
        // "None" is display text only; the settings hand back an empty address in its place.
        EXPECT_EQ(frame.GetAmazonSettings(false).LastVerifiedSenderAddress,
                  QString(shown) == "None" ? QString() : QString(shown))
            << stored << " / " << reply;
    }
}

TEST_F(AmazonSettingsFrameTest, TheLimitsAreTheProgramsAndAreStoredOnlyWhenAsked)
{
    frame.SetAmazonSettings({"AKIDEXAMPLE12", "secret-key-1234", ""});
    EXPECT_EQ(frame.spnEmailsPerSec->value(), 2);
    EXPECT_EQ(frame.spnEmailsPerDay->value(), 800);
    frame.spnEmailsPerSec->setValue(9);
    frame.spnEmailsPerDay->setValue(20'000);
    // A reference to the program's own limits, so the expectations below read what is stored at
    // that moment and not a copy.
    const TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
    // With false the keys are returned but the edited 9 and 20,000 stay in the spin boxes. The
    // call further down uses the default argument, which also writes both into the shared limits.
    const TAmazonApiSettings kept = frame.GetAmazonSettings(false);
    EXPECT_EQ(limits.MaxRecipPerSecond, 2);
    EXPECT_EQ(kept.AccessKeyId, "AKIDEXAMPLE12");
    EXPECT_EQ(kept.SecretAccessKey, "secret-key-1234");
    frame.GetAmazonSettings();
    EXPECT_EQ(limits.MaxRecipPerSecond, 9);
    EXPECT_EQ(limits.MaxRecipientsPerDay, 20'000);
}

TEST_F(AmazonSettingsFrameTest, KeysOfElevenCharactersAreRefusedAndTwelvePass)
{
    // Each refused row has one key of eleven characters and one of twelve, so the notice can only
    // be about the short one. The last row has two of twelve, and its null notice stands for no
    // prompt and a true result.
    const struct {
        const char* id;
        const char* secret;
        const char* notice;
    } cases[] = {
        {"AKIDEXAMPLE", "0123456789ab", "You do not appear to have specified a valid Access Key ID."},
        {"AKIDEXAMPLE1", "0123456789a", "You do not appear to have specified a valid Secret Access Key."},
        {"AKIDEXAMPLE1", "0123456789ab", nullptr},
    };
    for (const auto& [id, secret, notice] : cases) {
        frame.SetAmazonSettings({id, secret, ""});
        if (notice)
            prompts.Expect(notice);
        EXPECT_EQ(frame.CheckAmazonKeys(false), notice == nullptr) << id << " / " << secret;
    }
}

TEST_F(AmazonSettingsFrameTest, WithVerificationAnUnverifiedReplyAddressIsVerifiedNowOrLeftForLater)
{
    frame.SetAmazonSettings({"AKIDEXAMPLE12", "secret-key-1234", "news@example.org"});
    frame.SetReplyAddress(MakeSmtpAddress("news@example.org"));
    EXPECT_TRUE(frame.CheckAmazonKeys(true)) << "verified already";

    // The prompt comes even when the reply address is empty. Answering Yes then gives false, as
    // there is nothing to send for verification, while No in the next step gives true and leaves
    // the address unverified.
    frame.SetReplyAddress({});
    prompts.Expect("You have not verified your current reply address.", Answer::Yes);
    EXPECT_FALSE(frame.CheckAmazonKeys(true)) << "no reply address to verify";
    frame.SetReplyAddress(MakeSmtpAddress("other@example.org"));
    prompts.Expect("You have not verified your current reply address.", Answer::No);
    EXPECT_TRUE(frame.CheckAmazonKeys(true)) << "the settings are kept; a send asks again";
    EXPECT_EQ(frame.edtVerifiedAddress->text(), "None");
}

/// The same against the tests' SES server, which knows one pair of keys.
class AmazonServiceFrameTest : public AmazonSettingsFrameTest {
protected:
    // The server has to run before its certificate file and URL can be read, and both are in place
    // before a test makes its first request. If the start fails, ASSERT_EQ leaves SetUp and
    // GoogleTest skips the test body, so no test uses the box pointer while it is null.
    void SetUp() override
    {
        servers = std::make_unique<MailServers>(Path("servers"), MailServerSet{.Ses = true});
        ASSERT_EQ(servers->Error(), "");
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        Instance<AmazonSesState>().ConfiguredUrl = servers->SesUrl();
        frame.SetAmazonSettings({kSesTestAccessKeyId, kSesTestSecretAccessKey, ""});
        frame.SetReplyAddress(MakeSmtpAddress("news@example.org", "News"));
        box = std::make_unique<WindowDriver>(frame);
    }

    /// "Action status" of every request that the server took.
    QStringList Requests() const
    {
        QStringList lines;
        for (const SesServerRequest& request : servers->SesRequests())
            lines.append(request.Action + ' ' + QString::number(request.Status));
        return lines;
    }

    // Members of the derived class are destroyed before those of the base and in reverse order:
    // first the driver, then the servers, and last the frame that the driver was built on.
    std::unique_ptr<MailServers> servers;
    std::unique_ptr<WindowDriver> box;
};

TEST_F(AmazonServiceFrameTest, VerifyingSendsTheRequestOnceAndThenFindsTheAddressVerified)
{
    prompts.Expect("Your sender address has now been sent to Amazon.");
    box->Click("btnVerifyAddress");
    EXPECT_EQ(frame.edtVerifiedAddress->text(), "news@example.org");
    EXPECT_EQ(Requests(), QStringList({"ListVerifiedEmailAddresses 200", "VerifyEmailAddress 200"}));
    EXPECT_EQ(servers->SesRequests().value(1).Parameters.value("EmailAddress"), "news@example.org");
    box->SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/amazon_settings_frame.png");

    // Setting an empty address makes the frame forget the result, so the next click has to ask
    // again. This time the list contains the address, which adds a single request: 2 + 1 = 3.
    frame.SetAmazonSettings({kSesTestAccessKeyId, kSesTestSecretAccessKey, ""});
    prompts.Expect("The email address, news@example.org, has been verified by Amazon.");
    box->Click("btnVerifyAddress");
    EXPECT_EQ(frame.edtVerifiedAddress->text(), "news@example.org");
    EXPECT_EQ(Requests().size(), 3) << "nothing more is requested for a verified address";
}

TEST_F(AmazonServiceFrameTest, AFailedRequestIsReportedAndChangesNothing)
{
    // The key ID is the one the server knows, and the secret is long enough to pass the length
    // check, so the refusal comes from the server as status 403.
    frame.SetAmazonSettings({kSesTestAccessKeyId, "not-the-secret-key", ""});
    // Shown once: the service is not asked again after its first refusal.
    prompts.Expect("An error was encountered connecting to Amazon SES: ");
    box->Click("btnVerifyAddress");
    EXPECT_EQ(frame.edtVerifiedAddress->text(), "None");
    EXPECT_EQ(Requests(), QStringList({"ListVerifiedEmailAddresses 403"}));

    prompts.Expect("An error was encountered connecting to Amazon SES: ");
    box->Click("btnCheckSendingLimits");
    EXPECT_EQ(frame.spnEmailsPerSec->value(), 2);
    EXPECT_EQ(frame.spnEmailsPerDay->value(), 800);

    // Keys too short to be keys never reach the service.
    frame.SetAmazonSettings({"AKIDEXAMPLE", kSesTestSecretAccessKey, ""});
    prompts.Expect("You do not appear to have specified a valid Access Key ID.");
    box->Click("btnVerifyAddress");
    // One refused request from the verify button and one from the limits button make two; the
    // click with the short key added none.
    EXPECT_EQ(Requests().size(), 2);
}

TEST_F(AmazonServiceFrameTest, TheQuotaBecomesTheLimitsOnlyWhenTheUserSaysYes)
{
    // Verifying first gives the quota report below an address to list.
    prompts.Expect("Your sender address has now been sent to Amazon.");
    box->Click("btnVerifyAddress");
    // No comes first, while the boxes still hold 2 and 800. After a Yes they would show 14 and
    // 50,000, and a No could not be seen to leave the old values alone.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        prompts.Expect("Do you want use the sending limits?", answer);
        box->Click("btnCheckSendingLimits");
        EXPECT_EQ(prompts.Shown.last().toStdString(), "Your Amazon SES Sending Restrictions:\r\n\r\n"
                                                      "Daily Sending Limit: 50,000 recipients (Sent: 0)\r\n"
                                                      "Max Sending Rate: 14 / Second\r\n"
                                                      "Verified Sending Addresses: news@example.org\r\n\r\n"
                                                      "Do you want use the sending limits?");
        const bool yes = answer == Answer::Yes;
        EXPECT_EQ(frame.spnEmailsPerSec->value(), yes ? 14 : 2);
        EXPECT_EQ(frame.spnEmailsPerDay->value(), yes ? 50'000 : 800);
    }
    // Yes fills only the spin boxes; the shared limits keep their 2 because the settings were not
    // fetched with storing.
    EXPECT_EQ(Instance<SendingLimits>().Amazon.MaxRecipPerSecond, 2) << "stored only with the profile";
}

}  // namespace
