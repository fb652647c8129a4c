/*
 * Writes single-table SQLite files with old layouts and user versions, and lists a folder's files
 * with their hashes. Create picks the tables and versions of a revision and hands them to
 * CreateTable; AddRows makes a missing file through the same method, then inserts each row with
 * its own column list. Both open their own Database on the path from PathOf, so only the folder
 * path is kept between calls.
 */
#include "tests/support/older_folder.h"

#include "store/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

OlderFolder::OlderFolder(const QString& folder) : m_folder(QDir::cleanPath(folder) + '/')
{
    QDir().mkpath(m_folder);
}

QString OlderFolder::PathOf(const OlderTableSpec& table) const
{
    return m_folder + QString::fromLatin1(table.FileName);
}

void OlderFolder::Create(OlderRevision revision)
{
    switch (revision) {
    // Returns instead of breaking, so that the four tables after the switch are not made for this
    // revision.
    case OlderRevision::BeforeV4: CreateTable(OldMember::kTable, 0, OldMember::kMemberFieldsOfV1); return;
    case OlderRevision::V40:
        CreateTable(OldMember::kTable, 410, OldMember::kMemberFieldsOfV40);
        CreateTable(OldStatistic::kTable, 420);
        break;
    case OlderRevision::V42:
        CreateTable(OldMember::kTable, 420);
        CreateTable(OldStatistic::kTable, 420);
        break;
    }
    for (const OlderTableSpec* table :
         {&OldGroupStatistic::kTable, &OldSentMail::kTable, &OldScheduledMail::kTable, &OldOptIn::kTable})
        CreateTable(*table, kOlderTableVersion);
}

void OlderFolder::CreateTable(const OlderTableSpec& table, int version, int fieldCount)
{
    Database database;
    database.OpenFile(PathOf(table));
    database.CreateTable(MakeOlderTableDef(table, version, fieldCount));
    database.Execute(QString("PRAGMA user_version=%1").arg(version));
}

void OlderFolder::AddRows(const OlderTableSpec& table, const QList<Row>& rows)
{
    if (!QFile::exists(PathOf(table)))
        CreateTable(table, table.FileName == OldMember::kTable.FileName ? 420 : kOlderTableVersion);
    Database database;
    database.OpenFile(PathOf(table));
    Transaction transaction(database);
    for (const Row& row : rows) {
        // The three lists grow together, so the nth question mark gets the nth value. Rows may
        // name different fields; a field left out takes the table's default.
        QStringList names;
        QStringList places;
        QList<Value> values;
        for (const auto& [name, value] : row) {
            names << '"' + name + '"';
            places << "?";
            values << value;
        }
        // The table is named after its file without the last suffix, so the name comes from the
        // path and not from a second field.
        database.Execute(QString("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(QFileInfo(PathOf(table)).completeBaseName(), names.join(", "), places.join(", ")),
                         values);
    }
    transaction.Commit();
}

void OlderFolder::WriteText(const QString& fileName, const QString& text)
{
    QFile file(m_folder + fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

QStringList FolderFingerprint(const QString& folder)
{
    QStringList lines;
    const QDir dir(folder);
    // The fixed order makes two lists comparable line by line. Hidden files count, subfolders do
    // not.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        lines << name + ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return lines;
}
