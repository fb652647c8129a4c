#pragma once

#include <QString>
#include <QStringList>

// The group commands of remote administration, and the reply to a request for group information. A reply has one
// line for each group of the command, each beginning "Success: " or "ERROR: " unless nothing needed doing.

struct CommandReply {
    bool Result = true;
    QString Text;
};

CommandReply CreateGroupsByCommand(const QString& names);
CommandReply SetGroupsLockedByCommand(const QString& names, bool lock);
/// memberSendingEnabled: whether member sending is switched on in the options at all.
CommandReply SetGroupsMemberSendingByCommand(const QString& names, bool allow, bool memberSendingEnabled);

/// The report of one group, or the list of groups with members for all groups and for an unknown group.
QString GetGroupInformationText(const QString& groupName, bool withHints);

/// The members of the groups (a comma list of IDs), each as its name and address, or name and mobile number; a
/// member in several of them comes once for each. False on an error; a cancel keeps what was collected.
bool GetGroupMemberAddresses(QStringList& list, const QString& groupIds, bool useMobile);
