#include "foundation/settings/auto_checking_settings.h"

#include "foundation/settings/setting_keys.h"

namespace {

using AC = TAutoCheckingSettings;
const SettingKey<AC> kAutoCheckingKeys[] = {
    {"MessageChecking", "AutoChecking", &AC::AutoChecking},
    {"MessageChecking", "AutoCheckingFrequency", &AC::AutoCheckingFrequency},
    {"MessageChecking", "IgnoreHours", &AC::IgnoreHours},
    {"MessageChecking", "IgnoreHoursFrom", &AC::IgnoreHoursFrom, KeyForm::TimeOfDay},
    {"MessageChecking", "IgnoreHoursTo", &AC::IgnoreHoursTo, KeyForm::TimeOfDay},
    {"MessageChecking", "AutomatedDailyProcessingTime", &AC::AutomatedDailyProcessingTime, KeyForm::TimeOfDay},
    {"AutoProcessing", "SecondsToPauseAfterActivity", &AC::SecondsToPauseAfterActivity},
    {"AutoProcessing", "LastDailyTaskProcessing", &AC::LastDailyTaskProcessing},
};

qint64 TimeOfDayMSecs(DateTime moment)
{
    return moment.MSecs() - moment.StartOfDay().MSecs();
}

}  // namespace

bool TAutoCheckingSettings::IsInIgnoreHours(DateTime now) const
{
    if (!IgnoreHours)
        return false;
    const qint64 time = TimeOfDayMSecs(now);
    const qint64 from = TimeOfDayMSecs(IgnoreHoursFrom);
    const qint64 to = TimeOfDayMSecs(IgnoreHoursTo);
    if (from < to)
        return from < time && time < to;
    return time > from || time < to;
}

int TAutoCheckingSettings::GetSecondsUntilDailyProcessing(DateTime now) const
{
    return SecondsUntilDailyProcessing(LastDailyTaskProcessing, AutomatedDailyProcessingTime, now);
}

void TAutoCheckingSettings::Load(const IniFile& ini)
{
    const UnreadKeys unread = LoadKeys<AC>(ini, *this, kAutoCheckingKeys, AC{});
    // Ignoring hours that cannot be told would hold back retrieval for no one knows how long.
    if (unread.contains("IgnoreHours") || unread.contains("IgnoreHoursFrom") || unread.contains("IgnoreHoursTo"))
        IgnoreHours = false;
}

void TAutoCheckingSettings::Save(IniFile& ini) const
{
    SaveKeys<AC>(ini, *this, kAutoCheckingKeys);
}

int SecondsUntilDailyProcessing(int lastDay, DateTime time, DateTime now)
{
    const int today = now.DayNumber();
    const bool done = lastDay >= today;
    const bool stale = lastDay < now.AddDays(-2).DayNumber();
    const DateTime target =
        DateTime::FromMSecs(qint64(today) * DateTime::kMSecsPerDay + TimeOfDayMSecs(time)).AddDays(done ? 1 : 0);
    if (stale || target < now)
        return 1;
    const qint64 seconds = qRound64(double((target - now).count()) / 1000.0);
    return seconds == 0 ? 1 : int(seconds);
}
