#pragma once

#include "foundation/smtp_address.h"
#include "incoming/email_command_services.h"
#include "incoming/retrieval_host.h"

#include <QString>
#include <QStringList>

// Remote administration: commands that permitted administrators mail to the list (and that command scripts run),
// checked against the password setting and the list of administrator addresses, carried out, written to the
// history and answered by mail. Script lines skip the password, the rights, the history and the reply.
//
// The administrator list holds one entry a line: an address, "*@domain" or "*@*" (everybody), each alone (an
// administrator for all groups) or followed by "~" and a group ID (for that group only). Members of the setting's
// admin group count as administrators for every group.

/// The commands; the stored and logged numbers are these values.
enum class TRemoteAdminCommand {
    None = 0,
    ExportMailingList = 1,
    SubscribeList = 2,
    UnsubscribeList = 3,
    BounceList = 4,
    CreateGroup = 5,
    LockGroup = 6,
    UnlockGroup = 7,
    EnableMemberSending = 8,
    DisableMemberSending = 9,
    GetQVNStatus = 10,
    BackupMailingList = 11,
    SendToGroup = 12,
    RelayToGroup = 13,
    EnableMemberCanSend = 14,
    DisableMemberCanSend = 15,
    AddGroupAdmin = 16,
    RemoveGroupAdmin = 17,
    SetMemberField = 18,
    DeleteMessagesOfMember = 19,
    ProcessScript = 20,
    ProcessResponse = 21,
    ProcessRead = 22,
};
inline constexpr int kLastRemoteAdminCommand = 22;

/// The keywords, indexed by code; entry 0 is empty.
const QStringList& RemoteAdminCommandNames();
/// The code of a keyword (any case, whole word); 0 for any other word.
int RemoteAdminCommandFromName(const QString& word);
/// The keyword of a code; empty for other codes.
QString RemoteAdminCommandToName(int code);

/// Whether an entry of the administrator list (or the admin group) covers the address for the group. An empty, "all"
/// or unknown group only matches entries without group part. ignoreGroupPart: the group part of entries is ignored.
bool IsAdminAddress(const QString& address, const QString& group, bool ignoreGroupPart);
/// Any entry of the list, whatever its group part.
bool IsRemoteAdminAddress(const QString& address);
/// An empty or "all" group asks for an administrator for all groups; a comma list for each of its groups. Never
/// raises.
bool IsAdminForGroup(const QString& address, const QString& groups);
bool IsAdminForAllGroups(const QString& address);

/// Adds entries for the address: one without group part for an empty or "all" group, else one for each group of the
/// comma list. index -1 appends; otherwise the first entry replaces the one at index. False for an unknown group.
bool AddRemoteAdminAddress(QStringList& list, const QString& address, const QString& groups, int index);
/// Removes the address's entry for the group (every entry of the address for "all") from the settings' list. A
/// failure adds an "ERROR: " line to the reply and gives false.
bool RemoveRemoteAdminAddress(const QString& address, const QString& group, QString& reply);
/// The same for each group of a comma list, with the reply cleared first; true when every removal succeeded.
bool RemoveGroupAdmin(const QString& address, const QString& groups, QString& reply);

/// The text without its password word (the word beginning "PW:" or "PASSWORD:", any case).
QString RemovePasswordWord(const QString& text);

/// Carries out one command and, unless it comes from a script, answers it. The member list's mail, the backup and the
/// status report come from the host. False only when remote administration is off and the command does not come from
/// a script.
bool PerformRemoteAdminCommand(RetrievalHost& host, const RemoteAdminCommandRequest& request);

/// The list's name and folder, its members, groups and waiting tasks.
QString BasicStatusReport();
