#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

#include <functional>

/// What the history needs of the group routines, the member look-ups, the statistics and the remote commands, which
/// are written elsewhere. Each is connected at start-up; one that is not connected answers as if nothing were known
/// (no group, no member, no subject) and counts nothing.
struct HistoryServices {
    /// The group's name without its deleted mark; empty when no group has the ID.
    std::function<QString(int groupId, bool useCache)> GetGroupNameByID;
    /// The group's ID, or -1.
    std::function<int(const QString& name, bool showError, bool useCache, bool findDeleted)> GetGroupIDByName;
    /// The subject of a send-log row; empty for IDs of 0 or below and for rows that do not exist.
    std::function<QString(int sentLogId)> GetSentMessageSubject;
    /// Makes the member with the address the current row of the look-up cursor on the members.
    std::function<bool(const TSmtpAddress& address, int matchMode, bool unfilter)> LookUpMemberByAddress;
    /// Makes the member's row in the group the current row of the membership cursor.
    std::function<bool(int userId, int groupId)> LocateMembership;
    /// Counts messages, responses and the like in the day's sending statistics.
    std::function<void(int kind, int count, DateTime date)> AddSendingStatistic;
    /// The keyword of a remote administration command; empty for an unknown code.
    std::function<QString(int command)> RemoteAdminCommandToName;
};

/// The statistics kind of a response to our message.
inline constexpr int kResponseStatistic = 11;
