/*
 * Brings an older list to the current layout in three stages: ask and back up, alter the tables,
 * then fill the new fields through the data steps that the version calls for. Each data step runs
 * inside RunDataStep, which shows progress and reports errors. A step either sends plain SQL
 * through RunStatement or walks a table with ForEachRow, while OpenedForStep holds the needed
 * tables open. The last function stands apart and takes an older blocked-address file into the
 * list.
 */
#include "database/database_upgrade.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/list_host.h"
#include "database/row_blocks.h"
#include "database/schema_update.h"
#include "database/table_actions.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/splash_screen.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

constexpr auto kCaption = "Upgrading Database";

QString WithSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

void ShowStep(const QString& message, qint64 position, qint64 total)
{
    ShowProgress({.Caption = kCaption, .Message = message, .Position = position, .Total = total, .AnimationID = 1001});
}

/// One statement of a data step, with its values bound, run in ranges so that a long one lets events through.
void RunStatement(const QString& sql, const QList<Value>& values = {})
{
    Query& query = dmQV().qryOtherExec;
    // The log gets the SQL with its question marks, without the bound values.
    AddToDebugLog("ExecuteSQLQuery", "SQL=%s", sql);
    query.SetSql(sql);
    // The values bind by position to the question marks, so their order must follow the text. The
    // query object is shared by the steps, and an empty list is set as well, in place of what the
    // statement before it used.
    query.SetParams(values);
    query.ExecSql();
}

/// The frame of every data step: its progress, its hourglass, and its errors shown under its name.
void RunDataStep(const char* name, const std::function<void()>& step)
{
    HideSplashScreen();
    const auto hourglass = ShowHourglass();
    try {
        // An exception leaves the rest of this step undone but goes no further, so a caller that
        // runs several steps in a row comes to the next one.
        step();
    } catch (const std::exception& error) {
        AddToDebugLog("UpgradeDatabase", "%s: %s", name, ErrorText(error));
        HideProgress();
        ShowError(Format("An error was encountered upgrading your database to %s: %s", QString::fromLatin1(name),
                         ErrorText(error)));
    }
    HideProgress(true);
    HideStatusProgress();
}

/// Opens a cursor for a step, and closes it again at the end when the step opened it.
class OpenedForStep {
public:
    explicit OpenedForStep(Table& table) : m_table(table), m_wasOpen(table.Active())
    {
        // A table that was already open stays open afterwards, so steps can nest or run while
        // other code uses the table. The closing sits in the destructor and therefore also happens
        // when a step throws.
        if (!m_wasOpen)
            m_table.Open();
    }
    ~OpenedForStep()
    {
        if (!m_wasOpen)
            m_table.Close();
    }
    // A copy would close the same table a second time, so the guard can be neither copied nor
    // moved.
    Q_DISABLE_COPY_MOVE(OpenedForStep)

private:
    Table& m_table;
    bool m_wasOpen;
};

/// Walks every row of a cursor from the first, with a progress step at each, committing in blocks.
void ForEachRow(Table& table, const QString& message, const std::function<void()>& visit)
{
    RowBlocks blocks(table.GetDatabase());
    const qint64 total = table.RecordCount();
    qint64 row = 0;
    // Next moves on from wherever visit left the cursor, so visit must stay on its row.
    for (table.First(); !table.Eof(); table.Next()) {
        // Drawing is limited to the moments when progress is due, so a large table does not redraw
        // for each row.
        if (ProgressDue())
            ShowStep(message, row, total);
        visit();
        // Counts the row even when visit returned early without changing it.
        blocks.RowDone();
        ++row;
    }
    // Ends the last block, which is usually only partly full; without this its rows would not be
    // closed off by the loop.
    blocks.Finish();
}

bool ReadCompressIndexes()
{
    const IniFile settings(GetSettingsIniFileName());
    // A missing or unreadable setting counts as yes.
    return TextToBoolDef(settings.ReadString("Database", "CompressDBIndexes"), true);
}

// Tries the change twice at most. The first try may fail with an error that mentions "corrupt", in
// any letter case; then the tables are repaired and the change is run again. Any other error, or
// one from the repair or the second try, goes up to UpgradeDatabase, which reports it.
void AlterAllTables(bool checkTables, bool backupFailed)
{
    const bool compress = ReadCompressIndexes();
    Database& database = dmQV().DBQV;
    try {
        CreateOrAlterAllTables(
            database,
            {.CompressIndexes = compress, .ShowProgress = true, .CheckTables = checkTables, .KeepBackups = true});
    } catch (const std::exception& error) {
        if (!ErrorText(error).contains("corrupt", Qt::CaseInsensitive))
            throw;
        AddToDebugLog("UpgradeDatabase", "Repairing before a second try: %s", ErrorText(error));
        RepairAllTables();
        // The second pass skips the table check, since the repair has just run. It keeps table
        // backups only when the copy of the whole folder failed and the user chose to go on
        // without it.
        CreateOrAlterAllTables(
            database,
            {.CompressIndexes = compress, .ShowProgress = true, .CheckTables = false, .KeepBackups = backupFailed});
    }
}

QString SkdCompanion(const QString& fileName)
{
    // Relies on FileExtension giving the dot too: "Default_Welcome.qvn" loses ".qvn" and becomes
    // "Default_Welcome.skd".
    return fileName.left(fileName.size() - FileExtension(fileName).size()) + ".skd";
}

void CopyWithCompanion(const QString& source, const QString& target)
{
    CopyFileChecked(source, target);
    CopyFileChecked(SkdCompanion(source), SkdCompanion(target));
}

}  // namespace

bool UpgradeDatabase(const QString& folder, int version, bool checkTables)
{
    HideSplashScreen();
    const QString backupFolder = WithSlash(folder) + "UpgradeBackup/";
    const Prompt question{.Text = "Your database is in an older format.  To support new functionality it will need to "
                                  "be updated. This may take a long time with larger databases.\n\nYour current "
                                  "database will be backed up to: " +
                                  backupFolder,
                          .Type = MessageType::Confirmation,
                          .Buttons = {Answer::Ok, Answer::Cancel}};
    // Declining here leaves the list untouched, as nothing has been copied or altered yet.
    if (MessageDialog(question) != Answer::Ok)
        return false;

    bool backupFailed = false;
    if (!CopyDatabaseToFolder({.Source = folder, .Target = backupFolder, .IsBackup = true, .Overwrite = true})) {
        const Prompt override{.Text = "QVN was unable to back up your database to:\n\n" + backupFolder +
                                      "\n\nAre you sure you want to upgrade it?",
                              .Type = MessageType::Error,
                              .Buttons = {Answer::Yes, Answer::No}};
        if (MessageDialog(override) != Answer::Yes)
            return false;
        // Remembered for AlterAllTables, which then keeps its table backups on a second try as
        // well.
        backupFailed = true;
    }

    const auto hourglass = ShowHourglass();
    const ProgressScope progress(ProgressScope::WithBeep);
    // Hides the status progress on every way out of the function, early returns included. The
    // default constructor is spelled out because the macro declares a copy constructor, which
    // suppresses the implicit one.
    struct StatusEnd {
        StatusEnd() = default;
        Q_DISABLE_COPY_MOVE(StatusEnd)
        ~StatusEnd() { HideStatusProgress(); }
    } statusEnd;
    try {
        AddToDebugLog("UpgradeDatabase", "From version %d", version);
        // Layouts below 1010 go through UpgradeAllTables first; the alteration below then applies
        // to these lists too.
        if (version < 1010)
            UpgradeAllTables();
        // Has to come before the data steps, because they write to fields that the altered tables
        // must already have. A failure returns before any of them runs.
        AlterAllTables(checkTables, backupFailed);
    } catch (const std::exception& error) {
        HideProgress();
        ShowError("An error was encountered upgrading your database: " + ErrorText(error));
        return false;
    }

    // From here the steps run oldest first, and each later limit takes in the versions before it.
    // Version 500 runs all seven; version 1040 skips the first three and runs X1100, X1109, X1121
    // and X1300; version 1120 runs only the last two.
    if (version == 500)
        UpgradeToX600();
    if (version < 1000)
        UpgradeToX1000();
    if (version < 1040)
        UpgradeToX1040(folder);
    if (version < 1100)
        UpgradeToX1100(folder);
    if (version < 1109)
        UpgradeToX1109();
    if (version <= 1120)
        UpgradeToX1121();
    if (version < 1300)
        UpgradeToX1300();
    return true;
}

void UpgradeToX600()
{
    RunDataStep("x600", [] {
        ShowStep("Updating fields of the Sending Log table", 21, 27);
        RunStatement(R"(UPDATE "qvn_sent" SET "RecipientString"=?)", {QString()});
        ShowStep("Updating fields of the Membership table", 22, 27);
        RunStatement(R"(UPDATE "qvn_link" SET "SubscribeCount"=?)", {1});
        ShowStep("Updating fields of the Sending Tasks table", 23, 27);
        RunStatement(R"(UPDATE "qvn_task" SET "MessageType"=?)", {0});
        const IniFile settings(GetSettingsIniFileName());
        const QString charSet = settings.ReadString("Servers", "OverrideCharSet");
        // Tasks get a character set only when the older settings forced one; otherwise the column
        // stays as the alteration left it.
        if (!charSet.isEmpty())
            RunStatement(R"(UPDATE "qvn_task" SET "CharSet"=?)", {charSet});
        // Older tasks have one sent counter, so its value also becomes the starting value of the
        // success counter.
        RunStatement(R"(UPDATE "qvn_task" SET "RecipientSentSuccess"="RecipientSent")");

        ShowStep("Updating fields of the Statistics table", 24, 27);
        Table& stats = dmQV().tblStats;
        // Declared before the row blocks, so the blocks are destroyed first and the table closes
        // after them.
        const OpenedForStep opened(stats);
        RowBlocks blocks(stats.GetDatabase());
        for (stats.First(); !stats.Eof(); stats.Next()) {
            // All four period keys come from this one date, so they agree with each other within a
            // row.
            const DateTime date = stats.Get(Statistic::Date);
            stats.Edit();
            stats.Set(Statistic::Week, DateToYearWeek(date));
            stats.Set(Statistic::Month, DateToYearMonth(date));
            stats.Set(Statistic::Quarter, DateToYearQuarter(date));
            stats.Set(Statistic::Year, DateToYear(date));
            stats.Post();
            blocks.RowDone();
        }
        blocks.Finish();
    });
}

void UpgradeToX1000()
{
    RunDataStep("X1000", [] {
        Table& members = dmQV().tblMain;
        const OpenedForStep opened(members);
        ForEachRow(members, "Updating Mobile fields", [&] {
            // Members whose number is empty or only spaces are not edited at all.
            const QString mobile = members.Get(Member::Mobile).trimmed();
            if (mobile.isEmpty())
                return;
            members.Edit();
            // Works on the row under the cursor, so it must stand between Edit and Post. The
            // number is handed over trimmed.
            SetCurrentMemberMobile(mobile);
            members.Post();
        });
    });
}

void UpgradeToX1040(const QString& folder)
{
    RunDataStep("X1040", [&] {
        const QString databaseFolder = WithSlash(folder);
        // The settings folder of this database, as it will be once the database is open.
        const QString settingsFolder = EachDBHasOwnSettings() ? databaseFolder + "Config/" : VendorDataFolder();
        const QString groupMessages = settingsFolder + "GroupMessages/";
        // The folder must exist before the loop below copies the group messages into it.
        ForceFolder(groupMessages);

        CopyWithCompanion(databaseFolder + "Welcome/Unassigned^Groups.qvn", settingsFolder + "Default_Welcome.qvn");
        // Each older request confirmation becomes the default of the request that it confirms.
        CopyFileChecked(settingsFolder + "SubConfirm.qvn", settingsFolder + "Default_SubDoubleOpt.qvn");
        CopyFileChecked(settingsFolder + "UnsubConfirm.qvn", settingsFolder + "Default_UnsubDoubleOpt.qvn");

        Table& groups = dmQV().tblGroups;
        const OpenedForStep opened(groups);
        ForEachRow(groups, "Updating Group fields", [&] {
            // The three old switches become numeric modes: a welcome message gives 1, and a
            // disabled acknowledgement or opt-in gives 2 for both directions. A group with welcome
            // and disabled acknowledgements gets 1, 2 and 2, and its two opt-in fields stay as
            // they are. A group with no switch set is skipped, file copy included.
            const bool welcome = groups.Get(Group::HasWelcomeMessage);
            const bool noAcks = groups.Get(Group::DisableAcknowledgements);
            const bool noOptIns = groups.Get(Group::DisableDoubleOptIns);
            if (!welcome && !noAcks && !noOptIns)
                return;
            groups.Edit();
            if (welcome)
                groups.Set(Group::SendWelcomeMessage, 1);
            if (noAcks) {
                groups.Set(Group::SendSubscribeAck, 2);
                groups.Set(Group::SendUnsubscribeAck, 2);
            }
            if (noOptIns) {
                groups.Set(Group::SendDoubleOptIn, 2);
                groups.Set(Group::SendDoubleOptOut, 2);
            }
            groups.Post();
            // The new file is named by the group's index instead of its name: index 7 gives
            // "Group_7_Welcome.qvn".
            CopyDefaultMessageFile(groups.Get(Group::Group),
                                   groupMessages + Format("Group_%d_Welcome.qvn", groups.Get(Group::Index)),
                                   settingsFolder);
        });
    });
}

void CopyDefaultMessageFile(const QString& groupName, const QString& target, const QString& settingsFolder)
{
    // An existing target wins, so a message already in place is not overwritten when the step runs
    // again.
    if (QFileInfo::exists(target))
        return;
    QString source = WithSlash(settingsFolder) + "Welcome/" + groupName + ".qvn";
    // Only a list with settings of its own needs the second place to look; otherwise X1040 already
    // passes the shared folder as settingsFolder.
    if (EachDBHasOwnSettings() && !QFileInfo::exists(source))
        source = VendorDataFolder() + "Welcome/" + groupName + ".qvn";
    CopyWithCompanion(source, target);
}

void UpgradeToX1100(const QString& folder)
{
    RunDataStep("X1100", [&] {
        TdmQV& dm = dmQV();
        // All three tables stay open for the whole walk, so the host finds the member, the field
        // list and the values open at each call. They close in reverse order.
        const OpenedForStep members(dm.tblMain);
        const OpenedForStep fields(dm.tblCustomFieldList);
        const OpenedForStep values(dm.tblAssignedCustomFields);
        ForEachRow(dm.tblMain, "Upgrading Custom Fields", [&] {
            QStringList lines = TextToLines(dm.tblMain.Get(Member::CustomFields));
            // Empty lines carry no field. A member left with no lines is passed over, so the host
            // is not called with an empty list.
            lines.removeAll(QString());
            // Takes its member from the cursor that ForEachRow moves, not from an argument.
            if (!lines.isEmpty())
                dmQV().Host().SetCustomFieldsOfCurrentMember(lines);
        });
        const QString old = WithSlash(folder) + "qvn_cust.ddt";
        if (QFileInfo::exists(old)) {
            // QFile::rename does not replace an existing file, so an earlier ".old" has to go
            // first. This comes after the walk: if a member fails, the old file keeps its name.
            QFile::remove(WithSlash(folder) + "qvn_cust.old");
            QFile::rename(old, WithSlash(folder) + "qvn_cust.old");
        }
    });
}

void UpgradeToX1109()
{
    RunDataStep("X1109", [] {
        ShowStep("Upgrading Last Reminder Field", 0, 2);
        // The moment is bound once, so all members get the same reminder time.
        RunStatement(R"(UPDATE "qvn_main" SET "LastReminder"=?)", {Now()});
    });
}

void UpgradeToX1121()
{
    RunDataStep("x1121", [] {
        ShowStep("Updating fields of the Sending Tasks table", 0, 2);
        const TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
        // Each format is copied only when it is set; an empty one leaves the column of the tasks
        // alone.
        if (!settings.PersonalizationCustomDateFormat.isEmpty())
            RunStatement(R"(UPDATE "qvn_task" SET "PersonalizedDateFormat"=?)",
                         {settings.PersonalizationCustomDateFormat});
        if (!settings.PersonalizationCustomDateCurrentYearText.isEmpty())
            RunStatement(R"(UPDATE "qvn_task" SET "PersonalizedDateCurrentYear"=?)",
                         {settings.PersonalizationCustomDateCurrentYearText});
    });
}

void UpgradeToX1300()
{
    RunDataStep("x1300", [] {
        // The sending totals are the rows of the pseudo group -99.
        ShowStep("Updating fields of the Statistics table", 0, 2);
        // The condition keeps the bounces of the other groups.
        RunStatement(R"(UPDATE "qvn_stat" SET "Bounces"=0 WHERE "Group"=?)", {-99});
        ShowStep("Updating fields of the Statistics table", 1, 2);
        RunStatement(R"(UPDATE "qvn_stat" SET "Movement"=0 WHERE "Group"=?)", {-99});
    });
}

void ImportBlockedListFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    HideSplashScreen();
    try {
        QStringList lines = TextToLines(LoadFileText(fileName));
        // Trimming comes before the removal, so that lines of spaces alone become empty and drop
        // out too.
        for (QString& line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        dmQV().Host().ImportBlockedAddresses(lines);
        // The rename follows the import: if the import throws, the file keeps its name and can be
        // taken in by a later call.
        const QString old = fileName.left(fileName.size() - FileExtension(fileName).size()) + ".old";
        QFile::remove(old);
        if (!QFile::rename(fileName, old))
            throw EError("Cannot rename " + fileName);
        // Has no condition, so it marks all rows of the table, also those that were there before.
        // It is reached only after the rename worked.
        dmQV().DBQV.Execute(R"(UPDATE "qvn_blok" SET "Checked"=1)");
    } catch (const std::exception& error) {
        // Goes to the debug log alone; unlike the data steps, no dialog appears.
        AddToDebugLog("Import Blocked List", "Error: %s", ErrorText(error));
    }
}
