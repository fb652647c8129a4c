#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Attachments whose paths hold tokens, such as a folder of invoices and "%MemberID%.pdf": each recipient gets the
// files that the personalized paths name, and only those that exist.

struct AttachmentPersonalization {
    QStringList Entries;  ///< Paths, inline-picture markers, either with tokens.
    TSmtpAddress Recipient;
    /// Told "Personalized attachment not found: " and the entry for each file that is left out; none reports nothing.
    std::function<void(const QString& line)> ReportMissing;
    QString CurrentYearText;
    QString DateFormat;
    TSmtpAddress Sender;
    std::optional<QStringList> Defaults;
    QStringList Values;
    QStringList Tokens;
};

/// The recipient's attachment entries. An entry with a fixed folder before its first token yields only files inside
/// that folder: a recipient's value cannot lead it elsewhere ("../").
QStringList GetPersonalizedAttachments(const AttachmentPersonalization& input);
