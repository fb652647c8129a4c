/*
 * Checks the rules a new message follows before it is sent: how recipients are split over e-mails,
 * which header field they go in, what the window says about them, and which member filters a
 * mailing affects. The tests call free functions and compare their return values with fixed
 * results. Several of those functions read shared settings through Instance besides their
 * arguments, so a test writes the settings it depends on first and writes them again when a later
 * check needs another value.
 */
#include "foundation/files.h"
#include "foundation/settings/sending_settings.h"
#include "members/member_filters.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/new_message.h"
#include "sending/sending_limits.h"
#include "sending/sending_profile.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

class NewMessageRules : public ProgramTest {};

TEST_F(NewMessageRules, RecipientsPerMessageFollowTheMethodAndTheRecipientCount)
{
    const int ses = MethodNumber(SendingMethod::AmazonSes);
    const int smtp = MethodNumber(SendingMethod::Smtp);
    // Each row is one call and its result. With a limit of 30, 25 recipients get one e-mail each,
    // while 31 fall back to the window's 49. A window value of 80 is cut to 50 through AmazonSes
    // but stays 80 through Smtp.
    const struct {
        int windowValue, method, total, individualizeMax, expected;
    } cases[] = {
        {49, smtp, 1, 0, 1},                                                   // a single recipient
        {49, smtp, 25, 30, 1},                                                 // few enough to individualize
        {49, smtp, 31, 30, 49}, {49, ses, 100, 0, 49}, {80, ses, 100, 0, 50},  // the service's maximum
        {80, smtp, 100, 0, 80},
    };
    for (const auto& [windowValue, method, total, individualizeMax, expected] : cases) {
        // The limit is not an argument: the function reads it from the settings, so it has to be
        // written before each call or the row would be tested with the previous row's limit.
        Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount = individualizeMax;
        EXPECT_EQ(EffectiveRecipientsPerMessage(windowValue, method, total), expected)
            << windowValue << " " << method << " " << total << " " << individualizeMax;
    }
}

TEST_F(NewMessageRules, SeveralRecipientsGoWhereTheSettingSaysExceptThroughTheBuiltInServer)
{
    const int smtp = MethodNumber(SendingMethod::Smtp);
    // The same setting gives Cc for ten recipients and To for one, so the count decides before the
    // setting does. The built-in server overrides the setting even for ten.
    Instance<TDeliverySettings>().SendField = 1;
    EXPECT_EQ(EffectiveRecipientField(10, smtp), RecipientField::Cc);
    EXPECT_EQ(EffectiveRecipientField(1, smtp), RecipientField::To);
    EXPECT_EQ(EffectiveRecipientField(10, MethodNumber(SendingMethod::BuiltInSmtpServer)), RecipientField::To);
    Instance<TDeliverySettings>().SendField = 7;
    EXPECT_EQ(EffectiveRecipientField(10, smtp), RecipientField::Bcc);
}

TEST_F(NewMessageRules, TheWindowsTextsSayWhatTheMessageIs)
{
    // A started e-mail counts as a whole one: 1201 / 49 is 24.5, shown as 25. The flag passed as
    // true adds "Approx." in front.
    EXPECT_EQ(RecipientSummaryText(1201, true, 49),
              " Approx. 1,201 Unique Recipients,  49 Recip. per E-mail,  25 E-mails");
    // Zero recipients per message must give 0 e-mails instead of a division by zero.
    EXPECT_EQ(RecipientSummaryText(3, false, 0), " 3 Unique Recipients,  0 Recip. per E-mail,  0 E-mails");

    EXPECT_EQ(MessageHeading({}), "Untitled - Message");
    EXPECT_EQ(MessageHeading({.Subject = "News", .CharSet = "utf-8", .LoadedHtml = true}),
              "News - Message (utf-8, Loaded HTML)");
    // A subject of 70 characters is cut to 57 plus three dots, 60 in total. The notes in brackets
    // appear when there is something to say, so the empty message above has none.
    EXPECT_EQ(MessageHeading({.Subject = QString(70, 'a'), .SourcePreservation = false}),
              QString(57, 'a') + "... - Message (Custom HTML)");

    EXPECT_EQ(AttachmentStatusText(0, 0), "");
    // Singular and plural are chosen for each count on its own, and a count of zero drops its
    // part, comma included.
    EXPECT_EQ(AttachmentStatusText(1, 2), "1 Attachment, 2 Embedded Images");
    EXPECT_EQ(AttachmentStatusText(3, 0), "3 Attachments");
    // Sizes below one kilobyte still show as 1 KB, unlike the statistics further down, which write
    // "<1 KB".
    EXPECT_EQ(MessageSizeText(200, ""), "1 KB");
    EXPECT_EQ(MessageSizeText(2048, "1 Attachment"), "2 KB (1 Attachment)");
}

TEST_F(NewMessageRules, TheStatisticsListTheFilesTheTotalsAndTheNotes)
{
    // The statistics are given a path and no size for the picture, so a file of 3000 bytes has to
    // exist on disk for its line to show one.
    const QString picture = Path("logo.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    // The rate in the note follows from this value: 3600 seconds in an hour / 2 = 1,800
    // recipients.
    Instance<TAverageDeliveryTimes>().Smtp = 2;

    // Worked through: 500 bytes of text and 3000 of attachments make 3500 per message; 10
    // recipients at 3 each need 4 messages; 4 * 3500 = 14000 in total.
    const QStringList lines = MessageStatistics({.Html = true,
                                                 .TextBytes = 500,
                                                 .Pictures = {picture},
                                                 .Attachments = {Path("gone.pdf"), "/files/%FirstName%.pdf"},
                                                 .AttachmentBytes = 3000,
                                                 .RecipientTotal = 10,
                                                 .RecipientsPerMessage = 3,
                                                 .Method = MethodNumber(SendingMethod::Smtp)});
    // A bar separates a label from its value, and some lines start with "^". The path with
    // %FirstName% gets no "File Missing!" although no such file was created, because its name
    // still holds a token.
    const QStringList head = {"Message Text:|<1 KB",
                              "",
                              "Embedded Images:",
                              "     logo.png|" + StatisticsSizeText(3000),
                              "",
                              "Attachments:",
                              "^     gone.pdf|File Missing!",
                              "     %FirstName%.pdf",
                              "",
                              "^Total Message Size:|" + StatisticsSizeText(3500),
                              "",
                              "",
                              "Unique Recipients (Estimated):|10",
                              "Message Count (Estimated):|4",
                              "^Total Delivery Size:|" + StatisticsSizeText(14000),
                              "",
                              "",
                              "",
                              "Note:"};
    // Stops the test here if lines are missing; the index head.size() used below would otherwise
    // run past the end of the list.
    ASSERT_GE(lines.size(), head.size() + 1);
    EXPECT_EQ(lines.mid(0, head.size()), head);
    EXPECT_EQ(lines[head.size()], "  \u2022  Previously you have sent at a rate of 1,800 recipients/hour");

    // Without a recipient or a measured rate nothing is estimated, and a plain message lists no pictures.
    Instance<TAverageDeliveryTimes>().Smtp = 0;
    // With no recipients the list ends at the recipient line: message count, delivery size and
    // note are left out. The empty attachment list still gets its heading, with "None" below.
    const QStringList plain = MessageStatistics({.TextBytes = 2048, .Method = MethodNumber(SendingMethod::Smtp)});
    EXPECT_EQ(plain, (QStringList{"Message Text:|" + StatisticsSizeText(2048), "", "Attachments:", "     None", "",
                                  "^Total Message Size:|" + StatisticsSizeText(2048), "", "",
                                  "Unique Recipients (Estimated):|0"}));
    EXPECT_EQ(StatisticsSizeText(2 * 1024 * 1024), SizeText(2 * 1024 * 1024));
}

TEST_F(NewMessageRules, TheFiltersOfRecentMailingsGoOffAfterANewMailing)
{
    // Asks about each filter kind by number and collects the names, so the expected list depends
    // on the order of the kinds as well as on the answers. A kind that newly reacts to a mailing
    // makes this comparison fail.
    QStringList changed;
    for (int kind = 0; kind < kMemberFilterKindCount; ++kind)
        if (MailingChangesMemberFilter(kind))
            changed << GetMemberFilterName(kind);
    EXPECT_EQ(changed, (QStringList{"Have never been emailed", "Were emailed the last message",
                                    "Were emailed the last message (excluding undeliverable)",
                                    "Were emailed in the last:", "Have been sent multiple messages:"}));
}

}  // namespace
