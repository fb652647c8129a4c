#include "members/log_archive.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/row_blocks.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_counts.h"
#include "members/history_sentences.h"
#include "members/membership.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFile>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>

namespace {

// A block of history rows is written to its archive files and synced before any of them is deleted.
constexpr int kArchiveBlock = 1000;

/// The moment before which rows are old; none for 0 months, which takes every row.
std::optional<DateTime> Cutoff(int months)
{
    if (months <= 0)
        return std::nullopt;
    return Now() - std::chrono::days(qint64{months} * 30);
}

QString DefaultDateTimeText(DateTime moment)
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, true);
}

/// A CSV value: in double quotes, with each inner double quote doubled so that the line reads back whole.
QString CsvValue(const QString& value)
{
    QString quoted = value;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

/// Appends lines to the monthly archive files. Every write is checked, and Sync puts what was written on disk, so
/// that a full disk or a folder that cannot be written shows before any row is deleted.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const QString& folder) : m_folder(folder) {}
    ~ArchiveWriter() { m_file.close(); }
    Q_DISABLE_COPY_MOVE(ArchiveWriter)

    void Add(const QString& fileName, const QString& line)
    {
        if (m_file.fileName() != m_folder + fileName || !m_file.isOpen()) {
            Sync();
            m_file.close();
            m_file.setFileName(m_folder + fileName);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                Fail();
            m_synced << m_file.fileName();
        }
        const QByteArray bytes = (line + '\n').toUtf8();
        if (m_file.write(bytes) != bytes.size())
            Fail();
    }

    void Sync()
    {
        if (!m_file.isOpen())
            return;
        if (!m_file.flush() || ::fsync(m_file.handle()) != 0)
            Fail();
    }

private:
    [[noreturn]] void Fail()
    {
        const QString reason = m_file.errorString();
        const QString name = m_file.fileName();
        m_file.close();
        throw EError(Format("Cannot write the archive file %s: %s", name, reason));
    }

    QString m_folder;
    QFile m_file;
    QStringList m_synced;
};

struct ArchivedRow {
    qint64 Id;
    QString FileName;
    QString Line;
};

QString ArchiveFolder()
{
    const QString folder = dmQV().DBQV.Folder();
    return ForceFolder(folder + "Archive/") ? folder + "Archive/" : folder;
}

/// Reads the current history row into its archive line.
ArchivedRow ArchiveRowOf(const Table& history, bool asCsv)
{
    const DateTime date = history.Get(History::Date);
    const QString email = history.Get(History::Email);
    const int code = history.Get(History::HistoryCode);
    const QString sentence = GetHistoryDescription(MakeSmtpAddress(email), code, history.Get(History::Detail), true,
                                                   history.Get(History::DetailID));
    const QString when = DefaultDateTimeText(date);
    const QString line =
        asCsv ? QStringList{CsvValue(when), CsvValue(email), CsvValue(sentence), CsvValue(QString::number(code))}.join(
                    ',')
              : Format("[%s] %s", when, sentence);
    return {history.Get(History::Index),
            Format("History-%s.%s", date.Date().toString("MM-yyyy"), asCsv ? "csv" : "txt"), line};
}

class HistoryArchive {
public:
    explicit HistoryArchive(std::optional<DateTime> cutoff) : m_cutoff(cutoff), m_writer(ArchiveFolder()) {}

    /// False when the user cancelled.
    bool Run()
    {
        TdmQV& dm = dmQV();
        Table& history = dm.tblHistory;
        history.SetFiltered(false);
        if (history.IndexName() != "ByDate")
            history.SetIndexName("ByDate");
        m_total = history.RecordCount();
        const bool asCsv = Instance<TDatabaseSettings>().ArchiveHistoryAsCSV;
        bool more = true;
        while (more) {
            QList<ArchivedRow> block;
            // The index lists the newest first, so the oldest row is the last.
            for (history.Last(); !history.IsEmpty() && !history.Bof() && block.size() < kArchiveBlock;
                 history.Prior()) {
                if (!Progress()) {
                    m_cancelled = true;
                    break;
                }
                if (m_cutoff && history.Get(History::Date) >= *m_cutoff)
                    break;
                block << ArchiveRowOf(history, asCsv);
                ++m_number;
            }
            more = block.size() == kArchiveBlock && !m_cancelled;
            WriteAndDelete(block);
        }
        return !m_cancelled;
    }

private:
    bool Progress() const
    {
        if (ProgressDue())
            UpdateProgress(
                {.Caption = "Archiving Database Logs",
                 .Message = Format("Adding record %s to database log archive", FormatThousands(m_number + 1)),
                 .Position = m_number,
                 .Total = m_total,
                 .AnimationID = 1001});
        return !ProcessingCancelled();
    }

    void WriteAndDelete(const QList<ArchivedRow>& block)
    {
        if (block.isEmpty())
            return;
        for (const ArchivedRow& row : block)
            m_writer.Add(row.FileName, row.Line);
        m_writer.Sync();
        Database& database = dmQV().DBQV;
        Transaction transaction(database);
        for (const ArchivedRow& row : block)
            database.Execute(R"(DELETE FROM "qvn_hist" WHERE "Index"=?)", {row.Id});
        transaction.Commit();
        dmQV().tblHistory.Refresh();
    }

    std::optional<DateTime> m_cutoff;
    ArchiveWriter m_writer;
    qint64 m_total = 0;
    qint64 m_number = 0;
    bool m_cancelled = false;
};

struct OldRowWalk {
    QString Caption;
    std::function<QString(qint64 number)> Message;
    int AnimationID = 1002;
    Column<DateTime> DateColumn;
    std::optional<DateTime> Cutoff;
    /// Called before the current row is deleted; gives a file to delete once the deletion is committed.
    std::function<QString()> FileOfRow;
};

/// Deletes rows from the first while they are older than the cutoff, committing in blocks and also on a cancel.
/// False when the user cancelled. The count is taken once and follows the deletions.
bool DeleteOldRows(Table& table, const OldRowWalk& walk)
{
    RowBlocks blocks(table.GetDatabase());
    QStringList files;
    const auto commit = [&] {
        blocks.Commit();
        for (const QString& file : std::as_const(files))
            DeleteFileSafe(file);
        files.clear();
    };
    const qint64 total = table.RecordCount();
    qint64 number = 0;
    bool cancelled = false;
    for (table.First(); !table.Eof(); ++number) {
        if (ProgressDue())
            UpdateProgress({.Caption = walk.Caption,
                            .Message = walk.Message(number + 1),
                            .Position = number,
                            .Total = total,
                            .AnimationID = walk.AnimationID});
        if (ProcessingCancelled()) {
            cancelled = true;
            break;
        }
        if (walk.Cutoff && table.Get(walk.DateColumn) >= *walk.Cutoff)
            break;
        if (walk.FileOfRow)
            if (const QString file = walk.FileOfRow(); !file.isEmpty())
                files << file;
        table.Delete();
        blocks.RowDone();
        if (files.size() >= 5000)
            commit();
    }
    commit();
    blocks.Finish();
    return !cancelled;
}

void ShowFailure(const QString& text, const std::exception& error)
{
    AddToDebugLog("DatabaseMaintenance", "%s%s", text, ErrorText(error));
    SetProgressError();
    ShowError(text + ErrorText(error));
}

}  // namespace

bool ArchiveHistory(int months)
{
    SetProcessingCancelled(false);
    const ProgressScope progress;
    const std::optional<DateTime> cutoff = Cutoff(months);
    try {
        HistoryArchive archive(cutoff);
        if (!archive.Run())
            return false;

        Table& errors = dmQV().tblErrors;
        errors.SetFiltered(false);
        errors.SetIndexName({});
        // With 0 months every error up to now goes.
        return DeleteOldRows(
            errors, {.Caption = "Deleting Error Logs",
                     .Message = [](qint64 n) { return Format("Deleting old error log %s", FormatThousands(n)); },
                     .DateColumn = ProcessingError::Date,
                     .Cutoff = cutoff ? cutoff : std::optional<DateTime>(Now())});
    } catch (const std::exception& error) {
        ShowFailure("An error was encountered archiving your database log: ", error);
        return false;
    }
}

bool DeleteOldSendLogs(int months)
{
    SetProcessingCancelled(false);
    const ProgressScope progress;
    try {
        Table& sendLog = dmQV().tblSendLog;
        sendLog.SetFiltered(false);
        sendLog.SetIndexName({});
        return DeleteOldRows(
            sendLog,
            {.Caption = "Deleting Sending Logs",
             .Message =
                 [&](qint64) { return Format("Deleting old sending log file: %s", sendLog.Get(SendLog::SendLogFile)); },
             .DateColumn = SendLog::Date,
             .Cutoff = Cutoff(months),
             .FileOfRow = [&] { return sendLog.Get(SendLog::SendLogFile); }});
    } catch (const std::exception& error) {
        ShowFailure("An error was encountered deleting your sending log files: ", error);
        return false;
    }
}

bool DeleteOldErrorRecords(int months)
{
    SetProcessingCancelled(false);
    const ProgressScope progress;
    try {
        Table& errors = dmQV().tblErrors;
        errors.SetFiltered(false);
        errors.SetIndexName({});
        return DeleteOldRows(
            errors, {.Caption = "Deleting Error Records",
                     .Message = [](qint64 n) { return Format("Deleting old error record %s", FormatThousands(n)); },
                     .DateColumn = ProcessingError::Date,
                     .Cutoff = Cutoff(months)});
    } catch (const std::exception& error) {
        ShowFailure("An error was encountered deleting your error records: ", error);
        return !ProcessingCancelled();
    }
}

void ResetStatisticsTable()
{
    Table& stats = dmQV().tblStats;
    stats.SetFiltered(false);
    stats.SetIndexName("ByDate");
}

bool DeleteOldStatistics(int months)
{
    SetProcessingCancelled(false);
    const ProgressScope progress;
    try {
        ResetStatisticsTable();
        return DeleteOldRows(
            dmQV().tblStats,
            {.Caption = "Deleting Statistics Records",
             .Message = [](qint64 n) { return Format("Deleting old statistics record %s", FormatThousands(n)); },
             .DateColumn = Statistic::Date,
             .Cutoff = Cutoff(months)});
    } catch (const std::exception& error) {
        ShowFailure("An error was encountered deleting your old statistics records: ", error);
        return false;
    }
}

bool UpdateTableCounts(bool recountMembers)
{
    AddToDebugLog("UpdateTableCounts", "Start");
    const ProgressScope progress;
    try {
        bool result = UpdateMembershipCountsForAllGroups();
        if (recountMembers && result) {
            AddToDebugLog("UpdateTableCounts", "Update User Group Counts");
            Table& members = dmQV().tblMain;
            members.SetFiltered(false);
            RowBlocks blocks(members.GetDatabase());
            const qint64 total = members.RecordCount();
            qint64 number = 0;
            for (members.First(); !members.Eof(); members.Next(), ++number) {
                if (ProgressDue())
                    UpdateProgress({.Caption = "Updating User Membership Counts",
                                    .Message = Format("Updating membership count for %s", members.Get(Member::Email)),
                                    .Position = number,
                                    .Total = total,
                                    .AnimationID = 1001});
                if (ProcessingCancelled()) {
                    blocks.Finish();
                    return false;
                }
                RecountCurrentMemberGroups();
                blocks.RowDone();
            }
            blocks.Finish();
            result = !ProcessingCancelled();
        }
        AddToDebugLog("UpdateTableCounts", "End");
        return result;
    } catch (const std::exception& error) {
        ShowFailure("An error was encountered updating your database: ", error);
        AddToDebugLog("UpdateTableCounts", "End");
        return false;
    }
}

void UpdateRecordCounts(bool recordToday)
{
    Database& database = dmQV().DBQV;
    const int members = static_cast<int>(database.RowCount("qvn_main"));
    const int memberships = static_cast<int>(database.RowCount("qvn_link"));
    // A list stays new until it has more than ten members; one that has lost them all is new again.
    std::optional<bool> newDatabase;
    if (members == 0 || memberships == 0)
        newDatabase = true;
    else if (members > 10)
        newDatabase = false;
    TDatabaseProperties& properties = gDatabaseProperties();
    properties.UniqueRecords = members;
    properties.DBRecords = memberships;
    if (newDatabase)
        properties.NewDatabase = *newDatabase;
    if (recordToday)
        CheckStatisticsDayChange();
}
