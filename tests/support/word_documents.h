#pragma once

#include <QString>

// Word documents for the tests of their conversion, made by the office suite itself.

/// Writes a small letter in the suite's flat XML into the folder and has soffice save it as "letter.docx" there: a
/// paragraph "Dear member," in Liberation Mono 14 pt, "Bold words" in bold, a table of two by two cells ("North",
/// "South" / "East", "West") and a red PNG picture of 8 × 6 pixels. Gives the document's path, or an empty text with
/// what went wrong.
QString MakeWordDocument(const QString& folder, QString* error = nullptr);
