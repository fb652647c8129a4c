#pragma once

#include "database/tables/older_tables.h"
#include "store/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// A list kept in the older folder format: six table files (database/tables/older_tables.h) and three text files of
// addresses, in one folder. Such a folder is never worked on as a list. It is opened here, its tables brought up to
// their last layout in place, and then copied into a list of the current format by the members layer.
//
// The older engine's own operations stand for these on the table files:
// - A file that is no SQLite file, or whose table is not the older layout (it lacks the fields that every revision
//   had), is foreign. It is told apart before anything in the folder changes, opened only for reading, and never
//   written; the user is told that the older program can export its members to a CSV file, which the import reads.
// - Upgrading a table's file format is the first opening for writing, which gives the file the journal and the
//   layout record that every table file of this program has.
// - Opening a table checks it with PRAGMA integrity_check; a failed check, or an open that fails for damage, is what
//   a repair answers (Database::Repair, which keeps the file's user version here). A table that lacks a field of
//   its last layout fails to open, as the older engine's did, which starts the version steps.
// - Another program holding a table (SQLITE_BUSY or SQLITE_LOCKED past the wait) is "another user has the table
//   open".
// - To restructure a table is to bring it to a layout, adding the fields and indexes that it lacks and keeping every
//   field and row it has, and to set its user version.
//
// Paths are the folder's absolute ones; the process's working folder is never changed.

/// The older database of one folder, opened for the import.
class TdmLegacyDB {
public:
    TdmLegacyDB();
    ~TdmLegacyDB();
    Q_DISABLE_COPY_MOVE(TdmLegacyDB)

    /// Opens the folder's six tables, upgrading them on the way with the user's consent, and loads its three lists.
    /// False, after a message, when the folder holds none, the user declined, or it cannot be opened. Only an error
    /// of a repair that the user asked for is raised.
    bool OpenLegacyDatabase(const QString& folder);
    void Close();
    bool IsOpen() const { return m_open; }
    /// With "/".
    QString Folder() const { return m_folder; }

    /// The open connection to a table's file.
    Database& TableFile(const OlderTableSpec& table);
    /// The rows of a table, in an order given in the engine's SQL over its field names, each row with the values of
    /// the table's fields in layout order (read them with OlderValue).
    void ReadRows(const OlderTableSpec& table, const QString& order,
                  const std::function<void(const QList<Value>& row)>& each);
    qint64 RowCount(const OlderTableSpec& table);

    /// The lines of Removed.txt, Bounced.txt and Errors.txt; empty for a file that is not there.
    QStringList RemovedLines;
    QStringList BouncedLines;
    QStringList ErrorLines;

private:
    bool OpenOnce(const QString& folder);
    bool OpenUpgradedTables();
    bool Recover(const QString& error);
    void OpenTables();
    void OpenTable(const OlderTableSpec& table);
    void OpenOrOfferToCreate(const OlderTableSpec& table);
    void LoadLists();

    QString m_folder;
    bool m_open = false;
    std::map<const OlderTableSpec*, std::unique_ptr<Database>> m_tables;
};

/// The program's one older database, kept from its first use to the end of the run.
TdmLegacyDB& LegacyDB();

/// The folder holds the members table of the older format.
bool IsLegacyDatabaseFolder(const QString& folder);
/// The table's file in the folder, found without regard to case; empty when there is none.
QString FindOlderTableFile(const QString& folder, const OlderTableSpec& table);
/// The first table file of the folder that is foreign (see above), or empty. Reads only.
QString FindForeignOlderTable(const QString& folder);
/// What the user is told of a foreign table file.
QString ForeignOlderTableText(const QString& fileName);
/// The user major version of a table file; -1 when it cannot be read.
int OlderTableVersion(const QString& fileName);

/// A date or a moment as the table files store it, "yyyy-MM-dd" with " HH:mm:ss" and ".zzz" when given; any other
/// form as the engine reads it. Quicker than the engine's reading, which goes through the time zone for each value.
DateTime OlderDateTime(const Value& value);

/// A field of a row of TdmLegacyDB::ReadRows.
template <class T>
T OlderValue(const QList<Value>& row, Column<T> column)
{
    const Value& value = row.at(column.Ordinal);
    if constexpr (std::is_same_v<T, QString>)
        return value.AsString();
    else if constexpr (std::is_same_v<T, bool>)
        return value.AsBoolean();
    else if constexpr (std::is_same_v<T, DateTime>)
        return OlderDateTime(value);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return value.AsBytes();
    else
        return static_cast<T>(value.AsInteger());
}

/// A line of Removed.txt or Bounced.txt: the address before the first colon and the group name after it, both
/// trimmed; a line without a colon is both.
struct OlderListLine {
    QString Address;
    QString GroupName;
};
OlderListLine SplitOlderListLine(const QString& line);

// The steps that bring a folder's tables to their layouts. Each asks first and reports in a message; none raises.

/// Creates the chosen tables that are missing and restructures those that are there, at the current user version.
void CreateLegacyTables(const QString& folder, std::initializer_list<const OlderTableSpec*> tables);
bool UpgradeToVersion11(const QString& folder);
bool UpgradeToVersion20(const QString& folder);
bool UpgradeToVersion40(const QString& folder);
bool UpgradeToVersion42(const QString& folder);
