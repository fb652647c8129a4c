/*
 * Turns a text into nested dictionaries by recursive descent. The constructor chooses the
 * notation, and ParseInto then hands the caller's dictionary to the object or the element reader.
 * Both readers share one cursor, Position, one nesting count and one failure flag. A failure
 * throws nothing: it sets the flag, which the reading loops test, and entries added before it stay
 * in the dictionary, so the caller has to look at Failed.
 */
#include "imaging/dictionary_parser.h"

#include "foundation/text.h"
#include "imaging/dictionary.h"
#include "imaging/text_conversions.h"

namespace {

// Exactly these four: a tab is an ordinary character.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\b' || c == u'\r' || c == u'\n';
}

// The run-time library's reading of a whole number: blanks, a sign, and decimal digits or hexadecimal ones after
// "$", "x", "X", "0x" or "0X"; 0 for anything else and for a number beyond 32 bits.
qint32 BareInteger(const QString& token)
{
    // Blanks and a sign are stepped over only to find where a bare x stands; the token is passed
    // on whole. "-x1F" becomes "-0x1F", while "$1F" and "0x1F" go through as they are.
    qsizetype i = 0;
    while (i < token.size() && token[i] == u' ')
        ++i;
    if (i < token.size() && (token[i] == u'-' || token[i] == u'+'))
        ++i;
    if (i < token.size() && (token[i] == u'x' || token[i] == u'X')) {
        QString prefixed = token;
        prefixed.insert(i, u'0');
        return TextToIntDef(prefixed, 0);
    }
    return TextToIntDef(token, 0);
}

// Removes the backslash of each escaped double quote; every other backslash stays.
QString UnescapeQuotes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the backslash is dropped here; the quote after it is appended by the next pass.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'"')
            continue;
        out += text[i];
    }
    return out;
}

QString TrimControls(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

}  // namespace

void AddOrCollect(TPVDictionary& dictionary, const QString& key, std::unique_ptr<TPVDictionaryObject> value)
{
    TPVDictionaryObject* present = dictionary.Get(key, true, false);
    // An entry without a value is removed here and collected as a null item.
    if (!present && !dictionary.Remove(key, false)) {
        dictionary.Insert(key, std::move(value));
        return;
    }
    if (auto* list = dynamic_cast<TPVDictionaryList*>(present)) {
        list->Add(std::move(value));
        return;
    }
    // Ownership passes to first before the entry is taken out, so Remove with false must leave the
    // object alive; otherwise the list would hold a freed value.
    std::unique_ptr<TPVDictionaryObject> first(present);
    if (present)
        dictionary.Remove(key, false);
    auto list = std::make_unique<TPVDictionaryList>();
    list->Add(std::move(first));
    list->Add(std::move(value));
    dictionary.InsertList(key, std::move(list));
}

// For an empty or blank text PeekNonBlank answers a space, which is neither opening character, so
// the parser ends up in element mode with Failed set.
TPVDictionaryParser::TPVDictionaryParser(const QString& text) : Text(text), TextLength(text.size())
{
    if (PeekNonBlank() == u'{') {
        Mode = TPVParseMode::pmObjectNotation;
        return;
    }
    Mode = TPVParseMode::pmElementNotation;
    if (PeekNonBlank() != u'<')
        Fail();
}

void TPVDictionaryParser::Fail()
{
    Failed = true;
}

// The limit is tested before counting, so a refused level leaves Depth as it was: a caller lowers
// Depth again only after true.
bool TPVDictionaryParser::Enter()
{
    if (Depth >= kDictionaryMaxDepth) {
        Fail();
        return false;
    }
    ++Depth;
    return true;
}

QChar TPVDictionaryParser::NextChar()
{
    // Past the end a blank is answered and Position stays. Callers can therefore compare without
    // an end test, as a blank equals none of the characters they ask for.
    if (AtEnd())
        return QChar(u' ');
    return Text[Position++ - 1];
}

QChar TPVDictionaryParser::CurrentChar() const
{
    return AtEnd() ? QChar(u' ') : Text[Position - 1];
}

void TPVDictionaryParser::SkipBlanks()
{
    while (!AtEnd() && IsBlank(CurrentChar()))
        ++Position;
}

QChar TPVDictionaryParser::NextNonBlank()
{
    SkipBlanks();
    return NextChar();
}

QChar TPVDictionaryParser::PeekNonBlank()
{
    // Blanks are passed over for the look only. With Position put back they are still unread,
    // which ParseElementContent needs to keep them as text.
    const qsizetype saved = Position;
    const QChar c = NextNonBlank();
    Position = saved;
    return c;
}

bool TPVDictionaryParser::IsDelimiter(QChar c) const
{
    static constexpr char16_t kObject[] = u"\",:[]{}";
    static constexpr char16_t kElement[] = u"<>/'\"=?";
    const char16_t* set = Mode == TPVParseMode::pmObjectNotation ? kObject : kElement;
    for (int i = 0; i < 7; ++i)
        if (c == set[i])
            return true;
    return false;
}

// Stops in front of the blank or delimiter and leaves it unread: from "12, 3" it takes "12" and
// stands at the comma. The token is empty when a delimiter comes first.
QString TPVDictionaryParser::ReadToken()
{
    SkipBlanks();
    const qsizetype start = Position;
    while (!AtEnd() && !IsBlank(Text[Position - 1]) && !IsDelimiter(Text[Position - 1]))
        ++Position;
    return Text.mid(start - 1, Position - start);
}

QString TPVDictionaryParser::ReadQuoted()
{
    const QChar quote = NextNonBlank();
    if (quote != u'"' && quote != u'\'') {
        Fail();
        return {};
    }
    // A quote right after a backslash never closes, also when that backslash is itself escaped. A text that ends
    // before its closing quote is what was read.
    const qsizetype start = Position;
    while (!AtEnd()) {
        const QChar c = Text[Position - 1];
        // Position - 2 is a valid index because the opening quote has been consumed. In an empty
        // pair of quotes it is that opening quote, so the second one closes.
        if (c == quote && Text[Position - 2] != u'\\')
            break;
        ++Position;
    }
    QString collected = Text.mid(start - 1, Position - start);
    if (!AtEnd())
        ++Position;
    return UnescapeQuotes(collected);
}

void TPVDictionaryParser::ParseInto(TPVDictionary& dictionary)
{
    if (Failed)
        return;
    if (Mode == TPVParseMode::pmObjectNotation)
        ParseObjectBody(dictionary);
    else
        ParseElementContent(dictionary);
}

void TPVDictionaryParser::ParseObjectBody(TPVDictionary& dictionary)
{
    if (NextNonBlank() != u'{')
        Fail();
    while (!AtEnd() && !Failed && PeekNonBlank() != u'}') {
        const QString key = ReadQuoted();
        if (NextNonBlank() != u':') {
            Fail();
            return;
        }
        // Null comes only from a refused nesting level. A nested dictionary that failed half-way
        // is still attached with what it holds, while ParseArray drops such an item.
        if (auto value = ParseValue())
            AddOrCollect(dictionary, key, std::move(value));
        const QChar next = PeekNonBlank();
        if (next == u'}')
            break;
        if (next == u',')
            NextNonBlank();
        else
            Fail();
    }
    if (NextNonBlank() != u'}')
        Fail();
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryParser::ParseValue()
{
    const QChar c = PeekNonBlank();
    if (c == u'"')
        return ParseStringValue();
    if (c != u'[' && c != u'{')
        return ParseBareValue();
    if (!Enter())
        return nullptr;
    std::unique_ptr<TPVDictionaryObject> value;
    if (c == u'[') {
        value = ParseArray();
    } else {
        auto nested = std::make_unique<TPVDictionary>(kDictionaryBuckets);
        ParseObjectBody(*nested);
        value = std::move(nested);
    }
    --Depth;
    return value;
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryParser::ParseStringValue()
{
    return std::make_unique<TPVDictionaryValueWideString>(ReadQuoted());
}

std::unique_ptr<TPVDictionaryList> TPVDictionaryParser::ParseArray()
{
    auto list = std::make_unique<TPVDictionaryList>();
    if (NextNonBlank() != u'[')
        Fail();
    while (!AtEnd() && !Failed && PeekNonBlank() != u']') {
        auto value = ParseValue();
        if (!Failed)
            list->Add(std::move(value));
        const QChar next = PeekNonBlank();
        if (next == u']')
            break;
        if (next == u',')
            NextNonBlank();
        else
            Fail();
    }
    if (NextNonBlank() != u']')
        Fail();
    return list;
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryParser::ParseBareValue()
{
    // What is neither Boolean word is a number, and the point alone decides its type: "12" becomes
    // an integer, "12.5" a double, and a word such as null the integer 0.
    const QString token = ReadToken();
    if (token == u"false")
        return std::make_unique<TPVDictionaryValueBoolean>(false);
    if (token == u"true")
        return std::make_unique<TPVDictionaryValueBoolean>(true);
    if (!token.contains(u'.'))
        return std::make_unique<TPVDictionaryValueInteger>(BareInteger(token));
    return std::make_unique<TPVDictionaryValueDouble>(
        static_cast<double>(StrToFloatAnySeparator(QStringView(token), 0)));
}

void TPVDictionaryParser::ParseElementContent(TPVDictionary& dictionary)
{
    QString text;
    while (!AtEnd() && !Failed) {
        const qsizetype start = Position;
        if (PeekNonBlank() != u'<') {
            // Read unit by unit, each blank before a unit that is no "<" is text; taken as a run, so that a long run
            // of blanks is not looked across once for each of its units.
            SkipBlanks();
            // One pass takes a run of blanks and the unit after it. For " ab" the first pass
            // appends " a" and the second "b"; blanks in front of a "<" never get here and are
            // dropped.
            const qsizetype end = AtEnd() ? TextLength : Position;
            text += QStringView(Text).mid(start - 1, end - start + 1);
            Position = end + 1;
            continue;
        }
        NextNonBlank();
        if (PeekNonBlank() == u'/') {
            // The closing tag of the element whose content this is: its reader takes it.
            Position = start;
            break;
        }
        if (PeekNonBlank() == u'?') {
            NextNonBlank();
            const QString target = ReadToken();
            AddOrCollect(dictionary, target, ParseElementAttributes());
            if (NextNonBlank() != u'?' || NextNonBlank() != u'>')
                Fail();
            continue;
        }
        const QString name = ReadToken();
        auto owned = ParseElementAttributes();
        // AddOrCollect takes the ownership, so the plain pointer is kept to reach the same
        // dictionary for its content further down, even when it has gone into a list.
        TPVDictionary* attributes = owned.get();
        AddOrCollect(dictionary, name, std::move(owned));
        const QChar c = NextNonBlank();
        if (c == u'/' && PeekNonBlank() == u'>') {
            NextNonBlank();
            continue;
        }
        if (c != u'>')
            continue;
        if (!Enter())
            break;
        // The content gets a dictionary of its own, so that a child named like an attribute cannot
        // collide with it. An element a with attribute b="1" and text t becomes a: {b: "1",
        // #content: {#text: "t"}}.
        auto content = std::make_unique<TPVDictionary>(kDictionaryBuckets);
        ParseElementContent(*content);
        --Depth;
        attributes->InsertDictionary(QStringLiteral("#content"), std::move(content));
        // A closing name that differs leaves its ">" to be read as text.
        if (NextNonBlank() == u'<' && NextNonBlank() == u'/' && ReadToken() == name)
            NextNonBlank();
    }
    text = TrimControls(text);
    if (!text.isEmpty())
        dictionary.InsertString(QStringLiteral("#text"), text);
}

std::unique_ptr<TPVDictionary> TPVDictionaryParser::ParseElementAttributes()
{
    auto attributes = std::make_unique<TPVDictionary>(kDictionaryBuckets);
    // Failed is not tested here, yet the loop ends, since each pass consumes at least one unit.
    // The "/", ">" or "?" stays unread, because the caller decides by it how the tag ends.
    while (!AtEnd()) {
        const QChar c = PeekNonBlank();
        if (c == u'/' || c == u'>' || c == u'?')
            break;
        const QString name = ReadToken();
        if (NextNonBlank() != u'=') {
            Fail();
            break;
        }
        attributes->Insert(name, ParseStringValue());
    }
    return attributes;
}
