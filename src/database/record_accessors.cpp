#include "database/record_accessors.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/ini_values.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <cmath>

namespace {

/// A filter that lets many rows through is checked on its first rows, so that a filter the engine misread cannot
/// pass for the right one.
bool FirstRowsCarry(Table& table, int ordinal, int value)
{
    table.First();
    for (int row = 0; row < 31 && !table.Eof(); ++row, table.Next())
        if (table.ValueAt(ordinal).AsInt() != value)
            return false;
    table.First();
    return true;
}

QString QuotedField(const char* name)
{
    return QString("\"%1\"").arg(QLatin1String(name));
}

}  // namespace

// Memberships

bool LocateMembership(int userId, int groupId)
{
    Table& links = dmQV().tblLinks;
    if (!links.IsEmpty() && links.Get(Link::UserID) == userId && links.Get(Link::GroupID) == groupId)
        return true;
    if (links.Locate({"UserID", "GroupID"}, {userId, groupId}))
        return true;
    if (links.Filtered() && !IsLinksFilteredOnMember(userId)) {
        links.SetFiltered(false);
        return links.Locate({"UserID", "GroupID"}, {userId, groupId});
    }
    return false;
}

bool LocateTblLinksUserIDGroup(int userId, const QString& groupName)
{
    const int groupId = dmQV().Host().GroupID(groupName);
    AddToDebugLog("LocateTblLinksUserIDGroup", "%s = %d", groupName, groupId);
    const bool found = groupId >= 0 && LocateMembership(userId, groupId);
    AddToDebugLog("LocateTblLinksUserIDGroup", "%d: %s", userId, BoolToText(found));
    return found;
}

bool LocateFirstMembershipOfMember(int userId)
{
    Table& links = dmQV().tblLinks;
    if (!links.IsEmpty() && links.Get(Link::UserID) == userId)
        return true;
    if (links.Locate({"UserID"}, {userId}))
        return true;
    if (links.Filtered() && !IsLinksFilteredOnMember(userId)) {
        links.SetFiltered(false);
        return links.Locate({"UserID"}, {userId});
    }
    return false;
}

QString MemberLinksFilter(int userId)
{
    return Format("%s=%d", QuotedField("UserID"), userId);
}

bool IsLinksFilteredOnMember(int userId)
{
    const Table& links = dmQV().tblLinks;
    return links.Filtered() && links.Filter() == MemberLinksFilter(userId);
}

bool FilterLinksByMember(int userId, bool check)
{
    Table& links = dmQV().tblLinks;
    links.SetFilter(MemberLinksFilter(userId));
    links.SetFiltered(true);
    if (check && links.RecordCount() > 20 && !FirstRowsCarry(links, Link::UserID.Ordinal, userId)) {
        AddToDebugLog("FilterLinksByMember", "Filter Check Error");
        return false;
    }
    return true;
}

bool FilterLinksByGroup(int groupId)
{
    try {
        Table& links = dmQV().tblLinks;
        links.SetFilter(Format("%s=%d", QuotedField("GroupID"), groupId));
        links.SetFiltered(true);
        return links.RecordCount() <= 200 || FirstRowsCarry(links, Link::GroupID.Ordinal, groupId);
    } catch (const std::exception& error) {
        AddToDebugLog("FilterLinksByGroup", "Error: %s", ErrorText(error));
        return false;
    }
}

// Groups

int GetGroupSendDoubleOptIn()
{
    return dmQV().tblGroups.Get(Group::SendDoubleOptIn);
}
void SetGroupSendDoubleOptIn(int mode)
{
    dmQV().tblGroups.Set(Group::SendDoubleOptIn, mode);
}
int GetGroupSendDoubleOptOut()
{
    return dmQV().tblGroups.Get(Group::SendDoubleOptOut);
}
void SetGroupSendDoubleOptOut(int mode)
{
    dmQV().tblGroups.Set(Group::SendDoubleOptOut, mode);
}
int GetGroupSendSubscribeAck()
{
    return dmQV().tblGroups.Get(Group::SendSubscribeAck);
}
void SetGroupSendSubscribeAck(int mode)
{
    dmQV().tblGroups.Set(Group::SendSubscribeAck, mode);
}
int GetGroupSendUnsubscribeAck()
{
    return dmQV().tblGroups.Get(Group::SendUnsubscribeAck);
}
void SetGroupSendUnsubscribeAck(int mode)
{
    dmQV().tblGroups.Set(Group::SendUnsubscribeAck, mode);
}
int GetGroupSendWelcomeMessage()
{
    return dmQV().tblGroups.Get(Group::SendWelcomeMessage);
}
void SetGroupSendWelcomeMessage(int mode)
{
    dmQV().tblGroups.Set(Group::SendWelcomeMessage, mode);
}
int GetGroupSendReminder()
{
    return dmQV().tblGroups.Get(Group::SendReminder);
}
void SetGroupSendReminder(int mode)
{
    dmQV().tblGroups.Set(Group::SendReminder, mode);
}

TSmtpAddress GetGroupReplyAddress()
{
    const Table& groups = dmQV().tblGroups;
    const QString address = groups.Get(Group::ReplyEmail);
    if (!address.contains('@'))
        return {};
    return MakeSmtpAddress(address, groups.Get(Group::ReplyName));
}

void SetGroupReplyAddress(const TSmtpAddress& address)
{
    Table& groups = dmQV().tblGroups;
    const QString text = address.Address.trimmed();
    groups.Set(Group::ReplyEmail, text.contains('@') ? text : QString());
    groups.Set(Group::ReplyName, address.Name);
}

int GetGroupStatusImageIndex()
{
    const Table& groups = dmQV().tblGroups;
    if (groups.Get(Group::Locked))
        return 99;
    if (groups.Get(Group::MemberCount) == 0)
        return 161;
    if (groups.IsNull(Group::LastJoinDate))
        return 95;
    const double daysAgo = Now().Days() - groups.Get(Group::LastJoinDate).Days();
    if (daysAgo > 1095)
        return 162;
    if (daysAgo > 365)
        return 97;
    return 95;
}

int AnyGroupSendsReminders()
{
    TdmQV& dm = dmQV();
    if (dm.AnyGroupSendsRemindersCache == 0) {
        const bool any = dm.DBQV
                             .QueryValue(R"(SELECT 1 FROM "qvn_grps" WHERE "SendReminder"=1 AND
                                                  ("GroupDeleted" IS NULL OR "GroupDeleted"=0) LIMIT 1)")
                             .AsInt() == 1;
        dm.AnyGroupSendsRemindersCache = any ? 2 : 1;
    }
    return dm.AnyGroupSendsRemindersCache;
}

QString GetReminderGroupIDs()
{
    try {
        return dmQV()
            .DBQV
            .QueryValue(R"(SELECT group_concat("Index", ',') FROM
                               (SELECT "Index" FROM "qvn_grps" WHERE "SendReminder"=? ORDER BY "Index"))",
                        {1})
            .AsString();
    } catch (const EError& error) {
        AddToDebugLog("GetReminderGroupIDs", "Error: %s", error.Message());
        throw EError("Group list retrieval error");
    }
}

QString DescribeGroupList(const QString& groupList, bool except)
{
    if (dmQV().Host().NamesAllGroups(groupList))
        return "All Groups";
    const bool several = groupList.contains(',');
    if (except)
        return several ? Format("All Groups Except: %s", groupList) : Format("All Groups Except \"%s\"", groupList);
    return several ? Format("Groups: %s", groupList) : groupList;
}

void RefreshGroupLists(bool reload)
{
    TdmQV& dm = dmQV();
    if (!dm.DataSourcesEnabled) {
        dm.GroupListRefreshDue = true;
        return;
    }
    dm.CachedGroupNames.clear();
    if (reload && !IsSplashScreenShown())
        dm.Host().ReloadGroupTree();
}

// Sending tasks, send log and removed members

QString GetCurrentTaskDisplayName(int maxLength)
{
    const Table& tasks = dmQV().tblSendTasks;
    QString name = tasks.Get(SendTask::TaskName);
    if (name.isEmpty())
        name = tasks.Get(SendTask::Subject);
    return maxLength > 0 ? ShortenText(name, maxLength, true) : name;
}

TVtMessage GetCurrentTaskMessage()
{
    const Table& tasks = dmQV().tblSendTasks;
    return {.Subject = tasks.Get(SendTask::Subject),
            .Body = tasks.Get(SendTask::Body),
            .PlainTextBody = tasks.Get(SendTask::PlainTextBody),
            .HTML = tasks.Get(SendTask::HTMLFormat),
            .CharSet = tasks.Get(SendTask::CharSet),
            .Urgent = tasks.Get(SendTask::Urgent)};
}

void SettblSendTasksVtMessage(const TVtMessage& message)
{
    Table& tasks = dmQV().tblSendTasks;
    tasks.Set(SendTask::Subject, message.Subject);
    tasks.Set(SendTask::Body, message.Body);
    tasks.Set(SendTask::PlainTextBody, message.PlainTextBody);
    tasks.Set(SendTask::HTMLFormat, message.HTML);
    tasks.Set(SendTask::CharSet, message.CharSet);
    tasks.Set(SendTask::Urgent, message.Urgent);
    AddToDebugLog("SettblSendTasksVtMessage", "Message Body:\r\n%s", message.Body);
    AddToDebugLog("SettblSendTasksVtMessage", "CharSet: %s", message.CharSet);
}

void SetCurrentTaskSenderOverride(const TSmtpAddress& address)
{
    dmQV().tblSendTasks.Set(SendTask::MessageSender, address.GetDisplayText());
}

void SetCurrentTaskSendingProfileID(int id)
{
    dmQV().tblSendTasks.Set(SendTask::SendMethod, id);
}

void SetCurrentTaskSendingSpeed(double secondsPerRecipient)
{
    dmQV().tblSendTasks.Set(SendTask::SendingSpeed, secondsPerRecipient);
}

bool IsDisplayedTaskWaiting()
{
    const Table& tasks = dmQV().tblSendTasks_Display;
    if (tasks.Get(SendTask::MessageType) != 0)
        return false;
    const DateTime now = Now();
    const DateTime nextSend = tasks.Get(SendTask::NextSend);
    if (tasks.Get(SendTask::SendMethod) == 2)
        return now < nextSend;
    return !(now >= nextSend && tasks.Get(SendTask::SendCountPerBatch) <= 0);
}

TVtMessage GetCurrentSentMessage()
{
    const Table& log = dmQV().tblSendLog;
    return {.Subject = log.Get(SendLog::Subject),
            .Body = log.Get(SendLog::Body),
            .PlainTextBody = log.Get(SendLog::PlainTextBody),
            .HTML = log.Get(SendLog::HTMLFormat)};
}

void SetCurrentSentMessage(const TVtMessage& message)
{
    Table& log = dmQV().tblSendLog;
    log.Set(SendLog::Subject, message.Subject);
    log.Set(SendLog::Body, message.Body);
    log.Set(SendLog::PlainTextBody, message.PlainTextBody);
    log.Set(SendLog::HTMLFormat, message.HTML);
}

int GetRemovedBounceCode()
{
    const Table& removed = dmQV().tblRemoved;
    if (removed.IsNull(Removed::WasBounce))
        return -9;
    return removed.Get(Removed::WasBounce) ? 9 : -1;
}

void SetRemovedWasBounce(int code)
{
    if (code == 9 || code == -1)
        dmQV().tblRemoved.Set(Removed::WasBounce, code == 9);
}

// Members

QString GetCurrentMemberEmailOrName()
{
    const Table& members = dmQV().tblMain;
    const QString address = members.Get(Member::Email);
    return address.isEmpty() ? members.Get(Member::FullName) : address;
}

void TStarStatusSettings::Load(const IniFile& ini)
{
    StarStatusCriteria = IniReadInt(ini, "Database", "StarStatusCriteria", MessagesSent);
    StarStatus1Star = IniReadInt(ini, "Database", "StarStatus1Star", 10);
    StarStatus2Star = IniReadInt(ini, "Database", "StarStatus2Star", 25);
    StarStatus3Star = IniReadInt(ini, "Database", "StarStatus3Star", 50);
}

void TStarStatusSettings::Save(IniFile& ini) const
{
    IniWriteInt(ini, "Database", "StarStatusCriteria", StarStatusCriteria);
    IniWriteInt(ini, "Database", "StarStatus1Star", StarStatus1Star);
    IniWriteInt(ini, "Database", "StarStatus2Star", StarStatus2Star);
    IniWriteInt(ini, "Database", "StarStatus3Star", StarStatus3Star);
}

namespace {

int StarMeasure()
{
    const Table& members = dmQV().tblMain;
    switch (Instance<TStarStatusSettings>().StarStatusCriteria) {
    case TStarStatusSettings::MessagesReceived: return members.Get(Member::UserSentCount);
    case TStarStatusSettings::MembershipYears: {
        if (members.IsNull(Member::RecordDate))
            return 0;
        return static_cast<int>(std::floor((Now().Days() - members.Get(Member::RecordDate).Days()) / 365.25));
    }
    default: return members.Get(Member::AdminSentCount);
    }
}

}  // namespace

int GetCurrentMemberStarLevel()
{
    const TStarStatusSettings& settings = Instance<TStarStatusSettings>();
    const int measure = StarMeasure();
    if (measure >= settings.StarStatus3Star)
        return 3;
    if (measure >= settings.StarStatus2Star)
        return 2;
    if (measure >= settings.StarStatus1Star)
        return 1;
    return 0;
}

QString GetCurrentMemberStarStatus()
{
    static constexpr const char* kLevels[] = {"None", "Star", "Double Star", "Super Star"};
    const int measure = StarMeasure();
    QString detail;
    switch (Instance<TStarStatusSettings>().StarStatusCriteria) {
    case TStarStatusSettings::MessagesReceived: detail = Format("Member has sent %d messages", measure); break;
    case TStarStatusSettings::MembershipYears: detail = Format("Member for %d years", measure); break;
    default: detail = Format("Has been sent %d messages", measure); break;
    }
    return Format("Star Status: %s (%s)", kLevels[GetCurrentMemberStarLevel()], detail);
}

// Statistics and custom fields

QString GetStatisticsPeriodFieldName(int period)
{
    switch (period) {
    case 0: return "Date";
    case 2: return "Month";
    case 3: return "Quarter";
    case 4: return "Year";
    default: return "Week";
    }
}

bool LocateCustomFieldValue(int userId, int fieldId)
{
    Table& values = dmQV().tblAssignedCustomFields;
    values.SetFiltered(false);
    return values.Locate({"UserID", "FieldID"}, {userId, fieldId});
}

void UnfilterCustomFieldValues()
{
    dmQV().tblAssignedCustomFields.SetFiltered(false);
}

void ResetCustomFieldList()
{
    Table& fields = dmQV().tblCustomFieldList;
    fields.SetFiltered(false);
    if (fields.IndexName().compare("ByName", Qt::CaseInsensitive) != 0)
        fields.SetIndexName("ByName");
}

bool LocateCustomFieldByID(int id)
{
    Table& fields = dmQV().tblCustomFieldList;
    fields.SetFiltered(false);
    return fields.Locate({"Index"}, {id});
}

// Derived texts and caches

QString FormatCountAndLastDate(int count, const QString& separator, DateTime date)
{
    QString text = QString::number(std::max(count, 0));
    if (count > 0 && date.Days() != 0)
        text += separator + FriendlyDateText(date, {.IncludeToday = false, .UseAtOn = true});
    return text;
}

QString GetTablesStateText()
{
    // The change counter moves with every write, and the last ID issued tells lists apart whose counters happen to
    // agree.
    const Database& database = dmQV().DBQV;
    QString text;
    for (const char* table : {"qvn_main", "qvn_link", "qvn_grps"})
        text += QString::number(database.ChangeCount(table)) + QString::number(database.LastAutoInc(table));
    return text;
}

void RefreshAllCaches()
{
    ListHost& host = dmQV().Host();
    host.WritePendingStatistics();
    host.ClearGroupLookupCache();
    host.ClearGroupFilterCache();
    host.ClearCustomFieldNameCache();
    host.ClearGroupInformationCache();
    dmQV().AnyGroupSendsRemindersCache = 0;
    Foundation().ClearSchemaNameCache();
}
