#include "foundation/format.h"
#include "store/database_private.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Keeping and mending a database: copies, checks, repairs, and attached files.

void Database::BackupTo(const QString& fileName)
{
    if (InTransaction())
        throw EDatabaseError(EngineError::General, "A database cannot be copied inside its own transaction");
    // Written beside the target and renamed at the end, so that a failed copy leaves no half file in its place.
    const QString partial = fileName + ".part";
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile::remove(partial);
    sqlite3* target = nullptr;
    int rc =
        sqlite3_open_v2(partial.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(target);
        throw EDatabaseError(EngineError::General, Format("Cannot create the copy '%s'", fileName));
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", Handle(), "main");
    if (backup == nullptr) {
        const EDatabaseError error =
            SqliteError(sqlite3_extended_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)), fileName);
        sqlite3_close_v2(target);
        QFile::remove(partial);
        throw error;
    }
    // Steps of many pages, so that another program's writes may come between; a write here starts the copy anew.
    // A lock that lasts past the busy time-out fails the copy, as it fails a write.
    int waited = 0;
    do {
        rc = sqlite3_backup_step(backup, 1024);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
            waited += 20;
        }
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < d->options.BusyTimeoutMs));
    sqlite3_backup_finish(backup);
    // The copy is a file on its own, without a log that would have to go with it.
    if (rc == SQLITE_DONE)
        sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const int closed = sqlite3_close_v2(target);
    if (rc != SQLITE_DONE || closed != SQLITE_OK) {
        QFile::remove(partial);
        throw SqliteError(rc == SQLITE_DONE ? closed : rc, QString::fromUtf8(sqlite3_errstr(rc)), fileName);
    }
    QFile::remove(fileName);
    if (!QFile::rename(partial, fileName))
        throw EDatabaseError(EngineError::General, Format("Cannot write the copy '%s'", fileName));
}

Database::Attachment::Attachment(Database& database, const QString& fileName, const QString& alias)
    : m_database(database), m_alias(alias)
{
    // The alias goes into the text of statements, so it must be a plain name.
    static const QRegularExpression plainName("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!plainName.match(alias).hasMatch() || alias.compare("main", Qt::CaseInsensitive) == 0 ||
        alias.compare("mem", Qt::CaseInsensitive) == 0 || alias.compare("temp", Qt::CaseInsensitive) == 0)
        throw EDatabaseError(EngineError::General, Format("'%s' cannot name an attached database", alias));
    bool unreadable = false;
    if (HoldsForeignFormat(fileName, unreadable))
        throw EDatabaseError(EngineError::ForeignFormat,
                             Format("'%s' is in a foreign format and is no database of this program", fileName));
    Statement statement(database, "ATTACH DATABASE ? AS " + alias);
    statement.Bind({fileName});
    statement.Run();
}

Database::Attachment::~Attachment()
{
    if (!m_database.IsOpen())
        return;
    // Statements kept for the attached file would hold it open.
    m_database.Statements().Clear();
    sqlite3_exec(m_database.Handle(), ("DETACH DATABASE " + m_alias).toUtf8().constData(), nullptr, nullptr, nullptr);
}
