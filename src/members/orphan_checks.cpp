/*
 * Mends two kinds of mismatch between the member table and the membership table: members whose
 * stored group count is wrong or who have no group, and memberships whose member is gone. Each
 * public function sets up the hourglass and the guard that hides the progress, then runs a class
 * that finds the bad rows with one query and walks the result. The changes go through the shared
 * table cursors, while RowBlocks commits them in blocks. A cancel leaves the walk early and still
 * commits, whereas an exception from the walk commits what it can and goes on to the public
 * function, which logs and shows it.
 */
#include "members/orphan_checks.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/row_blocks.h"
#include "database/sql_execution.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/group_editing.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/membership.h"

namespace {

constexpr auto kMembersTag = "CheckForOrphanedMembers";
constexpr auto kLinksTag = "CheckTblLinksForOrphans";
constexpr auto kMembersCaption = "Checking Group Counts of Members";
constexpr auto kLinksCaption = "Checking for Group Orphans";

/// Whatever way the check ends, the progress goes.
struct CheckEnding {
    // Needed because the macro below declares the copy and move constructors, which stops the
    // compiler from supplying a default one.
    CheckEnding() = default;
    Q_DISABLE_COPY_MOVE(CheckEnding)
    ~CheckEnding()
    {
        HideProgress();
        HideStatusProgress();
    }
};

/// Commits the rows done before an error; the error that stopped the walk is the one to report.
void FinishQuietly(RowBlocks& blocks)
{
    // Called from catch blocks that rethrow afterwards. An exception leaving this function would
    // take the place of the one being handled, so a failed commit is only logged.
    try {
        blocks.Finish();
    } catch (const std::exception& error) {
        AddToDebugLog("RowBlocks", "Error: %s", ErrorText(error));
    }
}

// The tables are shared, and a filter left on by earlier code could hide rows that a check has to
// find.
void Unfilter(Table& table)
{
    if (table.Filtered())
        table.SetFiltered(false);
}

/// Removes the memberships of groups marked deleted. A statement that the user stopped counts as done, as the
/// other bulk statements do; the check then ends at its next look at the cancel.
bool RemoveMembershipsOfDeletedGroups()
{
    // Must run before the members are counted, or these links would still count. Example: a member
    // with a stored count of 2, one link to a live group and one to a deleted group, keeps one
    // link and is then listed for a recount; with the second link alone, the member would be
    // listed as an orphan.
    return ExecuteSQLQuery(
        {.Sql =
             R"(DELETE FROM "qvn_link" WHERE "GroupID" IN (SELECT "Index" FROM "qvn_grps" WHERE "GroupDeleted"=TRUE))",
         .Refresh = &dmQV().tblLinks,
         .Progress = SqlProgressMode::Filtering});
}

// Handles one run per object, since the counters are not reset. Run collects the members to mend
// and HandleRow mends them one by one.
class MemberCountCheck {
public:
    bool Run()
    {
        // A cancel left over from an earlier operation would otherwise stop this check too.
        SetProcessingCancelled(false);
        if (!RemoveMembershipsOfDeletedGroups())
            return false;

        TdmQV& dm = dmQV();
        Query counts(dm.DBQV);
        // The outer join keeps members without links, and Count ignores their NULL group, so they
        // come out with 0. The second condition is needed for a member whose stored count is 0 as
        // well: the two numbers agree, yet the member has no group. Stored 3 and counted 2 is
        // listed; stored 2 and counted 2 is not.
        counts.SetSql(
            R"(SELECT DISTINCT M2."Index", M2."Email", M2."GroupMembership", Count(L2."GroupID") As "GroupCount"
            FROM "qvn_main" M2 LEFT OUTER JOIN "qvn_link" L2 ON (M2."Index" = L2."UserID") GROUP BY M2."Index"
            HAVING ("GroupCount"<>M2."GroupMembership") OR ("GroupCount"=0))");
        // Returning false asks the engine to stop the query, which the catch around OpenQuery then
        // sees as the Cancelled error.
        counts.OnProgress = [](int percent) {
            ShowStatusProgress(percent, 100);
            return !ProcessingCancelled();
        };
        Unfilter(dm.tblLinks);
        if (!UpdateProgress({.Caption = kMembersCaption, .Message = "Checking Membership", .Position = 0, .Total = 2}))
            return true;
        try {
            counts.OpenQuery();
        } catch (const EDatabaseError& error) {
            // A stop by the user arrives as an exception but is no failure, so it ends with true.
            // Other engine errors go on to the public function.
            if (error.Code() == EngineError::Cancelled)
                return true;
            throw;
        }
        // Taken before the filter below is set, so the progress total covers the recounts as well
        // as the orphans.
        m_total = counts.RecordCount();
        AddToDebugLog(kMembersTag, "Invalid Counts: %d", m_total);
        if (m_total == 0)
            return true;

        // The filter serves only to count the orphans. It must be off again before the walk, or
        // members with a wrong count above 0 would be skipped.
        counts.SetFilter(R"("GroupCount"=0)");
        counts.SetFiltered(true);
        const qint64 orphans = counts.RecordCount();
        counts.SetFiltered(false);
        counts.SetFilter({});
        // Decided once for the whole run: 5 orphans or fewer are removed without a question, while
        // from 6 on the user chooses between adding and removing.
        m_addOrphans = orphans > 5 && AskToAddOrphans(orphans);

        RowBlocks blocks(dm.DBQV);
        try {
            for (counts.First(); !counts.Eof(); counts.Next()) {
                if (!HandleRow(counts))
                    break;
                blocks.RowDone();
            }
        } catch (...) {
            // What was done before the guard stopped the check stays done.
            FinishQuietly(blocks);
            throw;
        }
        // Reached after a cancel too, so the rows handled before it are committed.
        blocks.Finish();
        return true;
    }

private:
    static bool AskToAddOrphans(qint64 orphans)
    {
        // Used for the wording only. The members go to the group that GetOrphanedMembersGroupID
        // returns, which a change here does not affect.
        constexpr auto group = "Orphaned_Members";
        const QString text =
            Format("%s members were found in your database that do not belong to any group. Do you want QVN to add "
                   "these members to the group, \"%s\"?",
                   FormatThousands(orphans), group) +
            "\n\n" + Format("Yes: Add orphaned members to the group, \"%s\"", group) + "\n" +
            "No: Orphaned members will be removed from the mailing list";
        return MessageDialog({.Text = text, .Type = MessageType::Confirmation, .Buttons = {Answer::Yes, Answer::No}}) ==
               Answer::Yes;
    }

    bool Progress(const QString& message)
    {
        return UpdateProgress(
            {.Caption = kMembersCaption, .Message = message, .Position = m_handled, .Total = m_total});
    }

    /// False when the user cancelled.
    bool HandleRow(Query& counts)
    {
        const int id = counts.FieldByName("Index").AsInteger();
        const QString email = counts.FieldByName("Email").AsString();
        const int groupCount = static_cast<int>(counts.FieldByName("GroupCount").AsInteger());
        AddToDebugLog(kMembersTag, "Processing Orphan: %s (%d)", email, groupCount);

        Table& members = dmQV().tblMain;
        Unfilter(members);
        // Puts the cursor on the member, which the recount and the removal below rely on, since
        // both work on the current record. A member who has gone since the query ran is passed
        // over.
        if (!members.FindId(id))
            return true;
        ++m_handled;
        if (groupCount >= 1) {
            // In each branch the progress call comes before the change, so a cancel leaves this
            // member as it was.
            if (!Progress(Format("Updating Group Counts for member: %s", email)))
                return false;
            RecountCurrentMemberGroups();
            return true;
        }
        // The result may be stale, or another user changed the list: a different address is never removed.
        if (members.Get(Member::Email) != email)
            throw EError("Email mismatch");
        if (!m_addOrphans) {
            if (!Progress(Format("Removing Member: %s", email)))
                return false;
            DeleteCurrentMemberRecord(HistoryCode::RemovedWithoutGroups, -9, "Checking member group counts", {}, {},
                                      true);
            return true;
        }
        if (!Progress(Format("Assigning Orphaned Member: %s", email)))
            return false;
        AddUserToGroup(id, GetOrphanedMembersGroupID(),
                       {.InsertionInfo = EncodeChangeReason(ChangeReason::OrphanAssigned)});
        return true;
    }

    // The total is the number of rows in the query result, but only members still found are
    // counted as handled, so the bar can end short of it.
    qint64 m_total = 0;
    qint64 m_handled = 0;
    bool m_addOrphans = false;
};

// Finds the memberships without a member and deletes them one by one, noting each deletion in the
// list history.
class LinkCheck {
public:
    bool Run()
    {
        TdmQV& dm = dmQV();
        Unfilter(dm.tblLinks);
        Unfilter(dm.tblMain);
        Query& orphans = dm.qryOtherOpen;
        // This query object is shared, so whatever its last user left open or filtered is cleared
        // before the new statement is set.
        orphans.Close();
        orphans.SetFilter({});
        // Where no member matches, the outer join fills the member columns with NULL, and the
        // WHERE clause keeps just those rows.
        orphans.SetSql(
            R"(SELECT "Index","UserID" FROM "qvn_link" L2 LEFT OUTER JOIN "qvn_main" M2 ON (L2."UserID"=M2."Index") WHERE (M2."Index" IS NULL))");
        // The query fills the first nine tenths of the bar, the removal the last.
        orphans.OnProgress = [](int percent) {
            // At 50 percent of the query the bar stands at 45, and at 100 percent it stands at 90.
            return UpdateProgress({.Caption = kLinksCaption,
                                   .Message = "Checking group membership of members...",
                                   .Position = percent * 9 / 10,
                                   .Total = 100});
        };
        // The query object outlives this function. Without this guard a later use of it would
        // still call the callback and move this check's progress, whichever way Run ended.
        struct Closing {
            Query& query;
            ~Closing()
            {
                query.OnProgress = nullptr;
                query.Close();
            }
        } closing{orphans};
        try {
            orphans.OpenQuery();
        } catch (const EDatabaseError& error) {
            AddToDebugLog("PerformSQLOpen", "Error: %s", error.Message());
            return true;
        }
        const qint64 rows = orphans.RecordCount();
        AddToDebugLog(kLinksTag, "Orphans: %d", rows);
        if (rows == 0)
            return true;
        // Up to 10 rows are removed without asking. From 11 on, a No leaves them all in place and
        // still counts as a completed check.
        if (rows > 10 && !Confirm(Format("%s references were found in your database to members that no longer exist. "
                                         "Do you want QVN to remove these orphaned references?",
                                         FormatThousands(rows))))
            return true;

        // Continues the bar where the query left it. With 20 rows the total is 200 and the
        // position starts at 180, which is 90 percent, then reaches 200 with the last row.
        const qint64 total = rows * 10;
        qint64 position = total - rows;
        RowBlocks blocks(dm.DBQV);
        try {
            for (orphans.First(); !orphans.Eof(); orphans.Next()) {
                const int linkId = static_cast<int>(orphans.FieldByName("Index").AsInteger());
                const int userId = static_cast<int>(orphans.FieldByName("UserID").AsInteger());
                AddToDebugLog(kLinksTag, "Processing Orphan: %d (%d)", linkId, userId);
                // Another user may have added the member since the query ran.
                if (dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "Index"=?)", {userId}).AsInt() > 0)
                    throw EError("Reference to valid MemberID detected");
                if (!UpdateProgress({.Caption = kLinksCaption,
                                     .Message = Format("Removing orphaned reference (%s%d)", "UID", userId),
                                     .Position = ++position,
                                     .Total = total}))
                    break;
                // A membership that has gone in the meantime gets no history entry either. The
                // entry is written first, then the row under the cursor is deleted.
                if (dm.tblLinks.FindId(linkId)) {
                    AddToListHistory(HistoryCode::RemovedOrphanedMember, {}, userId);
                    dm.tblLinks.Delete();
                }
                blocks.RowDone();
            }
        } catch (...) {
            FinishQuietly(blocks);
            throw;
        }
        blocks.Finish();
        return true;
    }
};

}  // namespace

bool CheckForOrphanedMembers()
{
    const auto hourglass = ShowHourglass();
    // Stands outside the try block, so the progress is still there when the catch marks the error
    // and shows the message; it is hidden only as the function returns.
    const CheckEnding ending;
    try {
        return MemberCountCheck().Run();
    } catch (const std::exception& error) {
        AddToDebugLog(kMembersTag, "Error: %s", ErrorText(error));
        SetProgressError();
        ShowError("Error detecting your orphaned members: " + ErrorText(error));
        return false;
    }
}

bool CheckTblLinksForOrphans()
{
    const auto hourglass = ShowHourglass();
    const CheckEnding ending;
    try {
        return LinkCheck().Run();
    } catch (const std::exception& error) {
        AddToDebugLog(kLinksTag, "Error: %s", ErrorText(error));
        SetProgressError();
        ShowError("Error detecting group orphans: " + ErrorText(error));
        return false;
    }
}
