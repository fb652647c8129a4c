#include "requests/birthday_reminders.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/list_host.h"
#include "database/member_lookup.h"
#include "database/open_database.h"
#include "database/record_accessors.h"
#include "database/sql_dates.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/member_address.h"
#include "foundation/progress.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_message_files.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"

#include <QFileInfo>
#include <QList>

#include <cmath>

namespace {

constexpr int kBirthdayGreetingHistoryCode = HistoryCode::SentBirthdayGreeting;
constexpr int kReminderHistoryCode = HistoryCode::SentReminder;
constexpr char kReminderCaption[] = "Generating Reminder Messages";

QString F(const auto& column)
{
    return SqlField(column.Name);
}

QString MemberField(const auto& column)
{
    return "M2." + SqlField(column.Name);
}

// Birthday greetings

/// The condition on BirthMonthDay for the days from..to; empty when no day lies between them.
QString BirthMonthDayCondition(DateTime from, DateTime to)
{
    if (from.DayNumber() > to.DayNumber())
        return {};
    const QString field = F(Member::BirthMonthDay);
    const auto range = [&field](int first, int last) {
        return Format("(%s >= %d) and (%s <= %d)", field, first, field, last);
    };
    const int fromYear = from.Date().year();
    const int toYear = to.Date().year();
    if (fromYear == toYear)
        return range(DateToMonthDay(from), DateToMonthDay(to));
    // Month-day numbers start again at the year end: the range is the end of one year and the start of the next.
    if (fromYear + 1 == toYear && DateToMonthDay(from) > DateToMonthDay(to))
        return Format("(%s) or (%s)", range(DateToMonthDay(from), 1231), range(101, DateToMonthDay(to)));
    return range(101, 1231);
}

struct BirthdayRow {
    TSmtpAddress Recipient;
    QString Language;
    DateTime Birthday;
};

// Reminders

struct ReminderRow {
    TSmtpAddress Recipient;
    QString Language;
    int MemberId = 0;
};

/// The statement of the members due a reminder. A member in several reminder groups is one row.
QString ReminderSql(bool unassignedGroups, DateTime cutoff)
{
    const QString due = Format("((%s <= %s) OR (%s IS NULL))", MemberField(Member::LastReminder),
                               DateToSQLStr(true, cutoff), MemberField(Member::LastReminder));
    QString sql = Format("SELECT %s,%s,%s,%s,%s FROM %s M2 WHERE ", MemberField(Member::Email),
                         MemberField(Member::FullName), MemberField(Member::Language),
                         MemberField(Member::LastReminder), MemberField(Member::Index), SqlTable(Member::kTable));
    if (unassignedGroups)
        return sql + due;
    QString groupIds = GetReminderGroupIDs();
    if (groupIds.trimmed().isEmpty())
        groupIds = QStringLiteral("-1");
    return sql + Format("(%s IN (SELECT L2.%s FROM %s L2 WHERE L2.%s IN (%s))) AND %s", MemberField(Member::Index),
                        F(Link::UserID), SqlTable(Link::kTable), F(Link::GroupID), groupIds, due);
}

/// The grids stop following the members table while the run moves through it.
class DetachedGrids {
public:
    DetachedGrids() : m_wasEnabled(dmQV().DataSourcesEnabled)
    {
        if (m_wasEnabled)
            DisableDataSources();
        dmQV().Host().LockWindowUpdates(true);
    }
    ~DetachedGrids()
    {
        dmQV().Host().LockWindowUpdates(false);
        if (m_wasEnabled)
            EnableDataSources();
    }
    Q_DISABLE_COPY_MOVE(DetachedGrids)

private:
    bool m_wasEnabled;
};

/// The reminders of one member, which is the current member of tblMain.
class MemberReminders {
public:
    explicit MemberReminders(const ReminderRow& row) : m_row(row) {}

    void Send(const QString& messageFile, const TSmtpAddress& sender, const QString& groupName, int groupId)
    {
        SetLastReminderOnce();
        if (!messageFile.isEmpty()) {
            AddToHistoryForCurrentMember(kReminderHistoryCode, groupName, groupId);
            SendMessageFromFile2({.TaskName = "Reminder Message to " + m_row.Recipient.GetAddress(),
                                  .MessageFile = messageFile,
                                  .Recipient = m_row.Recipient,
                                  .ProfileID = kAutomatedProfile,
                                  .Sender = sender,
                                  .Language = m_row.Language,
                                  .Group = groupName,
                                  .Date = Now()});
        }
        const QString schedule = SkdFileName(messageFile);
        if (QFileInfo::exists(schedule))
            ProcessScheduledMessagesFile({.ScheduleFile = schedule,
                                          .Recipient = m_row.Recipient,
                                          .ProfileID = kAutomatedProfile,
                                          .Sender = sender,
                                          .Language = m_row.Language,
                                          .Group = groupName,
                                          .Date = Now(),
                                          .MessageFolder = GetGroupMessagesFolder(false)});
    }

    /// Sends the reminder of every group of the member that sends its own; false when none did.
    bool SendGroupReminders()
    {
        bool sent = false;
        for (const int groupId : GetMemberGroupIDList(m_row.MemberId)) {
            // The look-up leaves the groups cursor on the group's row.
            const QString name = GetGroupNameByID(groupId, false);
            if (name.isEmpty())
                continue;
            const Table& groups = dmQV().tblGroups;
            if (groups.Get(Group::GroupDeleted) || GetGroupSendReminder() != 1)
                continue;
            const QString file = GetGroupReminderMessageFile(groupId);
            if (!QFileInfo::exists(file))
                continue;
            Send(file, GetGroupReplyAddress(), name, groupId);
            sent = true;
        }
        return sent;
    }

private:
    void SetLastReminderOnce()
    {
        if (m_lastReminderSet)
            return;
        Table& members = dmQV().tblMain;
        try {
            members.Edit();
            members.Set(Member::LastReminder, Now());
            members.Post();
        } catch (const std::exception& error) {
            if (members.State() == CursorState::Edit)
                members.Cancel();
            AddToDebugLog("SendReminderMessages", "Error: %s", ErrorText(error));
            throw EError("Unable to set Last Reminder date");
        }
        m_lastReminderSet = true;
    }

    const ReminderRow& m_row;
    bool m_lastReminderSet = false;
};

QList<ReminderRow> ReadReminderRows()
{
    QList<ReminderRow> rows;
    Query& query = dmQV().qryOtherOpen;
    for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next())
        rows.append({.Recipient = MakeSmtpAddress(query.ValueAt(0).AsString().trimmed(), query.ValueAt(1).AsString()),
                     .Language = query.ValueAt(2).AsString(),
                     .MemberId = static_cast<int>(query.ValueAt(4).AsInteger())});
    return rows;
}

void SendRemindersToRows(const QList<ReminderRow>& rows, bool checkGroups, bool unassignedGroups)
{
    const DetachedGrids detached;
    const qint64 count = rows.size();
    // The statement's own progress ended at 90 %: the members fill the last tenth.
    const qint64 total = static_cast<qint64>(std::trunc(count * 9.9999));
    qint64 position = total - count;
    for (const ReminderRow& row : rows) {
        ++position;
        if (!row.Recipient.IsValid())
            continue;
        if (!UpdateProgress({.Caption = kReminderCaption,
                             .Message = Format("Generating reminders for member: %s", row.Recipient.GetAddress()),
                             .Position = position,
                             .Total = total,
                             .AnimationID = 1001}))
            break;
        if (!LocateMemberByID(row.MemberId, true))
            throw EError("MemberID lookup failure");
        MemberReminders reminders(row);
        const bool groupSent = checkGroups && reminders.SendGroupReminders();
        if (!groupSent && unassignedGroups)
            reminders.Send(GetSettingsFolder() + "Default_Reminder.qvn", {}, {}, -1);
    }
}

}  // namespace

bool SendBirthdayGreetings(DateTime from, DateTime to)
{
    if (!Instance<TAutomatedMessages>().SendBirthdayGreetings)
        return false;
    const auto hourglass = ShowHourglass();
    const QString condition = BirthMonthDayCondition(from, to);
    if (condition.isEmpty())
        return false;
    bool result = false;
    try {
        const QString sql = Format("SELECT %s,%s,%s,%s FROM %s WHERE %s", F(Member::Email), F(Member::FullName),
                                   F(Member::Language), F(Member::Birthday), SqlTable(Member::kTable), condition);
        if (!PerformSQLOpen({.Sql = sql, .RequestLive = true}))
            return false;
        // The rows are copied first: the sender may run statements of its own on the shared query.
        QList<BirthdayRow> rows;
        Query& query = dmQV().qryOtherOpen;
        for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next())
            rows.append(
                {.Recipient = MakeSmtpAddress(query.ValueAt(0).AsString().trimmed(), query.ValueAt(1).AsString()),
                 .Language = query.ValueAt(2).AsString(),
                 .Birthday = query.ValueAt(3).AsDateTime()});
        PerformSQLClose();
        const QString file = GetSettingsFolder() + "Birthday.qvn";
        for (const BirthdayRow& row : rows) {
            result = true;
            SendMessageFromFile2({.TaskName = "Birthday Greeting to " + row.Recipient.GetAddress(),
                                  .MessageFile = file,
                                  .Recipient = row.Recipient,
                                  .ProfileID = kAutomatedProfile,
                                  .Language = row.Language,
                                  .Date = row.Birthday,
                                  .HistoryCode = kBirthdayGreetingHistoryCode});
        }
    } catch (const std::exception& error) {
        AddToDebugLog("SendBirthdayGreetings", "Error: %s", ErrorText(error));
    }
    PerformSQLClose();
    return result;
}

void SendReminderMessages()
{
    SetProcessingCancelled(false);
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();
    const bool unassignedGroups = settings.SendReminderForUnassignedGroups;
    const bool groupsSend = AnyGroupSendsReminders() == 2;
    if (!unassignedGroups && !groupsSend)
        return;
    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    try {
        if (settings.SendReminderFrequency < 1)
            settings.SendReminderFrequency = 12;
        const DateTime cutoff = Now().AddMonths(-settings.SendReminderFrequency);
        if (!PerformSQLOpen({.Sql = ReminderSql(unassignedGroups, cutoff),
                             .ProgressText = "Generating reminder list...",
                             .ProgressCaption = kReminderCaption,
                             .Progress = SqlProgressMode::WindowTo90}))
            throw EError("SQL Open error");
        const QList<ReminderRow> rows = ReadReminderRows();
        PerformSQLClose();
        if (!rows.isEmpty())
            SendRemindersToRows(rows, !unassignedGroups || groupsSend, unassignedGroups);
    } catch (const std::exception& error) {
        AddToDebugLog("SendReminderMessages", "Error: %s", ErrorText(error));
    }
    PerformSQLClose();
}
