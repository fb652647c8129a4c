#pragma once

#include <QString>
#include <QStringList>

// The few Maildir steps that sending from the Outbox needs: finding a folder below the root in either layout,
// listing its messages, and filing one in another folder. A message file is never rewritten: filing renames it into
// the other folder's cur/, which keeps the unique part of its name, so the message keeps its identity.
//
// The two layouts are told apart by looking at the root: Maildir++ keeps "A/B" as the folder ".A.B" beside the
// root's own cur/, new/ and tmp/, while the nested layout keeps it as the folder A/B. A folder that is missing is
// made in the layout that the root already uses, in Maildir++ when the root shows neither.

namespace OutboxMaildir {

/// The folder's path when it is a Maildir folder in either layout; empty when there is none. "/" separates the
/// levels of the name; an empty name is the root itself.
QString FolderPath(const QString& root, const QString& name);
/// The folder's path, made with its cur/, new/ and tmp/ when it is missing; empty when it cannot be made.
QString MakeFolder(const QString& root, const QString& name);
/// The message files of the folder's new/ and cur/, sorted by name, which begins with the time of arrival. Hidden
/// files and messages flagged as trashed ("T") are left out.
QStringList MessageFiles(const QString& folder);
/// Renames the message file into the folder's cur/ with the seen flag ("S") added to its flags, and gives its new
/// path. Never replaces a file; on failure the file stays where it was, an empty path is given and error says why.
QString FileAsSeen(const QString& file, const QString& folder, QString* error);

}  // namespace OutboxMaildir
