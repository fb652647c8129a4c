#pragma once

#include <QString>

class QRandomGenerator;

#include <optional>

// The tokens whose value is made while personalizing rather than read from a record: random numbers and the
// contents of files.

/// "%Random:6%" gives a whole number from 1 to 6. The tokens of one message share one draw, so that the same token
/// shows the same number twice; a "?" before the number ("%Random:?6%") draws afresh for that token.
bool IsRandomToken(const QString& token);
/// Draws the shared value anew. The sender calls it once before personalizing each message.
void ResetRandomFieldValue();
/// Empty for a number that is no whole number or is 0.
QString GetRandomFieldValue(const QString& token);
/// The same with the message's shared value and a generator of the caller for the tokens that draw afresh.
QString RandomFieldValueFrom(const QString& token, qint64 shared, QRandomGenerator& generator);
/// A shared value as the program draws it.
qint64 DrawRandomFieldValue(QRandomGenerator& generator);

/// "%Read_From_File:" followed by a path: the token stands for the file's text.
bool IsReadFromFileToken(const QString& token);
/// The text of the file that the token names; empty when it cannot be read. In an HTML message a file that is not
/// HTML is turned into HTML first.
QString ReadFromFileFieldValue(const QString& token, bool isHtml);
/// Asks for the file of such a token; nothing when the user cancels.
std::optional<QString> PromptForPersonalizationFile();
