#pragma once

#include "platform/date_time.h"

#include <QString>

#include <memory>

/// Five counters of membership events. On the sending totals the same slots hold the automated, administrator and
/// members' messages, the responses and the returned messages.
struct TStatisticCounts {
    qint32 Movement = 0;
    qint32 Subscribes = 0;
    qint32 Unsubscribes = 0;
    qint32 Deletes = 0;
    qint32 Bounces = 0;

    void AddMovement(int count) { Movement += count; }
    void SubtractMovement(int count) { Movement -= count; }
    void AddSubscribes(int count) { Subscribes += count; }
    void AddUnsubscribes(int count) { Unsubscribes += count; }
    void AddDeletes(int count) { Deletes += count; }
    void AddBounces(int count) { Bounces += count; }
    void AddAdminSent(int count) { Subscribes += count; }
    void AddMemberSent(int count) { Unsubscribes += count; }
    void AddAutomatedSent(int count) { Movement += count; }
    void AddResponses(int count) { Deletes += count; }
    void Clear() { *this = TStatisticCounts(); }

    QString SubscribesText() const;
    QString UnsubscribesText() const;
    QString BouncesText() const;
    /// With "+" before growth.
    QString MovementText() const;
    QString AdminSentText() const;
    QString MemberSentText() const;
    QString AutomatedSentText() const;
    /// The three kinds of sent messages together.
    QString TotalText() const;

    bool operator==(const TStatisticCounts&) const = default;
};

/// The statistics group numbers of the whole list and of the daily sending totals.
inline constexpr int kWholeListStatistics = -1;
inline constexpr int kSendingStatistics = -99;

/// Kinds of membership events.
enum MembershipEvent : int { Subscribe = 1, Unsubscribe = -1, Bounce = 9, Delete = -9, DayCheck = -123 };
/// Kinds of sending events.
enum SendingEvent : int { AdminSent = 1, MemberSent = 2, AutomatedSent = 3, ReturnedSent = 9, Responses = 11 };

/// One statistics row waiting to be written.
struct TPendingStatistics {
    DateTime Date = DateTime::FromMSecs(-DateTime::kMSecsPerDay);  ///< Day -1: empty.
    int GroupID = 0;
    TStatisticCounts Counts;
    /// How much the group's membership changed with these events. Unlike Movement this also counts the events that
    /// are counted without movement, such as a deletion, so that a total carried along inside a transaction stays
    /// the group's true size.
    int SizeChange = 0;

    bool IsEmpty() const { return Date.MSecs() < 0; }
    void Clear() { *this = TPendingStatistics(); }
};

/// The counters that the windows show: the main window's panels of the last seven days, and the current mail
/// retrieval run. A change of the weekly counts tells the MemberHost.
struct StatisticDisplayCounts {
    TStatisticCounts WeeklyMembership;
    TStatisticCounts WeeklySending;
    TStatisticCounts RetrievalRun;
};
StatisticDisplayCounts& DisplayCounts();
/// Adds to the membership movement of the weekly panels and of the retrieval run.
void AddDisplayedMovement(int count);

/// Empties the pending rows and the group information cache; when a list is opened.
void ResetPendingStatistics();
/// Counts a membership event for the whole list and, unless groupId is -1, for the group. A date of 0, in the future
/// or out of range counts for now. Any other kind than the four events only brings the pending rows to the date.
void AddMembershipStatistic(int kind, int groupId, bool withMovement = true, DateTime date = {});
void AddSendingStatistic(int kind, int count, DateTime date = {});
/// Makes sure that today's row of the whole list exists with today's totals.
void CheckStatisticsDayChange();
/// Writes the pending rows; before a commit, when the list is saved or closed, and when the caches are refreshed.
void SavePendingStatistics();

/// The sums of today and the days - 1 days before it. The group text is a group ID, a comma list of them, empty for
/// the whole list or "_Send_Stats_" for the sending totals.
TStatisticCounts GetRecentStatistics(const QString& groupText, int days);
/// The sums of one group from the day days days ago to today, from a grouped query that stays open for the other
/// groups until the group information is invalidated.
TStatisticCounts GroupStatisticsForLastXDays(int groupId, int days);
/// Closes that query.
void CloseGroupStatisticsQuery();

/// The pending rows and the displayed counts as they are at its making, to be put back when the writes whose
/// events they counted are undone.
class StatisticsSnapshot {
public:
    StatisticsSnapshot();
    ~StatisticsSnapshot();
    Q_DISABLE_COPY_MOVE(StatisticsSnapshot)
    void Restore() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
