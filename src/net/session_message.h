#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Message priorities; the stored order of the sending settings.
enum class TPriorityType { ptHigh, ptNormal, ptLow };

/// What a delivery session writes after DATA: header lines in a fixed order, then the message lines.
struct SessionMessage {
    QString ReplyTo;
    QString ReturnPath;
    QString From;
    QString To;  ///< One or several entries, separated by commas.
    QString Cc;
    QString Subject;
    QString Sender;  ///< Empty: From.
    bool RequestReadReceipt = false;
    /// Non-empty: the body is already MIME, and this is its Content-Type header.
    QString MultiPartHeader;
    bool Html = false;
    QString Charset;
    /// Client priority 2, 3 or 4 (high, normal, low); 0 writes no priority lines.
    int Priority = 0;
    /// Further header lines, written as they are.
    QString ExtraHeader;
    QString XMailer;
    QStringList Lines;
    /// Files sent along with a single-part message, which then becomes multipart/mixed.
    QStringList Attachments;
};

/// The client priority of a priority setting.
int ClientPriority(TPriorityType priority);

/// Lines longer than 1021 characters are cut into lines of 1021 and a last, shorter one, each a line of its own.
QStringList WrapLongLines(const QStringList& lines);

/// The message as it goes out, lines ended by CR LF, not yet dot-stuffed. Raises EError when an attachment cannot
/// be read.
QByteArray ComposeSessionMessage(const SessionMessage& message);
