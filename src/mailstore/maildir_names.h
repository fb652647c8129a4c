#pragma once

#include <QString>
#include <QStringList>

// The names that Maildir gives its message files and that this store gives its folders and items.
//
// A message file is named "unique" or "unique:2,FLAGS", where sync tools and servers put fields of their own between
// the unique part and the flags, each after a comma (",U=42" for the server's number of the message, ",S=1234" for its
// size). The unique part stays the same for the life of the message: a flag change renames only the end, and a move
// to another folder keeps the whole name. So an item's EntryID is made of the unique part, and it survives both.
//
// EntryIDs are stored in settings lines that use "~" between their fields, so no EntryID holds one, nor a line break;
// and every EntryID holds a letter and fits 120 characters. A name that would break a rule is replaced by its hash.

/// The part of a message file's name up to the first "," or ":".
QString MaildirUniquePart(const QString& fileName);
/// The flag letters after ":2,"; empty when the name has none.
QString MaildirFlags(const QString& fileName);
/// The name with exactly these flags, sorted, after ":2,"; what stood between the unique part and the flags stays.
QString WithMaildirFlags(const QString& fileName, const QString& flags);
/// The name without the sync tool's ",U=number": that number belongs to the folder that the message came from, and a
/// message moved with it would be taken for another one of the new folder.
QString WithoutFolderUid(const QString& fileName);

/// "M" and the unique part of the file name.
QString MessageEntryID(const QString& fileName);
/// "F" and a form of the folder's names from the top folder down; the top folder and the Inbox have their own.
QString FolderEntryID(const QStringList& names);
inline const QString kTopFolderEntryID = QStringLiteral("FT");
inline const QString kInboxEntryID = QStringLiteral("FI");

/// A name for a new message file, unique on this machine: the time, the process, the counter, a random part and the
/// host. The caller counts.
QString NewMaildirFileName(qint64 counter);

/// Whether a message file name comes before another in the order of arrival. The names begin with the time of
/// delivery, followed by finer parts (microseconds, counters) that the writers do not pad to one width, so each run of
/// digits is compared as a number.
bool MaildirArrivalOrderLess(QStringView a, QStringView b);
