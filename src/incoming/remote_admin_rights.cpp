// Who may send remote commands, and the administrator list that says so.

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "incoming/remote_admin.h"
#include "members/group_names.h"
#include "members/member_groups.h"
#include "platform/program_state.h"

namespace {

constexpr QChar kGroupSeparator = u'~';

// Gives the ID text that IsAdminAddress puts behind the separator. AddRemoteAdminAddress refuses
// negative IDs, so the "-1" of a request for all groups meets no entry written there, and only
// entries without a group part can cover it.
QString GroupIdText(const QString& group)
{
    if (group.trimmed().isEmpty() || IsAllGroupsName(group))
        return QStringLiteral("-1");
    return QString::number(GetGroupIDByName(group.trimmed()));
}

QString EntryAddressPart(const QString& entry)
{
    const qsizetype separator = entry.indexOf(kGroupSeparator);
    return separator < 0 ? entry : entry.left(separator);
}

}  // namespace

// The position in the list is the command's code, so the order has to follow TRemoteAdminCommand:
// "LockGroup" stands at index 6 and "ProcessRead" at 22. A new keyword goes at the end, together
// with a new enum value and kLastRemoteAdminCommand; one put in the middle would shift the numbers
// already stored and logged. The list is built on the first call and the reference stays valid
// afterwards.
const QStringList& RemoteAdminCommandNames()
{
    static const QStringList names{{},
                                   "ExportMailingList",
                                   "SubscribeList",
                                   "UnsubscribeList",
                                   "BounceList",
                                   "CreateGroup",
                                   "LockGroup",
                                   "UnlockGroup",
                                   "EnableMemberSending",
                                   "DisableMemberSending",
                                   "GetQVNStatus",
                                   "BackupMailingList",
                                   "SendToGroup",
                                   "RelayToGroup",
                                   "EnableMemberCanSend",
                                   "DisableMemberCanSend",
                                   "AddGroupAdmin",
                                   "RemoveGroupAdmin",
                                   "SetMemberField",
                                   "DeleteMessagesOfMember",
                                   "ProcessScript",
                                   "ProcessResponse",
                                   "ProcessRead"};
    return names;
}

int RemoteAdminCommandFromName(const QString& word)
{
    if (word.isEmpty())
        return 0;
    const QStringList& names = RemoteAdminCommandNames();
    // Starts at 1 because entry 0 is the empty placeholder for "no command". "lockgroup" gives 6,
    // while "Lock" gives 0 because the whole keyword must match.
    for (int code = 1; code < names.size(); ++code)
        if (names[code].compare(word, Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

QString RemoteAdminCommandToName(int code)
{
    const QStringList& names = RemoteAdminCommandNames();
    return code >= 1 && code < names.size() ? names[code] : QString();
}

bool IsAdminAddress(const QString& address, const QString& group, bool ignoreGroupPart)
{
    // Both sides are put in upper case, since the contains test below is case-sensitive.
    const QString bare = ExtractEmailAddress(address).toUpper();
    if (bare.isEmpty())
        return false;
    const QString groupId = GroupIdText(group);
    const QString wildcard = DomainWildcard(bare).toUpper();
    const QString everybody = QStringLiteral("*@*");
    const QStringList accepted{bare,
                               wildcard,
                               everybody,
                               bare + kGroupSeparator + groupId,
                               wildcard + kGroupSeparator + groupId,
                               everybody + kGroupSeparator + groupId};
    const TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
    for (const QString& line : settings.AuthorizedAddresses) {
        QString entry = line.trimmed().toUpper();
        if (ignoreGroupPart)
            entry = EntryAddressPart(entry);
        // A blank line in the list grants nothing.
        if (!entry.isEmpty() && accepted.contains(entry))
            return true;
    }
    // Consulted only when no entry matched. Membership counts whatever group was asked for, and an
    // unset admin group adds nobody.
    const QString adminGroup = settings.RemoteAdminCommandsAdminGroup.trimmed();
    return !adminGroup.isEmpty() && IsAddressInGroup(ExtractEmailAddress(address), adminGroup);
}

bool IsRemoteAdminAddress(const QString& address)
{
    // The empty group has no effect on the result: the entries are cut before the separator, so
    // only the three forms without a group part can match.
    return IsAdminAddress(address, {}, true);
}

// Decides by the kind of request: all groups, a comma list or one group. An error on the way, such
// as a failing lookup, is logged and counts as "no administrator", so a failure never grants
// rights.
bool IsAdminForGroup(const QString& address, const QString& groups)
{
    try {
        if (ExtractEmailAddress(address).isEmpty())
            return false;
        if (IsAllGroupsName(groups.trimmed()))
            return IsAdminAddress(address, {}, false);
        if (groups.contains(u',')) {
            // A list that names no group at all (",,") must not pass every sender: it asks for all groups.
            const QStringList list = GroupNamesToList(groups);
            if (list.isEmpty())
                return IsAdminAddress(address, {}, false);
            // One group without rights refuses the whole list: an administrator of group A alone
            // gets false for "A,B".
            for (const QString& group : list)
                if (!IsAdminAddress(address, group, false))
                    return false;
            return true;
        }
        return IsAdminAddress(address, groups, false);
    } catch (const std::exception& error) {
        AddToDebugLog("IsAdminForGroup", "Error: %s", error);
        return false;
    }
}

bool IsAdminForAllGroups(const QString& address)
{
    return IsAdminForGroup(address, {});
}

// Works in two passes, first building all entries and then changing the list. Only the caller's
// list in memory changes; unlike RemoveRemoteAdminAddress, nothing is written to the addresses
// file here.
bool AddRemoteAdminAddress(QStringList& list, const QString& address, const QString& groups, int index)
{
    try {
        const QString bare = ExtractEmailAddress(address);
        if (bare.isEmpty())
            throw EError("Invalid Address");
        QStringList entries;
        if (IsAllGroupsName(groups.trimmed())) {
            entries << bare;
        } else {
            // Every group is checked before the list changes, so that a refused command changes nothing.
            const QStringList names = groups.contains(u',') ? GroupNamesToList(groups) : QStringList{groups.trimmed()};
            if (names.isEmpty())
                throw EError("Invalid Group");
            for (const QString& name : names) {
                const int id = GetGroupIDByName(name);
                if (id < 0)
                    throw EError("Invalid Group");
                entries << bare + kGroupSeparator + QString::number(id);
            }
        }
        bool first = true;
        for (const QString& entry : entries) {
            // Only the first entry can take the place of an existing one. With groups of IDs 3 and
            // 5 and index 2, entry 2 becomes "address~3" and "address~5" is appended. An index
            // outside the list, such as -1, appends them all.
            if (first && index >= 0 && index < list.size())
                list[index] = entry;
            else if (!list.contains(entry, Qt::CaseInsensitive))
                list << entry;
            first = false;
        }
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("AddRemoteAdminAddress", "Error: %s", error);
        return false;
    }
}

// Works directly on the shared settings, so a removal takes effect for the next rights check.
// Success or failure is judged by whether the list became shorter.
bool RemoveRemoteAdminAddress(const QString& address, const QString& group, QString& reply)
{
    const QString bare = ExtractEmailAddress(address);
    QString error;
    TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
    QStringList& list = settings.AuthorizedAddresses;
    const qsizetype before = list.size();
    if (IsAllGroupsName(group.trimmed())) {
        const QString key = bare.toUpper();
        list.removeIf([&](const QString& entry) { return EntryAddressPart(entry.trimmed().toUpper()) == key; });
        if (list.size() == before)
            error = Format("%s was not found in the list of Remote Admin addresses", bare);
    } else {
        const int id = GetGroupIDByName(group.trimmed());
        if (id < 0) {
            error = "Unknown Group: " + group;
        } else {
            // Needs the exact address and ID; an entry without a group part is not touched, so the
            // address may still administer this group through it.
            const QString key = (bare + kGroupSeparator + QString::number(id)).toUpper();
            list.removeIf([&](const QString& entry) { return entry.trimmed().toUpper() == key; });
            if (list.size() == before)
                error = Format("%s was not found in the list of Remote Admin addresses for the group, %s", bare,
                               group.trimmed());
        }
    }
    // The file is written only when something was removed. This cannot overwrite a "not found"
    // message, because that one is set only when the size is unchanged.
    if (list.size() != before && !settings.SaveAuthorizedAddresses(GetSettingsFolder()))
        error = Format("The file %s could not be written.", GetSettingsFolder() + TRemoteAdminCommands::kAddressesFile);
    if (error.isEmpty())
        return true;
    // The reply collects one line for each failure when RemoveGroupAdmin calls this repeatedly, so
    // the line break is added only between lines.
    if (!reply.isEmpty())
        reply += "\r\n";
    reply += "ERROR: " + error;
    return false;
}

bool RemoveGroupAdmin(const QString& address, const QString& groups, QString& reply)
{
    // Cleared here because the single removals only append to the reply.
    reply.clear();
    if (!groups.contains(u','))
        return RemoveRemoteAdminAddress(address, groups, reply);
    const QStringList list = GroupNamesToList(groups);
    // A list without any name, such as ",,", is passed on as it stands; the loop below would run
    // zero times and report success.
    if (list.isEmpty())
        return RemoveRemoteAdminAddress(address, groups, reply);
    bool result = true;
    for (const QString& group : list)
        result = RemoveRemoteAdminAddress(address, group, reply) && result;
    return result;
}

// Cuts from the marker to the next blank, including that blank: "LockGroup PW:abc Sales" becomes
// "LockGroup Sales". Without a following blank everything from the marker on is dropped, and text
// without a marker comes back unchanged.
QString RemovePasswordWord(const QString& text)
{
    qsizetype start = text.indexOf(u"PW:", 0, Qt::CaseInsensitive);
    if (start < 0)
        start = text.indexOf(u"PASSWORD:", 0, Qt::CaseInsensitive);
    if (start < 0)
        return text;
    const qsizetype blank = text.indexOf(u' ', start);
    return text.left(start) + (blank < 0 ? QString() : text.mid(blank + 1));
}
