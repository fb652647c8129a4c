#pragma once

#include "app/sending_timer.h"
#include "members/statistics.h"

#include <QString>

// The information of the Home page and the status report built from it: the open list's name, folder and counts,
// its last sending, its outbox, and the membership and sending counts of the recent days. None of it shows a window;
// the page shows these texts, and the remote status command mails the report.

/// "Activity Today:" for one day, "Last Seven Days:" for seven, else "Last 3 Days:".
QString RecentActivityCaption(int days);

/// The counts of the open list. They are counted again only when the members, memberships or groups have changed
/// since the last count, or another list was opened.
struct ListCounts {
    qint64 Members = 0;
    qint64 Memberships = 0;
    qint64 Groups = 0;
};
/// Counts the open list where it changed, stores the counts in its properties and, with recordToday, makes sure that
/// today's row of the statistics holds today's totals (once a day, and again after a change).
ListCounts RefreshListCounts(bool recordToday);

/// What the Home page shows, read from the open list as it is now.
struct InformationTexts {
    bool DatabaseOpen = false;
    /// The list could not be read; the error is logged, and what was read before it is kept.
    bool ReadFailed = false;
    /// The page shows the sending chart and counters (SendingGraphInInfoMode), else the membership ones.
    bool SendingChart = false;
    QString Heading;       ///< "Message Sending" or "Mailing List Membership".
    QString DatabaseName;  ///< "NO DATABASE OPEN" when none is.
    QString Folder;
    QString Membership;  ///< "1,234 in 5 Groups", or "EMPTY DATABASE" (shown in red).
    bool EmptyDatabase = false;
    QString LastSending;  ///< The last administrator sending, or "None Sent".
    OutboxStatus Outbox;
    int MembershipDays = 7;
    int SendingDays = 7;
    TStatisticCounts MembershipCounts;
    TStatisticCounts SendingCounts;
};
/// Reads the information and stores the recent counts in the weekly counters that the page's panels show.
InformationTexts ReadInformation();

/// The texts of the two counter panels, from the weekly counters as they are (events add to them between reads).
struct WeeklyStatsTexts {
    QString MembershipHeading;  ///< RecentActivityCaption of MainChartRecentActivityDays.
    QString Subscribes;
    QString Unsubscribes;
    QString Undeliverables;
    QString Movement;  ///< With "+" before growth.
    QString SendingHeading;
    QString AdminSent;
    QString MemberSent;
    QString Automated;
    QString TotalSent;
};
WeeklyStatsTexts ReadWeeklyStatsTexts();

/// The status report of the open list, from its current data whatever the main window shows; lines end with CR LF.
QString GetStatusReport();
