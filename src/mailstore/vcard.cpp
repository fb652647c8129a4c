/*
 * Reads vCards into properties that can be edited and writes them back, giving lines that were not
 * edited byte for byte as they came. ReadVCards joins physical lines into logical ones, splits
 * each into name part and value, and keeps the original bytes beside the parsed form. SetValue and
 * SetParameter clear those bytes, and WriteVCard takes an empty Original as the sign to build the
 * line anew for the card's version. A value keeps its backslash escapes inside the property; Text
 * and SetText convert it through SplitValue and EscapeValue.
 */
#include "mailstore/vcard.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

namespace {

// Counted in bytes, without the line end.
constexpr qsizetype kFoldWidth = 75;

bool IsVersion21(QStringView version)
{
    return version.trimmed() == u"2.1";
}

/// The text of bytes in a character set that the card names; UTF-8, and Latin-1 for bytes that are no UTF-8, when it
/// names none or one that the system does not know.
QString DecodeCharset(const QByteArray& bytes, const QString& charset)
{
    const QString name = charset.trimmed().toLower();
    // ASCII is a subset of UTF-8, so both skip iconv and take the strict decoding at the end, with
    // its Latin-1 fallback.
    if (!name.isEmpty() && name != u"utf-8" && name != u"utf8" && name != u"us-ascii") {
        iconv_t converter = iconv_open("UTF-8", name.toLatin1().constData());
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            QByteArray input = bytes;
            // A UTF-8 character takes at most four bytes, so this leaves ample room for ordinary
            // sets. Should it still run out, iconv reports E2BIG and the loop ends with the text
            // converted so far.
            QByteArray output(bytes.size() * 4 + 16, Qt::Uninitialized);
            char* in = input.data();
            size_t inLeft = static_cast<size_t>(input.size());
            char* out = output.data();
            size_t outLeft = static_cast<size_t>(output.size());
            while (inLeft > 0) {
                // iconv moves both pointers and both counts on as it converts, so after an error
                // the loop resumes at the offending byte with the earlier output kept.
                if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
                    break;
                if (errno != EILSEQ && errno != EINVAL)
                    break;
                // A byte that the set does not have is passed over rather than ending the text.
                ++in;
                --inLeft;
            }
            iconv_close(converter);
            output.truncate(static_cast<qsizetype>(out - output.data()));
            return QString::fromUtf8(output);
        }
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // A single invalid sequence turns the whole value to Latin-1, which has a character for every
    // byte; the two readings are not mixed within one value.
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/// Quoted-printable as 2.1 writes it, the soft breaks already taken out. A "=" that starts no code stays.
QByteArray DecodeQuotedPrintable(QByteArrayView data)
{
    QByteArray result;
    result.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Two more bytes must follow, so "=4" at the very end stays as it is.
        if (data[i] == '=' && i + 2 < data.size()) {
            const int high = HexValue(data[i + 1]);
            const int low = HexValue(data[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "=E9" this gives 14 * 16 + 9 = 233. The result is bytes in the card's
                // character set, not yet text.
                result.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.append(data[i]);
    }
    return result;
}

/// The position of the first ":" that is not inside a quoted parameter value, or -1.
qsizetype ValueStart(QByteArrayView line)
{
    // In TEL;X="a:b":12 the colon at 8 lies inside quotes, so the result is 11.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    // A quote that is never closed does not hide the value.
    return line.indexOf(':');
}

/// The pieces of a text separated by this character where it stands outside double quotes.
QList<QByteArrayView> SplitOutsideQuotes(QByteArrayView text, char separator)
{
    // The pieces are views into the given text and hold only as long as its bytes do. There is at
    // least one piece even for an empty text, which lets ReadNamePart take the first without a
    // check.
    QList<QByteArrayView> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.sliced(start));
    return pieces;
}

/// A 4.0 parameter value with its "^" escapes undone.
QString UndoCaretEscapes(const QString& value)
{
    if (!value.contains('^'))
        return value;
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '^' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            // Both characters of an escape are consumed together, so "a^^n" becomes "a^n" and not
            // a caret with a line break. A caret before any other character stays.
            if (next == 'n' || next == 'N' || next == '^' || next == '\'') {
                result.append(next == '^' ? QChar('^') : next == '\'' ? QChar('"') : QChar('\n'));
                ++i;
                continue;
            }
        }
        result.append(value[i]);
    }
    return result;
}

VCardParameter ReadParameter(QByteArrayView text, bool version4)
{
    VCardParameter parameter;
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        // 2.1 names the type, or the encoding, by its value alone.
        const QString value = QString::fromUtf8(text).trimmed();
        const QString upper = value.toUpper();
        const bool encoding =
            upper == u"QUOTED-PRINTABLE" || upper == u"BASE64" || upper == u"8BIT" || upper == u"7BIT";
        parameter.Name = encoding ? "ENCODING" : "TYPE";
        parameter.Values = {value};
        // Remembered so that ParameterText can write the value alone again for 2.1, while other
        // versions get the name put before it.
        parameter.Bare = true;
        return parameter;
    }
    parameter.Name = QString::fromUtf8(text.first(equals)).trimmed().toUpper();
    for (QByteArrayView piece : SplitOutsideQuotes(text.sliced(equals + 1), ',')) {
        QString value = QString::fromUtf8(piece);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        else
            value.remove('"');
        // The enclosing quotes are gone before the escapes are undone, so a quote that "^'" stands
        // for remains part of the value.
        parameter.Values.append(version4 ? UndoCaretEscapes(value) : value);
    }
    return parameter;
}

bool IsQuotedPrintable(const QList<VCardParameter>& parameters)
{
    // The bare 2.1 form is covered too, because ReadParameter files it under ENCODING.
    for (const VCardParameter& parameter : parameters)
        if (parameter.Name == u"ENCODING")
            for (const QString& value : parameter.Values)
                if (value.compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

QString FirstValue(const QList<VCardParameter>& parameters, QStringView name)
{
    // The comparison is exact, so the name has to be given in capitals, as ReadParameter stores
    // it.
    for (const VCardParameter& parameter : parameters)
        if (parameter.Name == name && !parameter.Values.isEmpty())
            return parameter.Values.first();
    return {};
}

/// The name part of a line: group, name and parameters. The version decides only the 4.0 escapes of the parameters.
bool ReadNamePart(QByteArrayView namePart, bool version4, VCardProperty& property)
{
    const QList<QByteArrayView> pieces = SplitOutsideQuotes(namePart, ';');
    QString name = QString::fromUtf8(pieces.first()).trimmed();
    // "item1.TEL" gives the group "item1" and the name "TEL". Splitting at the last dot leaves
    // earlier dots in the group.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        property.Group = name.first(dot);
        name = name.sliced(dot + 1);
    }
    if (name.isEmpty())
        return false;
    property.Name = name.toUpper();
    // Empty pieces, as in "TEL;;HOME", are skipped, or they would become TYPE parameters without
    // text.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        if (!pieces[i].trimmed().isEmpty())
            property.Parameters.append(ReadParameter(pieces[i], version4));
    return true;
}

/// One logical line: its physical lines joined again, and the bytes they were.
struct LogicalLine {
    // Without line ends, fold blanks and soft breaks, but still encoded: the character set is
    // known only once the parameters are read.
    QByteArray Content;
    // With every line end and fold mark, so that writing these bytes back gives the same lines.
    QByteArray Original;
};

QByteArrayView WithoutLineEnd(QByteArrayView line)
{
    // The "\n" has to go first, since only then does the "\r" of a "\r\n" stand at the end.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

/// Splits the data into logical lines: a line that begins with a blank or a tab continues the one before, and so does
/// every line after a quoted-printable line that ends in "=" (2.1's soft break).
QList<LogicalLine> LogicalLines(QByteArrayView data)
{
    QList<QByteArrayView> physical;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // The end takes in the "\n"; a last line without one runs to the end of the data.
        end = end < 0 ? data.size() : end + 1;
        physical.append(data.sliced(start, end - start));
        start = end;
    }

    QList<LogicalLine> lines;
    qsizetype i = 0;
    while (i < physical.size()) {
        LogicalLine line;
        line.Original = physical[i].toByteArray();
        line.Content = WithoutLineEnd(physical[i]).toByteArray();
        ++i;
        if (line.Content.isEmpty()) {
            // A blank line stays with the line before it, so that rewriting a card keeps it.
            if (!lines.isEmpty())
                lines.last().Original.append(line.Original);
            continue;
        }
        // The encoding has to be known before the lines are joined: a "=" at the end is a soft
        // break only in quoted-printable, while elsewhere, as in base64 padding, it is data. The
        // probe sees the first physical line alone, and the version does not matter to it because
        // only the encoding's name is looked at.
        const qsizetype colon = ValueStart(line.Content);
        bool quotedPrintable = false;
        if (colon > 0) {
            VCardProperty probe;
            quotedPrintable = ReadNamePart(QByteArrayView(line.Content).first(colon), false, probe) &&
                              IsQuotedPrintable(probe.Parameters);
        }
        while (i < physical.size()) {
            const QByteArrayView next = WithoutLineEnd(physical[i]);
            const bool folded = !next.isEmpty() && (next[0] == ' ' || next[0] == '\t');
            // Tested again after each line is joined, so a run of soft breaks goes on until the
            // joined text no longer ends in "=".
            const bool softBreak = quotedPrintable && line.Content.endsWith('=');
            if (!folded && !softBreak)
                break;
            if (softBreak)
                line.Content.chop(1);
            // The "=" of the soft break is already cut off, so "ab=" followed by "cd" gives
            // "abcd". Of a folded line only the first blank or tab goes; further ones belong to
            // the value.
            line.Content.append(folded ? next.sliced(1) : next);
            line.Original.append(physical[i]);
            ++i;
        }
        lines.append(line);
    }
    return lines;
}

bool IsLine(QByteArrayView content, QByteArrayView expected)
{
    return content.trimmed().compare(expected, Qt::CaseInsensitive) == 0;
}

bool ReadProperty(const LogicalLine& line, bool version4, VCardProperty& property)
{
    const QByteArrayView content = line.Content;
    const qsizetype colon = ValueStart(content);
    // A colon at position 0 leaves no name, so such a line is no property, like one without a
    // colon.
    if (colon <= 0 || !ReadNamePart(content.first(colon), version4, property))
        return false;
    QByteArray value = content.sliced(colon + 1).toByteArray();
    // Quoted-printable is undone before the character set, because its codes stand for bytes of
    // that set: "=E9" with CHARSET=ISO-8859-1 becomes the byte E9 and then "é".
    if (IsQuotedPrintable(property.Parameters))
        value = DecodeQuotedPrintable(value);
    property.Value = DecodeCharset(value, FirstValue(property.Parameters, u"CHARSET"));
    property.Original = line.Original;
    return true;
}

QByteArray LineEndOf(QByteArrayView original)
{
    return original.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
}

bool NeedsQuotes(QStringView value)
{
    for (const QChar c : value)
        if (c == ':' || c == ';' || c == ',' || c == ' ')
            return true;
    return false;
}

QString ParameterText(const VCardParameter& parameter, QStringView version)
{
    const bool version21 = IsVersion21(version);
    const bool version4 = version.trimmed() == u"4.0";
    QString text;
    // A bare HOME is written as ";HOME" for 2.1 and as ";TYPE=HOME" for the other versions.
    if (parameter.Bare && version21) {
        for (const QString& value : parameter.Values)
            text += ';' + value;
        return text;
    }
    QStringList values;
    for (QString value : parameter.Values) {
        // The carets are doubled first; done later, this would also double the carets that the
        // other two replacements put in. Versions without these escapes lose the quote and get a
        // blank for a line break.
        if (version4)
            value.replace('^', "^^").replace('"', "^'").replace('\n', "^n");
        else
            value.remove('"').replace('\n', ' ');
        // The quotes keep a value such as "a,b" in one piece when SplitOutsideQuotes reads it
        // again. For 2.1 no quotes are put round it.
        values.append(NeedsQuotes(value) && !version21 ? '"' + value + '"' : value);
    }
    return ';' + parameter.Name + '=' + values.join(',');
}

/// Quoted-printable for a 2.1 line, on one line: a soft break is what many readers of 2.1 cannot follow, while
/// every reader takes a long line.
QByteArray QuotedPrintableLine(const QByteArray& head, const QByteArray& value, const QByteArray& lineEnd)
{
    QByteArray result = head;
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : value) {
        // A plain char may be signed; bytes from 128 up would then be negative and give a wrong
        // index into the digits.
        const auto byte = static_cast<unsigned char>(c);
        // Line breaks fall under the control characters and become "=0D=0A", which keeps the whole
        // value on one line. Byte 233 gives the digits 14 and 9, so "=E9".
        if (byte < 32 || byte == '=' || byte >= 127)
            result += QByteArray("=") + kHex[byte >> 4] + kHex[byte & 15];
        else
            result += c;
    }
    return result + lineEnd;
}

/// A line folded at 75 bytes, never inside a UTF-8 sequence; each line after the first begins with a blank.
QByteArray FoldedLine(const QByteArray& line, const QByteArray& lineEnd)
{
    QByteArray result;
    qsizetype start = 0;
    qsizetype width = kFoldWidth;
    // A line of 200 ASCII bytes is cut into 75, 74 and 51: the blank that begins each later line
    // takes one byte of its width.
    while (line.size() - start > width) {
        qsizetype end = start + width;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until it
        // stands before the first byte of one. The bound at start + 1 makes each round take at
        // least one byte, even from data that is no UTF-8.
        while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        result += line.sliced(start, end - start) + lineEnd + ' ';
        start = end;
        width = kFoldWidth - 1;
    }
    return result + line.sliced(start) + lineEnd;
}

bool IsAscii(const QByteArray& bytes)
{
    // A line break counts as not ASCII, so that a 2.1 value holding one is written as
    // quoted-printable; written plainly, it would end the line.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 128 || c == '\r' || c == '\n')
            return false;
    return true;
}

/// A value escaped for 3.0 as a 2.1 reader expects it: line breaks as they are (quoted-printable carries them) and
/// commas bare; only the semicolons of the parts and backslashes keep their escapes.
QString Version21Value(QStringView value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == 'n' || next == 'N' || next == ',') {
                result.append(next == ',' ? QString(",") : QString("\r\n"));
                ++i;
                continue;
            }
        }
        result.append(value[i]);
    }
    return result;
}

// The property is taken by value, so the changes to its parameters here do not reach the card.
QByteArray PropertyText(VCardProperty property, const VCard& card)
{
    const bool version21 = IsVersion21(card.Version);
    const QByteArray value = (version21 ? Version21Value(property.Value) : property.Value).toUtf8();
    const bool quotedPrintable = version21 && !IsAscii(value);
    // The text is written as UTF-8: a character set or quoted-printable that came with the old value goes.
    property.Parameters.removeIf([](const VCardParameter& parameter) {
        // Other encodings, such as BASE64, stay, since they describe the value itself and not the
        // way its text is written.
        return parameter.Name == u"CHARSET" ||
               (parameter.Name == u"ENCODING" && !parameter.Values.isEmpty() &&
                parameter.Values.first().compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0);
    });
    // Added after the old ones are removed, so neither parameter appears twice.
    if (quotedPrintable) {
        property.Parameters.append({.Name = "CHARSET", .Values = {"UTF-8"}, .Bare = false});
        property.Parameters.append({.Name = "ENCODING", .Values = {"QUOTED-PRINTABLE"}, .Bare = false});
    }
    QString head = property.Group.isEmpty() ? property.Name : property.Group + '.' + property.Name;
    for (const VCardParameter& parameter : property.Parameters)
        head += ParameterText(parameter, card.Version);
    head += ':';
    if (quotedPrintable)
        return QuotedPrintableLine(head.toUtf8(), value, card.LineEnd);
    return FoldedLine(head.toUtf8() + value, card.LineEnd);
}

void AppendUnescaped(QString& part, QStringView value, qsizetype& i)
{
    // The caller has made sure that a character follows the backslash. The index is left on that
    // character, and the caller's loop steps past it. An unknown escape such as "\x" keeps its
    // backslash.
    const QChar next = value[i + 1];
    switch (next.unicode()) {
    case 'n':
    case 'N': part.append('\n'); break;
    case '\\':
    case ',':
    case ';': part.append(next); break;
    default: part.append('\\').append(next);
    }
    ++i;
}

}  // namespace

QStringList VCardProperty::ParameterValues(QStringView name) const
{
    QStringList values;
    // A repeated parameter counts as one list: TYPE=HOME;TYPE=VOICE gives both values.
    for (const VCardParameter& parameter : Parameters)
        if (parameter.Name.compare(name, Qt::CaseInsensitive) == 0)
            values += parameter.Values;
    return values;
}

bool VCardProperty::HasType(QStringView type) const
{
    // Each value is split again at commas because a quoted list, TYPE="home,cell", comes from
    // ReadParameter as one value.
    for (const QString& value : ParameterValues(u"TYPE"))
        for (QStringView one : QStringView(value).split(','))
            if (one.trimmed().compare(type, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void VCardProperty::SetParameter(const QString& name, const QStringList& values)
{
    const QString upper = name.toUpper();
    // Every parameter of that name is replaced by one, and an empty list just removes them.
    Parameters.removeIf([&](const VCardParameter& parameter) { return parameter.Name == upper; });
    if (!values.isEmpty())
        Parameters.append({.Name = upper, .Values = values, .Bare = false});
    // Without this WriteVCard would write the old line and the change would be lost.
    Original.clear();
}

void VCardProperty::SetValue(const QString& value)
{
    Value = value;
    Original.clear();
}

const VCardProperty* VCard::Find(QStringView name) const
{
    for (const VCardProperty& property : Properties)
        if (property.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

VCardProperty* VCard::Find(QStringView name)
{
    // as_const picks the const overload; without it this method would call itself. The cast is
    // sound because the card is not const here. The pointer holds only until Properties next
    // changes.
    return const_cast<VCardProperty*>(std::as_const(*this).Find(name));
}

QList<qsizetype> VCard::IndexesOf(QStringView name) const
{
    // The indexes are ascending and fit the list as it stands; removing or inserting a property
    // shifts them.
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < Properties.size(); ++i)
        if (Properties[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            indexes.append(i);
    return indexes;
}

VCardProperty& VCard::Ensure(const QString& name)
{
    if (VCardProperty* found = Find(name))
        return *found;
    // With an empty Original the new property is built from its parts when the card is written.
    // The reference returned points into the list and holds until the list next changes.
    Properties.append({.Group = {}, .Name = name.toUpper(), .Parameters = {}, .Value = {}, .Original = {}});
    return Properties.last();
}

void VCard::RemoveAll(QStringView name)
{
    Properties.removeIf(
        [&](const VCardProperty& property) { return property.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString VCard::Text(QStringView name) const
{
    const VCardProperty* property = Find(name);
    // A null separator means that nothing is split and only the escapes are undone, so there is
    // exactly one part.
    return property ? SplitValue(property->Value, QChar()).first() : QString();
}

void VCard::SetText(const QString& name, const QString& text)
{
    // An empty text removes every property of that name, while any other text changes the first
    // one only.
    if (text.isEmpty()) {
        RemoveAll(name);
        return;
    }
    VCardProperty& property = Ensure(name);
    // The comparison is made on plain text, so a value that says the same with other escapes
    // counts as unchanged and the line keeps its original bytes.
    if (property.Original.isEmpty() || SplitValue(property.Value, QChar()).first() != text)
        property.SetValue(EscapeValue(text));
}

QList<VCard> ReadVCards(const QByteArray& data)
{
    QByteArrayView view(data);
    // The UTF-8 byte order mark would otherwise stand before "BEGIN:VCARD" and keep the first card
    // from being recognised.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);

    QList<VCard> cards;
    VCard card;
    // 0 is outside any card, 1 inside one, and more inside a nested card. Lines met at 0 that
    // begin no card are passed over.
    int depth = 0;
    for (const LogicalLine& line : LogicalLines(view)) {
        const bool begin = IsLine(line.Content, "BEGIN:VCARD");
        const bool end = IsLine(line.Content, "END:VCARD");
        if (depth == 0) {
            if (begin) {
                card = VCard();
                card.LineEnd = LineEndOf(line.Original);
                card.BeginLine = line.Original;
                depth = 1;
            }
            continue;
        }
        // Only an END at depth 1 closes the card; a nested card's END is met at depth 2 or more.
        // Since a card is added here, one that the data breaks off before its END is not returned.
        if (end && depth == 1) {
            card.EndLine = line.Original;
            if (card.Version.isEmpty())
                card.Version = "3.0";
            cards.append(card);
            depth = 0;
            continue;
        }
        VCardProperty property;
        if (begin || end || depth > 1) {
            // A card inside a card (2.1's AGENT) stays with the property that holds it, as it was.
            depth += begin ? 1 : end ? -1 : 0;
            // The nested lines join the bytes of the last property and are written back with it.
            // When the card has no property yet, they are kept as nameless ones below.
            if (!card.Properties.isEmpty()) {
                card.Properties.last().Original.append(line.Original);
                continue;
            }
        } else if (ReadProperty(line, card.Version.trimmed() == u"4.0", property)) {
            // The first VERSION counts. Lines before it are read without the 4.0 caret escapes,
            // because the version is still empty then.
            if (property.Name == u"VERSION" && card.Version.isEmpty())
                card.Version = property.Value.trimmed();
            card.Properties.append(property);
            continue;
        }
        // A line that is no property is kept as it was, nameless, so that writing the card back does not lose it.
        card.Properties.append({.Group = {}, .Name = {}, .Parameters = {}, .Value = {}, .Original = line.Original});
    }
    return cards;
}

QByteArray WriteVCard(const VCard& card)
{
    // A card made in memory has neither a BEGIN nor an END line of its own, so both are made with
    // the card's line end.
    QByteArray text = card.BeginLine.isEmpty() ? "BEGIN:VCARD" + card.LineEnd : card.BeginLine;
    for (const VCardProperty& property : card.Properties)
        text += property.Original.isEmpty() ? PropertyText(property, card) : property.Original;
    text += card.EndLine.isEmpty() ? "END:VCARD" + card.LineEnd : card.EndLine;
    return text;
}

QStringList SplitValue(QStringView value, QChar separator)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The backslash is looked at before the separator, so an escaped separator does not split:
        // "a\;b;c" at ";" gives "a;b" and "c". A lone backslash at the end stays as text.
        if (c == '\\' && i + 1 < value.size())
            AppendUnescaped(part, value, i);
        else if (c == separator && !separator.isNull()) {
            parts.append(part);
            part.clear();
        } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;
        else
            part.append(c);
    }
    // The last part is added even when empty, so "a;" gives two parts and an empty value gives
    // one.
    parts.append(part);
    return parts;
}

QString EscapeValue(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "\r\n", a lone "\r" and a lone "\n" each give one escape: the "\r" of a pair is skipped
        // and its "\n" writes it.
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            escaped.append("\\n");
        } else if (c == '\n')
            escaped.append("\\n");
        else if (c == '\\' || c == ',' || c == ';')
            escaped.append('\\').append(c);
        else
            escaped.append(c);
    }
    return escaped;
}

QString JoinValue(const QStringList& parts, QChar separator)
{
    QStringList escaped;
    // Each part is escaped before joining, so only the separators between parts stay bare and
    // SplitValue can find the parts again at "," or ";".
    for (const QString& part : parts)
        escaped.append(EscapeValue(part));
    return escaped.join(separator);
}
