#pragma once

#include "foundation/ini_file.h"
#include "foundation/settings/sending_settings.h"
#include "platform/date_time.h"

#include <QString>

// What holds sending back: at most so many recipients in a period of so many minutes (TSendingRestrictions), the
// daily quota of Amazon SES, and a daily blackout window on chosen weekdays. Every delivery path counts the
// recipients it sends here; the counters are shared by all tasks and methods and outlive the run.
//
// Methods are the effective sending methods as numbers; 0 stands for "not specified".

/// The daily blackout window, in which no sending starts.
struct TSendingTimeRestriction {
    bool Enabled = false;
    DateTime StartTime = DateTime::FromMSecs(6 * 3'600'000);  ///< Only the time of day counts.
    DateTime EndTime = DateTime::FromMSecs(18 * 3'600'000);
    QString Days = QStringLiteral("1111111");  ///< Monday first; a day is in the window unless its character is "0".
    bool AllowAutomated = false;               ///< Automated messages go out in the window all the same.

    /// A start or end that cannot be read gives the default times, with the window off.
    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// The quota of Amazon SES, with its own counter for a day from the period start.
struct TAmazonSendingLimits {
    int MaxRecipPerSecond = 1;
    int MaxRecipientsPerDay = 1000;
    int PeriodSentCount = 0;
    DateTime PeriodStart;
};

/// The program's one state of the limits: Instance<SendingLimits>(). The count restriction itself is the settings
/// record TSendingRestrictions.
struct SendingLimits {
    TSendingTimeRestriction TimeRestriction;
    TAmazonSendingLimits Amazon;
    DateTime PeriodStart;  ///< Of the count restriction's current period.
    int SentCountForPeriod = 0;
    /// Whether the built-in server obeys the count restriction and the window.
    bool SmtpServerBoundByISPLimits = false;
    /// Lets one send go past the count restriction and the window (never past the Amazon quota). Never stored.
    bool SendWithoutLimits = false;

    qint64 LastCounterWrite = -1;  ///< TickCount of the last write of the counters to the settings file.
    bool CountersPending = false;  ///< Counted since then.
};

/// With the other settings; the counters are part of them.
void LoadSendingLimits(const IniFile& ini);
void SaveSendingLimits(IniFile& ini);
/// Writes the counters to the settings file now, when anything was counted since they were last written. Counting
/// writes them at most once a second by itself, and at once when a limit is reached.
void FlushSendingCounters();
/// Both periods start afresh at the next count; used when the stored dates cannot be trusted.
void ClearSendingCounters();

bool IsMethodBoundByLimits(int method);
/// The end of the count restriction's period; with amazon and method 6, the later of that and the end of the
/// Amazon day.
DateTime SendingPeriodEnd(bool amazon, int method);
bool ExceededMaximumSendingCountForPeriod(int method);
/// 0 also when no limit applies.
int RecipientsRemainingForCurrentSendingPeriod(int method);
/// Counts recipients just sent; true while some remain in the period.
bool IncrementSendingCountForCurrentRestrictedPeriod(int method, int count);
/// The step behind the two before: counts, and tells what remains. True when nothing applies.
bool CountSendingForPeriod(int method, int count, int& remaining);
void ResetSendingPeriod();
void ResetAmazonPeriod();

/// The blackout window is in force now for the method.
bool IsTimeRestrictionActive(int method, bool automated);
/// The next end of the blackout window, today or tomorrow.
DateTime NextTimeRestrictionEnd();
bool IsSendingRestricted(int method);
/// Whether any restriction applies to the method at all.
bool IsSendingLimited(int method, bool automated);
/// When sending can go on, as a friendly date; defaultText when nothing holds it back.
QString SendingResumeTimeText(int method, const QString& defaultText);
QString SendingLimitsStatusText(bool amazon);

double AllowedHoursPerDay(const TSendingTimeRestriction& window);
int RestrictedDayCount(const TSendingTimeRestriction& window);
QString TimeRestrictionDescription(const TSendingTimeRestriction& window, bool detailed);
QString CountRestrictionDescription(const TSendingRestrictions& limit, const TSendingTimeRestriction& window,
                                    bool detailed);
QString SendingLimitDescription(const TSendingRestrictions& limit, const TSendingTimeRestriction& window,
                                bool detailed);
QString AmazonLimitDescription();

/// The seconds per recipient that the limits allow; for Amazon SES the tightest of its rate, its daily quota and the
/// count restriction.
double LimitSecondsPerRecipient(const TSendingRestrictions& limit, int method);

struct RemainingEstimate {
    int Sent = 0;
    int Total = 0;
    int Method = 0;
    double SecondsPerRecipient = 0;  ///< 0: the measured average of the method.
};
/// 0 when nothing is left, or when the window leaves no hour of the day to send in.
qint64 EstimateSecondsRemaining(const RemainingEstimate& estimate, const TSendingTimeRestriction& window,
                                const TSendingRestrictions& limit);
/// With the current window and count restriction; empty when there is no estimate.
QString TimeRemainingText(const RemainingEstimate& estimate);

/// "3 hours, 5 minutes", "2.5 days" with allowDays, "12 min., 4 sec." when brief.
QString DurationText(qint64 seconds, bool brief, bool allowDays);
