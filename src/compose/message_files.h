#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// A message kept in a file of its own (".qvn", or ".vtmsg" of the same format): an INI file with the message, its
// sender, recipients, attachments and pictures, its date settings and when it was saved.

inline constexpr int kQVNFileVersion = 1121;

/// The extension is ".qvn" or ".vtmsg", in any case.
bool IsQVNMessageFile(const QString& fileName);

/// What a message file holds. A list that is not given is neither read nor written: saving then leaves its section
/// empty.
struct MessageFileContent {
    TVtMessage Message;
    TSmtpAddress Sender;
    int Profile = 0;  ///< The sending profile; 0 for none.
    QString CurrentYearText;
    QString DateFormat;
    QString HTMLBasePath;  ///< The folder against which the body's relative picture paths are read.
    bool CustomizedPlainTextBody = false;
    QString Header;  ///< Extra header lines.
    std::optional<QStringList> EmbeddedImages;
    std::optional<QStringList> Attachments;
    std::optional<QStringList> ToRecipients;
    std::optional<QStringList> CcRecipients;
    std::optional<QStringList> BccRecipients;
    DateTime SentDate;  ///< Written only when set.
};

/// Writes the message into the file, keeping what else the file holds, its first save date and its count of saves.
bool SaveQVNMessageFile(const QString& fileName, const MessageFileContent& content);
/// The short form: no sender, profile or lists, and the program's date settings.
bool SaveQVNMessageFile(const QString& fileName, const QString& subject, const QString& body,
                        const QString& plainTextBody, bool html);

/// Reads the file. False for a file that does not exist or cannot be read, and with checkActive for a message that
/// was switched off; what was read before an error stays in the content.
bool LoadQVNMessageFile(const QString& fileName, MessageFileContent& content, bool checkActive = false);

struct MessageToSend {
    TVtMessage Message;
    QStringList Attachments;
    QString CurrentYearText;
    QString DateFormat;
};
/// The reader of messages about to be sent. With convertImages the pictures of an HTML message are pointed at
/// content ids, and each gets an inline-picture entry among the attachments.
bool LoadQVNMessageFileEx(const QString& fileName, MessageToSend& out, bool convertImages, bool checkActive);
/// The subject of a message file; empty when it cannot be read.
QString LoadQVNMessageFileSubject(const QString& fileName);
/// Raises EError "Unable to load " and the file name when the file cannot be read.
MessageFileContent LoadQVNMessageFileOrRaise(const QString& fileName, bool checkActive = false);

/// An HTML file as a message: its title is the subject. False when the file cannot be read.
bool LoadHtmlFileAsMessage(const QString& fileName, TVtMessage& message);

/// Asks where to save a message; a name without extension gets ".qvn", and an existing file is replaced only when
/// the user agrees. Empty when cancelled.
QString PromptForMessageFileName(bool isHtml, const QString& suggestedName = {});
