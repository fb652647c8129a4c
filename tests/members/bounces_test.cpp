/*
 * Exercises how failed deliveries are counted against members. A report, or a mark set by hand, is
 * reduced to an address and a kind of failure; the member's BounceCount and LastBounce are
 * updated, a history row is written, and at the maximum the member is passed to the removed list
 * and deleted. The fixture sets the shared options first, and tests change them before the call
 * they affect. The later tests feed in whole messages of different layouts and read the outcome
 * from the member table and the history.
 */
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/last_error.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "members/bounces.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"

TEST(BounceTexts, PermanentFailuresAreToldFromFullMailboxes)
{
    // A full mailbox outweighs a permanent sign in the same text, so 5.1.1 and "no such user" lose
    // to it. The phrase "this user doesn't have a ... account" needs a short text in the gap: the
    // 11 characters of example.com pass, a 38-character domain does not. The word account must
    // also follow the phrase, as the last case shows.
    const struct {
        const char* text;
        bool permanent;
    } cases[] = {
        {"", false},
        {"550 5.1.1 <ann@example.org>: Recipient address rejected: User unknown", true},
        {"smtp; 550 no such user here", true},
        {"452 4.2.2 Mailbox is full 5.1.1", false},
        {"MAILBOX IS FULL and no such user", false},
        {"Quota exceeded", false},
        {"421 try again later", false},
        {"This user doesn't have a example.com account", true},
        {"this user doesn't have a very-long-domain-name-here.example.org account", false},
        {"account suspended: this user doesn't have a mailbox", false},
    };
    for (const auto& [text, permanent] : cases)
        EXPECT_EQ(IsPermanentFailureText(text), permanent) << text;

    EXPECT_EQ(BounceKindFromText("bounceremove"), BounceKind::RemoveAtOnce);
    EXPECT_EQ(BounceKindFromText("BOUNCEHARD"), BounceKind::Permanent);
    EXPECT_EQ(BounceKindFromText("Bounce"), BounceKind::Temporary);
}

class BouncesTest : public ListTest {
protected:
    TBounceOptions& options = Instance<TBounceOptions>();
    QStringList removed;

    BouncesTest()
    {
        // With these values one permanent failure counts 3 and reaches the maximum at once, while
        // temporary ones count 1 and need three, each at least 7 days after the last counted one.
        options.BounceMax = 3;
        options.HardBounceRatio = 3;
        options.BounceDays = 7;
        // A removed member goes to the removed list as undeliverable, just before its row goes.
        TestMemberHost::Use().AddToRemovedList = [this](int, const QString&, int reason, DateTime) {
            EXPECT_EQ(reason, 9);
            // The address comes from the current row of tblMain, so this records the right member
            // only while that member's row is current.
            removed << dm.tblMain.Get(Member::Email);
            return true;
        };
    }

    // Leaves the new row current, which a test below relies on when it edits LastBounce directly.
    void AddMember(const QString& email)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Post();
    }

    int BounceCountOf(const QString& email)
    {
        return static_cast<int>(
            dm.DBQV.QueryValue("SELECT BounceCount FROM qvn_main WHERE Email = ?", {email}).AsInteger());
    }

    QList<int> HistoryCodes()
    {
        QList<int> codes;
        for (dm.tblHistory.First(); !dm.tblHistory.Eof(); dm.tblHistory.Next())
            codes << dm.tblHistory.Get(History::HistoryCode);
        return codes;
    }

    // Goes in as a report and not as a mark set by hand, so the ignore period applies and an
    // address that no member has gives false.
    bool Bounce(BounceKind kind, DateTime date, const QString& email = "ann@example.org")
    {
        return ProcessBounce(kind, MakeSmtpAddress(email), "details", date, false);
    }
};

TEST_F(BouncesTest, APermanentFailureCountsTheHardRatioAndRemovesAtTheMaximum)
{
    AddMember("ann@example.org");
    // The kind is worked out from the text: 5.1.1 makes it permanent, and 0 + 3 reaches the
    // maximum of 3. Code 1999 records the failure and 2003 the removal that follows it.
    EXPECT_TRUE(MarkAddressUndeliverableByReport(MakeSmtpAddress("ann@example.org"), "550 5.1.1 unknown",
                                                 DateTime(2025, 3, 1)));
    EXPECT_EQ(removed, QStringList{"ann@example.org"});
    EXPECT_EQ(HistoryCodes(), (QList<int>{1999, 2003}));
}

TEST_F(BouncesTest, TemporaryFailuresCountOncePerIgnorePeriod)
{
    // Moves now past the dates used below. A later date counts as now, and the default clock
    // stands at 12 March, so the bounce of 15 March would be dated 4 days after that of 8 March
    // and ignored.
    clock.Set(DateTime(2025, 4, 1));
    AddMember("ann@example.org");
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2025, 3, 1)));
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2025, 3, 7)));  // 6 days later: ignored
    EXPECT_EQ(BounceCountOf("ann@example.org"), 1);
    // The period runs from the last counted failure, 1 March, and not from the ignored one of 7
    // March, which lies 1 day back.
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2025, 3, 8)));  // 7 days later: counted
    EXPECT_EQ(BounceCountOf("ann@example.org"), 2);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2025, 3, 15)));
    EXPECT_EQ(removed, QStringList{"ann@example.org"});
    // 2000 is a counted temporary failure, 2002 an ignored one and 2003 the removal, so ignored
    // reports leave a trace too.
    EXPECT_EQ(HistoryCodes(), (QList<int>{2000, 2002, 2000, 2000, 2003}));
    EXPECT_EQ(dm.tblHistory.RecordCount(), 5);
}

TEST_F(BouncesTest, WithoutAMaximumNobodyIsRemovedAndByHandTheIgnorePeriodDoesNotApply)
{
    options.BounceMax = -1;
    AddMember("ann@example.org");
    // Four marks with the same date would fall inside the 7 days, yet each one counts: 4 x 3 = 12.
    // Marks by hand have their own history code, 2008 for a permanent failure.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            MarkAddressUndeliverable(BounceKind::Permanent, MakeSmtpAddress("ann@example.org"), DateTime(2025, 3, 1)));
    EXPECT_EQ(BounceCountOf("ann@example.org"), 12);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(HistoryCodes(), (QList<int>{2008, 2008, 2008, 2008}));

    // By hand, an unknown address still returns true and is told through the last error and code
    // 2001; the same case as a report returns false.
    EXPECT_TRUE(MarkAddressUndeliverable(BounceKind::Temporary, MakeSmtpAddress("nobody@example.org"), {}));
    EXPECT_EQ(LastErrorText(), "E-mail address not found");
    EXPECT_EQ(HistoryCodes().last(), 2001);
    EXPECT_FALSE(Bounce(BounceKind::Temporary, {}, "other@example.org"));

    TestMemberHost::Use().Ignored = [](const TSmtpAddress& address) {
        return address.GetAddress().endsWith("example.org");
    };
    EXPECT_FALSE(Bounce(BounceKind::RemoveAtOnce, {}));
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(BouncesTest, EveryRecordOfADuplicatedAddressIsCountedAndRemoved)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    options.BounceMax = 2;
    AddMember("ann@example.org");
    AddMember("ANN@example.org");
    AddMember("bob@example.org");
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2025, 3, 1)));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main WHERE BounceCount = 1 AND LastBounce = '2025-03-01'")
                  .AsInteger(),
              2);
    EXPECT_TRUE(Bounce(BounceKind::RemoveAtOnce, DateTime(2025, 3, 20)));
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
}

TEST_F(BouncesTest, DeliveryStatusReportsCountEachFailedRecipientOnce)
{
    // No removal and no ignore period: with the period on, a second count for the same address and
    // date could be dropped by it, and Ann's total would not show that the report itself counts
    // her once.
    options.BounceMax = -1;
    options.BounceDays = 0;
    for (const char* member : {"ann@example.org", "bob@example.org", "cy@example.org", "dan@example.org"})
        AddMember(member);
    // Ann is named in two blocks and in both lines of one; Bob is only delayed and Cy was delivered; Dan's block
    // gives its Action before the recipient.
    const QString report = "Reporting-MTA: dns; mx.example.net\r\n"
                           "\r\n"
                           "Original-Recipient: rfc822;ann@example.org\r\n"
                           "Final-Recipient: rfc822; <ANN@example.org>\r\n"
                           "Action: failed\r\n"
                           "Status: 5.1.1\r\n"
                           "Diagnostic-Code: smtp; 550 5.1.1 User unknown\r\n"
                           "\r\n"
                           "Final-Recipient: rfc822;bob@example.org\r\n"
                           "Action: delayed\r\n"
                           "Diagnostic-Code: X-Postfix; mailbox is full\r\n"
                           "\r\n"
                           "Final-Recipient: rfc822;cy@example.org\r\n"
                           "Action: delivered (to mailbox)\r\n"
                           "\r\n"
                           "Action: failed\r\n"
                           "Final-Recipient: rfc822;dan@example.org\r\n"
                           "Diagnostic-Code: smtp; 452 4.2.2 Mailbox full\r\n"
                           "\r\n"
                           "Final-Recipient: rfc822;ann@example.org\r\n"
                           "Action: failed\r\n";
    EXPECT_TRUE(ProcessRfc3464Report(report, DateTime(2025, 3, 1)));
    // An unknown user is permanent and adds the ratio of 3; counted twice it would give 6. Dan's
    // full mailbox is temporary and adds 1.
    EXPECT_EQ(BounceCountOf("ann@example.org"), 3);
    EXPECT_EQ(BounceCountOf("bob@example.org"), 0);
    EXPECT_EQ(BounceCountOf("cy@example.org"), 0);
    EXPECT_EQ(BounceCountOf("dan@example.org"), 1);
    dm.tblHistory.First();
    EXPECT_EQ(dm.tblHistory.Get(History::Detail), "550 5.1.1 User unknown");
    EXPECT_EQ(dm.tblHistory.RecordCount(), 2);

    // A report whose recipients did not fail has been read all the same; one that names nobody has not.
    EXPECT_TRUE(ProcessRfc3464Report("Final-Recipient: rfc822;bob@example.org\r\nAction: delayed\r\n", {}));
    EXPECT_EQ(BounceCountOf("bob@example.org"), 0);
    EXPECT_FALSE(ProcessRfc3464Report("Action: failed\r\n", {}));
}

TEST_F(BouncesTest, ARecipientLineGivesItsAddressInEveryFormThatServersWrite)
{
    options.BounceMax = -1;
    options.BounceDays = 0;
    AddMember("ann@example.org");
    // The type before the semicolon may be missing, in capitals or other than rfc822. A display
    // name, angle brackets and a trailing comment are stripped, a folded line is joined with its
    // continuation, and an Original-Recipient is enough without a final one.
    const char* lines[] = {
        "Final-Recipient: RFC822; <ann@example.org>",
        "Final-Recipient: rfc822;\"Ann Smith\" <ann@example.org>",
        "Final-Recipient: ann@example.org",
        "Final-Recipient: <ann@example.org> (Ann Smith)",
        "Final-Recipient: LOCAL;ann@example.org",
        "Final-Recipient: rfc822; ann@example.org (Ann Smith)",
        "Final-Recipient: rfc822;\r\n\t<ann@example.org>",
        "Original-Recipient: rfc822;ann@example.org",
    };
    // These reports carry no diagnostic text, so each failure is temporary and adds 1. A line that
    // could not be read would leave the total behind for the lines after it as well.
    int expected = 0;
    for (const char* line : lines) {
        EXPECT_TRUE(ProcessRfc3464Report(QString(line) + "\r\nAction: failed\r\n", DateTime(2025, 3, 1))) << line;
        EXPECT_EQ(BounceCountOf("ann@example.org"), ++expected) << line;
    }
}

TEST_F(BouncesTest, AStatusPartThatNamesNobodyLeavesTheReportToTheServersOwnWords)
{
    options.BounceMax = -1;
    options.BounceDays = 0;
    AddMember("ann@example.org");
    AddMember("bob@example.org");
    // The report part holds no recipient, so the body is read instead. The two indented lines
    // under Ann's address become one detail text, and the address on the From line is not taken
    // for a recipient.
    const UndeliverableMessage message{
        .Subject = "Undeliverable: News",
        .Body = "Your message did not reach the following recipient(s):\r\n\r\n"
                "ann@example.org on 3/11/2025 10:12 AM\r\n"
                "    The e-mail account does not exist.\r\n"
                "    <mx.example.net #5.1.1>\r\n\r\nFrom: bob@example.org\r\n",
        .ReportText = "Reporting-MTA: dns; mx.example.net\r\nArrival-Date: Tue, 11 Mar 2025 10:12:03 +0100\r\n",
        .Date = DateTime(2025, 3, 11)};
    EXPECT_TRUE(ProcessUndeliverableMessage(message));
    EXPECT_EQ(BounceCountOf("ann@example.org"), 3);
    EXPECT_EQ(BounceCountOf("bob@example.org"), 0);
    dm.tblHistory.First();
    EXPECT_EQ(dm.tblHistory.Get(History::Detail), "The e-mail account does not exist. <mx.example.net #5.1.1>");
}

TEST_F(BouncesTest, AReportDatedAfterNowCountsAsDatedNow)
{
    options.BounceMax = -1;
    options.BounceDays = 0;
    AddMember("ann@example.org");
    EXPECT_TRUE(Bounce(BounceKind::Temporary, DateTime(2038, 1, 1)));
    EXPECT_TRUE(Bounce(BounceKind::Temporary, kTestTime));
    EXPECT_EQ(BounceCountOf("ann@example.org"), 2);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT LastBounce FROM qvn_main").AsString(), "2025-03-12");
    EXPECT_EQ(HistoryCodes(), (QList<int>{2000, 2000}));

    // A date in the future that a list already holds ends today.
    AddMember("bob@example.org");
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::LastBounce, DateTime(2038, 1, 1));
    dm.tblMain.Post();
    EXPECT_TRUE(Bounce(BounceKind::Temporary, kTestTime, "bob@example.org"));
    EXPECT_EQ(BounceCountOf("bob@example.org"), 1);
}

TEST_F(BouncesTest, AQuotedOriginalIsSeenOnlyWithinTheFirst61Lines)
{
    options.BounceMax = -1;
    AddMember("ann@example.org");
    // The marker's line is blankLines + 4: the opening line, the blanks, the address, the reason,
    // then the marker. So 57 gives 61 and 58 gives 62.
    const auto body = [](int blankLines) {
        return QString("This message was created automatically.\r\n") + QString("\r\n").repeated(blankLines) +
               "<ann@example.org>:\r\nmailbox unavailable\r\n--- Original message follows.\r\n";
    };
    EXPECT_TRUE(ProcessQuotedOriginalReport(body(57), DateTime(2025, 3, 1)));  // marker on line 61
    EXPECT_EQ(BounceCountOf("ann@example.org"), 3);
    // Dated 20 March but taken as the clock's 12 March, this is 11 days after the first report and
    // outside the 7-day period, so the unchanged count comes from the missed marker.
    EXPECT_FALSE(ProcessQuotedOriginalReport(body(58), DateTime(2025, 3, 20)));  // line 62
    EXPECT_EQ(BounceCountOf("ann@example.org"), 3);
}

TEST_F(BouncesTest, TheUnknownLayoutCountsAddressesAndMemberReferences)
{
    options.BounceMax = -1;
    AddMember("ann@example.org");
    AddMember("bob@example.org");
    const UndeliverableMessage postmasters{.Subject = "Undelivered",
                                           .Body = "From postmaster@example.net and MAILER-DAEMON@example.net"};
    EXPECT_TRUE(ExtractEmailsInUnknownUndeliverableMessage(postmasters));
    EXPECT_TRUE(HistoryCodes().isEmpty());

    const QStringList to{"ann@example.org"};
    // UID15002 is Bob, the second member added, so he is counted without his address being in the
    // text; UID99 matches nobody. The message holds a pointer to the list of recipients, which
    // must outlive it.
    const UndeliverableMessage message{.Subject = "Failure",
                                       .Body = "Could not deliver to UID15002 or ann@example.org; UID99 is unknown",
                                       .Date = DateTime(2025, 3, 1),
                                       .To = &to};
    EXPECT_TRUE(ProcessUndeliverableMessage(message));
    EXPECT_EQ(BounceCountOf("ann@example.org"), 1);
    EXPECT_EQ(BounceCountOf("bob@example.org"), 1);

    options.ProcessUnknownUndeliverableMessages = false;
    EXPECT_FALSE(ProcessUndeliverableMessage(message));
}

TEST_F(BouncesTest, ReportsAreRecognisedBySenderReportOrSubject)
{
    // The subject stays a plain Hello, so each true result rests on one sign alone: the report
    // text, the sender's address or the sender's display name.
    EXPECT_TRUE(IsMailFailureMessage("Hello", "Final-Recipient: rfc822;a@x.org", {}));
    EXPECT_TRUE(IsMailFailureMessage("Hello", {}, MakeSmtpAddress("mailer-daemon@mx.example.org")));
    EXPECT_TRUE(IsMailFailureMessage("Hello", {}, MakeSmtpAddress("x@y.org", "Remote Mail Delivery System")));
    EXPECT_FALSE(IsMailFailureMessage("Hello", {}, MakeSmtpAddress("ann@example.org")));
}
