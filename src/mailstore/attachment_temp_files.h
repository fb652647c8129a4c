#pragma once

#include <QString>

// The temporary files of received attachments. Each message gets a folder of its own in the user's temporary folder,
// whose name begins with "~qvn": only folders so named are ever removed, and nothing outside them. A file's name is
// the sender's name for it made safe, so that it cannot land outside the folder, and made free there.

/// A new folder for a run's attachments in the user's temporary folder, named "~qvn" and the present moment,
/// with a trailing "/"; empty when it cannot be made.
QString MakeMessageTempFolder();
/// A free file name for an attachment: the name reduced to a safe file part ("att" and the date when empty), in the
/// folder (a new run folder when empty, the temporary folder when that fails).
QString MakeTempAttachmentFileName(const QString& name = {}, const QString& folder = {});
/// A copy of the file under MakeTempAttachmentFileName; the source itself when the copy fails, empty on an error.
QString CopyToTempAttachment(const QString& sourceFile, const QString& name = {}, const QString& folder = {});
/// Removes a folder whose path contains "~qvn" (any case): only when empty, or with everything in it. Any other
/// folder is left alone.
void CheckDeleteTemporaryAttachmentsFolder(const QString& folder, bool onlyWhenEmpty);
