#pragma once

#include "foundation/mail_records.h"

#include <QString>
#include <QStringList>

// A saved e-mail (".eml") opened as a message to edit: its subject and bodies, and its attachments as files.

/// The extension is ".eml", in any case.
bool IsMailFile(const QString& fileName);

struct MailFileMessage {
    TVtMessage Message;
    QStringList Attachments;  ///< the files the attachments were written to
};

/// Reads the mail file. The attachments are written into a new folder below attachmentFolder; pictures that the HTML
/// body shows by content id are written there too and the body points at those files. False when the file cannot be
/// read or holds no message.
bool ReadMailFile(const QString& fileName, const QString& attachmentFolder, MailFileMessage& out);
