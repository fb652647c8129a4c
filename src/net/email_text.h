#pragma once

#include <QString>

// Small texts of outgoing mail, shared by the sending code and the delivery sessions.

/// "; charset=" and the set in double quotes; empty for an empty set or "-".
QString CharsetClause(const QString& charset);
/// The text with every occurrence of part deleted.
QString RemoveAllText(QString text, const QString& part);
/// The text without its first n characters; unchanged for n of 0 or less.
QString DeleteLeft(const QString& text, qsizetype n);
/// The first n characters.
QString KeepLeft(const QString& text, qsizetype n);
/// For "Name <address>": the address alone (every ">" removed, everything up to the first "<" dropped, trimmed);
/// a text without "<" unchanged.
QString AddressFromAngleText(const QString& text);
/// The name before the first "<", trimmed, without one pair of quotes; empty when it holds "@".
QString NameFromAngleText(const QString& text);
/// The domain of the address in the text: what follows its first "@"; empty when it has none.
QString ExtractRecipientDomain(const QString& text);
/// An address that may go into MAIL FROM or RCPT TO: not empty, and without control characters or angle brackets
/// that would end the command or start another one.
bool IsSafeEnvelopeAddress(const QString& address);
