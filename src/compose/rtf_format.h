#pragma once

#include <QString>

class LetterDocument;

// Rich Text Format, read into and written from a LetterDocument. The letter editor stores its files and the
// sent-mail table's letters in it, and reads what common word processors write.

/// The text starts with "{\rtf", after blanks.
bool LooksLikeRtf(const QString& text);
/// Reads the RTF into the letter, replacing what it held. False with the reason, the letter unchanged, when the text
/// is not RTF or is damaged past reading.
bool ReadRtf(const QString& rtf, LetterDocument& letter, QString* error = nullptr);
/// The letter as RTF: plain ASCII, other characters as \u escapes.
QString WriteRtf(const LetterDocument& letter);
