#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

// Finding and replacing text in a rich-text document, for the word processor's find and replace.

struct TextSearch {
    QString Text;
    bool MatchCase = false;
    bool WholeWords = false;
};

/// The next match after the cursor (after its selection, when it has one); a null cursor when there is none before
/// the document's end.
QTextCursor FindNext(const QTextDocument& document, const QTextCursor& from, const TextSearch& search);
/// Whether the cursor's selection is exactly a match.
bool IsMatch(const QTextCursor& cursor, const TextSearch& search);
/// Replaces the cursor's selection, which keeps the format of its first character, and leaves the cursor after it.
void ReplaceSelection(QTextCursor& cursor, const QString& replacement);
/// Replaces every match in the document as one undo step; the number replaced.
int ReplaceAll(QTextDocument& document, const TextSearch& search, const QString& replacement);
