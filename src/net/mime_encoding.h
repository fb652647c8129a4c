#pragma once

#include <QByteArray>
#include <QString>

// The transfer encodings and header forms of outgoing mail, written the way receiving programs have long accepted
// them from us.

/// The text in this character set ("utf-8", "iso-8859-1", ...); characters that it lacks become "?". An unknown
/// set gives UTF-8.
QByteArray EncodeText(const QString& text, const QString& charset);

/// Standard base64, 76 characters a line, every line (the last too) ended by CR LF.
QByteArray Base64Lines(const QByteArray& data);

/// "=" and bytes of 128 and above as "=XX"; everything else, line breaks included, as it is; a soft break "=" CR LF
/// once more than 71 characters follow the last CR.
QByteArray QuotedPrintable(const QByteArray& data);

/// A header text as an encoded word "=?charset?Q?...?=" when it holds a byte of 128 and above or below 32, or a
/// character that would end a quoted parameter ('"' or '\'); otherwise the text as it is.
QString EncodedWord(const QString& text, const QString& charset);

/// The raw bytes of content in this transfer encoding ("quoted-printable", "base64", "uucode"; "7bit" and any other
/// are copied). Raises EError "UUCODE message format error" for a uucode character outside its alphabet.
QByteArray DecodeTransfer(const QString& encoding, const QByteArray& data);

/// The content type of a file by its name: the well-known types of pictures and documents, else what the system's
/// MIME database knows of the extension, else "application/octet-stream".
QString ContentTypeOfFile(const QString& fileName);
/// The usual extension of a content type, with its dot; empty when there is none.
QString ExtensionOfContentType(const QString& contentType);

/// A header value with its CR and LF made blanks, so that it stays on its own line.
QString OneLine(QString value);
