/*
 * Picks out typed words by scanning a line backwards and by testing a single key press.
 */
#include "ui/editor/typed_words.h"

#include <QKeyEvent>
#include <QStringView>

std::pair<int, int> WordBefore(const QString& line, int end)
{
    // In "say don't" with end 9 the scan stops at the blank and gives {4, 5}; where no word
    // precedes, it gives {end, 0}.
    int start = end;
    while (start > 0 && (line[start - 1].isLetterOrNumber() || line[start - 1] == u'\''))
        --start;
    return {start, end - start};
}

bool EndsAWord(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return true;
    const QString text = key.text();
    return text.size() == 1 && QStringView(u" .,;:!?)\"").contains(text[0]);
}
