#pragma once
// A message as the message viewer shows it: one row of the log of sent messages, or one message retrieved from a POP
// server that nothing could process and that the processing errors keep. Reading and deleting them needs no window.

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

class Table;

/// Which table the viewer shows. Stored values of the callers.
enum class ViewedMessageSource { SentMessages = 0, UnknownMessages = 1 };

/// The kind of a sending task, as the log of sent messages keeps it in ExtraInt.
enum class SentTaskType { Email = 1, Sms = 2, Letter = 3 };

struct ViewedMessage {
    int Index = 0;
    DateTime Date;
    QString Sender;
    QString Recipients;
    int RecipientCount = 0;
    bool ShowCount = true;
    QString Subject;
    SentTaskType TaskType = SentTaskType::Email;
    QString Body;
    bool IsHTML = false;
    QString HTMLBasePath;
    /// The attachment entries as stored, one a line; inline pictures among them are for the frame to skip.
    QString Attachments;
    /// The only local files that the shown document may load; empty for a message written here.
    QStringList AllowedFiles;
    bool Stranger = false;  ///< retrieved from outside: shows nothing but its own files
    /// The task's sending log as found; empty for none. It may not exist.
    QString SendLogFile;
    /// "View Message", "View SMS", "View Letter" or "View Unknown Message".
    QString Title;
};

/// The data module's cursor of the source: tblSendLog or tblErrors.
Table& ViewedMessageCursor(ViewedMessageSource source);

/// The current row of a cursor on the sent messages; nothing for a row without subject, body and sender address.
std::optional<ViewedMessage> CurrentSentMessage(const Table& sentMessages);
/// The current row of a cursor on the processing errors; nothing unless it is a retrieved message that nothing
/// processed.
std::optional<ViewedMessage> CurrentUnknownMessage(const Table& errors);
std::optional<ViewedMessage> CurrentViewedMessage(ViewedMessageSource source, const Table& cursor);

/// Whether the cursor's current row is one that the viewer steps onto.
bool IsViewableRow(ViewedMessageSource source, const Table& cursor);

/// Every "cid:" reference of the inline pictures among the entries becomes a "file://" address of its file,
/// ignoring case.
QString ContentIdsToFiles(const QString& html, const QStringList& entries);

/// Deletes the current row and the files that only it names: the sending log of a sent message, or every file
/// stored with a retrieved message. Raises on a failure of the table.
void DeleteCurrentViewedMessage(ViewedMessageSource source, Table& cursor);

/// "[MSG:" + the ID + "]": the member history keeps this tag with each sent message.
QString SentMessageSearchTag(int sentLogId);
