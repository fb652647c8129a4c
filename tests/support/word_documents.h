#pragma once

#include <QString>

// Word documents for the tests of their conversion, made by the office suite itself.

/// Writes a small letter in the suite's flat XML into the folder and has soffice save it as "letter.docx" there: a
/// paragraph "Dear member," in Liberation Mono 14 pt, "Bold words" in bold, a table of two by two cells ("North",
/// "South" / "East", "West") and a red PNG picture of 8 × 6 pixels. Gives the document's path, or an empty text with
/// what went wrong.
QString MakeWordDocument(const QString& folder, QString* error = nullptr);

/// Writes "linked.docx" into the folder, zipped by another program than ours: a paragraph "A linked picture:" and a
/// picture that is not in the document but linked at the URL, as a Word document links one. Gives the document's
/// path, or an empty text with what went wrong.
QString MakeWordDocumentLinkingPicture(const QString& folder, const QString& url, QString* error = nullptr);
