#include "foundation/date_routines.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "sending/sending_layer_settings.h"
#include "sending/sending_limits.h"
#include "sending/sending_profile.h"
#include "tests/support/program_test.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kSmtp = MethodNumber(SendingMethod::Smtp);
constexpr int kServer = MethodNumber(SendingMethod::BuiltInSmtpServer);
constexpr int kSes = MethodNumber(SendingMethod::AmazonSes);
constexpr int kSms = MethodNumber(SendingMethod::Sms);

DateTime TimeOfDay(int hour, int minute = 0)
{
    return DateTime::FromMSecs((hour * 60 + minute) * 60'000LL);
}

class SendingLimitsTest : public ProgramTest {
protected:
    TSendingRestrictions& limit = Instance<TSendingRestrictions>();
    SendingLimits& state = Instance<SendingLimits>();

    void LimitTo(int maximum, int minutes, bool strict = false)
    {
        limit = {.CountRestrictionEnabled = true,
                 .CountRestrictionMaxRecipients = maximum,
                 .CountRestrictionPerMinutes = minutes,
                 .CountRestrictionStrictLimiting = strict};
    }

    void Window(int fromHour, int toHour, const char* days = "1111111", bool allowAutomated = false)
    {
        state.TimeRestriction = {.Enabled = true,
                                 .StartTime = TimeOfDay(fromHour),
                                 .EndTime = TimeOfDay(toHour),
                                 .Days = days,
                                 .AllowAutomated = allowAutomated};
    }
};

}  // namespace

TEST_F(SendingLimitsTest, TheCountHoldsUntilThePeriodFromItsStartHasPassed)
{
    for (const bool strict : {false, true}) {
        LimitTo(250, 60, strict);
        ClearSendingCounters();
        clock.Set(kTestTime);
        EXPECT_TRUE(IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 100));  // The period starts here.
        clock.Advance(30min);
        EXPECT_EQ(RecipientsRemainingForCurrentSendingPeriod(kSmtp), 150);
        EXPECT_FALSE(IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 150));
        EXPECT_TRUE(ExceededMaximumSendingCountForPeriod(kSmtp));
        EXPECT_TRUE(IsSendingRestricted(kSmtp));
        EXPECT_EQ(RecipientsRemainingForCurrentSendingPeriod(kSmtp), 0);

        // An hour after the start; with strict limiting an hour after the limit was reached.
        clock.Advance(31min);
        EXPECT_EQ(ExceededMaximumSendingCountForPeriod(kSmtp), strict) << strict;
        clock.Advance(30min);
        EXPECT_FALSE(ExceededMaximumSendingCountForPeriod(kSmtp)) << strict;
        EXPECT_TRUE(IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 1)) << strict;
        EXPECT_EQ(state.SentCountForPeriod, 1) << strict;
        EXPECT_EQ(state.PeriodStart, Now()) << strict;
    }
}

TEST_F(SendingLimitsTest, OnlyBoundMethodsCountAndSendNowGoesPastTheCountButNotTheQuota)
{
    LimitTo(10, 60);
    state.Amazon.MaxRecipientsPerDay = 10;
    const struct {
        int method;
        bool boundServer;
        bool counted;
    } cases[] = {{kSmtp, false, true}, {kSms, false, false}, {kServer, false, false}, {kServer, true, true}};
    for (const auto& c : cases) {
        ClearSendingCounters();
        state.SmtpServerBoundByISPLimits = c.boundServer;
        IncrementSendingCountForCurrentRestrictedPeriod(c.method, 10);
        EXPECT_EQ(ExceededMaximumSendingCountForPeriod(c.method), c.counted) << c.method << " " << c.boundServer;
        EXPECT_EQ(state.SentCountForPeriod, c.counted ? 10 : 0) << c.method << " " << c.boundServer;
    }

    ClearSendingCounters();
    IncrementSendingCountForCurrentRestrictedPeriod(kSes, 10);
    state.SendWithoutLimits = true;
    EXPECT_FALSE(ExceededMaximumSendingCountForPeriod(kSmtp));
    EXPECT_TRUE(ExceededMaximumSendingCountForPeriod(kSes));
}

TEST_F(SendingLimitsTest, TheAmazonQuotaIsUsedUpWhenTheCountReachesIt)
{
    state.Amazon.MaxRecipientsPerDay = 1000;
    // The count restriction is off, and yet its maximum keeps bounding what remains for the quota.
    limit.CountRestrictionMaxRecipients = 5000;
    EXPECT_TRUE(IncrementSendingCountForCurrentRestrictedPeriod(kSes, 999));
    EXPECT_FALSE(ExceededMaximumSendingCountForPeriod(kSes));
    EXPECT_EQ(RecipientsRemainingForCurrentSendingPeriod(kSes), 1);
    EXPECT_FALSE(IncrementSendingCountForCurrentRestrictedPeriod(kSes, 1));
    EXPECT_TRUE(ExceededMaximumSendingCountForPeriod(kSes));
    EXPECT_EQ(RecipientsRemainingForCurrentSendingPeriod(kSes), 0);
    EXPECT_FALSE(ExceededMaximumSendingCountForPeriod(kSmtp));

    clock.Advance(24h + 1min);
    EXPECT_FALSE(ExceededMaximumSendingCountForPeriod(kSes));
    EXPECT_EQ(RecipientsRemainingForCurrentSendingPeriod(kSes), 1000);
}

TEST_F(SendingLimitsTest, TheCountersOutliveTheRun)
{
    LimitTo(250, 60);
    IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 40);
    IncrementSendingCountForCurrentRestrictedPeriod(kSes, 5);
    // The second count came within a second of the first: it is written by the flush, or by the next count a
    // second later.
    FlushSendingCounters();

    const IniFile settings(GetSettingsIniFileName());
    EXPECT_EQ(IniReadInt(settings, "SendingRestrictions", "CountRestrictionSentCountForPeriod", 0), 45);
    EXPECT_EQ(IniReadInt(settings, "SendingRestrictions", "AmazonPeriodSentCount", 0), 5);

    ClearSendingCounters();
    LoadSendingLimits(settings);
    EXPECT_EQ(state.SentCountForPeriod, 45);
    EXPECT_EQ(state.PeriodStart, kTestTime);
    EXPECT_EQ(state.Amazon.PeriodSentCount, 5);

    // Reaching the limit writes at once.
    IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 205);
    EXPECT_EQ(IniFileReadInt(GetSettingsIniFileName(), "SendingRestrictions", "CountRestrictionSentCountForPeriod", 0),
              250);
}

TEST_F(SendingLimitsTest, TheWindowRunsPastMidnightOnTheDaysItStarts)
{
    // kTestTime is a Wednesday; the mask closes Wednesdays.
    const struct {
        int from, to;
        const char* days;
        DateTime now;
        bool active;
    } cases[] = {
        {22, 6, "1111111", DateTime(2025, 3, 12, 23, 0), true},
        {22, 6, "1111111", DateTime(2025, 3, 12, 3, 0), true},
        {22, 6, "1111111", DateTime(2025, 3, 12, 12, 0), false},
        {22, 6, "1101111", DateTime(2025, 3, 12, 23, 0), false},
        {22, 6, "1101111", DateTime(2025, 3, 12, 3, 0), true},  // Tuesday's window.
        {22, 6, "1101111", DateTime(2025, 3, 13, 3, 0), false},
        {9, 17, "1111111", DateTime(2025, 3, 12, 10, 30), true},
        {9, 17, "1111100", DateTime(2025, 3, 15, 10, 30), false},  // Saturday.
        {9, 17, "11111", DateTime(2025, 3, 15, 10, 30), true},     // A mask of another length closes every day.
    };
    for (const auto& c : cases) {
        Window(c.from, c.to, c.days);
        clock.Set(c.now);
        EXPECT_EQ(IsTimeRestrictionActive(kSmtp, false), c.active)
            << c.from << "-" << c.to << " " << c.days << " " << DateTimeToFileText(c.now).toStdString();
    }

    Window(22, 6, "1111111", true);
    clock.Set(DateTime(2025, 3, 12, 23, 0));
    EXPECT_EQ(NextTimeRestrictionEnd(), DateTime(2025, 3, 13, 6, 0));
    EXPECT_TRUE(IsSendingRestricted(kSmtp));
    EXPECT_FALSE(IsTimeRestrictionActive(kSmtp, true));
    EXPECT_FALSE(IsTimeRestrictionActive(kSms, false));
    clock.Set(DateTime(2025, 3, 13, 3, 0));
    EXPECT_EQ(NextTimeRestrictionEnd(), DateTime(2025, 3, 13, 6, 0));
    EXPECT_DOUBLE_EQ(AllowedHoursPerDay(state.TimeRestriction), 16);
    state.SendWithoutLimits = true;
    EXPECT_FALSE(IsSendingRestricted(kSmtp));
}

TEST_F(SendingLimitsTest, AWindowThatCannotBeReadIsOff)
{
    IniFile ini;
    ini.SetText("[SendingRestrictions]\nTimeRestrictionEnabled=True\nTimeRestrictionStartTime=21:30:00\n"
                "TimeRestrictionEndTime=late\nTimeRestrictionDays=0111110\n");
    TSendingTimeRestriction window;
    window.Load(ini);
    EXPECT_FALSE(window.Enabled);
    EXPECT_EQ(window.StartTime, TimeOfDay(6));
    EXPECT_EQ(window.EndTime, TimeOfDay(18));
    EXPECT_EQ(window.Days, "0111110");

    ini.WriteString("SendingRestrictions", "TimeRestrictionEndTime", "7:15 AM");
    window.Load(ini);
    EXPECT_TRUE(window.Enabled);
    EXPECT_EQ(window.StartTime, TimeOfDay(21, 30));
    EXPECT_EQ(window.EndTime, TimeOfDay(7, 15));

    // What is saved comes back.
    state.TimeRestriction = window;
    state.SmtpServerBoundByISPLimits = true;
    IniFile saved;
    SaveSendingLayerSettings(saved);
    state = SendingLimits();
    LoadSendingLayerSettings(saved);
    EXPECT_TRUE(state.TimeRestriction.Enabled);
    EXPECT_EQ(state.TimeRestriction.EndTime, TimeOfDay(7, 15));
    EXPECT_EQ(state.TimeRestriction.Days, "0111110");
    EXPECT_TRUE(state.SmtpServerBoundByISPLimits);
}

TEST_F(SendingLimitsTest, DescriptionsTellWhatTheLimitsLetThrough)
{
    const auto window = [](bool enabled, int from, int to, const char* days) {
        return TSendingTimeRestriction{
            .Enabled = enabled, .StartTime = TimeOfDay(from), .EndTime = TimeOfDay(to), .Days = days};
    };
    const auto count = [](int maximum, int minutes) {
        return TSendingRestrictions{.CountRestrictionEnabled = true,
                                    .CountRestrictionMaxRecipients = maximum,
                                    .CountRestrictionPerMinutes = minutes};
    };
    const struct {
        TSendingRestrictions limit;
        TSendingTimeRestriction window;
        const char* detailed;
        const char* brief;
    } cases[] = {
        {count(250, 60), window(false, 6, 18, "1111111"), "250/hour; 6,000/day", "250/hour"},
        {count(1000, 1440), window(true, 0, 8, "1111111"), "1,000/day", "1,000/day"},
        {count(100, 30), window(true, 0, 12, "1111100"), "200/hour; 2,400-4,800/day; 21,600/week", "200/hour"},
        {count(500, 2880), window(false, 6, 18, "1111111"), "500/2 days", "500/2 days"},
        {{}, window(true, 22, 6, "1111111"), "16 hours/day", "16 hours/day"},
        {{}, window(true, 22, 6, "1111100"), "16-24 hours/day, 128 hours/week", "128 hours/week"},
        {{}, window(true, 9, 9, "1111111"), "0 hours/day", "0 hours/day"},
        {{}, window(false, 9, 9, "1111111"), "24 hours/day", "24 hours/day"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendingLimitDescription(c.limit, c.window, true), c.detailed) << c.detailed;
        EXPECT_EQ(SendingLimitDescription(c.limit, c.window, false), c.brief) << c.detailed;
    }
}

TEST_F(SendingLimitsTest, TheEstimateStretchesOverTheHoursThatTheWindowLeaves)
{
    const TSendingTimeRestriction off;
    const TSendingTimeRestriction sixteenHours = {
        .Enabled = true, .StartTime = TimeOfDay(22), .EndTime = TimeOfDay(6), .Days = "1111111"};
    const TSendingTimeRestriction wholeDay = {
        .Enabled = true, .StartTime = TimeOfDay(9), .EndTime = TimeOfDay(9), .Days = "1111111"};
    const TSendingRestrictions perHour = {
        .CountRestrictionEnabled = true, .CountRestrictionMaxRecipients = 100, .CountRestrictionPerMinutes = 60};
    const struct {
        RemainingEstimate estimate;
        TSendingTimeRestriction window;
        TSendingRestrictions limit;
        qint64 seconds;
    } cases[] = {
        {{.Sent = 10, .Total = 10, .Method = kSmtp, .SecondsPerRecipient = 2}, off, {}, 0},
        {{.Sent = 0, .Total = 100, .Method = kSmtp, .SecondsPerRecipient = 2}, off, {}, 200},
        {{.Sent = 0, .Total = 1000, .Method = kSmtp, .SecondsPerRecipient = 2}, off, perHour, 36000},
        {{.Sent = 0, .Total = 1000, .Method = kSmtp, .SecondsPerRecipient = 2}, sixteenHours, perHour, 36000},
        // 20 hours of sending at 16 hours a day.
        {{.Sent = 0, .Total = 2000, .Method = kSmtp, .SecondsPerRecipient = 2}, sixteenHours, perHour, 108000},
        {{.Sent = 0, .Total = 2000, .Method = kSms, .SecondsPerRecipient = 2}, sixteenHours, perHour, 4000},
        {{.Sent = 0, .Total = 1000, .Method = kSmtp, .SecondsPerRecipient = 2}, wholeDay, perHour, 0},
        // The daily quota of 1000 is tighter than a rate of one a second.
        {{.Sent = 0, .Total = 10, .Method = kSes, .SecondsPerRecipient = 0.1}, off, {}, 864},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EstimateSecondsRemaining(c.estimate, c.window, c.limit), c.seconds)
            << c.estimate.Total << " " << c.estimate.Method;
}

TEST_F(SendingLimitsTest, DurationsReadInTheLargestUnits)
{
    const struct {
        qint64 seconds;
        bool brief, allowDays;
        const char* text;
    } cases[] = {
        {45, false, false, "45 seconds"},          {61, false, false, "1 minute, 1 second"},
        {125, true, false, "2 min., 5 sec."},      {660, false, false, "11 minutes"},
        {3720, false, false, "1 hour, 2 minutes"}, {7260, false, false, "2 hours, 1 minute"},
        {400000, false, false, "111 hours"},       {129600, false, true, "1.5 days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.seconds, c.brief, c.allowDays), c.text) << c.seconds;
}

TEST_F(SendingLimitsTest, TheStatusTellsWhatRemainsAndWhenSendingResumes)
{
    LimitTo(100, 60);
    IncrementSendingCountForCurrentRestrictedPeriod(kSmtp, 100);
    EXPECT_EQ(SendingResumeTimeText(kSmtp, "Pending"), FriendlyDateText(kTestTime + 60min));
    EXPECT_EQ(SendingResumeTimeText(kSms, "Pending"), "Pending");
    const QString status = SendingLimitsStatusText(false);
    EXPECT_TRUE(status.contains("Sending Limit Remaining: 0 of 100")) << status.toStdString();

    clock.Advance(2h);
    Window(10, 18, "1111111", true);
    EXPECT_EQ(SendingLimitsStatusText(false),
              "\r\nSending Limit Remaining: 100 of 100\r\nSending Status: Admin messages disabled until " +
                  FriendlyDateText(DateTime(2025, 3, 12, 18, 0)));
}
