#pragma once

#include "exchange/import_file.h"
#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// The steps of remote commands that hand work to the import, the script runner and the automated messages.

struct RemoteCommandAddresses {
    QStringList Lines;
    ImportAction Action = ImportAction::Subscribe;  ///< Subscribe, Unsubscribe or MarkUndeliverable.
    QString Group;
    bool Silent = false;  ///< No acknowledgements and no double opt-in.
    TSmtpAddress Sender;
};
/// The number of addresses processed.
qint64 ImportRemoteCommandAddresses(const RemoteCommandAddresses& addresses);

/// Runs the lines as a command script, quietly; the number of lines processed.
qint64 RunRemoteCommandScript(const QStringList& lines, const TSmtpAddress& sender);

struct RemoteCommandReply {
    QString TaskName;
    TVtMessage Message;
    TSmtpAddress Recipient;
    QString CcAddress;
};
/// Queues the reply as an automated message.
bool SendRemoteCommandReply(const RemoteCommandReply& reply);
