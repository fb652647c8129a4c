/*
 * Carries an older-format database, read through TdmLegacyDB, into the list that is open.
 * UpgradeLegacyDatabase makes a new list in the old folder first and takes it away again if the
 * old data cannot be opened, while OpenAndImportLegacyDatabase adds to the list already open; both
 * then hand over to ImportLegacyDatabase. That runs the nine tasks of LegacyImport in a fixed
 * order inside an ImportScope, members first, because later tasks look up by name the groups that
 * the members' rows create. Progress is shown before a row is written, and a confirmed cancel or
 * an error leaves the tasks as an exception, after which the rows already written are kept.
 */
#include "members/older_database_import.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/list_host.h"
#include "database/member_lookup.h"
#include "database/older_database.h"
#include "database/open_database.h"
#include "database/record_accessors.h"
#include "database/row_blocks.h"
#include "database/table_actions.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/person_names.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/country_guess.h"
#include "members/group_editing.h"
#include "members/group_name_rules.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "members/processing_error_log.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

constexpr char kProgressCaption[] = "Upgrading Database";
constexpr char kUnassignedGroup[] = "Unassigned_Group";

/// The user confirmed the cancel: the import ends at once, and keeps what it wrote.
struct ImportCancelled {};

/// The finished states of a sending task, which a scheduled mailing keeps; any other becomes the first of them.
bool IsFinishedTaskStatus(int status)
{
    return status == 5 || status == 7 || status == 9;
}
constexpr int kFinishedTaskStatus = 5;

/// The error-log actions of the words of Errors.txt.
constexpr int kModifyAction = 5;
constexpr int kAddAction = 1;

/// What every way out of the import must undo.
class ImportScope {
public:
    // The hourglass is a member and so is in place before the data sources are disabled; should
    // that call throw, the destructor does not run, but the member is still released.
    ImportScope() : m_hourglass(ShowHourglass()) { DisableDataSources(); }
    ~ImportScope()
    {
        // An exception leaving a destructor would end the program, so one from EnableDataSources
        // stops here and the progress is still hidden afterwards.
        try {
            EnableDataSources();
        } catch (...) {  // NOLINT(bugprone-empty-catch): the import's own result is what the user is told.
        }
        HideProgress(true);
    }
    Q_DISABLE_COPY_MOVE(ImportScope)

private:
    std::shared_ptr<HourglassHandler> m_hourglass;
};

// One run of the import. The old tables are read row by row through ReadRows with a lambda that
// writes to the list's tables, and each row written is reported to m_blocks. An object is meant
// for one Run, followed by Keep if Run threw.
class LegacyImport {
public:
    explicit LegacyImport(TdmLegacyDB& older) : m_older(older), m_blocks(dmQV().DBQV) {}

    // The order matters: group statistics find only groups that exist by then, and the old daily
    // totals must overwrite the counts that the members' joins produced. Finish is reached only
    // when every task went through; otherwise the caller calls Keep, which does the same.
    void Run()
    {
        ImportMembers();
        // The joins of the members' old dates are counted before the old totals of those days are put in place.
        SavePendingStatistics();
        // The members and the statistics of their joins are committed together before the old
        // totals start to replace those figures.
        m_blocks.Commit();
        ImportStatistics();
        ImportGroupStatistics();
        ImportSentMail();
        ImportScheduledMail();
        ImportOptIns();
        ImportList("Task 7 of 9: Processing Unsubscribers Table", m_older.RemovedLines, false);
        ImportList("Task 8 of 9: Processing Undeliverable Recipients Table", m_older.BouncedLines, true);
        ImportErrors();
        m_blocks.Finish();
    }

    /// Keeps every block done, after a cancel or an error.
    void Keep() { m_blocks.Finish(); }

    // Counts the member rows appended, not the old rows read: someone already in the list who
    // merely joins another group adds nothing here.
    int Added() const { return m_added; }

private:
    /// False once the user has confirmed cancelling.
    static bool ShowLegacyImportProgress(const QString& task, qint64 done, qint64 total)
    {
        return UpdateProgress(
            {.Caption = kProgressCaption, .Message = task, .Position = done, .Total = total, .AnimationID = 1001});
    }

    // Throws from inside the ReadRows lambda, which ends the reading and the remaining tasks at
    // once. Callers use it before they begin a record, so a cancel never leaves one half filled
    // in. The position is the number of rows before this one, so the first row shows 0.
    void Step(const QString& task, qint64 done, qint64 total)
    {
        if (!ShowLegacyImportProgress(task, done, total))
            throw ImportCancelled{};
    }

    void ImportMembers()
    {
        const QString task = "Task 1 of 9: Processing Members Table";
        const qint64 total = m_older.RowCount(OldMember::kTable);
        qint64 done = 0;
        // Sorted by address without regard to case, so that rows of one address follow each other.
        // Two rows with the same address in groups A and B give one new member at the first row,
        // and the second finds that member and only adds the join.
        m_older.ReadRows(OldMember::kTable, R"("Item" COLLATE NOCASE, "Index")", [&](const QList<Value>& row) {
            // The group is settled before the row is tested for a member, so a row with a category
            // but neither address nor name still brings its group into the list.
            const QString groupName = GroupOfRow(OlderValue(row, OldMember::Category));
            int groupId = GetGroupIDByName(groupName);
            if (groupId < 0)
                groupId = CreateGroup({.Name = groupName});
            // A negative ID after CreateGroup means that there is no group to join; this ends the
            // whole import rather than skipping the row.
            if (groupId < 0)
                throw EError(Format("Unable to create group, \"%s\"", groupName));
            const QString address = OlderValue(row, OldMember::Item).trimmed();
            const QString name = OlderValue(row, OldMember::Name);
            // Without an address or a name there is nothing to find or add a member by.
            // FindOrAddMember relies on at least one of the two being present.
            if (address.isEmpty() && name.isEmpty())
                return;
            Step(task, done++, total);
            bool created = false;
            const DateTime inserted = OlderValue(row, OldMember::InsertDate);
            const int memberId = FindOrAddMember(row, address, name, inserted, groupId, created);
            // MemberCountsSet tells the join that the member row already carries its group counts,
            // which holds only for a row that FindOrAddMember has just written. For a member found
            // in the list it is false, and the join has to update the counts itself.
            const int joined = AddUserToGroup(memberId, groupId,
                                              {.InsertionInfo = OlderValue(row, OldMember::Comments),
                                               .Date = inserted,
                                               .UpdateStatistics = true,
                                               .MemberCountsSet = created});
            if (joined == MembershipError) {
                // Only a new row was given its counts ahead of the join, so only there must they
                // be taken back; a member found in the list had none set in advance.
                if (created)
                    UndoMemberCounts(memberId);
                // Yes goes on with the next row and leaves a new member in the list without a
                // group. No throws, which ends the import by the error path and keeps what was
                // written.
                if (MessageDialog({.Text = Format("An error was encountered adding a member (%s) to a group. Do "
                                                  "you want to continue importing?",
                                                  address),
                                   .Type = MessageType::Error,
                                   .Buttons = {Answer::Yes, Answer::No}}) == Answer::No)
                    throw EError("Unable to add member to group, " + groupName);
            }
            // Reported after both the member and the join, so that the two count as one row of a
            // block.
            m_blocks.RowDone();
        });
    }

    static QString GroupOfRow(const QString& category)
    {
        // The name is cleaned first and tested afterwards, so a category made up only of what the
        // cleaning and trimming remove also ends in Unassigned_Group, just as an empty one does.
        const QString cleaned = CleanGroupNames(category).trimmed();
        return cleaned.isEmpty() ? QString(kUnassignedGroup) : cleaned;
    }

    /// A member who was not there is written with the counts of the group that it is about to join, so that the
    /// join need not write the row a second time; the counts are those that the join would have given it.
    int FindOrAddMember(const QList<Value>& row, const QString& address, const QString& name, DateTime inserted,
                        int groupId, bool& created)
    {
        Table& members = dmQV().tblMain;
        // A row without an address can be matched by its full name alone. With an address, the
        // member with that address and name is preferred, and the address by itself is the
        // fallback.
        const bool found = address.isEmpty() ? LocateByFullNameAndDetails(name, {})
                                             : LocateMemberByAddress(MakeSmtpAddress(address, name),
                                                                     AddressMatch::EmailAndNameThenEmail, true);
        // A member already in the list keeps all its own fields; the old row then contributes only
        // a group membership, and created stays false.
        if (found)
            return members.Get(Member::Index);

        const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
        members.Append();
        // Everything up to Post fills a row in insert state, and an exception must not leave the
        // cursor in that state for the next user of the table.
        try {
            SetCurrentMemberEmail(MakeSmtpAddress(address), false);
            members.Set(Member::FullName, name);
            QString first = OlderValue(row, OldMember::Salutation);
            QString last = OlderValue(row, OldMember::Surname);
            // Guessing fills gaps only: a first or last name that the old row holds is kept even
            // when the setting is on, and each of the two is decided separately.
            if (settings.GuessFirstLastName && first.isEmpty())
                first = ExtractFirstName(name, true);
            if (settings.GuessFirstLastName && last.isEmpty())
                last = ExtractLastName(name);
            members.Set(Member::FirstName, first);
            members.Set(Member::LastName, last);
            members.Set(Member::Company, OlderValue(row, OldMember::Company));
            members.Set(Member::Address, OlderValue(row, OldMember::Address));
            members.Set(Member::City, OlderValue(row, OldMember::City));
            members.Set(Member::State, OlderValue(row, OldMember::State));
            members.Set(Member::ZIP, OlderValue(row, OldMember::ZIP));
            members.Set(Member::Phone, OlderValue(row, OldMember::Phone));
            CountryGuess guess{.Country = OlderValue(row, OldMember::Country)};
            if (settings.GuessCountry) {
                // A country in the old row is never replaced by a guess. With "France" given,
                // GuessTheCountry is false and only the language is worked out; with an empty
                // country both are. When the setting is off, the old country is stored as it is
                // and no guess is made.
                guess.GuessTheCountry = guess.Country.isEmpty();
                guess.GuessTheLanguage = true;
                GuessCountry(address, guess);
            }
            members.Set(Member::Country, guess.Country);
            members.Set(Member::Language, guess.Language);
            members.Set(Member::Fax, QString());
            members.Set(Member::RecordDate, inserted);
            members.Set(Member::GroupMembership, 1);
            members.Set(Member::LastGroupJoined, groupId);
            members.Set(Member::BounceCount, OlderValue(row, OldMember::Bounces));
            members.Set(Member::LastBounce, OlderValue(row, OldMember::LastBounce));
            members.Set(Member::NewUser, OlderValue(row, OldMember::NewUser));
            members.Set(Member::SendRights, OlderValue(row, OldMember::SendRights));
            members.Set(Member::Tagged, OlderValue(row, OldMember::Tagged));
            members.Set(Member::PlainText, OlderValue(row, OldMember::PlainText));
            // The old row supplies nothing for the sending dates, sending counts and search marks,
            // so they start empty or at zero.
            members.Set(Member::AdminSentDate, DateTime());
            members.Set(Member::UserSentDate, DateTime());
            members.Set(Member::AdminSentCount, 0);
            members.Set(Member::UserSentCount, 0);
            members.Set(Member::SearchHit, 0);
            members.Set(Member::GroupHit, 0);
            members.Set(Member::ModifyDate, Now());
            members.Post();
            // Once posted, the row has the ID that its history row names.
            AddToHistoryForCurrentMember(HistoryCode::ImportedLegacyDatabase, {}, 0, Now());
        } catch (...) {
            // The history entry can fail too, but by then the row is posted and no longer in
            // insert state, so there is nothing to cancel and the member stays.
            if (members.State() == CursorState::Insert)
                members.Cancel();
            throw;
        }
        // Reached only when the row and its history entry are both written, so a member whose
        // adding threw is neither counted nor reported as created.
        ++m_added;
        created = true;
        return members.Get(Member::Index);
    }

    /// A new member whose join failed belongs to no group.
    static void UndoMemberCounts(int memberId)
    {
        Table& members = dmQV().tblMain;
        // Looked up again by ID because the failed join may have moved the cursor; editing
        // whatever row is current could change another member.
        if (!LocateMemberByID(memberId))
            return;
        members.Edit();
        members.Set(Member::GroupMembership, 0);
        // Stands for no group, matching the membership count of 0 set with it.
        members.Set(Member::LastGroupJoined, -1);
        members.Post();
    }

    /// The statistics row of the day and group, appended with empty counts when there is none, and held in edit.
    static Table& EditStatisticsRow(DateTime date, int groupId)
    {
        Table& stats = dmQV().tblStats;
        // Rows are kept per day, so the time is dropped before the search: an old date of 14:30
        // finds the row of that day's midnight instead of adding a second one.
        const DateTime day = date.StartOfDay();
        // An active filter would hide rows from Locate, and a row that exists but is hidden would
        // then be appended again.
        stats.SetFiltered(false);
        if (!stats.Locate({Statistic::Date.Name, Statistic::Group.Name}, {day, groupId}, {.CaseInsensitive = false})) {
            // By name, in the list's own layout of the table.
            stats.Append();
            stats.Set(Statistic::Date, day);
            stats.Set(Statistic::Week, DateToYearWeek(day));
            stats.Set(Statistic::Month, DateToYearMonth(day));
            stats.Set(Statistic::Quarter, DateToYearQuarter(day));
            stats.Set(Statistic::Year, DateToYear(day));
            stats.Set(Statistic::Group, groupId);
            stats.Set(Statistic::Subscribes, 0);
            stats.Set(Statistic::Unsubscribes, 0);
            stats.Set(Statistic::Bounces, 0);
            stats.Set(Statistic::Deletes, 0);
            stats.Set(Statistic::Movement, 0);
            // Placeholders until the caller sets the totals: ImportStatistics puts in the old
            // total and ImportGroupStatistics puts in 0.
            stats.Set(Statistic::DBRecordTotal, -1);
            stats.Set(Statistic::UniqueRecordTotal, -1);
            stats.Post();
        }
        // A new row was posted above and is reopened here, so both cases hand back the same state:
        // positioned on the row and in edit. The caller must set its figures and call Post.
        stats.Edit();
        return stats;
    }

    // Replaces the whole-list figures of each old day; nothing is added to what the row held. The
    // subscribes just counted from the members' joins on that day are overwritten by the old ones.
    void ImportStatistics()
    {
        const QString task = "Task 2 of 9: Processing Statistics Table";
        const qint64 total = m_older.RowCount(OldStatistic::kTable);
        qint64 done = 0;
        m_older.ReadRows(OldStatistic::kTable, R"("Date")", [&](const QList<Value>& row) {
            Step(task, done++, total);
            const int subscribes = OlderValue(row, OldStatistic::Subscribes);
            const int unsubscribes = OlderValue(row, OldStatistic::Unsubscribes);
            Table& stats = EditStatisticsRow(OlderValue(row, OldStatistic::Date), kWholeListStatistics);
            stats.Set(Statistic::Subscribes, subscribes);
            stats.Set(Statistic::Unsubscribes, unsubscribes);
            stats.Set(Statistic::Bounces, OlderValue(row, OldStatistic::Bounces));
            // Net change of the day: 12 subscribes and 5 unsubscribes give 7. Bounces are stored
            // but do not enter into it.
            stats.Set(Statistic::Movement, subscribes - unsubscribes);
            stats.Set(Statistic::DBRecordTotal, OlderValue(row, OldStatistic::Total));
            stats.Set(Statistic::UniqueRecordTotal, OlderValue(row, OldStatistic::Total));
            stats.Set(Statistic::Deletes, 0);
            stats.Post();
            m_blocks.RowDone();
        });
    }

    // Gives each group its own row per day, beside the whole-list row that ImportStatistics wrote
    // for the same day.
    void ImportGroupStatistics()
    {
        const QString task = "Task 3 of 9: Processing Subscribe Statistics Table";
        const qint64 total = m_older.RowCount(OldGroupStatistic::kTable);
        qint64 done = 0;
        m_older.ReadRows(OldGroupStatistic::kTable, R"("Date", "Category" COLLATE NOCASE)",
                         [&](const QList<Value>& row) {
                             Step(task, done++, total);
                             const int groupId = GetGroupIDByName(OlderValue(row, OldGroupStatistic::Category));
                             // Statistics alone do not create a group; a row whose category
                             // matches no group of the list is passed over.
                             if (groupId < 0)
                                 return;
                             const int count = OlderValue(row, OldGroupStatistic::Count);
                             Table& stats = EditStatisticsRow(OlderValue(row, OldGroupStatistic::Date), groupId);
                             // The old table has a single count per day and group, taken as
                             // subscribes. With no unsubscribes to subtract, the movement is the
                             // same number: a count of 8 gives 8 in both.
                             stats.Set(Statistic::Subscribes, count);
                             stats.Set(Statistic::Unsubscribes, 0);
                             stats.Set(Statistic::Bounces, 0);
                             stats.Set(Statistic::Movement, count);
                             stats.Set(Statistic::DBRecordTotal, 0);
                             stats.Set(Statistic::UniqueRecordTotal, 0);
                             stats.Set(Statistic::Deletes, 0);
                             stats.Post();
                             m_blocks.RowDone();
                         });
    }

    void ImportSentMail()
    {
        const QString task = "Task 4 of 9: Processing Sent Mail Table";
        const qint64 total = m_older.RowCount(OldSentMail::kTable);
        qint64 done = 0;
        Table& log = dmQV().tblSendLog;
        m_older.ReadRows(OldSentMail::kTable, R"("Index")", [&](const QList<Value>& row) {
            Step(task, done++, total);
            // The old table keeps the sender in its Comments column. An empty one is read as a
            // mailing by the administrator, which sets SenderIsAdmin below.
            const QString sender = OlderValue(row, OldSentMail::Comments);
            log.Append();
            log.Set(SendLog::Date, OlderValue(row, OldSentMail::Date));
            log.Set(SendLog::Recipients, OlderValue(row, OldSentMail::Recipients));
            log.Set(SendLog::RecipientCount, OlderValue(row, OldSentMail::RecipientCount));
            log.Set(SendLog::Subject, OlderValue(row, OldSentMail::Subject));
            log.Set(SendLog::Body, OlderValue(row, OldSentMail::Body));
            log.Set(SendLog::Attachments, OlderValue(row, OldSentMail::Attachments));
            log.Set(SendLog::SenderEmail, sender);
            log.Set(SendLog::SenderName, QString());
            log.Set(SendLog::SenderIsAdmin, sender.isEmpty());
            log.Set(SendLog::PlainTextBody, QString());
            log.Set(SendLog::HTMLFormat, OlderValue(row, OldSentMail::IsHTML));
            log.Set(SendLog::Notes, QString());
            log.Post();
            m_blocks.RowDone();
        });
    }

    void ImportScheduledMail()
    {
        const QString task = "Task 5 of 9: Processing Scheduled Mail Table";
        const qint64 total = m_older.RowCount(OldScheduledMail::kTable);
        qint64 done = 0;
        Table& tasks = dmQV().tblSendTasks;
        // The old tasks have no such value, so the list's current setting is used for all of them;
        // it is read once, before the rows.
        const int recipientsPerMessage = Instance<TSendingSettings>().MessageRecipientCount;
        m_older.ReadRows(OldScheduledMail::kTable, R"("Index")", [&](const QList<Value>& row) {
            Step(task, done++, total);
            const int status = OlderValue(row, OldScheduledMail::Status);
            tasks.Append();
            tasks.Set(SendTask::TaskName, OlderValue(row, OldScheduledMail::BatchName));
            tasks.Set(SendTask::TaskCreateDate, OlderValue(row, OldScheduledMail::StartDate));
            tasks.Set(SendTask::NextSend, OlderValue(row, OldScheduledMail::NextSend));
            tasks.Set(SendTask::Frequency, OlderValue(row, OldScheduledMail::Frequency));
            tasks.Set(SendTask::SendCountPerBatch, OlderValue(row, OldScheduledMail::SendCount));
            tasks.Set(SendTask::RecipientTotal, OlderValue(row, OldScheduledMail::RecipientTotal));
            tasks.Set(SendTask::RecipientSent, OlderValue(row, OldScheduledMail::RecipientSent));
            // The old row knows only how many were sent, so all of them count as successes: 120
            // sent becomes 120 successes and 0 failures.
            tasks.Set(SendTask::RecipientSentSuccess, OlderValue(row, OldScheduledMail::RecipientSent));
            tasks.Set(SendTask::RecipientSentFailure, 0);
            tasks.Set(SendTask::SendAttempts, 0);
            tasks.Set(SendTask::Subject, OlderValue(row, OldScheduledMail::Subject));
            tasks.Set(SendTask::Body, OlderValue(row, OldScheduledMail::Body));
            tasks.Set(SendTask::Attachments, OlderValue(row, OldScheduledMail::Attachments));
            // Columns without a counterpart in the old table are written as empty text.
            for (const Column<QString> empty :
                 {SendTask::PlainTextBody, SendTask::PersonalizedFields, SendTask::PersonalizedFieldsDefaults,
                  SendTask::SendCustomToRecip, SendTask::SendCustomCCRecip, SendTask::SendCustomBCCRecip,
                  SendTask::SendTableFile})
                tasks.Set(empty, QString());
            tasks.Set(SendTask::HTMLFormat, OlderValue(row, OldScheduledMail::HTML));
            tasks.Set(SendTask::Urgent, false);
            tasks.Set(SendTask::IsPersonalized, OlderValue(row, OldScheduledMail::Customized));
            // The old method numbers stay: reading the task turns them into sending profiles.
            SetCurrentTaskSendingProfileID(OlderValue(row, OldScheduledMail::SendType));
            tasks.Set(SendTask::SendRecipPerMessage, recipientsPerMessage);
            // A status of 7 is kept, while one of 3 becomes 5, so every imported task is in a
            // finished state whatever it was before.
            tasks.Set(SendTask::Status, IsFinishedTaskStatus(status) ? status : kFinishedTaskStatus);
            tasks.Post();
            m_blocks.RowDone();
        });
    }

    // Turns the old requests awaiting confirmation into rows of the pending table, one for each
    // address and group.
    void ImportOptIns()
    {
        const QString task = "Task 6 of 9: Processing Opt-In Table";
        const qint64 total = m_older.RowCount(OldOptIn::kTable);
        qint64 done = 0;
        Table& pending = dmQV().tblPending;
        m_older.ReadRows(OldOptIn::kTable, R"("Index")", [&](const QList<Value>& row) {
            Step(task, done++, total);
            const int oldAction = OlderValue(row, OldOptIn::Action);
            int groupId = GetGroupIDByName(OlderValue(row, OldOptIn::Group));
            // A subscription needs a group to go to, so an unknown name falls back to the default
            // group. Other actions keep the negative ID, so that a request to leave an unknown
            // group is not turned into one to leave the default group.
            if (groupId < 0 && oldAction == OldOptIn::Subscribe)
                groupId = GetDefaultGroupID();
            const QString email = OlderValue(row, OldOptIn::Email);
            // As with the statistics, a filter could hide the row that Locate is looking for and
            // so lead to a duplicate.
            pending.SetFiltered(false);
            // A request for the same address and group is updated in place. As the rows come in
            // order of their index, the later of two such old requests is the one that remains.
            if (pending.Locate({Pending::Email.Name, Pending::Group.Name}, {email, groupId}))
                pending.Edit();
            else
                pending.Append();
            if (oldAction == OldOptIn::Subscribe)
                pending.Set(Pending::Action, 1);
            else if (oldAction == OldOptIn::Unsubscribe)
                pending.Set(Pending::Action, -1);
            const int index = OlderValue(row, OldOptIn::Index);
            pending.Set(Pending::Date, OlderValue(row, OldOptIn::Date));
            pending.Set(Pending::Email, email);
            pending.Set(Pending::FullName, OlderValue(row, OldOptIn::FullName));
            pending.Set(Pending::Group, groupId);
            pending.Set(Pending::AddressFields, OlderValue(row, OldOptIn::Other));
            pending.Set(Pending::CustomFields, QString());
            // The old index is kept in readable form ahead of the old comments: index 42 gives a
            // first line "V4 Index was 42". The same number goes into LegacyIndex as a value that
            // can be searched for.
            pending.Set(Pending::Details,
                        "V4 Index was " + QString::number(index) + "\r\n" + OlderValue(row, OldOptIn::Comments));
            // Marks the request as already reminded, although no reminder is sent here.
            pending.Set(Pending::ReminderSent, true);
            pending.Set(Pending::LegacyIndex, index);
            pending.Post();
            m_blocks.RowDone();
        });
    }

    // Serves both text lists, which have the same line format and go to the same table; bounced is
    // what tells their rows apart there.
    void ImportList(const QString& task, const QStringList& lines, bool bounced)
    {
        Table& removed = dmQV().tblRemoved;
        for (qsizetype done = 0; done < lines.size(); ++done) {
            Step(task, done, lines.size());
            const OlderListEntry entry = ParseLegacyListLine(lines[done]);
            // Blank or unusable lines yield no address and are skipped, though they still move the
            // progress on.
            if (entry.Address.isEmpty())
                continue;
            removed.Append();
            // The parsed line gives only an address and a group, so the row carries the time of
            // the import as its date.
            removed.Set(Removed::Date, Now());
            removed.Set(Removed::Email, entry.Address);
            removed.Set(Removed::WasInGroup, entry.GroupID);
            removed.Set(Removed::WasBounce, bounced);
            removed.Post();
            m_blocks.RowDone();
        }
    }

    void ImportErrors()
    {
        const QString task = "Task 9 of 9: Processing Erroneous Records Table";
        const QStringList& lines = m_older.ErrorLines;
        for (qsizetype done = 0; done < lines.size(); ++done) {
            Step(task, done, lines.size());
            // Single blanks part the words, so two in a row give an empty one.
            const QStringList words = lines[done].split(u' ');
            // A command, an address and a group are needed; shorter lines are skipped, and words
            // after the third are ignored.
            if (words.size() < 3)
                continue;
            const QString command = words[0].toUpper();
            // The command is compared in capitals, so "add" and "ADD" both give 1 and "Modify"
            // gives 5. Any other word is still logged, with -1 as its action.
            const int action = command == "MODIFY" ? kModifyAction : command == "ADD" ? kAddAction : -1;
            AddToErrorLog({.Action = action,
                           .Source = RequestSource::Member,
                           .Address = TextToSmtpAddress(words[1]),
                           .Group = words[2]});
            m_blocks.RowDone();
        }
    }

    // Not owned: the older database has to stay open for as long as this object is in use.
    TdmLegacyDB& m_older;
    RowBlocks m_blocks;
    int m_added = 0;
};

}  // namespace

// Splits the line and turns its group name into an ID, with the default group for a name that the
// list does not know. The address is passed on unchecked and may be empty, which the caller must
// test for.
OlderListEntry ParseLegacyListLine(const QString& line)
{
    const OlderListLine split = SplitOlderListLine(line);
    int groupId = GetGroupIDByName(split.GroupName);
    if (groupId < 0)
        groupId = GetDefaultGroupID();
    return {split.Address, groupId};
}

// Expects both the older database and the list to be open. Tells the user the outcome itself,
// except after a cancel, which ends silently because the user has just confirmed it.
void ImportLegacyDatabase()
{
    int added = 0;
    {
        // Declared before the import object and so destroyed after it: the data sources are
        // enabled again and the progress hidden only once the import object is gone.
        const ImportScope scope;
        LegacyImport import(LegacyDB());
        try {
            import.Run();
            added = import.Added();
        } catch (const ImportCancelled&) {
            import.Keep();
            return;
        } catch (const std::exception& error) {
            import.Keep();
            // Shown while the progress still says where it stopped.
            SetProgressError();
            ShowError("An error was encountered while importing your database: " + ErrorText(error));
            return;
        }
    }
    // Stands outside the inner block so that the progress window and the hourglass are gone before
    // the message appears.
    ShowInformation(Format("Your mailing list database has been imported.  %s members have been added to your "
                           "database.",
                           FormatThousands(added)));
}

namespace {

/// What the folder holds, by name.
QSet<QString> FolderEntries(const QString& folder)
{
    // Hidden and system entries must be listed too. RemoveConversionList deletes whatever was not
    // in the earlier listing, so an old hidden file missing from it would be taken for a new one
    // and deleted.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return {names.begin(), names.end()};
}

/// A conversion that was declined or failed takes back the list it made, so that the folder still opens as a list
/// of the older format: a list left there would stand in front of it, empty.
void RemoveConversionList(const QString& folder, const QSet<QString>& before)
{
    TdmQV& dm = dmQV();
    // The list is closed completely, tables first, then the connection and the lock, before its
    // files are deleted; files still held open cannot be removed on every platform.
    dm.DatabaseOpen = false;
    CloseAllTables();
    dm.DBQV.Close();
    dm.Lock.Release();
    const QDir dir(folder);
    for (const QString& name : FolderEntries(folder)) {
        if (before.contains(name))
            continue;
        const QFileInfo entry(dir.filePath(name));
        // A link to a folder is removed as a link. Going through it with removeRecursively would
        // empty the folder that it points to.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    // The list that was open is gone, so the host has to bring its database actions in line with
    // that.
    dmQV().Host().RefreshDatabaseActions();
}

}  // namespace

void UpgradeLegacyDatabase(const QString& folder)
{
    // A folder that is not ours gets no list of ours either.
    if (const QString foreign = FindForeignOlderTable(folder); !foreign.isEmpty()) {
        ShowError(ForeignOlderTableText(foreign));
        return;
    }
    // Must be taken before CreateDatabase, since the difference between this listing and a later
    // one is what RemoveConversionList deletes.
    const QSet<QString> before = FolderEntries(folder);
    if (!CreateDatabase(folder, {}))
        return;
    OpenDatabase({.Folder = folder, .Mode = OpenMode::Report});
    // Both the new list and the old database must be open before anything is imported. Once the
    // import has begun the list stays, even if it is cancelled or stops on an error, since it then
    // holds imported rows.
    if (dmQV().DatabaseOpen && LegacyDB().OpenLegacyDatabase(folder)) {
        ImportLegacyDatabase();
        return;
    }
    RemoveConversionList(folder, before);
}

// The result says only whether the older database could be opened: an import that was cancelled or
// stopped by an error also returns true. The open list is left in place in either case, as it was
// not made for this import.
bool OpenAndImportLegacyDatabase(const QString& folder)
{
    if (!LegacyDB().OpenLegacyDatabase(folder))
        return false;
    ImportLegacyDatabase();
    return true;
}
