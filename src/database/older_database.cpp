/*
 * Opens a legacy database, a folder in which each table is a file of its own, after bringing it up
 * to the current layout. OpenLegacyDatabase leads to OpenOnce, which rejects foreign files, asks
 * for consent and then upgrades, checks and opens the tables one by one. An exception on that path
 * closes everything and goes to Recover, which runs version steps or repairs files and then calls
 * OpenOnce again. A plain false means that the user declined or has already been told. Once open,
 * the tables are read through ReadRows and RowCount, and the text lists through their line lists.
 */
#include "database/older_database.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/splash_screen.h"
#include "platform/program_state.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace {

/// The user major versions that the steps give the members table, and the one from which it needs none.
constexpr int kMembersVersionOfV40 = 410;
constexpr int kMembersVersionOfV42 = 420;
constexpr int kStatisticsVersionOfV40 = 420;
// Shared by the v1.1 and v2.0 steps, so the number in the file does not tell which of the two ran.
constexpr int kVersionOfV1 = 1;

constexpr char kProgressCaption[] = "Upgrading Database";

const char* const kUpgradeQuestion =
    "Your database will now be upgraded.  You will no longer be able to open this database in earlier versions of "
    "Quorvane.  It is recommended that you make a copy of your database before upgrading.\n\nThis process may take "
    "a LONG time if your database is large.\n\nAre you sure you want to continue?";

QString NormalisedFolder(const QString& folder)
{
    // The path becomes absolute with exactly one slash at its end, which CreateLegacyTables relies
    // on when it appends file names directly.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

/// The table's name inside its file: the file name without its extension.
QString TableNameOf(const OlderTableSpec& table)
{
    return QFileInfo(QString::fromLatin1(table.FileName)).completeBaseName();
}

/// A file of the folder by its name, found without regard to case; empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // The exact name is tried first; the folder is listed only when that fails, which matters on
    // file systems that tell upper from lower case.
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

void SetFileVersion(Database& database, int version)
{
    database.Execute(QString("PRAGMA user_version=%1").arg(version));
}

/// The field of the layout that the table lacks, or empty.
QString MissingField(const Database& database, const OlderTableSpec& table, const QStringList& fields)
{
    const TableDef layout = database.TableLayout(TableNameOf(table));
    for (const QString& field : fields)
        if (layout.FieldIndex(field) < 0)
            return field;
    return {};
}

// The names come in layout order, which ReadRows turns into the order of the values in each row.
QStringList FieldNames(const OlderTableSpec& table)
{
    QStringList names;
    for (const FieldSpec& field : table.Fields)
        names << QString::fromLatin1(field.Name);
    return names;
}

/// Brings the table to the first fieldCount fields of its layout and the layout's indexes, keeping every field and
/// row that it has, and sets its user version.
void Restructure(const QString& fileName, const OlderTableSpec& table, int version, int fieldCount = -1)
{
    Database database;
    database.OpenFile(fileName);
    const TableDef wanted = MakeOlderTableDef(table, version, fieldCount);
    // Starts from the table as it is. A field known to the layout keeps its place but takes the
    // layout's definition, a missing one is added at the end, and an unknown one stays. A table
    // with A and X and a layout of A and B thus ends as A, X, B.
    TableDef merged = database.TableLayout(TableNameOf(table));
    for (FieldDef& field : merged.Fields)
        if (const int ordinal = wanted.FieldIndex(field.Name); ordinal >= 0)
            field = wanted.Fields[ordinal];
    for (const FieldDef& field : wanted.Fields)
        if (merged.FieldIndex(field.Name) < 0)
            merged.Fields.append(field);
    merged.FileName = QFileInfo(fileName).fileName();
    // Indexes are replaced as a set, unlike fields: an index that the layout does not name is not
    // carried over.
    merged.Indexes = wanted.Indexes;
    merged.UserVersion = version;
    database.AlterTable(merged);
    SetFileVersion(database, version);
}

/// Mends a damaged table file in place; the user version goes with it.
void RepairTableFile(const QString& fileName)
{
    // The version is read before the repair, while the old file is still there to ask. It is -1
    // when the file cannot be read, and then no version is written afterwards.
    const int version = OlderTableVersion(fileName);
    Database database;
    try {
        database.OpenFile(fileName);
    } catch (const EDatabaseError& error) {
        // Damage is what the repair is for, so it does not stop here; other errors, such as a file
        // held elsewhere, go to the caller.
        if (!IsDamageCode(error.ErrorCode()))
            throw;
    }
    database.Repair();
    if (version >= 0)
        SetFileVersion(database, version);
}

/// The first opening for writing, which gives an older table file what every table file of this program has.
void UpgradeFileFormat(const QString& folder, const OlderTableSpec& table)
{
    const QString name = QString::fromLatin1(table.FileName);
    const QString fileName = FindOlderTableFile(folder, table);
    if (fileName.isEmpty())
        throw EDatabaseError(EngineError::UnknownTable, Format("Table '%s' not found", name));
    ShowProgress({.Caption = kProgressCaption,
                  .Message = Format("Upgrading %s: %s", name, "Checking"),
                  .Position = 0,
                  .Total = 100});
    Database database;
    // Opening and closing is the whole conversion; no rows are touched by this routine itself.
    database.OpenFile(fileName);
    database.Close();
    ShowProgress({.Caption = kProgressCaption,
                  .Message = Format("Upgrading %s: %s", name, "Done"),
                  .Position = 100,
                  .Total = 100});
}

/// A question of the version steps: Yes unless the answer is No.
bool WarnBeforeStep(const QString& text)
{
    return MessageDialog({.Text = text, .Type = MessageType::Warning, .Buttons = {Answer::Yes, Answer::No}}) !=
           Answer::No;
}

QString FieldsWarning(const char* version, bool fullStop, const QString& risk)
{
    return Format("QVN will now check that your database has all the required fields for %s compatiblity and will "
                  "add any fields that are required%s\n\n%s\n\nIf you have not backed up your database then click "
                  "'No'!",
                  version, fullStop ? "." : "", risk);
}

const char* const kLossRisk =
    "This could cause all of the contents of your mailing list database to be lost. Are you sure you want to "
    "continue?";
const char* const kCorruptionRisk =
    "There is the possibility that this process could corrupt your database. Are you sure you want to continue?";

// Throws instead of returning an empty path. The version steps call it inside their try blocks, so
// a missing members file ends in their own failure message.
QString MembersFileOrFail(const QString& folder)
{
    const QString fileName = FindOlderTableFile(folder, OldMember::kTable);
    if (fileName.isEmpty())
        throw EError("No database found in folder");
    return fileName;
}

void ShowTableHeldWarning()
{
    ShowWarning("Cannot open your mailing list database, another user has the table open already.  If you want to be "
                "able to share your database, check the Database Sharing setting in Options on all your copies of "
                "Quorvane.");
}

void DeleteEngineBackups(const QString& folder)
{
    // The pattern wants exactly one character before "BK", so "mail1.dBK" matches and "mail1.BK"
    // does not. A file that cannot be removed is passed over.
    QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({"mail*.?BK"}, QDir::Files | QDir::Hidden))
        QFile::remove(file.filePath());
}

QStringList LoadLines(const QString& folder, const QString& fileName)
{
    const QString path = FindFileNoCase(folder, fileName);
    if (path.isEmpty())
        return {};
    // "\r\n" stands first among the alternatives, so a Windows line end counts as one break and
    // not as two.
    static const QRegularExpression lineBreak("\r\n|\n|\r");
    QStringList lines = LoadFileText(path).split(lineBreak);
    // A closing line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "", and
    // becomes two lines. An empty file becomes an empty list. Blank lines elsewhere are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TableDef MakeOlderTableDef(const OlderTableSpec& spec, int version, int fieldCount)
{
    TableDef table{.FileName = QString::fromLatin1(spec.FileName),
                   .Caption = QString::fromLatin1(spec.Caption),
                   .LastAutoInc = spec.LastAutoInc,
                   .UserVersion = version};
    // A negative count stands for the whole layout, and the loop also stops at the layout's end,
    // so a count that is too large does no harm. The early version steps use a smaller count to
    // get the leading fields alone.
    const qsizetype count = fieldCount < 0 ? qsizetype(spec.Fields.size()) : fieldCount;
    for (qsizetype i = 0; i < count && i < qsizetype(spec.Fields.size()); ++i) {
        const FieldSpec& field = spec.Fields[i];
        table.Fields.append({.Name = QString::fromLatin1(field.Name),
                             .Type = field.Type,
                             .Size = field.Size,
                             .Required = field.Required,
                             .Label = QString::fromLatin1(field.Label)});
    }
    for (const IndexSpec& index : spec.Indexes) {
        const QStringList fields = QString::fromLatin1(index.Fields).split(u';');
        // An index of the layout comes with the last of its fields.
        if (std::any_of(fields.cbegin(), fields.cend(), [&](const QString& f) { return table.FieldIndex(f) < 0; }))
            continue;
        table.Indexes.append({.Name = QString::fromLatin1(index.Name),
                              .Fields = fields,
                              .Unique = index.Options.Unique,
                              .Descending = index.Options.Descending,
                              .CaseInsensitive = index.Options.CaseInsensitive});
    }
    return table;
}

// Finding the folder's tables

bool IsLegacyDatabaseFolder(const QString& folder)
{
    return !FindOlderTableFile(folder, OldMember::kTable).isEmpty();
}

QString FindOlderTableFile(const QString& folder, const OlderTableSpec& table)
{
    return FindFileNoCase(folder, QString::fromLatin1(table.FileName));
}

// Returns the first table file that is not ours, by two tests: the engine reports a foreign
// format, or the file opens but lacks the expected table or one of its identifying fields. Missing
// files, damaged files and files in use are passed over, so an empty result does not promise that
// the tables will open.
QString FindForeignOlderTable(const QString& folder)
{
    for (const OlderTableSpec* table : kOlderTables) {
        const QString fileName = FindOlderTableFile(folder, *table);
        if (fileName.isEmpty())
            continue;
        Database database;
        try {
            // Opened with the flag that OlderTableVersion also passes, since the user has not yet
            // agreed to changes.
            database.OpenFile(fileName, true);
        } catch (const EDatabaseError& error) {
            if (error.Code() == EngineError::ForeignFormat)
                return fileName;
            // A damaged file is one of ours, which the open offers to repair; a held one is for later.
            continue;
        }
        try {
            if (!database.TableExists(TableNameOf(*table)) ||
                !MissingField(database, *table, QString::fromLatin1(table->IdentifyingFields).split(u';')).isEmpty())
                return fileName;
        } catch (const EDatabaseError&) {  // NOLINT(bugprone-empty-catch): damage, which the open goes on to.
        }
    }
    return {};
}

QString ForeignOlderTableText(const QString& fileName)
{
    return Format("The file %s is not a table of a legacy Quorvane database that this version can read, so the "
                  "database cannot be opened.  Nothing in the folder was changed.\n\nIf the folder comes from an "
                  "older version of Quorvane, export your members from that version to a CSV file and import that "
                  "file with the Import function.",
                  fileName);
}

// Reports failure as -1 rather than by an exception, so callers must test for a negative number
// before comparing versions.
int OlderTableVersion(const QString& fileName)
{
    try {
        Database database;
        database.OpenFile(fileName, true);
        return database.QueryValue("PRAGMA user_version").AsInt();
    } catch (const EDatabaseError&) {
        return -1;
    }
}

DateTime OlderDateTime(const Value& value)
{
    // Values that are not text need no parsing here.
    if (!value.IsText())
        return value.AsDateTime();
    const QString text = value.AsString();
    // Reads a fixed number of digits and gives -1 if another character is among them. In a month,
    // a day or a part of the time, that makes the date or time invalid, and the value's own
    // conversion is used below.
    const auto number = [&](qsizetype at, qsizetype digits) {
        int result = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            result = result * 10 + (c - u'0');
        }
        return result;
    };
    const qsizetype size = text.size();
    // The length is tested before any character is looked at, so the positions used are always
    // inside the text. The three lengths are a date alone, a date with seconds, and a date with
    // milliseconds.
    const bool fixedForm = (size == 10 || size == 19 || size == 23) && text[4] == u'-' && text[7] == u'-' &&
                           (size == 10 || (text[10] == u' ' && text[13] == u':' && text[16] == u':')) &&
                           (size != 23 || text[19] == u'.');
    if (!fixedForm)
        return value.AsDateTime();
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    // For "2003-05-07 14:30:05.250", 23 characters long, the pieces are 14, 30, 5 and 250. With 19
    // characters the milliseconds are 0, and a date alone means midnight.
    const QTime time =
        size == 10 ? QTime(0, 0) : QTime(number(11, 2), number(14, 2), number(17, 2), size == 23 ? number(20, 3) : 0);
    if (!date.isValid() || !time.isValid())
        return value.AsDateTime();
    return DateTime(date, time);
}

OlderListLine SplitOlderListLine(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {line.trimmed(), line.trimmed()};
    return {line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
}

// Table creation and the version steps

void CreateLegacyTables(const QString& folderName, std::initializer_list<const OlderTableSpec*> tables)
{
    const QString folder = NormalisedFolder(folderName);
    // Tables are handled in this order whatever order the caller lists them in. The members table
    // is not here, so asking for it has no effect. The specs are compared by address, so callers
    // must pass these same objects.
    static const OlderTableSpec* const kOrder[] = {&OldSentMail::kTable, &OldStatistic::kTable,
                                                   &OldScheduledMail::kTable, &OldOptIn::kTable,
                                                   &OldGroupStatistic::kTable};
    try {
        for (const OlderTableSpec* table : kOrder) {
            if (std::find(tables.begin(), tables.end(), table) == tables.end())
                continue;
            const QString fileName = FindOlderTableFile(folder, *table);
            // A file that already exists is brought to the full layout with its rows kept, never
            // replaced by an empty one.
            if (!fileName.isEmpty()) {
                Restructure(fileName, *table, kOlderTableVersion);
                continue;
            }
            Database database;
            database.OpenFile(folder + QString::fromLatin1(table->FileName));
            database.CreateTable(MakeOlderTableDef(*table, kOlderTableVersion));
            SetFileVersion(database, kOlderTableVersion);
        }
    } catch (const std::exception& error) {
        // The error is shown and not passed on, so a caller learns of a failure only when it later
        // looks for the table or opens it.
        ShowError("Error creating your tables: " + ErrorText(error));
    }
}

bool UpgradeToVersion11(const QString& folder)
{
    // An existing statistics file means that the database is past this step. It is tested first,
    // so the user is not asked about a step that will not run.
    if (!FindOlderTableFile(folder, OldStatistic::kTable).isEmpty() ||
        !WarnBeforeStep(FieldsWarning("v1.1", true, kLossRisk)))
        return false;
    const auto hourglass = ShowHourglass();
    try {
        Restructure(MembersFileOrFail(folder), OldMember::kTable, kVersionOfV1, OldMember::kMemberFieldsOfV1);
        ShowInformation("Table Upgraded to v1.1!");
        return true;
    } catch (const std::exception&) {
        ShowWarning("Upgrade to v1.1 was not completed.  Your database may already be in v1.1 format.");
        return false;
    }
}

bool UpgradeToVersion20(const QString& folder)
{
    if (!FindOlderTableFile(folder, OldStatistic::kTable).isEmpty() ||
        !WarnBeforeStep(FieldsWarning("v2.0", false, QString("  ") + kLossRisk)))
        return false;
    const auto hourglass = ShowHourglass();
    try {
        // Does the same restructuring as the v1.1 step, with the same fields and version; only the
        // texts differ.
        Restructure(MembersFileOrFail(folder), OldMember::kTable, kVersionOfV1, OldMember::kMemberFieldsOfV1);
        ShowInformation("Table Upgraded!");
        return true;
    } catch (const std::exception&) {
        ShowError("Error encountered upgrading to v2.0");
        return false;
    }
}

bool UpgradeToVersion40(const QString& folder)
{
    if (!WarnBeforeStep(FieldsWarning("v4.0", true, kCorruptionRisk)))
        return false;
    const auto hourglass = ShowHourglass();
    try {
        // The members table comes first and is already changed if the statistics file then turns
        // out to be missing. Running the step again is possible, because restructuring keeps the
        // fields and rows that are there.
        Restructure(MembersFileOrFail(folder), OldMember::kTable, kMembersVersionOfV40, OldMember::kMemberFieldsOfV40);
        const QString statistics = FindOlderTableFile(folder, OldStatistic::kTable);
        if (statistics.isEmpty())
            throw EDatabaseError(EngineError::UnknownTable,
                                 Format("Table '%s' not found", QString::fromLatin1(OldStatistic::kTable.FileName)));
        Restructure(statistics, OldStatistic::kTable, kStatisticsVersionOfV40);
        CreateLegacyTables(
            folder, {&OldSentMail::kTable, &OldScheduledMail::kTable, &OldOptIn::kTable, &OldGroupStatistic::kTable});
        ShowInformation("Table Upgraded!");
        return true;
    } catch (const std::exception&) {
        ShowError("Error encountered upgrading to v4.0");
        return false;
    }
}

bool UpgradeToVersion42(const QString& folder)
{
    if (MessageDialog({.Text = FieldsWarning("v4.2", true, kCorruptionRisk),
                       .Type = MessageType::Warning,
                       .Buttons = {Answer::Yes, Answer::No}}) == Answer::No)
        return false;
    const auto hourglass = ShowHourglass();
    try {
        // No field count is given, so the members table gets its full layout, which OpenTable
        // later insists on.
        Restructure(MembersFileOrFail(folder), OldMember::kTable, kMembersVersionOfV42);
        ShowInformation("Table Upgraded!");
        return true;
    } catch (const std::exception&) {
        ShowError("Error encountered upgrading to v4.2");
        return false;
    }
}

// Opening

TdmLegacyDB::TdmLegacyDB() = default;
TdmLegacyDB::~TdmLegacyDB() = default;

TdmLegacyDB& LegacyDB()
{
    return Instance<TdmLegacyDB>();
}

// Keeps m_folder, because Recover reads it after OpenOnce has closed the tables.
void TdmLegacyDB::Close()
{
    m_tables.clear();
    m_open = false;
}

Database& TdmLegacyDB::TableFile(const OlderTableSpec& table)
{
    // The key is the address of the spec, so a table is found only through the same spec object it
    // was opened with.
    const auto found = m_tables.find(&table);
    if (found == m_tables.end())
        throw EError(Format("The legacy table %s is not open", QString::fromLatin1(table.FileName)));
    return *found->second;
}

void TdmLegacyDB::ReadRows(const OlderTableSpec& table, const QString& order,
                           const std::function<void(const QList<Value>& row)>& each)
{
    // Columns are named one by one instead of using "*", because a restructured table can hold
    // extra fields or another field order. Value i of a row is thus field i of the layout. The
    // order text goes into the statement as it is, so it must be valid SQL.
    QStringList columns;
    for (const QString& name : FieldNames(table))
        columns << '"' + name + '"';
    const QString sql = Format("SELECT %s FROM \"%s\"%s", columns.join(", "), TableNameOf(table),
                               order.isEmpty() ? QString() : " ORDER BY " + order);
    TableFile(table).QueryRows(sql, {}, each);
}

qint64 TdmLegacyDB::RowCount(const OlderTableSpec& table)
{
    return TableFile(table).QueryValue(Format("SELECT COUNT(*) FROM \"%s\"", TableNameOf(table))).AsInteger();
}

bool TdmLegacyDB::OpenLegacyDatabase(const QString& folder)
{
    HideSplashScreen();
    const auto hourglass = ShowHourglass();
    // The folder is normalised once here; the retries from Recover reuse the stored form.
    return OpenOnce(NormalisedFolder(folder));
}

// One complete attempt. Recover calls it again after a repair or an upgrade, so the checks and the
// consent question are repeated on each attempt.
bool TdmLegacyDB::OpenOnce(const QString& folder)
{
    if (!IsLegacyDatabaseFolder(folder)) {
        ShowInformation(Format("A legacy database cannot be located in the folder, %s.", folder));
        return false;
    }
    // Told apart before anything is written, so that a file of another program stays as it is.
    if (const QString foreign = FindForeignOlderTable(folder); !foreign.isEmpty()) {
        ShowError(ForeignOlderTableText(foreign));
        return false;
    }
    // Reached only after the folder has passed both tests, so a wrong folder leaves a database
    // that was already open untouched. From here on the old one is closed, even if the user then
    // says No.
    Close();
    m_folder = folder;
    // The engine's backups and the missing statistics table are the upgrade's first changes, so they wait for the
    // user's consent: a No leaves the folder byte for byte as it was.
    if (!Confirm(kUpgradeQuestion))
        return false;
    try {
        DeleteEngineBackups(folder);
        if (FindOlderTableFile(folder, OldStatistic::kTable).isEmpty())
            CreateLegacyTables(folder, {&OldStatistic::kTable});
        return OpenUpgradedTables();
    } catch (const std::exception& error) {
        // The tables opened so far must be released first, since the repair and the version steps
        // open the same files themselves.
        Close();
        return Recover(ErrorText(error));
    }
}

// There are two ways to fail. False means that the user has been told and the attempt is over, as
// when another program holds a table; an exception makes OpenOnce go on to Recover.
bool TdmLegacyDB::OpenUpgradedTables()
{
    try {
        const ProgressScope progress;
        for (const OlderTableSpec* table :
             {&OldMember::kTable, &OldStatistic::kTable, &OldSentMail::kTable, &OldScheduledMail::kTable})
            UpgradeFileFormat(m_folder, *table);
        // These two tables may be missing, so an error with one of them must not send the whole
        // opening to Recover at this point. A lasting problem shows up again when OpenTables
        // reaches them.
        for (const OlderTableSpec* table : {&OldGroupStatistic::kTable, &OldOptIn::kTable}) {
            try {
                UpgradeFileFormat(m_folder, *table);
            } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the open below offers to create them.
            }
        }
    } catch (const EDatabaseError& error) {
        // A table that another program holds cannot be mended by the repair that other errors lead to.
        if (error.Code() != EngineError::TableExclusive)
            throw;
        ShowTableHeldWarning();
        return false;
    }
    try {
        OpenTables();
    } catch (const EDatabaseError& error) {
        Close();
        if (error.Code() == EngineError::TableExclusive) {
            ShowTableHeldWarning();
            return false;
        }
        // Only the error number goes into the new text, which is what Recover shows when it offers
        // a repair.
        throw EError("Unknown or unexpected database engine error # " + QString::number(error.ErrorCode()));
    }
    // The lists are loaded before the database counts as open, so an exception while reading them
    // leaves m_open false.
    LoadLists();
    m_open = true;
    return true;
}

void TdmLegacyDB::OpenTables()
{
    if (FindOlderTableFile(m_folder, OldScheduledMail::kTable).isEmpty())
        throw EError("Er");
    for (const OlderTableSpec* table :
         {&OldMember::kTable, &OldStatistic::kTable, &OldSentMail::kTable, &OldScheduledMail::kTable})
        OpenTable(*table);
    OpenOrOfferToCreate(OldGroupStatistic::kTable);
    OpenOrOfferToCreate(OldOptIn::kTable);
}

void TdmLegacyDB::OpenTable(const OlderTableSpec& table)
{
    const QString fileName = FindOlderTableFile(m_folder, table);
    if (fileName.isEmpty())
        throw EDatabaseError(EngineError::UnknownTable,
                             Format("Table '%s' not found", QString::fromLatin1(table.FileName)));
    auto database = std::make_unique<Database>();
    // A failed integrity check is thrown as a database error, so that it reaches the handler below
    // in the same way as an error from the opening itself.
    const auto openChecked = [&] {
        database->OpenFile(fileName);
        const IntegrityReport report = database->CheckIntegrity();
        if (!report.Ok)
            throw EDatabaseError(EngineError::TableDamaged,
                                 Format("The table %s is damaged: %s", fileName, report.Problems.join("; ")));
    };
    try {
        openChecked();
    } catch (const EDatabaseError& error) {
        if (!IsDamageCode(error.ErrorCode()))
            throw;
        // RepairTableFile opens the file through a Database of its own, so this one lets go of it
        // first.
        database->Close();
        RepairTableFile(fileName);
        // This second try lies outside the try block: a table that is still damaged after one
        // repair raises its error to the caller instead of being repaired again.
        openChecked();
    }
    // A table that lacks a field of its last layout does not open: the version steps add it.
    if (const QString missing = MissingField(*database, table, FieldNames(table)); !missing.isEmpty())
        throw EError(Format("%s: Field '%s' not found", TableNameOf(table), missing));
    // Stored as the last step, so a table in m_tables has passed the integrity check and has the
    // complete layout.
    m_tables[&table] = std::move(database);
}

void TdmLegacyDB::OpenOrOfferToCreate(const OlderTableSpec& table)
{
    try {
        OpenTable(table);
    } catch (const std::exception&) {
        // Creation is offered only when the file is really absent. If it exists, the failure has
        // another cause, and the original exception goes on, as it does when the user answers No.
        if (!FindOlderTableFile(m_folder, table).isEmpty())
            throw;
        if (MessageDialog({.Text = Format("Your %s table cannot be found.  This is probably due to your database "
                                          "being upgraded from an earlier version of Quorvane. Do you want to "
                                          "create it?",
                                          QString::fromLatin1(table.FileName)),
                           .Type = MessageType::Information,
                           .Buttons = {Answer::Yes, Answer::No}}) == Answer::No)
            throw;
        CreateLegacyTables(m_folder, {&table});
        // Since CreateLegacyTables does not throw, this opening is also the test of whether the
        // table was created.
        OpenTable(table);
    }
}

void TdmLegacyDB::LoadLists()
{
    // Each list is replaced, and one whose file is missing becomes empty, so no lines remain from
    // a folder opened before.
    RemovedLines = LoadLines(m_folder, "Removed.txt");
    BouncedLines = LoadLines(m_folder, "Bounced.txt");
    ErrorLines = LoadLines(m_folder, "Errors.txt");
}

bool TdmLegacyDB::Recover(const QString& error)
{
    const QString folder = m_folder;
    // The group statistics file decides the route: with it the database counts as v4 and needs the
    // v4.2 step or a repair; without it the older steps run.
    if (!FindOlderTableFile(folder, OldGroupStatistic::kTable).isEmpty()) {
        const int version = OlderTableVersion(FindOlderTableFile(folder, OldMember::kTable));
        // A members version of 410 is below 420 and leads to the upgrade; 420 leads to the repair
        // offer below. So does -1, since an unreadable file cannot be judged by its version.
        if (version >= 0 && version < kMembersVersionOfV42)
            return UpgradeToVersion42(folder) && OpenOnce(folder);
        if (!Confirm(
                Format("An error was encountered trying to load the Quorvane database in the folder, %s:", folder) +
                "\n\n" + error + "\n\nDo you want Quorvane to attempt to repair it?"))
            return false;
        // Every table file present is repaired, not just the one that failed, because the error
        // text does not say reliably which it was.
        for (const OlderTableSpec* table : {&OldMember::kTable, &OldStatistic::kTable, &OldGroupStatistic::kTable,
                                            &OldSentMail::kTable, &OldScheduledMail::kTable, &OldOptIn::kTable})
            if (const QString fileName = FindOlderTableFile(folder, *table); !fileName.isEmpty())
                RepairTableFile(fileName);
        return OpenOnce(folder);
    }
    if (MessageDialog({.Text = Format("The folder, %s, appears to contain an older Quorvane database.  This will be "
                                      "upgraded to v4 format.",
                                      folder),
                       .Type = MessageType::Confirmation,
                       .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
        return false;
    try {
        UpgradeFileFormat(folder, OldMember::kTable);
        // No ProgressScope is active on this route, so the progress display is taken down by hand
        // on success and on failure.
        HideProgress();
    } catch (const std::exception& upgradeError) {
        HideProgress();
        ShowError("Error upgrading your table: " + ErrorText(upgradeError));
        return false;
    }
    // The order matters, as each step builds on the fields of the one before. The results are not
    // looked at, since a step that does not apply returns false as well; the new attempt at the
    // end shows whether enough was done. The v4.0 step needs the statistics file, which OpenOnce
    // tries to create beforehand, and with that file present the first two steps return without
    // asking.
    UpgradeToVersion11(folder);
    UpgradeToVersion20(folder);
    UpgradeToVersion40(folder);
    UpgradeToVersion42(folder);
    return OpenOnce(folder);
}
