/*
 * Reads RTF into a letter's body, header and footer. ReadRtf checks the text, empties the letter
 * and runs one RtfReader, whose Walk splits the text into braces, control words and characters.
 * Words change the state of the innermost group or open a destination; characters go through
 * Route, which sends them to a table, a picture, a field or the text according to that
 * destination. Text gathers in a builder's Pending until Flush writes it, so whatever else inserts
 * or moves the cursor must flush first. Work due at the end of a group waits in a closer kept
 * beside it.
 */
#include "compose/letter_document.h"
#include "compose/rtf_format.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The reader walks the RTF once, keeping a stack of group states as RTF defines them (character and paragraph
// properties, the destination and the count of fallback characters after \u), and builds the three documents through
// cursors as it goes. Paragraphs are opened lazily, when their first content arrives or their end mark does: so the
// final \par of a file makes no empty paragraph, while "\par\par" makes one. Paragraph properties are applied when
// the paragraph ends, which is when RTF says they count.
//
// Before building anything, a quick pass checks what could make the reader go wrong on damaged or hostile input: the
// group depth and every \bin length. So a text that fails leaves the letter as it was, and a text that passes is read
// whole, with what cannot be understood skipped.
//
// Tables: RTF gives a table as rows of paragraphs marked \intbl, each cell ended by \cell and each row by \row, with
// the row's cell edges (\cellx) before its cells. The first such paragraph opens a QTextTable with the row's columns;
// each later row adds a row, and a paragraph without \intbl leaves the table. Nested tables are read flat, their
// cells apart by tabs. The first row's definition gives the whole table its width (\trwWidth), alignment (\trqc,
// \trqr), border, padding (\trpaddl, or the cells' \clpadl as other word processors write it), spacing and
// background.
//
// Pictures: PNG and JPEG are kept as they came, as the document's resource, so that saving writes the same bytes.
// Windows metafiles cannot be drawn by Qt: they show as a blank box of their size and keep their data for saving.
// Other kinds (device-independent bitmaps without their file header, Mac pictures) are left out. A picture larger
// than 64 MB of data or 20000 pixels a side, or shown larger than 100 inches, is left out too.
//
// Fields: MERGEFIELD becomes a merge field (its two markers round the result's text), HYPERLINK a link and
// INCLUDEPICTURE a linked picture; of any other field the result is read as text. Text is decoded by the code page of
// its font's character set, else of \ansicpg; the Symbol font's characters become the Unicode characters they show.

namespace {

// CheckStructure and Walk count alike: the group stack holds a base entry, so with 1000 open
// groups it has 1001 and the next brace is refused in both places.
constexpr int kMaxDepth = 1000;
// Counted in decoded bytes, not in the hexadecimal digits of the text, which are twice as many.
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
/// Larger pictures than this (in pixels, either side) are dropped rather than decoded.
constexpr int kMaxPictureSide = 20000;
/// The largest size a picture is shown at, in twips: 100 inches.
constexpr int kMaxShownTwips = 144000;
// RTF measures in twips, 1440 to the inch, and Qt's layout in pixels; being a double, it keeps
// divisions from being cut to whole pixels.
constexpr double kTwips = LetterFormat::TwipsPerPixel;
constexpr QChar kObject(QChar::ObjectReplacementCharacter);

/// A control word's hash, for comparing words as numbers: the words compared are first looked up by name.
consteval quint32 WordId(const char* word)
{
    // These are the 32-bit FNV-1a start value and multiplier. The overload for QString has to use
    // the same two and the same order of steps, or no word would match.
    quint32 hash = 2166136261u;
    for (; *word; ++word)
        hash = (hash ^ static_cast<unsigned char>(*word)) * 16777619u;
    return hash;
}

// Runs at reading time on words made of ASCII letters only, for which the cast to one byte loses
// nothing.
quint32 WordId(const QString& word)
{
    quint32 hash = 2166136261u;
    for (const QChar c : word)
        hash = (hash ^ static_cast<unsigned char>(c.unicode())) * 16777619u;
    return hash;
}

// ---------------------------------------------------------------------------------------------------------------------
// Code pages.

class CodePageDecoder {
public:
    // Turns a run of bytes into text, through the built-in table for Windows-1252 or through iconv
    // for other pages. A page that iconv does not offer is read as Windows-1252 too. Callers pass
    // the whole run at once, because a double-byte character cut in two could not be decoded.
    QString Decode(int codePage, const QByteArray& bytes)
    {
        if (codePage == 0 || codePage == 1252)
            return Windows1252(bytes);
        iconv_t converter = Converter(codePage);
        if (converter == reinterpret_cast<iconv_t>(-1))
            return Windows1252(bytes);
        // Four output bytes for every input byte is the longest form of a UTF-8 character, and the
        // 8 leaves room to spare.
        QByteArray output(bytes.size() * 4 + 8, '\0');
        char* input = const_cast<char*>(bytes.constData());
        size_t inputLeft = bytes.size();
        char* out = output.data();
        size_t outputLeft = output.size();
        // The converter is kept between calls, so a shift state left by the last text has to be
        // cleared.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        QString result;
        while (inputLeft > 0) {
            // iconv moves the pointers and counts itself. After an error the input pointer stands
            // at the byte it could not read, and everything before that is already in the output.
            const size_t done = iconv(converter, &input, &inputLeft, &out, &outputLeft);
            if (done != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                break;
            // A byte that the code page does not know, or a lead byte without its trail: skip it.
            result += QString::fromUtf8(output.constData(), out - output.constData());
            result += QChar::ReplacementCharacter;
            // What was converted has just been added to the result; starting the buffer again
            // keeps it from being added a second time after the next stretch.
            out = output.data();
            outputLeft = output.size();
            ++input;
            --inputLeft;
        }
        // The stretch after the last bad byte, or the whole text when there was none.
        result += QString::fromUtf8(output.constData(), out - output.constData());
        return result;
    }

    ~CodePageDecoder()
    {
        // Pages that could not be opened are remembered with the value -1, which must not be
        // closed.
        for (const iconv_t converter : m_converters)
            if (converter != reinterpret_cast<iconv_t>(-1))
                iconv_close(converter);
    }

private:
    static QString Windows1252(const QByteArray& bytes)
    {
        // The bytes 0x80 to 0x9F, which Latin-1 leaves to control characters.
        static constexpr char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                               0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
        QString text;
        text.reserve(bytes.size());
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Byte 0x93 takes entry 0x13, the opening double quote U+201C. Bytes outside this
            // range have the same number in Unicode.
            text += byte >= 0x80 && byte < 0xA0 ? QChar(kHigh[byte - 0x80]) : QChar(byte);
        }
        return text;
    }

    iconv_t Converter(int codePage)
    {
        // A failed opening is found here as well, so an unknown page asks iconv only once however
        // many runs use it.
        const auto found = m_converters.constFind(codePage);
        if (found != m_converters.constEnd())
            return *found;
        QByteArray name;
        switch (codePage) {
        case 10000: name = "MACINTOSH"; break;
        case 65001: name = "UTF-8"; break;
        case 28591: name = "ISO-8859-1"; break;
        // Other pages go by their number: 1250 asks for "CP1250". Whether that exists is left to
        // iconv_open.
        default: name = "CP" + QByteArray::number(codePage); break;
        }
        const iconv_t converter = iconv_open("UTF-8", name.constData());
        m_converters.insert(codePage, converter);
        return converter;
    }

    QHash<int, iconv_t> m_converters;
};

// Gives 0 for a character set without a known page, which CurrentCodePage takes as a sign to use
// the document's own. Character set 0 is different: it is the Western one and stands for 1252.
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 28591;  // Symbol fonts: the bytes are the glyphs' codes.
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

/// What a character of the Symbol font shows, as Unicode: its Greek letters and the common signs. Word processors
/// give them as bytes or as private-use characters (U+F020 to U+F0FF).
QChar SymbolCharacter(QChar c)
{
    // Byte 0x61 and private character U+F061 both arrive at code 0x61, the letter "a", and come
    // out as a small alpha.
    char16_t code = c.unicode();
    if (code >= 0xF020 && code <= 0xF0FF)
        code -= 0xF000;
    static constexpr char16_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                            0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                            0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static constexpr char16_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                            0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                            0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    if (code >= 'A' && code <= 'Z')
        return QChar(kUpper[code - 'A']);
    if (code >= 'a' && code <= 'z')
        return QChar(kLower[code - 'a']);
    static const QHash<char16_t, char16_t> kSigns = {
        {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0xA3, 0x2264}, {0xA5, 0x221E}, {0xA7, 0x2663},
        {0xA8, 0x2666}, {0xA9, 0x2665}, {0xAA, 0x2660}, {0xAB, 0x2194}, {0xAC, 0x2190}, {0xAD, 0x2191},
        {0xAE, 0x2192}, {0xAF, 0x2193}, {0xB0, 0x00B0}, {0xB1, 0x00B1}, {0xB3, 0x2265}, {0xB4, 0x00D7},
        {0xB6, 0x2202}, {0xB7, 0x2022}, {0xB8, 0x00F7}, {0xB9, 0x2260}, {0xBB, 0x2248}, {0xC5, 0x2295},
        {0xC6, 0x2205}, {0xD2, 0x00AE}, {0xD3, 0x00A9}, {0xD4, 0x2122}, {0xD6, 0x221A}, {0xE5, 0x2211}};
    const auto found = kSigns.constFind(code);
    if (found != kSigns.constEnd())
        return QChar(*found);
    // A low code without an entry stays as it is, also when it came from the private range; a
    // character from higher up, such as a real Greek letter, passes through unchanged.
    return code < 0x100 ? QChar(code) : c;
}

// ---------------------------------------------------------------------------------------------------------------------
// The check before reading.

std::optional<QString> CheckStructure(const QString& rtf)
{
    // Counts braces without interpreting words. It has to skip the same things that Walk skips,
    // namely escaped characters and binary data, or a brace among them would be counted as a
    // group.
    int depth = 0;
    const qsizetype size = rtf.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            if (++depth > kMaxDepth)
                return QStringLiteral("The text nests its groups more deeply than %1 levels.").arg(kMaxDepth);
        } else if (c == u'}') {
            // Surplus closing braces are ignored. Counting below zero would let as many extra
            // opening braces pass the limit later.
            if (depth > 0)
                --depth;
        } else if (c == u'\\' && i + 1 < size) {
            // Only "\bin" matters among the words, since raw data follows it. For anything else
            // one character after the backslash is stepped over, which takes care of "\{", "\}"
            // and "\\".
            if (rtf[i + 1] != u'b' || i + 4 > size || rtf.mid(i + 1, 3) != u"bin") {
                ++i;  // A control symbol, or the start of a word: in neither can a brace be hidden.
                continue;
            }
            qsizetype j = i + 4;
            qint64 length = 0;
            bool digits = false;
            // The bound on the length stops the digits before the number could overflow; a length
            // that large fails the test against the remaining text anyway.
            while (j < size && rtf[j].isDigit() && length < 1'000'000'000'000LL) {
                length = length * 10 + rtf[j].digitValue();
                digits = true;
                ++j;
            }
            if (!digits && j < size && rtf[j].isLetter())
                continue;  // Another word that starts with "bin".
            // One blank belongs to the word and is not part of the data, just as in ReadControl.
            if (j < size && rtf[j] == u' ')
                ++j;
            // Data that fills the text exactly to its end is accepted; only more than that is
            // refused.
            if (digits && length > size - j)
                return QStringLiteral("The text is cut short inside binary data.");
            // Stops on the last byte of the data, as the loop adds one. In "\bin3 abc}" j is at
            // "a", i becomes the place of "c", and the brace is read next.
            i = j + length - 1;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------------
// Group state.

enum class Destination {
    // The names in this list say where Route sends a character and which set of words Word
    // understands. A new group inherits the value from the group around it.
    Text,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    Picture,
    FieldInstruction,
    ShapeName,
    ShapeValue,
    ListTable,
    ListOverrideTable,
};

// The character properties in force, as RTF numbers rather than as a Qt format. CurrentFormat
// compares them to see whether its last format still holds, so everything that shapes the format
// has to be a field here.
struct CharState {
    // Minus one means that no font was named; FontOf then puts the first default font in its
    // place.
    int Font = -1;
    // Twenty-four half-points are 12 points, which RTF assumes when no size is given.
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    bool Hidden = false;
    int Script = 0;  ///< 1 superscript, -1 subscript.
    int Caps = 0;    ///< 1 capitals, 2 small capitals.
    int Color = 0;
    int Background = 0;
    int Field = -1;  ///< The field whose result this text is.

    bool operator==(const CharState&) const = default;
};

// The paragraph properties in force, with measures in twips. They are only gathered while text
// comes in and are turned into a block format by ApplyParagraph; \pard puts all of them back to
// these values.
struct ParaState {
    Qt::Alignment Align = Qt::AlignLeft;
    int Left = 0;
    int Right = 0;
    int First = 0;
    int Before = 0;
    int After = 0;
    // Positive is a least height, or with LineMultiple a share of 240 to the line; negative is an
    // exact height; zero leaves the line to the font.
    int Line = 0;
    bool LineMultiple = false;
    QList<QTextOption::Tab> Tabs;
    QTextOption::TabType NextTabType = QTextOption::LeftTab;
    // A set of side bits. BorderSide is the choice that \brdrt and its like make, and a side moves
    // from there into this set only when a style word such as \brdrs follows.
    int Borders = 0;
    int BorderSide = 0;  ///< The side that the border words now describe.
    int BorderWidth = 0;
    int BorderSpacing = 0;
    int BorderColor = 0;
    int Shading = 0;
    bool InTable = false;
    int Style = -1;
    int ListOverride = 0;
    int ListLevel = 0;
    int OldListStyle = 0;  ///< From \pn: a QTextListFormat::Style, or 0.
    bool Keep = false;
    bool KeepNext = false;
    bool PageBreakBefore = false;
};

struct Builder;

// One level of braces. An opening brace copies the group around it and a closing one drops the
// copy, so all changes made inside are undone without being recorded.
struct Group {
    CharState Char;
    ParaState Para;
    int Uc = 1;
    Destination Dest = Destination::Text;
    // The document that text in this group goes to. The base group points at the body, and a
    // header or footer group changes it for itself and the groups inside.
    Builder* Target = nullptr;
    bool Star = false;  ///< "\*" began this group: an unknown destination is skipped.
    bool FirstWord = true;
};

/// One of the three documents being built.
struct Builder {
    // Fresh, Open, RowEnded and CellEnded only record what has ended; the next content decides in
    // OpenParagraph and EnterCell what to create.
    QTextDocument* Document = nullptr;
    QTextCursor Cursor;
    bool Fresh = true;  ///< The cursor's block is empty and unused: the next paragraph takes it.
    bool Open = false;  ///< A paragraph has begun and not ended.
    bool PageBreak = false;
    QTextTable* Table = nullptr;
    // The row and column of the cell that the cursor is in or, after a \cell, the column of the
    // one that comes next.
    int Row = 0;
    QMap<int, int> MergeDownFrom;  ///< Column: the row where its vertical merge began.
    int Column = 0;
    bool RowEnded = false;
    bool CellEnded = false;  ///< A \cell ended the last cell; the next content opens the next one.
    /// A list goes when its last paragraph leaves it (a merge of cells, another format): the pointers follow that.
    QMap<std::pair<int, int>, QPointer<QTextList>> Lists;
    // Characters of one format that are not yet in the document. Inserting them as a run spares a
    // document operation for each character.
    QString Pending;
    QTextCharFormat PendingFormat;
    int PendingVersion = -1;
};

// One field, from its instruction to its end. Entries are not removed when a field closes, because
// character states refer to them by index and may be looked up later.
struct Field {
    QString Instruction;
    bool ResultStarted = false;
    QString MergeName;
    QString Href;
    bool IsMerge = false;
    bool IsLink = false;
    QString PictureLink;  ///< INCLUDEPICTURE: the file that the pictures of the result were linked from.
    Builder* Target = nullptr;
    // The format where the field started, without the field itself, so that the end marker looks
    // like the start marker whatever the result changed in between.
    QTextCharFormat MarkerBase;
};

// What the words and data of one \pict group have given so far. FinishPicture judges it when the
// group closes, as the size words and the data may come in any order.
struct PictureState {
    QString Kind;  ///< "png", "jpeg", a metafile's control word, or empty for one that is not read.
    int KindParameter = 0;
    int Width = 0;  ///< \picw: pixels, or for a metafile hundredths of a millimetre.
    int Height = 0;
    int GoalWidth = 0;  ///< \picwgoal, in twips.
    int GoalHeight = 0;
    int ScaleX = 100;
    int ScaleY = 100;
    QByteArray Data;
    // The first digit of a byte whose second has not come yet, or -1. It outlasts line breaks
    // between the two digits.
    int HighNibble = -1;
    bool TooLarge = false;
};

struct ShapeState {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool PageX = false, PageY = false, MarginX = false, MarginY = false;
    int Wrap = 2;
    bool Behind = false;
    bool Locked = false;
    // Name and value pairs from the \sn and \sv groups, both as text; FinishShape turns the ones
    // it needs into numbers.
    QMap<QString, QString> Properties;
    QString Name, Value;
    // A picture found inside the shape waits here, because its size and place are complete only
    // when the shape's group closes.
    std::optional<QTextImageFormat> Picture;
    bool Background = false;
};

struct ListLevelInfo {
    QTextListFormat::Style Style = QTextListFormat::ListDisc;
};

// The row definition that \trowd starts afresh. Each \cellx closes one cell and adds to Edges,
// Shading and Merges together, so an index means the same cell in all three.
struct RowDefinition {
    QList<int> Edges;  ///< \cellx, twips from the row's left.
    QList<QColor> Shading;
    int PendingShading = 0;
    bool Borders = false;
    /// Per cell: merged with the cell before it (\clmrg), with the cell above it (\clvmrg), or the first of a
    /// merge (\clmgf, \clvmgf).
    QList<int> Merges;
    // Collected from the words before a \cellx, which is what says that the cell they describe is
    // complete.
    int PendingMerge = 0;
    /// The border words that follow are a cell's or the row's.
    bool InCellBorder = false;
    int BorderWidth = 0;  ///< Twips; 0 when not given.
    int BorderColor = 0;
    Qt::Alignment Align = Qt::AlignLeft;
    /// \trftsWidth: 2 fiftieths of a percent, 3 twips; and \trwWidth.
    int WidthUnit = 0;
    int Width = 0;
    int Padding = -1;  ///< Twips, from \trpaddl; -1 when not given.
    int Spacing = -1;  ///< Twips, from \trspdl.
    int Background = 0;
};

// Values are bits, since a cell may take part in merges both ways: the corner of a block of cells
// has MergeFirst and MergeFirstDown, which makes 5.
enum CellMerge { MergeFirst = 1, MergeWithBefore = 2, MergeFirstDown = 4, MergeWithAbove = 8 };

struct StyleInfo {
    int Number = 0;
    QString Name;
    bool Paragraph = true;
};

// The numbers are those that RTF gives for a level's number format. Any that is not listed shows
// as a disc, bullets among them.
QTextListFormat::Style StyleOfNumbering(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDisc;
    }
}

/// The name after MERGEFIELD (or the link after HYPERLINK): quoted, with backslash escapes inside the quotes, or
/// the text up to the first switch.
QString FieldArgument(const QString& rest)
{
    // A quoted argument may hold blanks and switches: from "First \"x\"" it takes First "x" and
    // ignores what follows the closing quote.
    QString text = rest.trimmed();
    if (text.startsWith(u'"')) {
        QString value;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < text.size()) {
                value += text[++i];
            } else if (text[i] == u'"') {
                return value;
            } else {
                value += text[i];
            }
        }
        // The closing quote is missing, so everything up to the end of the instruction counts as
        // the argument.
        return value;
    }
    // An unquoted argument ends at a blank followed by a backslash and a switch, so Name \*
    // MERGEFORMAT gives Name. A blank alone does not end it.
    static const QRegularExpression kSwitch(QStringLiteral("\\s\\\\[*a-zA-Z@#!]"));
    const QRegularExpressionMatch match = kSwitch.match(text);
    if (match.hasMatch())
        text = text.left(match.capturedStart());
    return text.trimmed();
}

// ---------------------------------------------------------------------------------------------------------------------
// The reader.

class RtfReader {
public:
    // Both arguments are kept as references, so the text has to live until Read has returned.
    RtfReader(const QString& rtf, LetterDocument& letter) : m_rtf(rtf), m_letter(letter) {}

    // Does the whole reading once; the object's state is not reset, so it serves one text. The
    // documents are expected to be empty, since each cursor starts at the beginning.
    void Read()
    {
        for (auto [builder, document] :
             {std::pair{&m_body, &m_letter.Body()}, {&m_header, &m_letter.Header()}, {&m_footer, &m_letter.Footer()}}) {
            builder->Document = document;
            builder->Cursor = QTextCursor(document);
        }
        m_groups.reserve(64);
        // The base group is not removed by CloseGroup, so Top() always has something to return.
        m_groups.push_back(Group{.Target = &m_body});
        // Every entry of the group stack has its closer at the same index, empty when the group
        // has nothing to do at its end.
        m_closers.emplace_back();
        Walk();
        // A text cut short: what its open groups began is finished as if they closed.
        while (m_groups.size() > 1)
            CloseGroup();
        // A later word in the same group may have replaced a field's closer, so fields can remain
        // here. Each call takes one off the stack, which ends the loop.
        while (!m_fieldOfGroup.empty())
            CloseField(m_fieldOfGroup.back());
        for (Builder* builder : {&m_body, &m_header, &m_footer})
            Flush(*builder);
        // Comes last because the paper colour and page words may appear anywhere in the text.
        ApplyPage();
    }

private:
    // --- Walking the text -------------------------------------------------------------------------------------------

    void Walk()
    {
        const qsizetype size = m_rtf.size();
        // A reference to the reader's own position, as ReadControl and Binary move it on while
        // this loop runs.
        qsizetype& i = m_at;
        while (i < size) {
            const QChar c = m_rtf[i];
            if (c == u'{') {
                // Bytes wait undecoded, and their code page depends on the current group's font.
                // They must be decoded before a brace changes that group.
                FlushBytes();
                m_skip = 0;
                if (m_groups.size() > kMaxDepth) {
                    // The check before reading rules this out; should the two ever disagree, the text ends here
                    // rather than open groups without bound.
                    i = size;
                    return;
                }
                // Copying gives the inner group all properties of the outer one. Only the two
                // marks about the group's beginning start anew.
                Group next = m_groups.back();
                next.Star = false;
                next.FirstWord = true;
                m_groups.push_back(std::move(next));
                m_closers.emplace_back();
                ++i;
            } else if (c == u'}') {
                FlushBytes();
                m_skip = 0;
                // The position moves on before the group closes, so a closer finds it behind the
                // brace.
                ++i;
                CloseGroup();
                // With the brace that ends the \rtf group the document is over; anything after it
                // is left unread.
                if (m_groups.size() <= 1 && m_started)
                    return;
            } else if (c == u'\\') {
                ReadControl();
            } else if (c == u'\r' || c == u'\n') {
                // Line breaks in the file only wrap it for legibility. Paragraph ends come as
                // words.
                ++i;
            } else {
                ++i;
                if (c == u'\t') {
                    Emit(u'\t');
                } else if (c.unicode() >= 0x80 && c.unicode() < 0x100) {
                    // Characters from 0x80 to 0xFF stand for single bytes in the document's code
                    // page and are collected for decoding. Higher ones are already Unicode and go
                    // straight through.
                    Byte(static_cast<char>(c.unicode()));
                } else {
                    Emit(c);
                }
            }
        }
    }

    void CloseGroup()
    {
        // An extra closing brace has nothing to close and must leave the base group in place.
        if (m_groups.size() <= 1)
            return;
        m_groups.pop_back();
        // The closer is taken out before its entry is removed, and it runs after the group is
        // gone. Top() is then the enclosing group, which the \pn closer needs to reach the right
        // paragraph.
        const std::function<void()> closer = std::move(m_closers.back());
        m_closers.pop_back();
        if (closer)
            closer();
    }

    // The reference holds only until the next brace, because growing the vector may move its
    // groups.
    Group& Top() { return m_groups.back(); }
    // Looked up at each use rather than stored in the groups, so a \deff that comes after some
    // braces still counts in all of them.
    int FontOf(const CharState& state) const { return state.Font < 0 && m_unsetFont ? *m_unsetFont : state.Font; }
    /// What the innermost group does when it closes.
    std::function<void()>& Closer() { return m_closers.back(); }
    CharState& Char() { return m_groups.back().Char; }
    ParaState& Para() { return m_groups.back().Para; }

    // Reads one control word or symbol, starting at the backslash, and leaves the position after
    // it, its number and the blank that ends it. Whether a number was given travels along
    // separately, since "\b" and "\b0" mean opposite things.
    void ReadControl()
    {
        const qsizetype size = m_rtf.size();
        qsizetype& i = m_at;
        ++i;  // The backslash.
        if (i >= size)
            return;
        const QChar c = m_rtf[i];
        if (!IsAsciiLetter(c)) {
            ++i;
            // A run of \' escapes is left undecoded until something else comes. In code page 932
            // the pair \'82\'a0 is one character, and decoding after the first escape would break
            // it.
            FlushBytesUnless(c == u'\'');
            Symbol(c);
            return;
        }
        const qsizetype start = i;
        // Words end after 32 letters; what is left of a longer one is read as text.
        while (i < size && IsAsciiLetter(m_rtf[i]) && i - start < 32)
            ++i;
        const QString word = m_rtf.mid(start, i - start);
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        // A hyphen belongs to the number only when a digit follows. Otherwise it ends the word and
        // is read as text next.
        if (i < size && m_rtf[i] == u'-' && i + 1 < size && m_rtf[i + 1].isDigit()) {
            negative = true;
            ++i;
        }
        while (i < size && m_rtf[i].isDigit()) {
            // Beyond this bound further digits are still consumed but no longer change the value,
            // which therefore cannot overflow.
            if (parameter < 100'000'000'000LL)
                parameter = parameter * 10 + m_rtf[i].digitValue();
            hasParameter = true;
            ++i;
        }
        // Exactly one blank ends a word and vanishes with it; a second one is text.
        if (i < size && m_rtf[i] == u' ')
            ++i;
        if (negative)
            parameter = -parameter;
        // Half the range of int leaves room for the sums made later: even the difference of the
        // two extremes, such as a shape's right minus its left, still fits.
        const int value = static_cast<int>(std::clamp<qint64>(parameter, INT_MIN / 2, INT_MAX / 2));
        if (word == u"bin") {
            // The length goes in as the full 64-bit number, not the clamped one, so that all of
            // the data is skipped.
            Binary(hasParameter ? parameter : 0);
            return;
        }
        FlushBytes();
        // Read before the flag is cleared: only a group's first word can make a starred group an
        // unknown destination.
        const bool first = Top().FirstWord;
        Top().FirstWord = false;
        // A missing number is passed as -1. Words for which -1 could also be a real value have to
        // look at hasParameter.
        Word(word, hasParameter ? value : -1, hasParameter, first);
    }

    static bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool IsHexDigit(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    static int HexValue(QChar c)
    {
        if (c <= u'9')
            return c.unicode() - '0';
        // Expects a digit that IsHexDigit has accepted. Setting bit 0x20 makes a letter small: "B"
        // becomes "b", which gives 11.
        return (c.unicode() | 0x20) - 'a' + 10;
    }

    void Binary(qint64 length)
    {
        const qsizetype available = m_rtf.size() - m_at;
        // Cut to what is left of the text, so a length that is too large, or negative, cannot move
        // the position out of it.
        const qsizetype take = static_cast<qsizetype>(std::clamp<qint64>(length, 0, available));
        if (Top().Dest == Destination::Picture && m_picture) {
            for (qsizetype k = 0; k < take && !m_picture->TooLarge; ++k)
                AppendPictureByte(static_cast<char>(m_rtf[m_at + k].unicode()));
        }
        // Passes over the whole data even when none of it was wanted. Any byte left behind would
        // be read as RTF, braces included.
        m_at += take;
    }

    void Symbol(QChar c)
    {
        // Handles a backslash followed by something other than a letter; the position is already
        // behind that character.
        switch (c.unicode()) {
        case '\'': {
            // Two hexadecimal digits, and nothing else: a brace after the quote is still a brace.
            int byte = 0;
            int digits = 0;
            while (digits < 2 && m_at < m_rtf.size() && IsHexDigit(m_rtf[m_at])) {
                byte = byte * 16 + HexValue(m_rtf[m_at]);
                ++m_at;
                ++digits;
            }
            if (digits > 0)
                Byte(static_cast<char>(byte));
            return;
        }
        case '\\':
        case '{':
        case '}': Emit(c); return;
        case '~': Emit(QChar(0x00A0)); return;
        case '-': Emit(QChar(0x00AD)); return;
        case '_': Emit(QChar(0x2011)); return;
        // The star only marks the group. Whether it is skipped is decided by the next word, once
        // it turns out to be known or not.
        case '*': Top().Star = true; return;
        case '\n':
        // A backslash at the end of a line is an older way to write \par. It is passed on as not
        // being the first word, so that it cannot turn a starred group into a skipped one.
        case '\r': Word(QStringLiteral("par"), -1, false, false); return;
        default: return;
        }
    }

    // --- Characters -------------------------------------------------------------------------------------------------

    void Byte(char byte)
    {
        // Each \' escape counts as one fallback character, like a character of plain text.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (Top().Dest == Destination::Picture) {
            // A stray 8-bit byte in hexadecimal data is not data.
            return;
        }
        // Only stored: FlushBytes decodes the run when a character, a word, another symbol or a
        // brace follows it.
        m_bytes.append(byte);
    }

    void FlushBytesUnless(bool keep)
    {
        if (!keep)
            FlushBytes();
    }

    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // The run is taken out first, leaving the buffer empty for the bytes that follow.
        const QByteArray bytes = std::exchange(m_bytes, {});
        const QString text = m_decoder.Decode(CurrentCodePage(), bytes);
        for (const QChar c : text)
            Route(c);
    }

    int CurrentCodePage() const
    {
        const int font = FontOf(m_groups.back().Char);
        const auto found = m_fontCodePages.constFind(font);
        // A font with an unknown character set has 0 here and counts as having none, so the
        // document's page applies.
        if (found != m_fontCodePages.constEnd() && *found != 0)
            return *found;
        return m_codePage;
    }

    /// A character from the text itself, not from \u.
    void Emit(QChar c)
    {
        // Waiting bytes stand before this character in the text and have to be routed first.
        FlushBytes();
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        Route(c);
    }

    // The one way for decoded characters into their destination. Groups without a use for
    // characters, such as skipped ones and the list tables, lose them in the default branch.
    void Route(QChar c)
    {
        Group& group = Top();
        switch (group.Dest) {
        case Destination::Text:
            // Hidden text is dropped altogether, so it leaves no paragraph behind either.
            if (!group.Char.Hidden)
                Text(c);
            return;
        case Destination::FontTable:
            // A semicolon ends a font's entry, and only then is its name complete. The number came
            // earlier from \f.
            if (c == u';') {
                if (m_fontNumber >= 0)
                    m_fonts.insert(m_fontNumber, m_fontName.trimmed());
                if (m_fontName.trimmed().compare(u"Symbol", Qt::CaseInsensitive) == 0)
                    m_symbolFonts.insert(m_fontNumber);
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
            return;
        case Destination::ColorTable:
            if (c == u';') {
                // An entry without components stands for the automatic colour. It is added as an
                // invalid colour to keep the numbering: after ";\red255\green0\blue0;" index 0 is
                // automatic and \cf1 is red.
                m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            return;
        case Destination::StyleSheet:
            // A style without a number word is style 0, which is what a fresh StyleInfo holds.
            if (!m_style)
                m_style = StyleInfo{};
            if (c == u';') {
                // Only paragraph styles are kept, as ApplyParagraph looks up nothing else by name.
                if (m_style->Paragraph)
                    m_styles.insert(m_style->Number, m_style->Name.trimmed());
                m_style.reset();
            } else {
                m_style->Name += c;
            }
            return;
        case Destination::Picture: PictureHex(c); return;
        case Destination::FieldInstruction:
            // The index is -1 until an instruction has been opened inside a field; without one the
            // characters are dropped.
            if (m_instructionField >= 0 && m_instructionField < static_cast<int>(m_fields.size()))
                m_fields[m_instructionField].Instruction += c;
            return;
        case Destination::ShapeName:
            if (m_shape)
                m_shape->Name += c;
            return;
        case Destination::ShapeValue:
            if (m_shape)
                m_shape->Value += c;
            return;
        default: return;
        }
    }

    // Adds one character to the waiting run of its document. The run continues as long as the
    // format stays the same, and a change of format writes out the old run first.
    void Text(QChar c)
    {
        if (!m_symbolFonts.isEmpty() && m_symbolFonts.contains(FontOf(Char())))
            c = SymbolCharacter(c);
        Builder& builder = *Top().Target;
        // Section page words that come after this point belong to a later section and are ignored
        // by PageWord.
        m_contentSeen = true;
        // Has to come before the character is stored, since opening a paragraph may write out the
        // old run and move the cursor to a new block or cell.
        OpenParagraph(builder);
        // Called before the versions are compared, because it is this call that raises the version
        // when the state has changed.
        const QTextCharFormat& format = CurrentFormat();
        if (!builder.Pending.isEmpty() && builder.PendingVersion != m_formatVersion)
            Flush(builder);
        if (builder.Pending.isEmpty()) {
            builder.PendingFormat = format;
            builder.PendingVersion = m_formatVersion;
        }
        builder.Pending += c;
    }

    // Writes with the format remembered for the run, not the current one, which may have changed
    // since.
    void Flush(Builder& builder)
    {
        if (builder.Pending.isEmpty())
            return;
        builder.Cursor.insertText(builder.Pending, builder.PendingFormat);
        builder.Pending.clear();
    }

    // Builds the Qt format for the current character state, or returns the last one when the state
    // is the same. The reference is to a member that the next call may overwrite, so a caller that
    // goes on to change the state takes a copy.
    const QTextCharFormat& CurrentFormat()
    {
        const CharState& state = Char();
        if (m_formatValid && state == m_formatState)
            return m_format;
        QTextCharFormat format;
        const QString family = m_fonts.value(FontOf(state));
        if (!family.isEmpty())
            format.setFontFamilies({family});
        // The bounds allow 1 to 1638 points; a size of zero or less is lifted to 1, as Qt takes
        // only positive ones.
        format.setFontPointSize(std::clamp(state.HalfPoints, 2, 3276) / 2.0);
        if (state.Bold)
            format.setFontWeight(QFont::Bold);
        if (state.Italic)
            format.setFontItalic(true);
        if (state.Underline)
            format.setFontUnderline(true);
        if (state.Strike)
            format.setFontStrikeOut(true);
        if (state.Caps)
            format.setFontCapitalization(state.Caps == 1 ? QFont::AllUppercase : QFont::SmallCaps);
        if (state.Script > 0)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (state.Script < 0)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // Index 0 is the automatic colour and sets nothing. An index beyond the table gives an
        // invalid colour and is ignored as well.
        if (const QColor color = m_colors.value(state.Color); state.Color > 0 && color.isValid())
            format.setForeground(color);
        if (const QColor color = m_colors.value(state.Background); state.Background > 0 && color.isValid())
            format.setBackground(color);
        // A field contributes its name or its link, so all text of its result carries that
        // property and can be recognised later.
        if (state.Field >= 0 && state.Field < static_cast<int>(m_fields.size())) {
            const Field& field = m_fields[state.Field];
            if (field.IsMerge)
                format.setProperty(LetterFormat::MergeFieldName, field.MergeName);
            else if (field.IsLink) {
                format.setAnchor(true);
                format.setAnchorHref(field.Href);
            }
        }
        m_format = format;
        // A number for this format, cheaper to compare than the formats themselves. It rises with
        // every rebuild, even if the same look returns.
        ++m_formatVersion;
        m_formatState = state;
        m_formatValid = true;
        return m_format;
    }

    // --- Paragraphs -------------------------------------------------------------------------------------------------

    /// A cell or row mark puts its paragraph in a table even without \intbl.
    void OpenParagraph(Builder& builder, bool inTable = false)
    {
        // Within an open paragraph there is nothing to do, so every insertion may call this
        // without asking first.
        if (builder.Open)
            return;
        if (inTable || Para().InTable)
            EnterCell(builder);
        else if (builder.Table)
            LeaveTable(builder);
        // A block that already stands empty is used up first: the document's first block, the
        // first of a cell or the one behind a table. Adding another would leave an empty paragraph
        // before the text.
        if (builder.Fresh) {
            builder.Fresh = false;
        } else {
            // The waiting run belongs to the paragraph before and must be in its block before the
            // cursor moves on.
            Flush(builder);
            builder.Cursor.insertBlock();
        }
        builder.Open = true;
    }

    // Moves to the cell that the next content belongs in. Without a table it makes one, after a
    // \row it adds a row, and after a \cell it takes the next column. In none of these cases the
    // cell goes on, which is how a cell gets several paragraphs.
    void EnterCell(Builder& builder)
    {
        if (!builder.Table) {
            // At the end of the paragraph before, so that no empty one comes between.
            Flush(builder);
            // A row without any \cellx still gets one column, and 64 is the limit that the other
            // branches keep too.
            const int columns = std::clamp(static_cast<int>(m_row.Edges.size()), 1, 64);
            QTextTableFormat format;
            format.setCellPadding(m_row.Padding >= 0 ? m_row.Padding / kTwips : 2);
            format.setCellSpacing(m_row.Spacing >= 0 ? m_row.Spacing / kTwips : 0);
            // A border that was asked for is at least one pixel wide, also when its width is
            // missing or very thin.
            format.setBorder(m_row.Borders ? std::max(1.0, m_row.BorderWidth / kTwips) : 0);
            if (m_row.Borders && m_row.BorderColor > 0 && m_colors.value(m_row.BorderColor).isValid())
                format.setBorderBrush(m_colors.value(m_row.BorderColor));
            format.setBorderCollapse(true);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setAlignment(m_row.Align);
            // Unit 2 counts fiftieths of a percent: 2500 is 50 percent, and 5000, the most
            // accepted, is the full width.
            if (m_row.WidthUnit == 2 && m_row.Width > 0)
                format.setWidth(QTextLength(QTextLength::PercentageLength, std::min(m_row.Width, 5000) / 50.0));
            else if (m_row.WidthUnit == 3 && m_row.Width > 0)
                format.setWidth(QTextLength(QTextLength::FixedLength, std::min(m_row.Width, kMaxShownTwips) / kTwips));
            if (m_row.Background > 0 && m_colors.value(m_row.Background).isValid())
                format.setBackground(m_colors.value(m_row.Background));
            format.setColumnWidthConstraints(ColumnWidths(columns));
            // Starts with one row; the following ones are added when their content arrives. Format
            // and widths are taken from the first row's definition and are not set again.
            builder.Table = builder.Cursor.insertTable(1, columns, format);
            builder.Row = 0;
            builder.Column = 0;
            builder.RowEnded = false;
            StartCell(builder);
        } else if (builder.RowEnded) {
            builder.Table->appendRows(1);
            builder.Row = builder.Table->rows() - 1;
            builder.Column = 0;
            builder.RowEnded = false;
            // A later row that defines more cells widens the whole table. A narrower one leaves
            // its last cells empty.
            if (m_row.Edges.size() > builder.Table->columns() && builder.Table->columns() < 64)
                builder.Table->appendColumns(std::min<int>(static_cast<int>(m_row.Edges.size()), 64) -
                                             builder.Table->columns());
            StartCell(builder);
        } else if (builder.CellEnded) {
            builder.CellEnded = false;
            // More cells ended than the row defined: the table grows by one column, and at the
            // limit the surplus content goes into the last column.
            if (builder.Column >= builder.Table->columns()) {
                if (builder.Table->columns() < 64)
                    builder.Table->appendColumns(1);
                builder.Column = builder.Table->columns() - 1;
            }
            StartCell(builder);
        }
    }

    // Edges are measured from the left of the row, widths from edge to edge: 2000 and 5000 give
    // columns of 2000 and 3000 twips.
    QList<QTextLength> ColumnWidths(int columns) const
    {
        QList<QTextLength> widths;
        int previous = 0;
        for (int k = 0; k < columns; ++k) {
            // A column without an edge takes the previous one, and the width then becomes 1 twip
            // instead of zero. Edges that run backwards end up the same way.
            const int edge = m_row.Edges.value(k, previous);
            widths.append(QTextLength(QTextLength::FixedLength, std::max(1, edge - previous) / kTwips));
            previous = edge;
        }
        return widths;
    }

    /// The words of a row's definition that shape the whole table; false for any other.
    bool TableWord(const QString& word, int parameter)
    {
        // Stores into the current row definition, which EnterCell reads when it makes the table.
        // In a later row these words therefore change nothing visible.
        if (word == u"trql")
            m_row.Align = Qt::AlignLeft;
        else if (word == u"trqc")
            m_row.Align = Qt::AlignHCenter;
        else if (word == u"trqr")
            m_row.Align = Qt::AlignRight;
        else if (word == u"trftsWidth")
            m_row.WidthUnit = parameter;
        else if (word == u"trwWidth")
            m_row.Width = parameter;
        else if (word == u"trpaddl")
            m_row.Padding = std::clamp(parameter, 0, 14400);
        else if (word == u"trspdl")
            m_row.Spacing = std::clamp(parameter, 0, 14400);
        else if (word == u"trcbpat")
            m_row.Background = parameter;
        else
            return false;
        return true;
    }

    /// Padding given on the cells, as other word processors write it, stands for the table's.
    void CellPadding(int parameter)
    {
        // The first cell with a positive value decides; later cells and a padding already given by
        // \trpaddl do not change.
        if (m_row.Padding <= 0)
            m_row.Padding = std::clamp(parameter, 0, 14400);
    }

    void StartCell(Builder& builder)
    {
        QTextTableCell cell = builder.Table->cellAt(builder.Row, builder.Column);
        builder.Cursor = cell.firstCursorPosition();
        // Qt gives every cell an empty block, and the cell's first paragraph is to use it.
        builder.Fresh = true;
        // Shading goes by the column in the current row's definition. A column without an entry
        // yields an invalid colour and stays clear.
        if (const QColor color = m_row.Shading.value(builder.Column); color.isValid()) {
            QTextCharFormat format = cell.format();
            format.setBackground(color);
            cell.setFormat(format);
        }
    }

    void LeaveTable(Builder& builder)
    {
        Flush(builder);
        // Qt keeps a block behind every table, one position past its last. Marking it as fresh
        // lets the paragraph after the table take it.
        builder.Cursor.setPosition(builder.Table->lastPosition() + 1);
        builder.Table = nullptr;
        builder.Fresh = true;
    }

    /// \par, \cell and \row end the paragraph, and \sect and \page may.
    void EndParagraph(Builder& builder, bool inTable = false)
    {
        // Opening first is what makes a paragraph of a mark that had no content, so "\par\par"
        // yields an empty line.
        OpenParagraph(builder, inTable);
        Flush(builder);
        // Runs after the flush, because it looks at the block's length to tell whether the
        // paragraph is empty.
        ApplyParagraph(builder);
        builder.Open = false;
    }

    void ApplyParagraph(Builder& builder)
    {
        // The state at the paragraph's end is what counts, also for text that was written under
        // other settings earlier in the paragraph.
        const ParaState& para = Para();
        QTextBlockFormat format;
        format.setAlignment(para.Align);
        const QString styleName = m_styles.value(para.Style);
        if (!styleName.isEmpty())
            format.setProperty(LetterFormat::StyleName, styleName);
        if (para.Right)
            format.setRightMargin(para.Right / kTwips);
        if (para.Before)
            format.setTopMargin(para.Before / kTwips);
        if (para.After)
            format.setBottomMargin(para.After / kTwips);
        // A multiple is given in 240ths of a line: \sl360 with \slmult1 gives 150 percent.
        if (para.Line > 0 && para.LineMultiple)
            format.setLineHeight(para.Line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (para.Line > 0)
            format.setLineHeight(para.Line / kTwips, QTextBlockFormat::MinimumHeight);
        else if (para.Line < 0)
            format.setLineHeight(-para.Line / kTwips, QTextBlockFormat::FixedHeight);
        if (!para.Tabs.isEmpty())
            format.setTabPositions(para.Tabs);
        if (para.Keep)
            format.setNonBreakableLines(true);
        if (const QColor color = m_colors.value(para.Shading); para.Shading > 0 && color.isValid())
            format.setBackground(color);
        // A \page or \sect before this paragraph left its mark in the builder. It is used up here,
        // so that only one paragraph starts a new page.
        if (builder.PageBreak || para.PageBreakBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        builder.PageBreak = false;

        const QTextBlock block = builder.Cursor.block();
        // Qt counts the paragraph mark in the length, so an empty block has length 1.
        const bool empty = block.length() <= 1;
        if (para.Borders == BorderBottom && empty) {
            // An empty paragraph with only a rule beneath it is a line across the page.
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
        } else if (para.Borders) {
            format.setProperty(LetterFormat::BorderSides, para.Borders);
            // Without a width from the file the border is 15 twips, three quarters of a point.
            format.setProperty(LetterFormat::BorderWidth, para.BorderWidth > 0 ? para.BorderWidth : 15);
            format.setProperty(LetterFormat::BorderSpacing, para.BorderSpacing);
            const QColor color = m_colors.value(para.BorderColor);
            format.setProperty(LetterFormat::BorderColor, color.isValid() ? color : QColor(Qt::black));
        }

        QTextListFormat::Style listStyle{};
        int level = 0;
        bool inList = false;
        // The newer list words win over the older \pn when a paragraph has both.
        if (para.ListOverride > 0) {
            const int list = m_overrides.value(para.ListOverride, -1);
            level = std::clamp(para.ListLevel, 0, 8);
            // Three steps lead to the style: the paragraph's \ls number gives a list id, the id
            // its levels, and \ilvl the level. If any of them is missing, the default of a disc
            // remains.
            listStyle = m_listLevels.value(list).value(level, ListLevelInfo{}).Style;
            inList = true;
        } else if (para.OldListStyle != 0) {
            listStyle = static_cast<QTextListFormat::Style>(para.OldListStyle);
            inList = true;
        }
        const double indentWidth = builder.Document->indentWidth();
        if (inList) {
            // Qt indents a list by level + 1 steps on its own, so these are taken off the margin
            // given in the file: one step at level 0, three at level 2. The result does not go
            // below zero.
            format.setLeftMargin(std::max(0.0, para.Left / kTwips - (level + 1) * indentWidth));
        } else {
            if (para.Left)
                format.setLeftMargin(para.Left / kTwips);
            if (para.First)
                format.setTextIndent(para.First / kTwips);
        }
        // Replaces the block's whole format, so nothing remains of what the block took over from
        // the one before it when it was inserted.
        builder.Cursor.setBlockFormat(format);
        // The paragraph mark's character format is the one in force at its end; it sets an empty line's height.
        QTextCharFormat mark = CurrentFormat();
        // The mark lies outside any field or link, even when the paragraph ends within one.
        mark.clearProperty(LetterFormat::MergeFieldName);
        mark.clearProperty(QTextFormat::IsAnchor);
        mark.clearProperty(QTextFormat::AnchorHref);
        builder.Cursor.setBlockCharFormat(mark);

        if (inList) {
            // Paragraphs with the same list and level join one QTextList, so their numbering goes
            // on even across other text between them.
            const std::pair key{para.ListOverride > 0 ? para.ListOverride : -para.OldListStyle, level};
            QTextList* list = builder.Lists.value(key).data();
            // A list in another frame, for instance in the cell before, is not continued; a new
            // one starts and takes its place in the map.
            if (list && list->count() > 0 && list->item(0).isValid() && !SameFrame(list->item(0), block))
                list = nullptr;
            if (list) {
                list->add(block);
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(listStyle);
                listFormat.setIndent(level + 1);
                builder.Lists.insert(key, builder.Cursor.createList(listFormat));
            }
        }
    }

    static bool SameFrame(const QTextBlock& a, const QTextBlock& b)
    {
        return QTextCursor(a).currentFrame() == QTextCursor(b).currentFrame();
    }

    void Cell(Builder& builder)
    {
        // Passes true so that an empty cell, or one whose paragraph lacks \intbl, still gets its
        // place in the table.
        EndParagraph(builder, true);
        // A paragraph that was opened outside a table stays there, and then there is no cell to
        // count.
        if (!builder.Table)
            return;
        // Only the count moves here. The next cell is entered when its content or its end mark
        // comes, so the last \cell of a row adds no column.
        ++builder.Column;
        builder.CellEnded = true;
    }

    void EndRow(Builder& builder)
    {
        if (!builder.Table) {
            // A row mark without a cell: the paragraph before it ends, and the row holds one empty cell.
            if (builder.Open)
                EndParagraph(builder);
            OpenParagraph(builder, true);
            builder.Open = false;
            if (!builder.Table)
                return;
        }
        Flush(builder);
        builder.Open = false;
        builder.RowEnded = true;
        // The row's end takes precedence: the next content has to start a new row, not one more
        // cell in this one.
        builder.CellEnded = false;
        // Merging waits for the end of the row, when all its cells have their content and their
        // definitions are known.
        MergeCells(builder);
        // Cells that the row left out stay empty; the cursor rests after the row's last cell.
        QTextTableCell last = builder.Table->cellAt(builder.Row, builder.Table->columns() - 1);
        builder.Cursor = last.lastCursorPosition();
        builder.Fresh = false;
    }

    void MergeCells(Builder& builder)
    {
        QTextTable& table = *builder.Table;
        const int row = builder.Row;
        // Only cells that have both a definition and a column in the table can take part.
        const int columns = std::min<int>(table.columns(), static_cast<int>(m_row.Merges.size()));
        for (int column = 0; column < columns; ++column) {
            const int merge = m_row.Merges[column];
            // Remembers by column where a vertical merge began, for the rows below. A cell that
            // neither starts nor continues a merge ends the one above it.
            if (merge & MergeFirstDown)
                builder.MergeDownFrom.insert(column, row);
            else if (!(merge & MergeWithAbove))
                builder.MergeDownFrom.remove(column);
            if ((merge & MergeWithAbove) && builder.MergeDownFrom.contains(column)) {
                const int top = builder.MergeDownFrom.value(column);
                // Each further row repeats the merge from its top with one row more: begun in row
                // 2, it covers 2 rows at row 3 and 3 rows at row 4. Passing the top cell's own
                // column span keeps a merge across that was made there.
                table.mergeCells(top, column, row - top + 1, table.cellAt(top, column).columnSpan());
            }
            if (merge & MergeFirst) {
                // Counts the cells that follow and want to join this one: the flags 1, 2, 2, 0
                // give a span of 3.
                int span = 1;
                while (column + span < columns && (m_row.Merges[column + span] & MergeWithBefore))
                    ++span;
                if (span > 1)
                    table.mergeCells(row, column, 1, span);
            }
        }
    }

    // --- Control words ----------------------------------------------------------------------------------------------

    void Word(const QString& word, int parameter, bool hasParameter, bool first)
    {
        Group& group = Top();
        if (m_skip > 0 && group.Dest == Destination::Text && word != u"par") {
            --m_skip;
            return;
        }
        if (group.Dest == Destination::Skip)
            return;
        // Asked before the star is looked at, so that known destinations open whether or not they
        // are starred.
        if (IsDestinationWord(word) && OpenDestination(word))
            return;
        // The star tells readers to leave out the group when they do not know its first word, and
        // that is the case here.
        if (first && group.Star) {
            group.Dest = Destination::Skip;
            return;
        }
        if (group.Dest == Destination::Skip)
            return;
        // For switches a missing number means on, and 0 means off.
        const int on = hasParameter ? parameter : 1;
        switch (group.Dest) {
        case Destination::FontTable: FontWord(word, parameter); return;
        case Destination::ColorTable:
            if (word == u"red")
                m_red = std::clamp(parameter, 0, 255), m_colorSet = true;
            else if (word == u"green")
                m_green = std::clamp(parameter, 0, 255), m_colorSet = true;
            else if (word == u"blue")
                m_blue = std::clamp(parameter, 0, 255), m_colorSet = true;
            // Marking the colour as set tells black, with all parts 0, from an entry that has no
            // parts at all.
            return;
        case Destination::StyleSheet:
            if (word == u"s" || word == u"cs" || word == u"ds" || word == u"ts") {
                // The other kinds of style get numbers below zero, \cs10 for instance -11, so they
                // cannot coincide with a paragraph style's number.
                m_style = StyleInfo{.Number = word == u"s" ? parameter : -1 - parameter, .Paragraph = word == u"s"};
            }
            return;
        case Destination::Picture: PictureWord(word, parameter); return;
        case Destination::ListTable: ListWord(word, parameter); return;
        case Destination::ListOverrideTable:
            if (word == u"listid")
                m_overrideList = parameter;
            else if (word == u"ls")
                m_overrides.insert(parameter, m_overrideList);
            return;
        case Destination::ShapeName:
        case Destination::ShapeValue:
        case Destination::FieldInstruction:
            // Symbols written as words keep their meaning in these texts too.
            if (const QChar symbol = SymbolWord(word); !symbol.isNull())
                Route(symbol);
            else if (word == u"u")
                Unicode(parameter);
            return;
        default: break;
        }
        // Only the text destination gets this far; each of the others has returned above.
        TextWord(word, parameter, hasParameter, on);
    }

    // Gives a null character for a word that is not a symbol, which callers use as the test.
    static QChar SymbolWord(const QString& word)
    {
        static const QHash<QString, QChar> kSymbols = {{"tab", u'\t'},
                                                       {"line", QChar::LineSeparator},
                                                       {"bullet", QChar(0x2022)},
                                                       {"endash", QChar(0x2013)},
                                                       {"emdash", QChar(0x2014)},
                                                       {"lquote", QChar(0x2018)},
                                                       {"rquote", QChar(0x2019)},
                                                       {"ldblquote", QChar(0x201C)},
                                                       {"rdblquote", QChar(0x201D)},
                                                       {"emspace", QChar(0x2003)},
                                                       {"enspace", QChar(0x2002)},
                                                       {"qmspace", QChar(0x2005)},
                                                       {"zwj", QChar(0x200D)},
                                                       {"zwnj", QChar(0x200C)},
                                                       {"ltrmark", QChar(0x200E)},
                                                       {"rtlmark", QChar(0x200F)}};
        return kSymbols.value(word);
    }

    void Unicode(int parameter)
    {
        int code = parameter;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code < 65536) {
            FlushBytes();
            Route(QChar(static_cast<char16_t>(code)));
        }
        m_skip = Top().Uc;
    }

    /// The words that open a destination; true when the word was one.
    /// Destinations whose content the letter has no place for.
    static const QSet<QString>& kSkipped()
    {
        // Several of these repeat something that is read elsewhere: \nonshppict gives again the
        // picture of \shppict, and \listtext and \pntext hold the bullet or number that the
        // QTextList draws itself.
        static const QSet<QString> skipped = {
            "info",         "pntext",       "pntxtb",        "pntxta",       "listtext",  "footnote",
            "annotation",   "headerf",      "footerf",       "xe",           "tc",        "txe",
            "nonshppict",   "nonesttables", "objdata",       "fldtype",      "datafield", "template",
            "revtbl",       "filetbl",      "rsidtbl",       "generator",    "themedata", "colorschememapping",
            "latentstyles", "datastore",    "xmlnstbl",      "pgdsctbl",     "mmathPr",   "listpicture",
            "pnseclvl",     "atnid",        "atnauthor",     "atndate",      "bkmkstart", "bkmkend",
            "userprops",    "docvar",       "wgrffmtfilter", "passwordhash", "fchars",    "lchars",
            "ftnsep",       "ftnsepc",      "aftnsep",       "aftnsepc",     "ftncn",     "aftncn",
            "shpgrp",       "shptxt"};
        return skipped;
    }

    static bool IsDestinationWord(const QString& word)
    {
        // A quick test that spares ordinary words the chain of comparisons in OpenDestination. A
        // destination added there has to be named here too, or it is not reached.
        static const QSet<QString> kOpened = {
            "rtf",     "fonttbl", "colortbl",  "stylesheet", "listtable",    "listoverridetable",
            "header",  "headerr", "headerl",   "footer",     "footerr",      "footerl",
            "pict",    "field",   "fldinst",   "fldrslt",    "shp",          "background",
            "shpinst", "shppict", "result",    "shprslt",    "sp",           "sn",
            "sv",      "list",    "listlevel", "leveltext",  "levelnumbers", "listname",
            "pn"};
        return kOpened.contains(word) || kSkipped().contains(word);
    }

    // Changes the current group in place, which lasts until its closing brace. A false answer
    // leaves the word to the ordinary handling, as for \list outside the list table.
    bool OpenDestination(const QString& word)
    {
        Group& group = Top();
        using enum ::Destination;

        if (word == u"rtf") {
            m_started = true;
            return true;
        }
        if (word == u"fonttbl") {
            group.Dest = FontTable;
            return true;
        }
        if (word == u"colortbl") {
            group.Dest = ColorTable;
            // A later colour table replaces the earlier one instead of adding to it, as indexes
            // count from its start.
            m_colors.clear();
            return true;
        }
        if (word == u"stylesheet") {
            group.Dest = StyleSheet;
            return true;
        }
        if (word == u"listtable") {
            group.Dest = ListTable;
            return true;
        }
        if (word == u"listoverridetable") {
            group.Dest = ListOverrideTable;
            return true;
        }
        if (word == u"header" || word == u"headerr" || word == u"headerl") {
            // A header for left pages is passed over when another has been read. When it comes
            // first it is taken, and the later ones are skipped.
            if (word == u"headerl" && m_headerSeen)
                group.Dest = Skip;
            else
                StartHeaderFooter(group, m_header, m_headerSeen);
            return true;
        }
        if (word == u"footer" || word == u"footerr" || word == u"footerl") {
            if (word == u"footerl" && m_footerSeen)
                group.Dest = Skip;
            else
                StartHeaderFooter(group, m_footer, m_footerSeen);
            return true;
        }
        if (word == u"pict") {
            StartPicture(group);
            return true;
        }
        if (word == u"field") {
            StartField(group);
            return true;
        }
        if (word == u"fldinst") {
            group.Dest = FieldInstruction;
            // Kept apart from the field stack, so Route knows where to put the characters of the
            // instruction.
            m_instructionField = CurrentField();
            return true;
        }
        if (word == u"fldrslt") {
            StartFieldResult(group);
            return true;
        }
        if (word == u"shp") {
            // Within the background no shape of its own begins; the inner one's properties are to
            // arrive in the background's state.
            if (!m_shape || !m_shape->Background)
                StartShape(group, false);
            return true;
        }
        if (word == u"background") {
            StartShapeGroupForBackground(group);
            return true;
        }
        if (word == u"shpinst" || word == u"shppict" || word == u"result") {
            return true;  // Their content is read in the enclosing destination.
        }
        if (word == u"shprslt") {
            // This group repeats the shape for readers that do not know shapes. It is of use only
            // as long as the shape itself has shown no picture.
            if (!m_shape || m_shape->Picture || m_shape->Background)
                group.Dest = Skip;
            return true;
        }
        if (word == u"sp")
            return true;
        if (word == u"sn") {
            group.Dest = ShapeName;
            if (m_shape)
                m_shape->Name.clear();
            return true;
        }
        if (word == u"sv") {
            group.Dest = ShapeValue;
            if (m_shape)
                m_shape->Value.clear();
            // The pair is stored at the end of the value, when both texts are complete. The name
            // has to come first, as it does in a \sp group.
            Closer() = [this] {
                if (m_shape)
                    m_shape->Properties.insert(m_shape->Name.trimmed(), m_shape->Value.trimmed());
            };
            return true;
        }
        if (word == u"list" && group.Dest == ListTable) {
            m_listLevelsInProgress.clear();
            // The list's id follows its levels, so they can be filed under it only when the group
            // closes.
            Closer() = [this] { m_listLevels.insert(m_listId, m_listLevelsInProgress); };
            return true;
        }
        if (word == u"listlevel" && group.Dest == ListTable) {
            m_listLevelsInProgress.append(ListLevelInfo{});
            return true;
        }
        if ((word == u"leveltext" || word == u"levelnumbers" || word == u"listname") && group.Dest == ListTable) {
            group.Dest = Skip;
            return true;
        }
        if (word == u"pn" && group.Dest == Text) {
            Closer() = nullptr;
            // A bullet is the default when no numbering word follows.
            m_pnStyle = QTextListFormat::ListDisc;
            m_inPn = true;
            // Runs when the \pn group is gone, so the style lands in the paragraph state of the
            // group around it; in its own group it would be lost at once.
            Closer() = [this] {
                m_inPn = false;
                Para().OldListStyle = m_pnStyle;
            };
            return true;
        }
        if (kSkipped().contains(word)) {
            group.Dest = Skip;
            return true;
        }
        return false;
    }

    void StartHeaderFooter(Group& group, Builder& builder, bool& seen)
    {
        // Text that waits for the surrounding document is written before the target changes.
        Flush(*group.Target);
        if (seen) {
            // A later header of another kind (left or right pages) replaces nothing: the first counts.
            group.Dest = Destination::Skip;
            return;
        }
        seen = true;
        group.Target = &builder;
        group.Dest = Destination::Text;
        // A header starts with plain paragraphs. The group is a copy, and a body paragraph in a
        // table would otherwise put the header into one.
        group.Para = ParaState{};
        Closer() = [this, &builder] { Flush(builder); };
    }

    // --- Fonts, lists -----------------------------------------------------------------------------------------------

    void FontWord(const QString& word, int parameter)
    {
        if (word == u"f") {
            m_fontNumber = parameter;
            m_fontName.clear();
        } else if (word == u"fcharset") {
            // The font's number came just before, with \f. A \cpg that follows this word replaces
            // the page chosen here.
            m_fontCodePages.insert(m_fontNumber, CodePageOfCharset(parameter));
        } else if (word == u"cpg" && parameter > 0) {
            m_fontCodePages.insert(m_fontNumber, parameter);
        }
    }

    void ListWord(const QString& word, int parameter)
    {
        if (word == u"listid") {
            m_listId = parameter;
        } else if ((word == u"levelnfc" || word == u"levelnfcn") && !m_listLevelsInProgress.isEmpty()) {
            // Applies to the level opened last. When a level has both words, the one that comes
            // later decides.
            m_listLevelsInProgress.last().Style = StyleOfNumbering(parameter);
        }
    }

    // --- Pictures ---------------------------------------------------------------------------------------------------

    void StartPicture(Group& group)
    {
        Flush(*group.Target);
        group.Dest = Destination::Picture;
        // A picture inside a picture is read on its own; the outer one goes on after it.
        auto outer = std::make_shared<std::unique_ptr<PictureState>>(std::move(m_picture));
        // The outer picture was moved into a shared pointer, because std::function needs a closer
        // that can be copied and a unique pointer cannot be.
        m_picture = std::make_unique<PictureState>();
        Builder* target = group.Target;
        // The target is captured now, as the picture's own group no longer exists when the closer
        // runs.
        Closer() = [this, target, outer] {
            FinishPicture(*target);
            m_picture = std::move(*outer);
        };
    }

    void PictureWord(const QString& word, int parameter)
    {
        if (!m_picture)
            return;
        PictureState& picture = *m_picture;
        if (word == u"pngblip")
            picture.Kind = "png";
        else if (word == u"jpegblip")
            picture.Kind = "jpeg";
        else if (word == u"emfblip" || word == u"wmetafile" || word == u"macpict" || word == u"dibitmap" ||
                 word == u"wbitmap") {
            // The kind goes into the metafile's properties by this name, with the number as its
            // mapping mode.
            picture.Kind = word;
            picture.KindParameter = parameter;
        } else if (word == u"picw")
            picture.Width = parameter;
        else if (word == u"pich")
            picture.Height = parameter;
        else if (word == u"picwgoal")
            picture.GoalWidth = parameter;
        else if (word == u"pichgoal")
            picture.GoalHeight = parameter;
        else if (word == u"picscalex")
            picture.ScaleX = parameter;
        else if (word == u"picscaley")
            picture.ScaleY = parameter;
    }

    void PictureHex(QChar c)
    {
        // A picture that ended in a group of its own, in a damaged file, leaves its destination without one.
        if (!m_picture)
            return;
        PictureState& picture = *m_picture;
        int nibble = -1;
        if (c >= u'0' && c <= u'9')
            nibble = c.unicode() - '0';
        else if (c >= u'a' && c <= u'f')
            nibble = c.unicode() - 'a' + 10;
        else if (c >= u'A' && c <= u'F')
            nibble = c.unicode() - 'A' + 10;
        // Blanks, line breaks and other characters among the digits are passed over without
        // upsetting the pairs.
        if (nibble < 0 || picture.TooLarge)
            return;
        if (picture.HighNibble < 0) {
            picture.HighNibble = nibble;
        } else {
            // Two digits make a byte: 8 and then 9 give 0x89. A single digit left at the end is
            // dropped.
            AppendPictureByte(static_cast<char>(picture.HighNibble * 16 + nibble));
            picture.HighNibble = -1;
        }
    }

    void AppendPictureByte(char byte)
    {
        if (!m_picture)
            return;
        // The limit itself is allowed, and the next byte is too many. The data is freed at once,
        // and the mark keeps the rest from being gathered.
        if (m_picture->Data.size() >= kMaxPictureBytes) {
            m_picture->TooLarge = true;
            m_picture->Data.clear();
            return;
        }
        m_picture->Data.append(byte);
    }

    void FinishPicture(Builder& target)
    {
        // Taken over first, so m_picture is empty during the rest and the closer can then put the
        // outer picture back.
        std::unique_ptr<PictureState> picture = std::move(m_picture);
        if (!picture || picture->TooLarge || picture->Data.isEmpty())
            return;
        const std::optional<QTextImageFormat> format = PictureFormat(target, *picture);
        if (!format)
            return;
        // Inside a shape the picture is only remembered. FinishShape inserts it, once it knows the
        // place and the wrapping.
        if (m_shape && !m_shape->Background) {
            m_shape->Picture = format;
            return;
        }
        InsertPicture(target, *format);
    }

    void InsertPicture(Builder& target, QTextImageFormat format)
    {
        m_contentSeen = true;
        // Before the flush, so that the image falls into the right cell or paragraph; the flush
        // then puts the text that precedes it in front.
        OpenParagraph(target);
        Flush(target);
        // The picture's group has closed already, so this is the state of the group around it.
        // Within a field's result that names the field.
        if (const int field = Char().Field;
            field >= 0 && field < static_cast<int>(m_fields.size()) && !m_fields[field].PictureLink.isEmpty())
            format.setProperty(LetterFormat::ObjectLinkName, m_fields[field].PictureLink);
        target.Cursor.insertImage(format);
    }

    std::optional<QTextImageFormat> PictureFormat(Builder& target, const PictureState& picture)
    {
        const bool metafile = picture.Kind == u"wmetafile" || picture.Kind == u"emfblip";
        QSize pixels;
        if (!metafile) {
            QBuffer buffer;
            buffer.setData(picture.Data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Reads the dimensions from the file's header without decoding the picture, so an
            // oversized one costs no memory for its pixels.
            pixels = reader.size();
            if (!pixels.isValid() || pixels.width() > kMaxPictureSide || pixels.height() > kMaxPictureSide)
                return std::nullopt;
            if (!reader.canRead())
                return std::nullopt;
        }
        // The size shown: the goal size in twips, scaled; else the pixels at 96 dpi; else a metafile's own size in
        // hundredths of a millimetre.
        double width = picture.GoalWidth > 0 ? picture.GoalWidth : 0;
        double height = picture.GoalHeight > 0 ? picture.GoalHeight : 0;
        // A goal size needs both measures; with only one of them the size is worked out anew from
        // the metafile or the pixels.
        if (width <= 0 || height <= 0) {
            if (metafile && picture.Width > 0 && picture.Height > 0) {
                // An inch is 2540 hundredths of a millimetre and 1440 twips, so 5080 gives 2880
                // twips.
                width = picture.Width * 1440.0 / 2540.0;
                height = picture.Height * 1440.0 / 2540.0;
            } else if (pixels.isValid()) {
                width = pixels.width() * kTwips;
                height = pixels.height() * kTwips;
            } else {
                return std::nullopt;
            }
        }
        // The scale is a percentage: a goal of 3000 twips at 50 shows at 1500. Zero and negative
        // values count as 1 percent.
        width = width * std::clamp(picture.ScaleX, 1, 1000) / 100.0;
        height = height * std::clamp(picture.ScaleY, 1, 1000) / 100.0;
        // Tested after scaling, because a picture of acceptable size may become too large through
        // it.
        if (width <= 0 || height <= 0 || width > kMaxShownTwips || height > kMaxShownTwips)
            return std::nullopt;

        QTextImageFormat format;
        format.setWidth(width / kTwips);
        format.setHeight(height / kTwips);
        if (metafile) {
            // At least one pixel each way, as a very small metafile would otherwise round to an
            // empty image.
            QImage blank(std::max(1, qRound(width / kTwips)), std::max(1, qRound(height / kTwips)),
                         QImage::Format_RGB32);
            blank.fill(Qt::white);
            {
                // The painter needs to be finished before the image is handed on, which is what
                // the inner braces are for.
                QPainter painter(&blank);
                painter.setPen(QColor(192, 192, 192));
                // One pixel less, because a rectangle drawn with a pen reaches one pixel further
                // to the right and below.
                painter.drawRect(blank.rect().adjusted(0, 0, -1, -1));
            }
            format.setName(AddLetterPicture(*target.Document, picture.Data, blank));
            format.setProperty(LetterFormat::PictureMetafile, picture.Data);
            format.setProperty(LetterFormat::PictureMetafileKind,
                               picture.Kind +
                                   (picture.KindParameter > 0 ? QString::number(picture.KindParameter) : QString()));
        } else {
            format.setName(AddLetterPicture(*target.Document, picture.Data));
        }
        return format;
    }

    // --- Shapes -----------------------------------------------------------------------------------------------------

    void StartShape(Group& group, bool background)
    {
        Flush(*group.Target);
        // The shape around this one is set aside here and put back by the closer, in the same way
        // as with pictures.
        auto previous = std::make_shared<std::unique_ptr<ShapeState>>(std::move(m_shape));
        m_shape = std::make_unique<ShapeState>();
        m_shape->Background = background;
        Builder* target = group.Target;
        Closer() = [this, target, previous] {
            std::unique_ptr<ShapeState> shape = std::move(m_shape);
            // The outer shape is back in place before the inner one is finished.
            m_shape = std::move(*previous);
            if (shape)
                FinishShape(*target, *shape);
        };
    }

    void StartShapeGroupForBackground(Group& group)
    {
        // The page colour is the fill of the background's shape.
        StartShape(group, true);
    }

    void ShapeWord(const QString& word, int parameter)
    {
        // Called only while a shape is open. The three words for each direction say what the
        // offsets are measured from.
        ShapeState& shape = *m_shape;
        if (word == u"shpleft")
            shape.Left = parameter;
        else if (word == u"shptop")
            shape.Top = parameter;
        else if (word == u"shpright")
            shape.Right = parameter;
        else if (word == u"shpbottom")
            shape.Bottom = parameter;
        else if (word == u"shpbxpage")
            shape.PageX = true, shape.MarginX = false;
        else if (word == u"shpbxmargin")
            shape.PageX = true, shape.MarginX = true;
        else if (word == u"shpbxcolumn")
            shape.PageX = false, shape.MarginX = false;
        else if (word == u"shpbypage")
            shape.PageY = true, shape.MarginY = false;
        else if (word == u"shpbymargin")
            shape.PageY = true, shape.MarginY = true;
        else if (word == u"shpbypara")
            shape.PageY = false, shape.MarginY = false;
        else if (word == u"shpwr")
            shape.Wrap = parameter;
        else if (word == u"shpfblwtxt")
            shape.Behind = parameter != 0;
        else if (word == u"shplockanchor")
            shape.Locked = true;
    }

    void FinishShape(Builder& target, ShapeState& shape)
    {
        const auto number = [&](const char* name, int fallback) {
            bool ok = false;
            const int value = shape.Properties.value(QString::fromLatin1(name)).toInt(&ok);
            // A property that is missing or not a number gives the fallback.
            return ok ? value : fallback;
        };
        if (shape.Background) {
            if (shape.Properties.contains("fillColor")) {
                const int bgr = number("fillColor", 0xFFFFFF);
                // The number holds red in its lowest byte: 255 is pure red and 16711680 pure blue.
                m_paperColor = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
            }
            return;
        }
        if (!shape.Picture)
            return;
        QTextImageFormat format = *shape.Picture;
        const int width = shape.Right - shape.Left;
        const int height = shape.Bottom - shape.Top;
        // The shape's frame decides the size of its picture. An empty, reversed or oversized frame
        // is ignored and the picture's own size stays.
        if (width > 0 && height > 0 && width <= kMaxShownTwips && height <= kMaxShownTwips) {
            format.setWidth(width / kTwips);
            format.setHeight(height / kTwips);
        }
        // The vertical reference alone decides between page and paragraph.
        const bool onPage = shape.PageY;
        const ObjectPosition position = onPage ? ObjectPosition::Page : ObjectPosition::Paragraph;
        ObjectWrap wrap = ObjectWrap::AroundText;
        if (shape.Wrap == 3)
            wrap = ObjectWrap::NoWrap;
        else if (shape.Wrap == 1)
            wrap = ObjectWrap::BesideText;
        int x = shape.Left;
        int y = shape.Top;
        // Offsets from the margin become offsets from the paper's edge, using the margins read so
        // far.
        if (onPage && shape.MarginX)
            x += m_page.MarginLeft;
        if (onPage && shape.MarginY)
            y += m_page.MarginTop;
        format.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(position));
        format.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(wrap));
        format.setProperty(LetterFormat::ObjectOffsetX, x);
        format.setProperty(LetterFormat::ObjectOffsetY, y);
        format.setProperty(LetterFormat::ObjectFixed, shape.Locked);
        InsertPicture(target, format);
    }

    // --- Fields -----------------------------------------------------------------------------------------------------

    int CurrentField() const { return m_fieldOfGroup.empty() ? -1 : m_fieldOfGroup.back(); }

    void StartField(Group& group)
    {
        Flush(*group.Target);
        m_fields.push_back(Field{.Target = group.Target});
        // The closer and the character states keep the index, since a reference would not survive
        // the vector's growth when another field starts.
        const int index = static_cast<int>(m_fields.size()) - 1;
        m_fieldOfGroup.push_back(index);
        Closer() = [this, index] { CloseField(index); };
    }

    void StartFieldResult(Group& group)
    {
        if (m_fieldOfGroup.empty())
            return;
        const int index = m_fieldOfGroup.back();
        Field& field = m_fields[index];
        // A field has one result, and a second one would repeat its text and its start marker.
        if (field.ResultStarted) {
            group.Dest = Destination::Skip;
            return;
        }
        field.ResultStarted = true;
        // The instruction's group comes before the result's, so it is complete at this point.
        const QString instruction = field.Instruction.trimmed();
        const QString kind = instruction.section(u' ', 0, 0).toUpper();
        const QString rest = instruction.mid(kind.size());
        if (kind == u"MERGEFIELD") {
            field.IsMerge = true;
            field.MergeName = FieldArgument(rest);
            Builder& target = *group.Target;
            // The marker goes straight into the document, past the waiting run. The paragraph must
            // be open and the run written, or the order would be wrong.
            OpenParagraph(target);
            Flush(target);
            QTextCharFormat base = CurrentFormat();
            field.MarkerBase = base;
            InsertMarker(target, LetterFormat::FieldStartObject, field.MergeName, base);
        } else if (kind == u"INCLUDEPICTURE") {
            field.PictureLink = FieldArgument(rest);
        } else if (kind == u"HYPERLINK") {
            QString argument = rest.trimmed();
            if (argument.startsWith(u"\\l")) {
                // The switch \l names a place in the document itself: \l "top" becomes the link
                // "#top".
                field.Href = u'#' + FieldArgument(argument.mid(2));
            } else {
                field.Href = FieldArgument(argument);
            }
            field.IsLink = !field.Href.isEmpty();
        }
        group.Dest = Destination::Text;
        // Set after the name and link are filled in. The format is cached by this index, and a
        // format built earlier would not have them.
        group.Char.Field = index;
    }

    static void InsertMarker(Builder& target, int type, const QString& name, QTextCharFormat format)
    {
        // Both markers are the same object character; the object type tells start from end, and
        // the name ties them to their field.
        format.setObjectType(type);
        format.setProperty(LetterFormat::MergeFieldName, name);
        target.Cursor.insertText(QString(kObject), format);
    }

    void CloseField(int index)
    {
        if (index < 0 || index >= static_cast<int>(m_fields.size()))
            return;
        // Usually the innermost field, which makes the enclosing one current again.
        if (!m_fieldOfGroup.empty() && m_fieldOfGroup.back() == index)
            m_fieldOfGroup.pop_back();
        Field& field = m_fields[index];
        Builder& target = *field.Target;
        // The result's text has to stand before the end marker.
        Flush(target);
        if (!field.ResultStarted) {
            // A field without a result: a merge field emptied by a word processor keeps its place.
            const QString instruction = field.Instruction.trimmed();
            const QString kind = instruction.section(u' ', 0, 0).toUpper();
            if (kind != u"MERGEFIELD")
                return;
            field.IsMerge = true;
            field.MergeName = FieldArgument(instruction.mid(kind.size()));
            OpenParagraph(target);
            // The field's group has closed, so this is the format of the text around it, and both
            // markers take it.
            field.MarkerBase = CurrentFormat();
            InsertMarker(target, LetterFormat::FieldStartObject, field.MergeName, field.MarkerBase);
        }
        if (field.IsMerge) {
            // The result may have ended with a \par, and then the end marker opens the next
            // paragraph.
            OpenParagraph(target);
            InsertMarker(target, LetterFormat::FieldEndObject, field.MergeName, field.MarkerBase);
        }
        field.ResultStarted = true;
    }

    // --- Text words -------------------------------------------------------------------------------------------------

    void TextWord(const QString& word, int parameter, bool hasParameter, int on)
    {
        // The word goes on to the text handling afterwards, since a shape's group may also hold
        // ordinary formatting.
        if (m_shape) {
            ShapeWord(word, parameter);
        }
        // Nothing in this group reaches the paragraph directly; its closer hands over the style
        // alone.
        if (m_inPn) {
            if (word == u"pnlvlblt")
                m_pnStyle = QTextListFormat::ListDisc;
            else if (word == u"pndec")
                m_pnStyle = QTextListFormat::ListDecimal;
            else if (word == u"pnucltr")
                m_pnStyle = QTextListFormat::ListUpperAlpha;
            else if (word == u"pnlcltr")
                m_pnStyle = QTextListFormat::ListLowerAlpha;
            else if (word == u"pnucrm")
                m_pnStyle = QTextListFormat::ListUpperRoman;
            else if (word == u"pnlcrm")
                m_pnStyle = QTextListFormat::ListLowerRoman;
            return;
        }
        Group& group = Top();
        Builder& builder = *group.Target;
        CharState& ch = group.Char;
        ParaState& para = group.Para;
        if (const QChar symbol = SymbolWord(word); !symbol.isNull()) {
            FlushBytes();
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            Route(symbol);
            return;
        }
        // Made once, on first use. Only words in this table are hashed and compared below, so a
        // new branch needs its word here as well.
        static const QHash<QString, int> kWords = [] {
            QHash<QString, int> words;
            int n = 0;
            for (const char* name :
                 {"par",      "u",         "uc",       "plain",     "pard",    "f",        "fs",         "b",
                  "i",        "ul",        "ulnone",   "uld",       "uldb",    "ulw",      "ulth",       "ulwave",
                  "uldash",   "strike",    "striked",  "v",         "super",   "sub",      "nosupersub", "up",
                  "dn",       "cf",        "cb",       "highlight", "chcbpat", "ql",       "qr",         "qc",
                  "qj",       "li",        "ri",       "fi",        "sb",      "sa",       "sl",         "slmult",
                  "tx",       "tqr",       "tqc",      "tqdec",     "tb",      "brdrt",    "brdrb",      "brdrl",
                  "brdrr",    "box",       "brdrw",    "brsp",      "brdrcf",  "cbpat",    "intbl",      "cell",
                  "row",      "trowd",     "cellx",    "clcbpat",   "clmgf",   "clmrg",    "clvmgf",     "clvmrg",
                  "s",        "ls",        "ilvl",     "keep",      "keepn",   "pagebb",   "page",       "sect",
                  "sectd",    "sbknone",   "sbkpage",  "ansicpg",   "deff",    "paperw",   "paperh",     "margl",
                  "margr",    "margt",     "margb",    "headery",   "footery", "pgwsxn",   "pghsxn",     "marglsxn",
                  "margrsxn", "margtsxn",  "margbsxn", "nestcell",  "nestrow", "lin",      "rin",        "itap",
                  "pnlvlblt", "pnlvlbody", "mac",      "pc",        "pca",     "brdrnone", "brdrs",      "column",
                  "caps",     "scaps",     "deftab"})
                words.insert(QString::fromLatin1(name), n++);
            return words;
        }();
        // These begin like border styles but name a side, a measure, a colour or no border, so
        // they must not switch a side on.
        static const QSet<QString> kBorderWords = {"brdrt",  "brdrb",    "brdrl",   "brdrr",  "brdrw",
                                                   "brdrcf", "brdrnone", "brdrbar", "brdrbtw"};
        if (word.startsWith(u"brdr") && !kBorderWords.contains(word)) {
            // Any border style turns the side on.
            if (para.BorderSide)
                para.Borders |= para.BorderSide;
            return;
        }
        if (word.startsWith(u"clbrdr") || word.startsWith(u"trbrdr")) {
            // Clearing the side keeps the width and colour words that follow from changing the
            // paragraph's border.
            para.BorderSide = 0;  // The border words that follow are the cell's or the row's.
            m_row.Borders = true;
            m_row.InCellBorder = true;
            return;
        }
        if (word.startsWith(u"tr") && TableWord(word, parameter))
            return;
        if (word == u"clpadl") {
            CellPadding(parameter);
            return;
        }
        // Unknown words are ignored, and their number was consumed with them.
        if (!kWords.contains(word))
            return;
        const quint32 id = WordId(word);
        if (id == WordId("par")) {
            if (group.Dest == Destination::Text) {
                EndParagraph(builder);
            }
        } else if (id == WordId("u")) {
            Unicode(parameter);
        } else if (id == WordId("uc")) {
            group.Uc = std::clamp(parameter, 0, 10);
        } else if (id == WordId("plain")) {
            // \plain resets the look of the text, but the text still belongs to its field.
            const int field = ch.Field;
            ch = CharState{};
            ch.Font = m_defaultFont;
            ch.Field = field;
        } else if (id == WordId("pard")) {
            // This also takes the paragraph out of a table and a list; the words that put it there
            // are given again when it stays in.
            para = ParaState{};
        } else if (id == WordId("f")) {
            ch.Font = parameter;
        } else if (id == WordId("fs")) {
            ch.HalfPoints = hasParameter ? parameter : 24;
        } else if (id == WordId("b")) {
            ch.Bold = on != 0;
        } else if (id == WordId("i")) {
            ch.Italic = on != 0;
        } else if (id == WordId("ul") || id == WordId("uld") || id == WordId("uldb") || id == WordId("ulw") ||
                   id == WordId("ulth") || id == WordId("ulwave") || id == WordId("uldash")) {
            ch.Underline = on != 0;
        } else if (id == WordId("ulnone")) {
            ch.Underline = false;
        } else if (id == WordId("strike") || id == WordId("striked")) {
            ch.Strike = on != 0;
        } else if (id == WordId("v")) {
            ch.Hidden = on != 0;
        } else if (id == WordId("super") || id == WordId("up")) {
            ch.Script = on != 0 ? 1 : 0;
        } else if (id == WordId("sub") || id == WordId("dn")) {
            ch.Script = on != 0 ? -1 : 0;
        } else if (id == WordId("caps")) {
            ch.Caps = on != 0 ? 1 : 0;
        } else if (id == WordId("scaps")) {
            ch.Caps = on != 0 ? 2 : 0;
        } else if (id == WordId("nosupersub")) {
            ch.Script = 0;
        } else if (id == WordId("cf")) {
            ch.Color = parameter;
        } else if (id == WordId("cb") || id == WordId("highlight") || id == WordId("chcbpat")) {
            ch.Background = parameter;
        } else if (id == WordId("ql")) {
            para.Align = Qt::AlignLeft;
        } else if (id == WordId("qr")) {
            para.Align = Qt::AlignRight;
        } else if (id == WordId("qc")) {
            para.Align = Qt::AlignHCenter;
        } else if (id == WordId("qj")) {
            para.Align = Qt::AlignJustify;
        } else if (id == WordId("li") || id == WordId("lin")) {
            para.Left = parameter;
        } else if (id == WordId("ri") || id == WordId("rin")) {
            para.Right = parameter;
        } else if (id == WordId("fi")) {
            para.First = parameter;
        } else if (id == WordId("sb")) {
            para.Before = parameter;
        } else if (id == WordId("sa")) {
            para.After = parameter;
        } else if (id == WordId("sl")) {
            para.Line = hasParameter ? parameter : 0;
        } else if (id == WordId("slmult")) {
            para.LineMultiple = on != 0;
        } else if (id == WordId("tqr")) {
            para.NextTabType = QTextOption::RightTab;
        } else if (id == WordId("tqc")) {
            para.NextTabType = QTextOption::CenterTab;
        } else if (id == WordId("tqdec")) {
            para.NextTabType = QTextOption::DelimiterTab;
        } else if (id == WordId("tx") || id == WordId("tb")) {
            // The words for a tab's kind stand before its position, so the kind is waiting here.
            QTextOption::Tab tab(parameter / kTwips, para.NextTabType);
            if (para.NextTabType == QTextOption::DelimiterTab)
                tab.delimiter = QLocale().decimalPoint().at(0);
            para.Tabs.append(tab);
            // The kind holds for one tab, and the next is a left one unless told otherwise.
            para.NextTabType = QTextOption::LeftTab;
        } else if (id == WordId("brdrt")) {
            para.BorderSide = BorderTop;
        } else if (id == WordId("brdrb")) {
            para.BorderSide = BorderBottom;
        } else if (id == WordId("brdrl")) {
            para.BorderSide = BorderLeft;
        } else if (id == WordId("brdrr")) {
            para.BorderSide = BorderRight;
        } else if (id == WordId("box")) {
            // All four sides at once; the style word that follows turns them on together.
            para.BorderSide = BorderLeft | BorderTop | BorderRight | BorderBottom;
        } else if (id == WordId("brdrnone")) {
            para.Borders &= ~para.BorderSide;
        } else if (id == WordId("brdrw")) {
            // One word serves two owners: the paragraph when a side of it was chosen last, else
            // the cell or row.
            if (para.BorderSide)
                para.BorderWidth = parameter;
            else if (m_row.InCellBorder)
                m_row.BorderWidth = std::clamp(parameter, 0, 1440);
        } else if (id == WordId("brsp")) {
            if (para.BorderSide)
                para.BorderSpacing = parameter;
        } else if (id == WordId("brdrcf")) {
            if (para.BorderSide)
                para.BorderColor = parameter;
            else if (m_row.InCellBorder)
                m_row.BorderColor = parameter;
        } else if (id == WordId("cbpat")) {
            para.Shading = parameter;
        } else if (id == WordId("intbl")) {
            para.InTable = true;
        } else if (id == WordId("itap")) {
            para.InTable = parameter > 0;
        } else if (id == WordId("cell")) {
            Cell(builder);
        } else if (id == WordId("nestcell")) {
            // A nested table is flattened, with a tab in place of each of its cell ends.
            Route(u'\t');
        } else if (id == WordId("nestrow")) {
            EndParagraph(builder);
        } else if (id == WordId("row")) {
            EndRow(builder);
        } else if (id == WordId("trowd")) {
            // Nothing of the previous row's definition is carried over, so every row brings its
            // own cells and merges.
            m_row = RowDefinition{};
        } else if (id == WordId("clcbpat")) {
            m_row.PendingShading = parameter;
        } else if (id == WordId("cellx")) {
            // The cell's definition is complete. What was collected for it moves into the lists,
            // and the pending values are cleared for the next cell.
            m_row.InCellBorder = false;
            m_row.Edges.append(parameter);
            // Stored as a colour, not as an index, so the colour table has to have been read
            // before the rows.
            m_row.Shading.append(m_row.PendingShading > 0 ? m_colors.value(m_row.PendingShading) : QColor());
            m_row.PendingShading = 0;
            m_row.Merges.append(m_row.PendingMerge);
            m_row.PendingMerge = 0;
        } else if (id == WordId("clmgf")) {
            m_row.PendingMerge |= MergeFirst;
        } else if (id == WordId("clmrg")) {
            m_row.PendingMerge |= MergeWithBefore;
        } else if (id == WordId("clvmgf")) {
            m_row.PendingMerge |= MergeFirstDown;
        } else if (id == WordId("clvmrg")) {
            m_row.PendingMerge |= MergeWithAbove;
        } else if (id == WordId("s")) {
            para.Style = parameter;
        } else if (id == WordId("ls")) {
            para.ListOverride = parameter;
        } else if (id == WordId("ilvl")) {
            para.ListLevel = parameter;
        } else if (id == WordId("keep")) {
            para.Keep = true;
        } else if (id == WordId("keepn")) {
            para.KeepNext = true;
        } else if (id == WordId("pagebb")) {
            para.PageBreakBefore = on != 0;
        } else if (id == WordId("page")) {
            if (group.Dest == Destination::Text)
                PageBreak(builder);
        } else if (id == WordId("sect")) {
            if (group.Dest == Destination::Text) {
                // Only a paragraph that has begun is ended, so a \par just before the section's
                // end does not lead to an empty one.
                if (builder.Open)
                    EndParagraph(builder);
                // The break itself is made by the next paragraph that ends, in ApplyParagraph.
                if (!m_continuousSection)
                    builder.PageBreak = true;
            }
        } else if (id == WordId("sectd")) {
            m_continuousSection = false;
        } else if (id == WordId("sbknone")) {
            m_continuousSection = true;
        } else if (id == WordId("sbkpage")) {
            m_continuousSection = false;
        } else if (id == WordId("deftab")) {
            // The distance holds for all three documents. Zero, negative values and more than 10
            // inches are ignored.
            if (parameter > 0 && parameter <= 14400)
                for (Builder* target : {&m_body, &m_header, &m_footer}) {
                    QTextOption option = target->Document->defaultTextOption();
                    option.setTabStopDistance(parameter / kTwips);
                    target->Document->setDefaultTextOption(option);
                }
        } else if (id == WordId("ansicpg")) {
            m_codePage = parameter;
        } else if (id == WordId("mac")) {
            m_codePage = 10000;
        } else if (id == WordId("pc")) {
            m_codePage = 437;
        } else if (id == WordId("pca")) {
            m_codePage = 850;
        } else if (id == WordId("deff")) {
            // Text of no font of its own takes the first default named; \plain takes the latest. Resolved where a
            // font is looked up, so that the word costs the same however deeply it is nested.
            m_defaultFont = parameter;
            // Only the first \deff counts here. The cached format has to go, because a state
            // without a font compares equal although its font is now another.
            if (!m_unsetFont) {
                m_unsetFont = parameter;
                m_formatValid = false;
            }
        } else if (id == WordId("column")) {
            EndParagraph(builder);
        } else {
            PageWord(word, parameter);
        }
    }

    void PageBreak(Builder& builder)
    {
        // A break inside a paragraph ends it; one at its start moves it to the next page.
        if (builder.Open && !(builder.Cursor.block().length() <= 1 && builder.Pending.isEmpty()))
            EndParagraph(builder);
        // Only noted; the next paragraph to end in this document carries it.
        builder.PageBreak = true;
    }

    void PageWord(const QString& w, int parameter)
    {
        // A margin may be zero, but paper sizes and header distances may not. Section words pass
        // in any case, and a negative value is raised to zero next.
        if (parameter <= 0 && w != u"margl" && w != u"margr" && w != u"margt" && w != u"margb" && !w.endsWith(u"sxn"))
            return;
        const int value = std::clamp(parameter, 0, 31680 * 10);
        // The first section's own page wins over the document's.
        const bool section = w.endsWith(u"sxn");
        // Once a section has given any page word, all document words after it are ignored, not
        // just the matching one.
        if (!section && m_sectionPage)
            return;
        // After the first content a section's page words describe a later section, and the letter
        // has just one page setup.
        if (section && m_contentSeen)
            return;
        if (section)
            m_sectionPage = true;
        if (w == u"paperw" || w == u"pgwsxn")
            m_page.PaperWidth = value;
        else if (w == u"paperh" || w == u"pghsxn")
            m_page.PaperHeight = value;
        else if (w == u"margl" || w == u"marglsxn")
            m_page.MarginLeft = value;
        else if (w == u"margr" || w == u"margrsxn")
            m_page.MarginRight = value;
        else if (w == u"margt" || w == u"margtsxn")
            m_page.MarginTop = value;
        else if (w == u"margb" || w == u"margbsxn")
            m_page.MarginBottom = value;
        else if (w == u"headery")
            m_page.HeaderDistance = value;
        else if (w == u"footery")
            m_page.FooterDistance = value;
    }

    void ApplyPage()
    {
        // Paper under an inch in either direction is taken as a mistake in the file, and both
        // measures go back to their defaults.
        if (m_page.PaperWidth < 1440 || m_page.PaperHeight < 1440) {
            m_page.PaperWidth = LetterPageSetup{}.PaperWidth;
            m_page.PaperHeight = LetterPageSetup{}.PaperHeight;
        }
        m_page.PaperColor = m_paperColor;
        m_letter.Page = m_page;
    }

    const QString& m_rtf;
    LetterDocument& m_letter;
    // The next character to read; every reading method moves it forward.
    qsizetype m_at = 0;
    bool m_started = false;
    // Changes together with m_closers: both gain and lose their last entry in the same step.
    std::vector<Group> m_groups;
    std::vector<std::function<void()>> m_closers;
    Builder m_body, m_header, m_footer;
    bool m_headerSeen = false;
    bool m_footerSeen = false;

    CodePageDecoder m_decoder;
    int m_codePage = 1252;
    // Undecoded bytes of the current run. It must be empty whenever the group, and with it the
    // font, changes.
    QByteArray m_bytes;
    int m_skip = 0;

    QMap<int, QString> m_fonts;
    QSet<int> m_symbolFonts;
    QHash<int, int> m_fontCodePages;
    int m_fontNumber = -1;
    QString m_fontName;
    int m_defaultFont = 0;
    /// The font of text that names none, from the first \deff.
    std::optional<int> m_unsetFont;

    // Index 0 is the first entry of the table, commonly the automatic colour.
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QMap<int, QString> m_styles;
    std::optional<StyleInfo> m_style;

    QMap<int, QList<ListLevelInfo>> m_listLevels;
    QList<ListLevelInfo> m_listLevelsInProgress;
    int m_listId = 0;
    // Leads from the \ls number of a paragraph to a list id, which is the key of m_listLevels.
    QMap<int, int> m_overrides;
    int m_overrideList = 0;
    bool m_inPn = false;
    int m_pnStyle = 0;

    // The row definition read last. It stays in force for following rows that do not begin with
    // \trowd.
    RowDefinition m_row;
    std::unique_ptr<PictureState> m_picture;
    std::unique_ptr<ShapeState> m_shape;
    std::vector<Field> m_fields;
    // Open fields from the outermost to the innermost, as indexes into m_fields.
    std::vector<int> m_fieldOfGroup;
    int m_instructionField = -1;

    QTextCharFormat m_format;
    CharState m_formatState;
    int m_formatVersion = 0;
    bool m_formatValid = false;

    LetterPageSetup m_page;
    bool m_sectionPage = false;
    bool m_contentSeen = false;
    bool m_continuousSection = false;
    QColor m_paperColor;
};

}  // namespace

bool LooksLikeRtf(const QString& text)
{
    // A byte order mark may stand before or among the blanks; the comparison then takes exactly
    // the five characters of the opening.
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF)))
        ++i;
    return QStringView(text).mid(i, 5) == u"{\\rtf";
}

bool ReadRtf(const QString& rtf, LetterDocument& letter, QString* error)
{
    if (!LooksLikeRtf(rtf)) {
        if (error)
            *error = QStringLiteral("The text is not in Rich Text Format.");
        return false;
    }
    // Everything that can fail is tested before the letter is touched, so a false result leaves it
    // as it was.
    if (const std::optional<QString> damage = CheckStructure(rtf)) {
        if (error)
            *error = *damage;
        return false;
    }
    // The test above has made sure that this brace exists and has only blanks or a byte order mark
    // before it.
    const int start = rtf.indexOf(u'{');
    const QString text = rtf.mid(start);
    letter.Clear();
    letter.Page = LetterPageSetup{};
    QTextDocument* documents[] = {&letter.Body(), &letter.Header(), &letter.Footer()};
    bool undo[3];
    for (int k = 0; k < 3; ++k) {
        // Each document gets its own former setting back. Without undo, building the letter leaves
        // no steps that a user could take back one by one.
        undo[k] = documents[k]->isUndoRedoEnabled();
        documents[k]->setUndoRedoEnabled(false);
    }
    // The reader lives only for this statement, and with it go the open converters and all
    // pointers into the documents.
    RtfReader(text, letter).Read();
    for (int k = 0; k < 3; ++k)
        documents[k]->setUndoRedoEnabled(undo[k]);
    return true;
}
