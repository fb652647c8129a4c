/*
 * Tests, trims, cuts, splits, joins and reshapes texts, returning new values and keeping no state
 * between calls. Small helpers carry the rest: UpperAZ gives the case folding for searches,
 * TrimChars serves the trimming variants, and TextBefore and TextAfter build the two- and
 * three-part splits. There are three separate list parsers with different quoting rules:
 * SplitToList for one delimiter character, SplitQuotedList for a separator text, and
 * CommaTextToList for comma text. TakeDelimitedRecord first gathers the lines of one record, which
 * SplitToList then splits, so both must agree on where a quoted field opens and closes.
 */
#include "foundation/text.h"

#include "foundation/string_lists.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>

namespace {

bool IsBlankOrControl(QChar c)
{
    // The test covers codes 0 to 32, so tabs and line breaks count but a no-break space does not.
    return c.unicode() <= u' ';
}

QChar UpperAZChar(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

/// The position of sub in text ignoring the case of a to z, or -1. An empty sub is never found.
qsizetype IndexOfAZ(QStringView text, QStringView sub, qsizetype from = 0)
{
    if (sub.isEmpty())
        return -1;
    // Folding replaces one character by one character, so a position in the folded copy is valid
    // in the original text too.
    return UpperAZ(text).indexOf(UpperAZ(sub), from);
}

QString TrimBlanksAndControls(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlankOrControl(text[start]))
        ++start;
    while (end > start && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

}  // namespace

QString UpperAZ(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result)
        c = UpperAZChar(c);
    return result;
}

bool SameText(QStringView a, QStringView b)
{
    // Folding never changes the length, so texts of different lengths cannot be equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAZChar(a[i]) != UpperAZChar(b[i]))
            return false;
    return true;
}

// Tests

bool HasText(QStringView text)
{
    // A text of blanks alone counts as text.
    return !text.isEmpty();
}

bool ContainsNoCase(QStringView sub, QStringView text)
{
    return IndexOfAZ(text, sub) >= 0;
}

bool ContainsAnyChar(QStringView text, CharSet set)
{
    return std::any_of(text.begin(), text.end(), [set](QChar c) { return set.contains(c); });
}

bool IsIntegerText(QStringView text)
{
    return TextToIntDef(text, -12345) != -12345;
}

// Wraps the item and the list in commas so that whole entries match: ",b," is not found in
// ",a,bc," but is found in ",a,b,". An item that itself holds a comma matches neighbouring
// entries, as "a,b" does in "a,b,c".
bool InCommaList(QStringView item, QStringView list, bool allowBlankAfterComma)
{
    if (item.isEmpty() || list.isEmpty())
        return false;
    const QString entry = QLatin1Char(',') + item.toString() + QLatin1Char(',');
    if (ContainsNoCase(entry, u',' + list.toString() + u','))
        return true;
    // The second attempt looks for the entry with one blank before it, so "b" is found in "a, b"
    // as ", b,". The list gets the same prefix to let its first entry match as well.
    return allowBlankAfterComma &&
           ContainsNoCase(QStringLiteral(", ") + entry.mid(1), QStringLiteral(", ") + list.toString() + u',');
}

// Trimming

QString TrimChars(QStringView text, CharSet set, bool fromStart, bool fromEnd)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    if (fromStart)
        while (start < end && set.contains(text[start]))
            ++start;
    // Stopping at start keeps the range valid when the text consists of nothing but characters of
    // the set; the result is then empty.
    if (fromEnd)
        while (end > start && set.contains(text[end - 1]))
            --end;
    return text.mid(start, end - start).toString();
}

QString TrimCharsBoth(QStringView text, CharSet set)
{
    return TrimChars(text, set, true, true);
}

QString TrimCharsLeft(QStringView text, CharSet set)
{
    return TrimChars(text, set, true, false);
}

QString TrimCharsRight(QStringView text, CharSet set)
{
    return TrimChars(text, set, false, true);
}

QString TrimAll(QStringView text, bool alsoBreaks)
{
    // Breaks and blanks are control characters or blanks already, so the second flag changes nothing.
    Q_UNUSED(alsoBreaks);
    return TrimBlanksAndControls(text);
}

QString TrimTrailingBreaks(QStringView text)
{
    return TrimCharsRight(text, u"\r\n");
}

// Cutting

QString DeleteAllText(QStringView text, QStringView sub)
{
    QString result = text.toString();
    if (sub.isEmpty())
        return result;
    qsizetype at;
    // Each search starts again at the beginning, so an occurrence formed by a removal goes as
    // well: deleting "ab" from "aabb" leaves "ab" and then nothing. The loop ends because a
    // non-empty sub shortens the text each time.
    while ((at = result.indexOf(sub)) >= 0)
        result.remove(at, sub.size());
    return result;
}

QString RemoveText(QStringView text, QStringView sub)
{
    // Unlike DeleteAllText this makes a single pass and ignores case: removing "ab" from "aabb"
    // leaves "ab".
    return ReplaceAllText(text, sub, {}, false);
}

QString DropFirstCount(QStringView text, qsizetype count)
{
    // A count of 0 or less drops nothing, and one beyond the end gives an empty text.
    return count > 0 ? text.mid(std::min(count, text.size())).toString() : text.toString();
}

QString DropFirstCountSafe(QStringView text, qsizetype count)
{
    if (count >= text.size())
        return {};
    return DropFirstCount(text, count);
}

QString KeepFirstCount(QStringView text, qsizetype count)
{
    // A negative count deletes nothing, unlike LeftCount, which then keeps nothing.
    return count < 0 ? text.toString() : text.left(count).toString();
}

QString LeftCount(QStringView text, qsizetype count)
{
    // The view's own left() takes a negative count as the whole text, so such counts are caught
    // first.
    return count <= 0 ? QString() : text.left(count).toString();
}

QString DropLastCount(QStringView text, qsizetype count)
{
    // chopped() requires a count between 0 and the length, which the clamp ensures.
    return text.chopped(std::clamp<qsizetype>(count, 0, text.size())).toString();
}

QString LimitLength(QStringView text, qsizetype maxLength)
{
    return text.size() > maxLength ? LeftCount(text, maxLength) : text.toString();
}

QString ShortenText(QStringView text, qsizetype maxLength, bool addEllipsis)
{
    if (text.size() <= maxLength)
        return text.toString();
    // Three characters are set aside for the dots, and separators at the cut are dropped so that
    // the dots follow a word. "Hello, world" limited to 9 is cut to "Hello,", trimmed to "Hello"
    // and returned as "Hello...". A text within the limit is returned above untouched.
    QString result = TrimCharsRight(LeftCount(text, addEllipsis ? maxLength - 3 : maxLength), u" ,.:;_");
    if (addEllipsis)
        result += QLatin1String("...");
    return result;
}

// Splitting and joining

QString TextBefore(QStringView text, QStringView separator, bool emptyWhenAbsent)
{
    // Finds the first occurrence, ignoring case; an empty separator counts as absent.
    const qsizetype at = IndexOfAZ(text, separator);
    if (at < 0)
        return emptyWhenAbsent ? QString() : text.toString();
    return text.left(at).toString();
}

QString TextAfter(QStringView text, QStringView separator, bool emptyWhenAbsent)
{
    const qsizetype at = IndexOfAZ(text, separator);
    if (at < 0)
        return emptyWhenAbsent ? QString() : text.toString();
    return text.mid(at + separator.size()).toString();
}

SplitText SplitAtText(QStringView text, QStringView separator)
{
    // Without the separator the whole text goes to Before and After stays empty, which the two
    // different flags bring about.
    return {TextBefore(text, separator, false), TextAfter(text, separator, true)};
}

// Splits at the first two separators only: "a;b;c;d" gives "a", "b" and "c;d". Parts that are
// lacking stay empty.
SplitText3 SplitAtText3(QStringView text, QStringView separator)
{
    const SplitText rest = SplitAtText(TextAfter(text, separator, true), separator);
    return {TextBefore(text, separator, false), rest.Before, rest.After};
}

QString JoinNonEmpty(QStringView a, QStringView b, QStringView separator)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a.toString() + separator.toString() + b.toString();
    // At least one side is empty here, so the sum is simply the other one.
    return a.toString() + b.toString();
}

QString JoinList(const QStringList& list, QStringView separator, bool skipEmpty)
{
    QString result;
    // A flag, not the emptiness of the result, decides about the separator, so a kept empty item
    // at the start still counts: "" and "a" joined with "," give ",a".
    bool first = true;
    for (const QString& item : list) {
        if (skipEmpty && item.isEmpty())
            continue;
        if (!first)
            result += separator;
        result += item;
        first = false;
    }
    return result;
}

QStringList SplitToList(QStringView text, QChar delimiter, SplitOptions options)
{
    QStringList list;
    // A lone delimiter gives no items, even with KeepEmpty.
    if (text.isEmpty() || (text.size() == 1 && text[0] == delimiter))
        return list;
    // The added delimiter lets the last item end through the same branch as the others. With
    // KeepEmpty, "a," therefore gives "a" and an empty item.
    const QString source = text.toString() + delimiter;
    QString item;
    bool inQuotes = false;
    bool lastWasQuote = false;
    qsizetype quoteOpenedAt = -1;
    // An opening quote that is never closed is read again as an ordinary character, so that a field such as
    // "J Smith" <j@x.org> keeps its text and the items after it.
    qsizetype literalQuoteAt = -1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // A quote opens a quoted field only as the very first character of an item; after a
        // leading blank it is ordinary text.
        if (options.HonourQuotes && !inQuotes && item.isEmpty() && c == u'"' && i != literalQuoteAt) {
            inQuotes = true;
            // A quote closes the field only when the delimiter follows. lastWasQuote rules out the
            // second half of a doubled quote, so the field "a"", with the delimiter after it is
            // not closed by its last quote.
            quoteOpenedAt = i;
        } else if (options.HonourQuotes && inQuotes && c == u'"' && !lastWasQuote && i + 1 < source.size() &&
                   source[i + 1] == delimiter) {
            inQuotes = false;
        } else if (inQuotes || c != delimiter) {
            // Of a doubled quote the first is stored and the second is skipped here, so the quoted
            // field "a""b" gives a"b.
            if (!item.isEmpty() && c == u'"' && item.endsWith(u'"')) {
                lastWasQuote = false;
            } else {
                item += c;
                lastWasQuote = c == u'"';
            }
        } else {
            // Trimming comes after the quotes are gone, so blanks inside a quoted field are lost
            // too, and an item of blanks alone counts as empty in the next test.
            if (options.TrimItems)
                item = TrimAll(item);
            if (!item.isEmpty() || options.KeepEmpty)
                list.append(item);
            item.clear();
            lastWasQuote = false;
        }
        // The scan goes back to the unclosed quote; the loop's own step makes up for the -1.
        // Nothing was added to the list since that quote, so no item comes twice. One remembered
        // position is enough to end the loop, because a quote that opens later lies further on.
        if (inQuotes && i + 1 == source.size()) {
            literalQuoteAt = quoteOpenedAt;
            i = quoteOpenedAt - 1;
            inQuotes = false;
            lastWasQuote = false;
            item.clear();
        }
    }
    return list;
}

QStringList SplitCommaList(QStringView text, bool honourQuotes, bool trimItems)
{
    return SplitToList(text, u',', {.KeepEmpty = false, .HonourQuotes = honourQuotes, .TrimItems = trimItems});
}

namespace {

/// Whether a line of delimited text ends inside a quoted field, when it begins inside one (inQuotes) or at a field's
/// start; nothing when a quoted field holds a lone quote, which makes it no quoted field at all.
std::optional<bool> EndsInQuotes(QStringView line, QChar delimiter, bool inQuotes)
{
    // A line that continues a quoted field has no field start until a delimiter appears outside
    // the quotes.
    bool fieldStart = !inQuotes;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line[i];
        if (!inQuotes) {
            // fieldStart is read before the next statement sets it anew for the following
            // character.
            inQuotes = fieldStart && c == u'"';
            fieldStart = c == delimiter;
        } else if (c == u'"') {
            if (i + 1 < size && line[i + 1] == u'"')
                ++i;
            else if (i + 1 == size || line[i + 1] == delimiter)
                inQuotes = false;
            else
                return std::nullopt;
        }
    }
    return inQuotes;
}

}  // namespace

QString TakeDelimitedRecord(const QStringList& lines, qsizetype& next, QChar delimiter)
{
    const qsizetype first = next;
    if (first >= lines.size())
        return {};
    // Moving on by one line first makes the single line the outcome whenever no closing quote
    // turns up.
    next = first + 1;
    // For the lines a,"b and c",d the first ends inside quotes and the second closes them, so the
    // record is both lines and next moves on by 2. An empty optional ends the loop just as a
    // closed field does.
    std::optional<bool> open = EndsInQuotes(lines[first], delimiter, false);
    for (qsizetype last = first + 1; open.value_or(false) && last < lines.size(); ++last) {
        open = EndsInQuotes(lines[last], delimiter, true);
        if (open == false) {
            next = last + 1;
            return lines.mid(first, next - first).join(QStringLiteral("\r\n"));
        }
    }
    return lines[first];
}

QStringList SplitQuotedList(QStringView text, QStringView separator, QuotedSplitOptions options)
{
    QStringList list;
    if (text.isEmpty() || text == separator)
        return list;
    if (separator.isEmpty()) {
        list.append(text.toString());
        return list;
    }
    QString rest = text.toString();
    // The added separator ends the last item. A text that already ends with one gets no second, so
    // "a;" gives just "a", even with KeepEmpty.
    if (!rest.endsWith(separator))
        rest += separator;
    while (true) {
        qsizetype at = rest.indexOf(separator);
        // For "a;b";c the search resumes after the closing quote, so the first item is a;b. This
        // needs StripQuotes as well, and the quote must be the first character of the rest: a
        // blank before it leaves the separators inside active.
        if (options.StripQuotes && options.QuotedKeepsSeparators && rest.startsWith(u'"')) {
            const qsizetype closing = rest.indexOf(u'"', 1);
            if (closing > 0) {
                const qsizetype after = rest.indexOf(separator, closing + 1);
                if (after >= 0)
                    at = after;
            }
        }
        QString item = TrimBlanksAndControls(QStringView(rest).left(at));
        // One quote goes from each end independently of the other; doubled quotes inside stay
        // doubled.
        if (options.StripQuotes) {
            if (item.startsWith(u'"'))
                item.remove(0, 1);
            if (item.endsWith(u'"'))
                item.chop(1);
        }
        if (!item.isEmpty() || options.KeepEmpty)
            list.append(item);
        const qsizetype next = at + separator.size();
        if (next >= rest.size())
            break;
        rest.remove(0, next);
        if (rest == separator)
            break;
    }
    return list;
}

// Reads items separated by commas or by blanks and control characters: a b,c gives three items.
// Two commas in a row enclose an empty item. Within quotes separators are text and a doubled quote
// stands for one; a quote that is never closed takes the rest of the text.
QStringList CommaTextToList(QStringView text)
{
    QStringList list;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            const qsizetype start = i;
            // At a comma nothing is consumed and the item is empty; the comma is then passed
            // further down, which keeps the outer loop moving.
            while (i < n && !IsBlankOrControl(text[i]) && text[i] != u',')
                ++i;
            item = text.mid(start, i - start).toString();
        }
        list.append(item);
        skipBlanks();
        if (i < n && text[i] == u',') {
            // A comma as the last character still announces an item, so "a," gives "a" and an
            // empty one.
            if (i + 1 == n)
                list.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return list;
}

QString ListToCommaText(const QStringList& list)
{
    // CommaTextToList also splits at blanks, so the quotes that DelimitedListText puts around
    // items with blanks are needed to read the same list back.
    return DelimitedListText(list, u',');
}

QString CommaTextToLines(QStringView text)
{
    QString result;
    // The last line ends with a break too; LinesToCommaText can take that back, since TextToLines
    // opens no line after it.
    for (const QString& line : CommaTextToList(text))
        result += line + QLatin1String("\r\n");
    return result;
}

QString LinesToCommaText(QStringView text)
{
    return ListToCommaText(TextToLines(text));
}

QString LinesToSeparator(QStringView text, QStringView separator)
{
    // Only CR LF pairs are replaced; a CR or LF on its own stays.
    return text.toString().replace(QLatin1String("\r\n"), separator.toString());
}

QString SeparatorToLines(QStringView text, QChar character)
{
    return text.toString().replace(character, QLatin1String("\r\n"));
}

// Replacing and shaping

QString ReplaceAllText(QStringView text, QStringView oldText, QStringView newText, bool caseSensitive)
{
    QString result = text.toString();
    // Qt would insert the new text around every character if the old text were empty.
    if (oldText.isEmpty())
        return result;
    // The case folding is Qt's own here, so "ä" matches "Ä" as well, unlike in SameText. Inserted
    // text is not searched again.
    return result.replace(oldText.toString(), newText.toString(),
                          caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString ReplaceChar(QStringView text, QChar oldChar, QChar newChar)
{
    return text.toString().replace(oldChar, newChar);
}

QString FilterChars(QStringView text)
{
    // Signs and decimal marks go too: "-1,234.5" gives "12345".
    QString result;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            result += c;
    return result;
}

QString ProperCase(QStringView text, bool keepOthers)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        // A word starts at the beginning and after a blank, a hyphen or a full stop: "jean-luc
        // PICARD" becomes "Jean-Luc Picard", or "Jean-Luc PICARD" with keepOthers.
        const bool startsWord = i == 0 || result[i - 1] == u' ' || result[i - 1] == u'-' || result[i - 1] == u'.';
        if (startsWord)
            result[i] = result[i].toUpper();
        else if (!keepOthers)
            result[i] = result[i].toLower();
    }
    return result;
}

QString QuoteText(QStringView text, bool force)
{
    if (!force && text.isEmpty())
        return {};
    // Quotes inside the text are not doubled.
    return u'"' + text.toString() + u'"';
}

QString UrlEncode(QStringView text, bool encodeAmpersand)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result;
    // Works on the UTF-8 bytes, so "ä" becomes %C3%A4. Characters such as "/", "?" and "=" pass
    // unchanged, while "%" is encoded, so text that is encoded already would be encoded twice.
    for (const char byte : text.toUtf8()) {
        // A plain char may be signed; the comparison with 128 and the shift below need values from
        // 0 to 255.
        const auto b = static_cast<unsigned char>(byte);
        const bool encode =
            b < 32 || b >= 128 || QByteArrayView(" #%*+<>").contains(byte) || (encodeAmpersand && b == '&');
        if (encode) {
            result += u'%';
            result += QChar(kHex[b >> 4]);
            result += QChar(kHex[b & 0xF]);
        } else {
            result += QChar(b);
        }
    }
    return result;
}

QString AddSlash(QStringView folder)
{
    QString result = TrimBlanksAndControls(folder);
    // The text is trimmed first, so a folder of blanks stays empty and does not turn into "/".
    if (!result.isEmpty() && !result.endsWith(u'/') && !result.endsWith(u'\\'))
        result += u'/';
    return result;
}

QString TextOrDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QString TextIf(bool flag, const QString& text)
{
    return flag ? text : QString();
}

QString ChooseStr(bool flag, const QString& a, const QString& b)
{
    // Unlike with a plain conditional expression, the caller evaluates both alternatives before
    // the call.
    return flag ? a : b;
}

int ChooseInt(bool flag, int a, int b)
{
    return flag ? a : b;
}
