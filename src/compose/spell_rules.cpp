/*
 * Finds the words of a text for the spelling checker. WordsOf and NextWord both pass a visitor to
 * WalkWords, which moves through the text from left to right. At each stop it first asks the rules
 * how many characters to skip, and only when none answers does it take a word through WordEnd. The
 * two rules here judge by the text and the position alone and keep nothing between calls.
 */
#include "compose/spell_rules.h"

namespace {

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool IsApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

// Non-spacing marks count, so an accent stored as its own character after a letter does not split
// the word.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

/// The end of the word that has the character at the position.
int WordEnd(QStringView text, int position)
{
    // An apostrophe counts only between word characters: "don't" gives 5 characters, while "dogs'"
    // ends after the s.
    int end = position;
    while (end < text.size()) {
        if (IsWordChar(text[end]))
            ++end;
        else if (IsApostrophe(text[end]) && end + 1 < text.size() && IsWordChar(text[end + 1]) && end > position)
            ++end;
        else
            break;
    }
    return end;
}

bool IsAddressBoundary(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'"' || c == u'[' || c == u']';
}

}  // namespace

int TSpellCheckIgnorePersonalizationField::IgnoreLength(QStringView text, int position) const
{
    if (position >= text.size() || text[position] != u'%')
        return 0;
    const int last = text.size() - 1;
    int i = position;
    if (i == last)
        return 0;
    ++i;
    if (text[i] == u'%')
        return 2;
    // Starts at 0 on the character after the "%" and again on each ":" or "=". For "%Name%" it is
    // 4 when the closing "%" is found, and the result is 6, both signs included.
    int counter = 0;
    for (;;) {
        const QChar c = text[i];
        if (IsLineEnd(c) && counter > 5)
            return i - position + 1;
        if (c == u' ' || c == u',' || c == u'.')
            return 0;
        // Must stay ahead of the step forward: it stops at the last character, so the reads of
        // text[i] below stay inside the text.
        if (counter > 20 || i == last)
            return 0;
        ++i;
        if (text[i] == u':' || text[i] == u'=')
            counter = 0;
        else
            ++counter;
        if (text[i] == u'%')
            return i - position + 1;
    }
}

int TSpellCheckIgnoreInternetAddress::IgnoreLength(QStringView text, int position) const
{
    if (position > 0 && !IsAddressBoundary(text[position - 1]))
        return 0;
    int end = position;
    while (end < text.size() && !IsAddressBoundary(text[end]))
        ++end;
    const QStringView run = text.mid(position, end - position);
    static constexpr QStringView kStarts[] = {u"http://", u"https://", u"ftp://", u"file://", u"mailto:", u"www."};
    for (const QStringView start : kStarts)
        if (run.startsWith(start, Qt::CaseInsensitive))
            return int(run.size());
    const qsizetype at = run.indexOf(u'@');
    if (at > 0 && run.indexOf(u'.', at) > at + 1)
        return int(run.size());
    return 0;
}

namespace {

/// Walks the words from the position on; the visitor gives false to stop.
template <class Visit>
void WalkWords(QStringView text, int from, const QList<const TParserIgnoreBase*>& rules, Visit visit)
{
    // Two passes keep the caller's order within each group, which matters because the first rule
    // to answer wins.
    QList<const TParserIgnoreBase*> ordered;
    for (const TParserIgnoreBase* rule : rules)
        if (rule->ExecuteFirst())
            ordered.append(rule);
    for (const TParserIgnoreBase* rule : rules)
        if (!rule->ExecuteFirst())
            ordered.append(rule);

    int i = qBound(0, from, int(text.size()));
    while (i > 0 && i < text.size() && IsWordChar(text[i]) &&
           (IsWordChar(text[i - 1]) || (IsApostrophe(text[i - 1]) && i > 1 && IsWordChar(text[i - 2]))))
        --i;
    while (i < text.size()) {
        int skip = 0;
        for (const TParserIgnoreBase* rule : ordered)
            if ((skip = rule->IgnoreLength(text, i)) > 0)
                break;
        if (skip > 0) {
            i += skip;
            continue;
        }
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        const int end = WordEnd(text, i);
        if (!visit(WordSpan{i, end - i}))
            return;
        i = end;
    }
}

}  // namespace

QList<WordSpan> WordsOf(QStringView text, int from, const QList<const TParserIgnoreBase*>& rules)
{
    QList<WordSpan> words;
    WalkWords(text, from, rules, [&](const WordSpan& word) {
        words.append(word);
        return true;
    });
    return words;
}

WordSpan NextWord(QStringView text, int from, const QList<const TParserIgnoreBase*>& rules)
{
    WordSpan found;
    WalkWords(text, from, rules, [&](const WordSpan& word) {
        found = word;
        return false;
    });
    return found;
}
