#pragma once

#include "foundation/smtp_address.h"

#include <QString>

/// A text-message recipient: a phone number with an optional name. In recipient tables and send logs the number
/// stands where an e-mail address stands.
struct TSmsAddress {
    QString Name;
    QString Number;

    /// "Name <number>" when both are set, else the number alone.
    QString GetDisplayText() const;
    bool IsEmpty() const { return Number.trimmed().isEmpty(); }
    /// A bracketed part is the number and the text before it the name; otherwise the whole trimmed text is the
    /// number.
    void SetText(const QString& text);
    TSmtpAddress ToSmtpAddress() const { return {.Name = Name, .Address = Number}; }
};

/// The number part of a recipient text such as "Ann <+44 20 7946 0000>".
QString ExtractPhoneNumber(const QString& text);
/// At least six characters after trimming, the first a "+", a "-" or a digit, and a digit somewhere.
bool IsValidPhoneNumber(const QString& text);
