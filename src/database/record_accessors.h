#pragma once

#include "foundation/ini_file.h"
#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

// Small operations on the current row of one of the data module's cursors, so that field names and rules live in
// one place. Setters expect the row in edit or append and do not post.

// Memberships (tblLinks).

/// Makes the member's row in the group current. When the cursor is filtered to something other than this member,
/// the filter is switched off for a second try.
bool LocateMembership(int userId, int groupId);
/// The same by the group's name; false for unknown names and the all-groups names.
bool LocateTblLinksUserIDGroup(int userId, const QString& groupName);
bool LocateFirstMembershipOfMember(int userId);
/// The filter that shows one member's memberships.
QString MemberLinksFilter(int userId);
bool IsLinksFilteredOnMember(int userId);
/// With check, a filter that lets more than 20 rows through must show only this member's rows first.
bool FilterLinksByMember(int userId, bool check);
/// A filter that lets more than 200 rows through must show only this group's rows first. False on any error.
bool FilterLinksByGroup(int groupId);

// Groups (the current row of tblGroups). The message modes are stored numbers, read and written as they are.

int GetGroupSendDoubleOptIn();
void SetGroupSendDoubleOptIn(int mode);
int GetGroupSendDoubleOptOut();
void SetGroupSendDoubleOptOut(int mode);
int GetGroupSendSubscribeAck();
void SetGroupSendSubscribeAck(int mode);
int GetGroupSendUnsubscribeAck();
void SetGroupSendUnsubscribeAck(int mode);
int GetGroupSendWelcomeMessage();
void SetGroupSendWelcomeMessage(int mode);
int GetGroupSendReminder();
void SetGroupSendReminder(int mode);
/// Empty unless the group's reply address holds an at sign.
TSmtpAddress GetGroupReplyAddress();
void SetGroupReplyAddress(const TSmtpAddress& address);
/// The group tree's picture for the group's state: locked, empty, long without a new member, or in use.
int GetGroupStatusImageIndex();
/// 1 when no group that is not deleted sends reminders, 2 when one does; kept until RefreshAllCaches.
int AnyGroupSendsReminders();
/// The IDs of the groups that send reminders, deleted ones included, joined by ",". Raises EError "Group list
/// retrieval error".
QString GetReminderGroupIDs();
QString DescribeGroupList(const QString& groupList, bool except);
/// Forgets the module's group names and, with reload, reloads the group tree. While the grids are detached, only
/// notes that a refresh is due: attaching them runs it.
void RefreshGroupLists(bool reload);

// Sending tasks (tblSendTasks, and tblSendTasks_Display for the grid), the send log and removed members.

/// The task's name, else its subject; cut to maxLength with "..." when maxLength is above 0.
QString GetCurrentTaskDisplayName(int maxLength);
TVtMessage GetCurrentTaskMessage();
void SettblSendTasksVtMessage(const TVtMessage& message);
void SetCurrentTaskSenderOverride(const TSmtpAddress& address);
void SetCurrentTaskSendingProfileID(int id);
void SetCurrentTaskSendingSpeed(double secondsPerRecipient);
/// The task in the grid's current row still waits for its next send.
bool IsDisplayedTaskWaiting();
TVtMessage GetCurrentSentMessage();
void SetCurrentSentMessage(const TVtMessage& message);
/// 9 for a bounce, -1 for none, -9 when never set.
int GetRemovedBounceCode();
/// 9 and -1 set the flag; any other code changes nothing.
void SetRemovedWasBounce(int code);

// Members (the current row of tblMain).

QString GetCurrentMemberEmailOrName();

/// How stars are given: by the messages we sent the member, the messages the member sent, or the years of
/// membership, each with three thresholds. Section Database of the settings.
struct TStarStatusSettings {
    enum Criteria { MessagesSent = 0, MessagesReceived = 1, MembershipYears = 2 };
    int StarStatusCriteria = MessagesSent;
    int StarStatus1Star = 10;
    int StarStatus2Star = 25;
    int StarStatus3Star = 50;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
/// The measures' names, by StarStatusCriteria, as the options show them.
inline constexpr const char* kStarStatusCriteriaNames[] = {"Messages we have sent them", "Messages they have sent",
                                                           "Length of membership"};
int GetCurrentMemberStarLevel();
QString GetCurrentMemberStarStatus();

// Statistics and custom fields.

/// The statistics field that keys a period: 0 "Date", 2 "Month", 3 "Quarter", 4 "Year", else "Week".
QString GetStatisticsPeriodFieldName(int period);
bool LocateCustomFieldValue(int userId, int fieldId);
void UnfilterCustomFieldValues();
void ResetCustomFieldList();
bool LocateCustomFieldByID(int id);

// Derived texts and caches.

/// The count, and after the separator the friendly date when there is a count and a date.
QString FormatCountAndLastDate(int count, const QString& separator, DateTime date);
/// Two numbers for each of the members, memberships and groups tables that change whenever the table's rows do,
/// here or in another copy of the program, and that survive a restart.
QString GetTablesStateText();
/// The key of section Database under which the settings keep that text, to know at the next start whether the saved
/// group selection still fits the list.
inline constexpr char kDatabaseStateChecksumKey[] = "DatabaseStateChecksum";
/// Writes the pending statistics and forgets every cache that the list's data fills.
void RefreshAllCaches();
