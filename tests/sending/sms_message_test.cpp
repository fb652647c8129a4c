#include "sending/sms_message.h"
#include "tests/support/program_test.h"

namespace {

class SmsMessageRules : public ProgramTest {};

TEST_F(SmsMessageRules, TheSubjectIsTheTrimmedTextOnOneLine)
{
    const struct {
        const char* text;
        const char* subject;
    } cases[] = {
        {"  Hello  ", "Hello"},
        {"\r\n\nLine one\r\nLine two\nthree\rfour\n\n", "Line one  Line two  three  four"},
        {" \n \r\n ", ""},
    };
    for (const auto& [text, subject] : cases)
        EXPECT_EQ(SmsSubject(text), subject) << text;
    const TVtMessage message = MakeSmsMessage("\n Meet at 8\nBring %FirstName% \n");
    EXPECT_EQ(message.Subject, "Meet at 8  Bring %FirstName%");
    EXPECT_EQ(message.Body, "Meet at 8\nBring %FirstName%");
    EXPECT_FALSE(message.HTML);

    EXPECT_EQ(SmsCaption(" \n"), "Untitled - SMS");
    EXPECT_EQ(SmsCaption(QString(70, 'a')), QString(57, 'a') + "... - SMS");
    EXPECT_EQ(SmsCharacterText(1200, 160), "Characters: 1,200/160");
    EXPECT_EQ(SmsRecipientCountText(1500, true, SmsRecipientSource::Members), " Approx. 1,500 Recipients");
    EXPECT_EQ(SmsRecipientCountText(12, false, SmsRecipientSource::FileOrList), " 12 Recipients");
    EXPECT_EQ(SmsRecipientCountText(3, false, SmsRecipientSource::Members),
              " 3 Recipients (with mobile phone numbers)");
}

TEST_F(SmsMessageRules, TheStatisticsEstimatePostsOnlyForOneTextForAll)
{
    EXPECT_EQ(SmsStatistics({.Text = "Sale {today}", .RecipientCount = 95, .RecipientsPerPost = 10}),
              (QStringList{"Message:|Sale {today}", "Length:|14 Characters", "", "Recipients (Estimated):|95",
                           "Posts (Estimated):|10"}));
    // Personalized, each recipient gets a post of his own; one recipient per post says nothing new.
    EXPECT_EQ(
        SmsStatistics({.Text = "Hi %FirstName%", .RecipientCount = 95, .Personalized = true, .RecipientsPerPost = 10})
            .size(),
        4);
    EXPECT_EQ(SmsStatistics({.Text = "Hi", .RecipientCount = 95, .RecipientsPerPost = 1}).size(), 4);

    const QStringList noted =
        SmsStatistics({.Text = "Hi", .RecipientCount = 30, .RecipientsPerPost = 1, .SecondsPerRecipient = 2});
    ASSERT_EQ(noted.size(), 9);
    EXPECT_EQ(noted[7], "Note:");
    EXPECT_TRUE(noted[8].startsWith("• Previously we have taken about 1 minute")) << noted[8].toStdString();
    EXPECT_TRUE(noted[8].endsWith("to deliver SMS messages to 30 recipients"));
    EXPECT_EQ(SmsStatistics({.Text = "Hi", .RecipientCount = 20, .SecondsPerRecipient = 2}).size(), 4)
        << "no note for a few recipients";
}

}  // namespace
