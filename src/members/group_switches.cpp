/*
 * Looks up, lists and changes groups through the data module's shared groups table. A setter first
 * places the table's cursor on the group by its name and then edits that row, and its result tells
 * a real change from a value that was set already. The list functions turn names or search terms
 * into IDs, or names into the names of their sub-groups, with "-1" standing for an empty ID list.
 * Several of them walk or filter the same cursor, so a caller must not count on its position
 * afterwards.
 */
#include "members/group_switches.h"

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "foundation/debug_log.h"
#include "foundation/last_error.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/member_host.h"
#include "platform/program_state.h"

namespace {

constexpr int kCreateMissingGroup = 3;
constexpr int kSubGroupLimit = 100000;

}  // namespace

// Asks the database by ID, so the position of the shared groups cursor does not matter here. A
// failed query counts as not locked.
bool IsGroupLocked(int groupId)
{
    try {
        return dmQV()
            .DBQV.QueryValue(QStringLiteral("SELECT \"Locked\" FROM qvn_grps WHERE \"Index\" = ?"), {groupId})
            .AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

int SetGroupSwitch(const QString& name, const QString& field, bool value)
{
    Table& groups = dmQV().tblGroups;
    try {
        if (GetGroupIDByName(name, false, true, false) < 0) {
            LastErrorText() = QStringLiteral("Unknown group: ") + name;
            return SwitchFailed;
        }
        // The look-up may have answered from its cache; the row must be current to be changed.
        if (GetGroupIDByName(name, false, false, false) < 0 || groups.Get(Group::GroupDeleted)) {
            LastErrorText() = QStringLiteral("Unable to locate group: ") + name;
            return SwitchFailed;
        }
        Field switchField = groups.FieldByName(field);
        // A null field counts as different from both values, so asking for false on a field that
        // was never filled still writes the row and gives SwitchChanged.
        if (!switchField.IsNull() && switchField.AsBoolean() == value)
            return SwitchAlreadySet;
        groups.Edit();
        groups.FieldByName(field).SetValue(value);
        groups.Post();
        return SwitchChanged;
    } catch (const std::exception& error) {
        // An error in Post can leave the shared table in edit state; cancelling drops the
        // half-made change before the cursor is used again.
        if (groups.State() == CursorState::Edit)
            groups.Cancel();
        LastErrorText() = ErrorText(error);
        return SwitchFailed;
    }
}

int SetGroupLocked(const QString& name, bool locked)
{
    const int result = SetGroupSwitch(name, Group::Locked.Name, locked);
    InvalidateGroupDisplayInfo(name);
    return result;
}

int SetGroupMemberSending(const QString& name, bool allowed)
{
    return SetGroupSwitch(name, Group::UsersCanSendTo.Name, allowed);
}

QString GroupNamesToIDs(const QString& names, bool showError, int groupAction, bool skipLocked)
{
    QStringList ids;
    for (const QString& name : GroupNamesToList(names)) {
        // With action 3 the message is held back, because a missing group is about to be created
        // rather than reported.
        int id = GetGroupIDByName(name, showError && groupAction != kCreateMissingGroup, true, false);
        // The pseudo name for all groups must not become a real group. A name whose ID is still
        // negative after this step is left out of the result.
        if (id < 0 && groupAction == kCreateMissingGroup && !IsAllGroupsName(name, true))
            id = CreateGroup({.Name = name, .UsersCanSendTo = true});
        if (id < 0)
            continue;
        if (skipLocked && IsGroupLocked(id))
            continue;
        ids << QString::number(id);
    }
    return ids.isEmpty() ? QStringLiteral("-1") : ids.join(',');
}

QString FindGroupIDsByPattern(const QString& evaluator, const QString& terms, bool showMessage)
{
    QStringList ids;
    MemberHost& host = MemberLayerHost();
    {
        // For these two evaluators line breaks part the terms, so a term may itself hold a comma.
        const bool ranges = evaluator == QLatin1String(">*<") || evaluator == QLatin1String("*</>*");
        const QStringList termList =
            ranges ? terms.split('\n', Qt::SkipEmptyParts) : terms.split(',', Qt::SkipEmptyParts);
        Table& groups = dmQV().tblGroups;
        try {
            FilterNonDeletedGroups(false);
            for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next()) {
                const QString name = groups.Get(Group::Group);
                for (const QString& term : termList) {
                    if (host.EvaluateComparison(evaluator, name, term.trimmed())) {
                        ids << QString::number(groups.Get(Group::Index));
                        // One matching term is enough; going on would add the same ID again for
                        // each further match.
                        break;
                    }
                }
            }
        } catch (const std::exception& error) {
            AddToDebugLog("FindGroupIDsByPattern", "ERROR: %s", error);
        }
    }
    if (!ids.isEmpty())
        return ids.join(',');
    if (showMessage)
        ShowInformation("No groups could be found that matched your search terms.");
    return QStringLiteral("-1");
}

QStringList GetSubGroups(const QString& groupText)
{
    QStringList list = GroupNamesToList(groupText);
    if (!Instance<TDatabaseSettings>().AllowSubGroups)
        return list;
    try {
        Table& groups = dmQV().tblGroups;
        // The list grows while it is walked, so it is indexed rather than iterated, and each
        // appended group is later searched for children of its own. Names already listed are not
        // added again, which also ends a circle: with A under B and B under A, a start from A
        // gives A, B and stops.
        for (qsizetype i = 0; i <= kSubGroupLimit && i < list.size(); ++i) {
            const int id = GetGroupIDByName(list[i], false, true, false);
            if (id < 0)
                continue;
            FilterNonDeletedGroups(false);
            for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next()) {
                const QString name = groups.Get(Group::Group);
                if (groups.Get(Group::CategoryIndex) == id && !list.contains(name, Qt::CaseInsensitive))
                    list << name;
            }
        }
    } catch (const std::exception& error) {
        ShowError(Format("An error was encountered finding sub-groups: %s", error));
    }
    return list;
}

QString ExpandSubGroups(const QString& groups)
{
    if (!Instance<TDatabaseSettings>().AllowSubGroups)
        return groups;
    return GroupListToCommaText(GetSubGroups(groups));
}

TSmtpAddress GetGroupReplyAddress(const QString& name)
{
    if (GetGroupIDByName(name, false, false, false) < 0)
        return {};
    const Table& groups = dmQV().tblGroups;
    return {.Name = groups.Get(Group::ReplyName), .Address = groups.Get(Group::ReplyEmail)};
}
