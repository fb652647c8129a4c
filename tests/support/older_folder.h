#pragma once

#include "database/tables/older_tables.h"
#include "store/value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// The revisions of the older folder format that the version steps know.
enum class OlderRevision {
    BeforeV4,  ///< Only the members table, of the first layout.
    V40,       ///< Every table; the members table of v4.0 (410), without the fields that v4.2 added.
    V42,       ///< Every table at its last layout.
};

/// Writes table files of the older format, as the older program left them: one SQLite file for each table, with the
/// table of the file's name and its user version. The layouts are the program's own (database/tables/older_tables.h).
class OlderFolder {
public:
    using Row = QList<QPair<QString, Value>>;

    explicit OlderFolder(const QString& folder);

    /// The tables of a revision, empty.
    void Create(OlderRevision revision);
    /// A table with the first fieldCount fields of its layout (all for -1).
    void CreateTable(const OlderTableSpec& table, int version, int fieldCount = -1);
    /// Appends a row of named values; a row of a table whose file is missing makes it at the last layout.
    void Add(const OlderTableSpec& table, const Row& row) { AddRows(table, {row}); }
    /// Many rows, in one transaction.
    void AddRows(const OlderTableSpec& table, const QList<Row>& rows);
    void WriteText(const QString& fileName, const QString& text);

    QString Folder() const { return m_folder; }
    QString PathOf(const OlderTableSpec& table) const;

private:
    QString m_folder;
};

/// The name and the SHA-256 of every file of a folder, one a line, in name order.
QStringList FolderFingerprint(const QString& folder);
