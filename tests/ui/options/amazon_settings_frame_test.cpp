// The Amazon SES page of the sending-profile editor on its own: what it shows of the keys, the verified address and
// the program's sending limits, and its questions to the tests' SES server.

#include "platform/program_state.h"
#include "sending/sending_limits.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/amazon_settings_frame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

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
        if (*reply)
            frame.SetReplyAddress(MakeSmtpAddress(reply));
        EXPECT_EQ(frame.edtVerifiedAddress->text(), shown) << stored << " / " << reply;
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
    const TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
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

TEST_F(AmazonSettingsFrameTest, WithVerificationAnUnverifiedReplyAddressMustBeVerifiedNow)
{
    frame.SetAmazonSettings({"AKIDEXAMPLE12", "secret-key-1234", "news@example.org"});
    frame.SetReplyAddress(MakeSmtpAddress("news@example.org"));
    EXPECT_TRUE(frame.CheckAmazonKeys(true)) << "verified already";

    frame.SetReplyAddress({});
    prompts.Expect("You have not verified your current reply address.", Answer::Yes);
    EXPECT_FALSE(frame.CheckAmazonKeys(true)) << "no reply address to verify";
    frame.SetReplyAddress(MakeSmtpAddress("other@example.org"));
    prompts.Expect("You have not verified your current reply address.", Answer::No);
    EXPECT_FALSE(frame.CheckAmazonKeys(true));
}

}  // namespace
