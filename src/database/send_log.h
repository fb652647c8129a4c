#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

/// One message or mailing for the log of sent messages.
struct SendLogEntry {
    bool SenderIsMember = false;
    int TaskType = 0;  ///< 2 is a text-message task.
    QString SendLogFile;
    QStringList Attachments;
    DateTime Date;
    QString HTMLBasePath;
    bool CustomizedPlainText = false;
    TVtMessage Message;
    int RecipientCount = 0;
    QString RecipientGroups;
    QString Recipients;
    TSmtpAddress Sender;
};

/// Appends the entry to the data module's tblSendLog and gives the new row's ID; -1 when it could not be written, with
/// a message unless the row was a duplicate.
int AddToSendLog(const SendLogEntry& entry);
