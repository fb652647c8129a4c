#pragma once

#include "foundation/ini_file.h"
#include "platform/clock.h"
#include "platform/date_time.h"

// When mail is retrieved by itself, and when the daily tasks run.

struct TAutoCheckingSettings {
    static constexpr DateTime kDefaultDailyTime = DateTime::FromMSecs(3 * 3'600'000);

    bool AutoChecking = false;  ///< Automatic retrieval is on.
    int AutoCheckingFrequency = 60;
    bool IgnoreHours = false;
    DateTime IgnoreHoursFrom;  ///< Times of day.
    DateTime IgnoreHoursTo;
    DateTime AutomatedDailyProcessingTime = kDefaultDailyTime;  ///< The time of day of the daily tasks.
    quint16 SecondsToPauseAfterActivity = 30;
    int LastDailyTaskProcessing = 0;  ///< The day number of the last daily run.

    /// Whether the time of day of now lies strictly inside the ignored hours, which may span midnight.
    bool IsInIgnoreHours(DateTime now = Now()) const;
    int GetSecondsUntilDailyProcessing(DateTime now = Now()) const;

    /// Ignored hours whose switch or times cannot be read are off; an unreadable daily time is 03:00.
    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// Seconds from now until the daily tasks are due at the given time of day, given the day of the last run: at least
/// 1, and 1 when the tasks are overdue or the last run is more than two days old.
int SecondsUntilDailyProcessing(int lastDay, DateTime time, DateTime now);
