#include "sending/sending_limits.h"

#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kAmazonSes = MethodNumber(SendingMethod::AmazonSes);
constexpr qint64 kCounterWriteIntervalMs = 1000;

using TR = TSendingTimeRestriction;
const SettingKey<TR> kWindowKeys[] = {
    {"SendingRestrictions", "TimeRestrictionEnabled", &TR::Enabled},
    {"SendingRestrictions", "TimeRestrictionStartTime", &TR::StartTime, KeyForm::TimeOfDay},
    {"SendingRestrictions", "TimeRestrictionEndTime", &TR::EndTime, KeyForm::TimeOfDay},
    {"SendingRestrictions", "TimeRestrictionDays", &TR::Days},
    {"SendingRestrictions", "TimeRestrictionAllowAutomated", &TR::AllowAutomated},
};

using AL = TAmazonSendingLimits;
const SettingKey<AL> kAmazonQuotaKeys[] = {
    {"SendingRestrictions", "AmazonMaxRecipPerSecond", &AL::MaxRecipPerSecond},
    {"SendingRestrictions", "AmazonMaxRecipientsPerDay", &AL::MaxRecipientsPerDay},
};
const SettingKey<AL> kAmazonCounterKeys[] = {
    {"SendingRestrictions", "AmazonPeriodSentCount", &AL::PeriodSentCount},
    {"SendingRestrictions", "AmazonPeriodStart", &AL::PeriodStart},
};

using SL = SendingLimits;
const SettingKey<SL> kCounterKeys[] = {
    {"SendingRestrictions", "CountRestrictionPeriodStart", &SL::PeriodStart},
    {"SendingRestrictions", "CountRestrictionSentCountForPeriod", &SL::SentCountForPeriod},
};
const SettingKey<SL> kSwitchKeys[] = {
    {"Servers", "SmtpServerBoundByISPLimits", &SL::SmtpServerBoundByISPLimits},
};

SendingLimits& Limits()
{
    return Instance<SendingLimits>();
}

const TSendingRestrictions& CountLimit()
{
    return Instance<TSendingRestrictions>();
}

/// The count restriction holds for the method now.
bool CountLimitHolds(int method)
{
    return IsMethodBoundByLimits(method) && CountLimit().IsActive() && !Limits().SendWithoutLimits;
}

void SaveCounters(IniFile& ini)
{
    SaveKeys<SL>(ini, Limits(), kCounterKeys);
    SaveKeys<AL>(ini, Limits().Amazon, kAmazonCounterKeys);
}

/// The counters must survive a run that is killed, or a restart would send past the limit.
void NoteCountersChanged(bool limitReached)
{
    SendingLimits& limits = Limits();
    limits.CountersPending = true;
    if (limitReached || limits.LastCounterWrite < 0 || TickCount() - limits.LastCounterWrite >= kCounterWriteIntervalMs)
        FlushSendingCounters();
}

DateTime TimeOfDay(DateTime moment)
{
    return DateTime::FromMSecs(moment.MSecs() - moment.StartOfDay().MSecs());
}

/// The window's length in days; equal times stand for the whole day.
double WindowLengthInDays(const TSendingTimeRestriction& window)
{
    const double start = TimeOfDay(window.StartTime).Days();
    const double end = TimeOfDay(window.EndTime).Days();
    return start < end ? end - start : 1 - start + end;
}

/// The recipients that the count restriction lets through in so many hours, and the per-hour text where the period
/// is an hour or less.
qint64 RecipientsWithinHours(const TSendingRestrictions& limit, double hours, QString* perHourText)
{
    const double maximum = limit.CountRestrictionMaxRecipients;
    const double minutes = limit.CountRestrictionPerMinutes;
    if (minutes > 60) {
        double periods = hours * 60 / minutes;
        if (periods > 0 && periods < 1)
            periods = 1;
        return std::llround(maximum * periods);
    }
    const qint64 perHour = std::llround(maximum * 60 / minutes);
    if (perHourText)
        *perHourText = Format("%s/hour", FormatThousands(perHour));
    return std::llround(hours * perHour);
}

QString Friendly(DateTime moment)
{
    return FriendlyDateText(moment);
}

}  // namespace

// Settings

void TSendingTimeRestriction::Load(const IniFile& ini)
{
    const UnreadKeys unread = LoadKeys<TR>(ini, *this, kWindowKeys, TR{});
    Days = Days.left(7);
    if (unread.contains("TimeRestrictionStartTime") || unread.contains("TimeRestrictionEndTime")) {
        const TR defaults;
        StartTime = defaults.StartTime;
        EndTime = defaults.EndTime;
        Enabled = false;
    }
}

void TSendingTimeRestriction::Save(IniFile& ini) const
{
    SaveKeys<TR>(ini, *this, kWindowKeys);
}

void LoadSendingLimits(const IniFile& ini)
{
    SendingLimits& limits = Limits();
    limits.TimeRestriction.Load(ini);
    LoadKeys<AL>(ini, limits.Amazon, kAmazonQuotaKeys, AL{});
    LoadKeys<AL>(ini, limits.Amazon, kAmazonCounterKeys, AL{});
    LoadKeys<SL>(ini, limits, kCounterKeys, SL{});
    LoadKeys<SL>(ini, limits, kSwitchKeys, SL{});
    limits.CountersPending = false;
}

void SaveSendingLimits(IniFile& ini)
{
    SendingLimits& limits = Limits();
    limits.TimeRestriction.Save(ini);
    SaveKeys<AL>(ini, limits.Amazon, kAmazonQuotaKeys);
    SaveKeys<SL>(ini, limits, kSwitchKeys);
    SaveCounters(ini);
}

void FlushSendingCounters()
{
    SendingLimits& limits = Limits();
    if (!limits.CountersPending)
        return;
    IniFile ini(GetSettingsIniFileName());
    SaveCounters(ini);
    if (!ini.UpdateFile()) {
        AddToDebugLog("FlushSendingCounters", "Cannot write %s", ini.FileName());
        return;
    }
    limits.CountersPending = false;
    limits.LastCounterWrite = TickCount();
}

void ClearSendingCounters()
{
    SendingLimits& limits = Limits();
    limits.PeriodStart = {};
    limits.SentCountForPeriod = 0;
    limits.Amazon.PeriodStart = {};
    limits.Amazon.PeriodSentCount = 0;
}

// Counting

bool IsMethodBoundByLimits(int method)
{
    if (method == MethodNumber(SendingMethod::BuiltInSmtpServer))
        return Limits().SmtpServerBoundByISPLimits;
    return method != MethodNumber(SendingMethod::Sms);
}

DateTime SendingPeriodEnd(bool amazon, int method)
{
    const SendingLimits& limits = Limits();
    const DateTime end = limits.PeriodStart + std::chrono::minutes(CountLimit().CountRestrictionPerMinutes);
    if (amazon && method == kAmazonSes)
        return std::max(end, limits.Amazon.PeriodStart.AddDays(1));
    return end;
}

bool ExceededMaximumSendingCountForPeriod(int method)
{
    const SendingLimits& limits = Limits();
    const TSendingRestrictions& limit = CountLimit();
    bool exceeded = CountLimitHolds(method) && limits.SentCountForPeriod >= limit.CountRestrictionMaxRecipients &&
                    Now() < SendingPeriodEnd(false, method);
    if (!exceeded && method == kAmazonSes) {
        // The quota is used up once the count reaches it: the recipient after the last allowed one never goes out.
        exceeded = Now() < SendingPeriodEnd(true, kAmazonSes) &&
                   limits.Amazon.PeriodSentCount >= limits.Amazon.MaxRecipientsPerDay;
        AddToDebugLog("ExceededMaximumSendingCountForPeriod", "Bound by Amazon: %s", exceeded);
    }
    if (limit.IsActive() && !limits.SendWithoutLimits) {
        if (!IsMethodBoundByLimits(method))
            AddToDebugLog("ExceededMaximumSendingCountForPeriod", "Method not bound");
        else if (DebugLogEnabled())
            AddToDebugLog("ExceededMaximumSendingCountForPeriod", "Recipients Remaining: %d / %d (Ends: %s): %s",
                          limits.SentCountForPeriod, limit.CountRestrictionMaxRecipients,
                          DateTimeToIsoText(SendingPeriodEnd(false, method)), exceeded);
    }
    return exceeded;
}

bool CountSendingForPeriod(int method, int count, int& remaining)
{
    remaining = 0;
    const TSendingRestrictions& limit = CountLimit();
    if (!IsMethodBoundByLimits(method) || (!limit.IsActive() && method != kAmazonSes))
        return true;

    SendingLimits& limits = Limits();
    const DateTime now = Now();
    if (now > SendingPeriodEnd(false, method))
        ResetSendingPeriod();
    if (method == kAmazonSes && now > limits.Amazon.PeriodStart.AddDays(1))
        ResetAmazonPeriod();

    limits.SentCountForPeriod += count;
    if (method == kAmazonSes)
        limits.Amazon.PeriodSentCount += count;

    remaining = limit.CountRestrictionMaxRecipients - limits.SentCountForPeriod;
    if (method == kAmazonSes)
        remaining = std::min(remaining, limits.Amazon.MaxRecipientsPerDay - limits.Amazon.PeriodSentCount);
    if (limit.CountRestrictionStrictLimiting && remaining <= 0)
        limits.PeriodStart = now;

    const char* tag =
        count > 0 ? "IncrementSendingCountForCurrentRestrictedPeriod" : "RecipientsRemainingForCurrentSendingPeriod";
    AddToDebugLog(tag, "Recipients Remaining: %s (%d) -  %d / %d", remaining > 0, remaining, limits.SentCountForPeriod,
                  limit.CountRestrictionMaxRecipients);
    if (method == kAmazonSes)
        AddToDebugLog(tag, "Amazon Recipients Remaining: %d / %d", limits.Amazon.PeriodSentCount,
                      limits.Amazon.MaxRecipientsPerDay);
    if (count > 0)
        NoteCountersChanged(remaining <= 0);
    return remaining > 0;
}

int RecipientsRemainingForCurrentSendingPeriod(int method)
{
    int remaining = 0;
    CountSendingForPeriod(method, 0, remaining);
    if (remaining < 0) {
        AddToDebugLog("RecipientsRemainingForCurrentSendingPeriod", "ERROR Invalid Remaining Count: %d", remaining);
        remaining = 0;
    }
    return remaining;
}

bool IncrementSendingCountForCurrentRestrictedPeriod(int method, int count)
{
    int remaining = 0;
    return CountSendingForPeriod(method, count, remaining);
}

void ResetSendingPeriod()
{
    Limits().SentCountForPeriod = 0;
    Limits().PeriodStart = Now();
}

void ResetAmazonPeriod()
{
    Limits().Amazon.PeriodSentCount = 0;
    Limits().Amazon.PeriodStart = Now();
}

// The window

bool IsTimeRestrictionActive(int method, bool automated)
{
    const SendingLimits& limits = Limits();
    const TSendingTimeRestriction& window = limits.TimeRestriction;
    if (!IsMethodBoundByLimits(method) || !window.Enabled || limits.SendWithoutLimits ||
        (automated && window.AllowAutomated))
        return false;
    return IsInTimeWindow(window.Days, Now(), window.StartTime, window.EndTime);
}

DateTime NextTimeRestrictionEnd()
{
    const DateTime now = Now();
    const DateTime endToday = now.StartOfDay() + (TimeOfDay(Limits().TimeRestriction.EndTime) - DateTime());
    return endToday > now ? endToday : endToday.AddDays(1);
}

bool IsSendingRestricted(int method)
{
    return ExceededMaximumSendingCountForPeriod(method) ||
           (Limits().TimeRestriction.Enabled && IsTimeRestrictionActive(method, false));
}

bool IsSendingLimited(int method, bool automated)
{
    const bool bound = method == 0 || IsMethodBoundByLimits(method);
    const TSendingTimeRestriction& window = Limits().TimeRestriction;
    const bool windowHolds = window.Enabled && !(automated && window.AllowAutomated);
    return bound && (CountLimit().IsActive() || windowHolds);
}

QString SendingResumeTimeText(int method, const QString& defaultText)
{
    if (method == 0)
        method = Instance<TSendingProfiles>().GetSendingMethod(SendingRole::Automated);
    const DateTime now = Now();
    const std::optional<DateTime> periodEnd =
        ExceededMaximumSendingCountForPeriod(method) ? std::optional(SendingPeriodEnd(true, method)) : std::nullopt;
    const std::optional<DateTime> windowEnd = Limits().TimeRestriction.Enabled && IsTimeRestrictionActive(method, false)
                                                  ? std::optional(NextTimeRestrictionEnd())
                                                  : std::nullopt;
    if (windowEnd && *windowEnd > now && (!periodEnd || *windowEnd > *periodEnd))
        return Friendly(*windowEnd);
    if (periodEnd && *periodEnd > now)
        return Friendly(*periodEnd);
    return defaultText;
}

QString SendingLimitsStatusText(bool amazon)
{
    const SendingLimits& limits = Limits();
    const TSendingRestrictions& limit = CountLimit();
    const DateTime now = Now();
    QString text;
    if (amazon) {
        const int maximum = limits.Amazon.MaxRecipientsPerDay;
        if (now > SendingPeriodEnd(true, kAmazonSes))
            text += Format("\r\nAmazon Limit Remaining: %d of %d", maximum, maximum);
        else
            text += Format("\r\nAmazon Limit Period: %s to %s", Friendly(limits.Amazon.PeriodStart),
                           Friendly(limits.Amazon.PeriodStart.AddDays(1))) +
                    Format("\r\nAmazon Limit Remaining: %d of %d", std::max(0, maximum - limits.Amazon.PeriodSentCount),
                           maximum);
    }
    if (limit.IsActive()) {
        const int maximum = limit.CountRestrictionMaxRecipients;
        if (now > SendingPeriodEnd(false, 0))
            text += Format("\r\nSending Limit Remaining: %d of %d", maximum, maximum);
        else
            text +=
                Format("\r\nSending Limit Period: %s to %s", Friendly(limits.PeriodStart),
                       Friendly(SendingPeriodEnd(false, 0))) +
                Format("\r\nSending Limit Remaining: %d of %d", RecipientsRemainingForCurrentSendingPeriod(0), maximum);
    }
    const TSendingTimeRestriction& window = limits.TimeRestriction;
    if (window.Enabled) {
        if (IsTimeRestrictionActive(0, false))
            text += Format(window.AllowAutomated ? "\r\nSending Status: Admin messages disabled until %s"
                                                 : "\r\nSending Status: Disabled until %s",
                           Friendly(NextTimeRestrictionEnd()));
        else
            text += "\r\nSending Status: Enabled";
    }
    return text;
}

// Descriptions

double AllowedHoursPerDay(const TSendingTimeRestriction& window)
{
    return window.Enabled ? 24 - 24 * WindowLengthInDays(window) : 24;
}

int RestrictedDayCount(const TSendingTimeRestriction& window)
{
    return window.Enabled ? static_cast<int>(window.Days.count(u'1')) : 7;
}

QString TimeRestrictionDescription(const TSendingTimeRestriction& window, bool detailed)
{
    const double hours = AllowedHoursPerDay(window);
    const int days = RestrictedDayCount(window);
    const qint64 hoursPerWeek = std::llround(days * hours + (168 - days * 24));
    if (days == 7)
        return Format("%s hours/day", FormatDecimals(1, true, hours));
    if (days == 0)
        return Format("%s hours/day", 24);
    if (detailed)
        return Format("%s-%d hours/day, %d hours/week", FormatDecimals(1, true, hours), 24, hoursPerWeek);
    return Format("%d hours/week", hoursPerWeek);
}

QString CountRestrictionDescription(const TSendingRestrictions& limit, const TSendingTimeRestriction& window,
                                    bool detailed)
{
    if (!limit.IsActive())
        return {};
    if (limit.CountRestrictionPerMinutes > 1440)
        return Format("%s/%s days", FormatThousands(limit.CountRestrictionMaxRecipients),
                      FormatDecimals(1, true, limit.CountRestrictionPerMinutes / 1440.0));

    const int days = RestrictedDayCount(window);
    QString hourText;
    const qint64 perRestrictedDay = RecipientsWithinHours(limit, AllowedHoursPerDay(window), &hourText);
    const qint64 perOtherDay = days == 7 ? perRestrictedDay : RecipientsWithinHours(limit, 24, nullptr);
    const QString dayText = perRestrictedDay == perOtherDay
                                ? Format("%s/day", FormatThousands(perRestrictedDay))
                                : Format("%s-%s/day", FormatThousands(perRestrictedDay), FormatThousands(perOtherDay));
    const QString weekText =
        days < 7 ? Format("%s/week", FormatThousands(days * perRestrictedDay + perOtherDay * (7 - days))) : QString();
    if (!detailed)
        return hourText.isEmpty() ? dayText : hourText;
    return JoinNonEmpty(JoinNonEmpty(hourText, dayText, u"; "), weekText, u"; ");
}

QString SendingLimitDescription(const TSendingRestrictions& limit, const TSendingTimeRestriction& window, bool detailed)
{
    return limit.IsActive() ? CountRestrictionDescription(limit, window, detailed)
                            : TimeRestrictionDescription(window, detailed);
}

QString AmazonLimitDescription()
{
    return Format("%s/day", FormatThousands(Limits().Amazon.MaxRecipientsPerDay));
}

// Estimates

double LimitSecondsPerRecipient(const TSendingRestrictions& limit, int method)
{
    double seconds =
        limit.IsActive() ? limit.CountRestrictionPerMinutes * 60.0 / limit.CountRestrictionMaxRecipients : 0;
    if (method == kAmazonSes) {
        const TAmazonSendingLimits& amazon = Limits().Amazon;
        if (amazon.MaxRecipPerSecond > 0)
            seconds = std::max(seconds, 1.0 / amazon.MaxRecipPerSecond);
        if (amazon.MaxRecipientsPerDay > 0)
            seconds = std::max(seconds, 86400.0 / amazon.MaxRecipientsPerDay);
    }
    return seconds;
}

qint64 EstimateSecondsRemaining(const RemainingEstimate& estimate, const TSendingTimeRestriction& window,
                                const TSendingRestrictions& limit)
{
    if (estimate.Sent == estimate.Total)
        return 0;
    const double perRecipient = estimate.SecondsPerRecipient != 0
                                    ? estimate.SecondsPerRecipient
                                    : Instance<TAverageDeliveryTimes>().GetForMethod(estimate.Method);
    const bool bound = IsMethodBoundByLimits(estimate.Method);
    const qint64 left = estimate.Total - estimate.Sent;
    qint64 seconds = 0;
    if ((bound && limit.IsActive()) || estimate.Method == kAmazonSes)
        seconds = std::llround(left * LimitSecondsPerRecipient(limit, estimate.Method));
    seconds = std::max(seconds, std::llround(left * perRecipient));

    if (bound && window.Enabled && seconds > 0) {
        const qint64 allowedPerDay = std::llround(AllowedHoursPerDay(window) * 3600);
        // A window that closes the whole day leaves no time to send in: there is nothing to estimate.
        if (allowedPerDay <= 0)
            return 0;
        if (seconds > allowedPerDay)
            seconds = std::llround(static_cast<double>(seconds) / allowedPerDay * 86400);
    }
    return seconds;
}

QString TimeRemainingText(const RemainingEstimate& estimate)
{
    const qint64 seconds = EstimateSecondsRemaining(estimate, Limits().TimeRestriction, CountLimit());
    return seconds > 0 ? DurationText(seconds, false, true) : QString();
}

QString DurationText(qint64 seconds, bool brief, bool allowDays)
{
    if (allowDays && seconds > 86400)
        return Format("%s days", FormatDecimals(1, false, seconds / 86400.0));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    const auto unit = [brief](qint64 count, const char* one, const char* many, const char* shortForm) {
        if (brief)
            return Format(shortForm, count);
        return count == 1 ? QString(one) : Format(many, count);
    };
    const QString minutesText = unit(minutes, "1 minute", "%d minutes", "%d min.");
    const QString secondsText = unit(rest, "1 second", "%d seconds", "%d sec.");
    if (hours >= 100)
        return Format("%d hours", hours);
    if (hours >= 2)
        return Format("%d hours, %s", hours, minutesText);
    if (hours == 1)
        return "1 hour, " + minutesText;
    if (minutes >= 10)
        return minutesText;
    if (minutes == 0)
        return secondsText;
    return minutesText + ", " + secondsText;
}
