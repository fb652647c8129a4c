/*
 * Finds and replaces text through QTextDocument's own find(). FlagsOf serves both FindNext and
 * IsMatch, so the two judge a match by the same options. ReplaceAll walks forward from the
 * document's start and searches on from the cursor that ReplaceSelection leaves behind each new
 * text.
 */
#include "compose/text_search.h"

#include <QTextDocument>

namespace {

QTextDocument::FindFlags FlagsOf(const TextSearch& search)
{
    QTextDocument::FindFlags flags;
    if (search.MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (search.WholeWords)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

}  // namespace

QTextCursor FindNext(const QTextDocument& document, const QTextCursor& from, const TextSearch& search)
{
    if (search.Text.isEmpty())
        return {};
    QTextCursor start(from);
    // Without KeepAnchor this drops the selection, so the search goes on from its far end
    // whichever way it was dragged.
    start.setPosition(qMax(from.position(), from.anchor()));
    return document.find(search.Text, start, FlagsOf(search));
}

bool IsMatch(const QTextCursor& cursor, const TextSearch& search)
{
    if (!cursor.hasSelection() || search.Text.isEmpty())
        return false;
    // Searches again from the selection's start: only a match with the very same two ends counts.
    QTextCursor before(cursor);
    before.setPosition(qMin(cursor.position(), cursor.anchor()));
    const QTextCursor found = cursor.document()->find(search.Text, before, FlagsOf(search));
    return !found.isNull() && found.selectionStart() == cursor.selectionStart() &&
           found.selectionEnd() == cursor.selectionEnd();
}

void ReplaceSelection(QTextCursor& cursor, const QString& replacement)
{
    QTextCursor first(cursor.document());
    // charFormat() describes the character before the cursor, so one past the start gives the
    // first selected character's format.
    first.setPosition(cursor.selectionStart() + 1);
    const QTextCharFormat format = first.charFormat();
    cursor.insertText(replacement, format);
}

int ReplaceAll(QTextDocument& document, const TextSearch& search, const QString& replacement)
{
    int count = 0;
    QTextCursor edit(&document);
    edit.beginEditBlock();
    QTextCursor found = FindNext(document, QTextCursor(&document), search);
    while (!found.isNull()) {
        ReplaceSelection(found, replacement);
        ++count;
        // The search resumes behind the inserted text, so replacing "a" with "aa" still comes to
        // an end.
        found = FindNext(document, found, search);
    }
    edit.endEditBlock();
    return count;
}
