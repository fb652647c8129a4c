/*
 * Turns a letter's body, header and footer into one RTF string in two passes. The first walks the
 * three documents and numbers the fonts, colours, style names and lists it meets; these tables go
 * at the head of the output, so they must be gathered before any text is written. The second walks
 * frames, tables, paragraphs and runs in document order and asks the same index functions for the
 * numbers again. A merge field is opened by one marker character and closed by a later one,
 * possibly some paragraphs on, so whether one is open is kept as state between runs. WriteRtf is
 * the entry point and makes a fresh writer for each letter.
 */
#include "compose/letter_document.h"
#include "compose/rtf_format.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

// The writer gives plain 7-bit RTF that common word processors read: every character beyond ASCII as \u with a "?"
// for readers without Unicode, each run in a group of its own with its full character format, each paragraph
// opened by \pard\plain with its full paragraph format. Merge fields are MERGEFIELD fields with the name quoted, so
// that any name comes back; links are HYPERLINK fields and linked pictures INCLUDEPICTURE fields; a line across the
// page is an empty paragraph with a rule beneath it, which is how the reader recognises one.
//
// A placed picture is a shape anchored where its character stands: on the paragraph (\shpbypara) or on the page
// (\shpbxpage\shpbypage), its offset in twips. The wrap modes map to the shape's: text beside it is \shpwr1 (above
// and below), text around it \shpwr2, no wrap \shpwr3, which is written behind the text (\shpfblwtxt1) since that
// is where the editor draws it; a picture that stays where it is put is \shplockanchor. The reader takes the tight
// and through wraps of other word processors as text around the picture.

namespace {

// Document lengths are in pixels, RTF lengths in twips, 1440 to the inch; Twips() is where this
// factor is applied.
constexpr double kTwips = LetterFormat::TwipsPerPixel;
constexpr QChar kObject(QChar::ObjectReplacementCharacter);

/// What a reader without Unicode shows for the character: its byte in Windows-1252, else a question mark.
QString Fallback(char16_t u)
{
    static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // -1 means that no byte has been found yet, and the loop below stops as soon as one is.
    int byte = -1;
    // From 0xA0 to 0xFF the code page and Unicode agree, so the character is its own byte: U+00E9
    // gives \'e9.
    if (u >= 0xA0 && u <= 0xFF)
        byte = u;
    // The place in the table is the byte less 0x80, so a match at index 0 gives \'80.
    for (int i = 0; i < 32 && byte < 0; ++i)
        if (kHigh[i] == u)
            byte = 0x80 + i;
    return byte < 0 ? QStringLiteral("?") : QStringLiteral("\\'%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// Makes text fit to stand in an RTF group: the three characters with a meaning of their own get a
// backslash, and those with a control word or symbol of their own get that. Words such as \tab
// carry a trailing blank, or letters that follow would be read as part of the word.
QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '{': out += QStringLiteral("\\{"); break;
        case '}': out += QStringLiteral("\\}"); break;
        case '\t': out += QStringLiteral("\\tab "); break;
        // The line separator is how a QTextDocument stores a line break within a paragraph, so it
        // becomes \line and not \par.
        case 0x2028: out += QStringLiteral("\\line "); break;
        case 0x00A0: out += QStringLiteral("\\~"); break;
        case 0x00AD: out += QStringLiteral("\\-"); break;
        case 0x2011: out += QStringLiteral("\\_"); break;
        default:
            // The placeholder of a picture or marker has no text form, so it is dropped.
            if (u == kObject.unicode())
                break;
            if (u >= 0x20 && u < 0x80)
                out += c;
            else
                out += QStringLiteral("\\u%1%2").arg(static_cast<short>(u)).arg(Fallback(u));
        }
    }
    return out;
}

/// Words that precede text end with a blank, which RTF takes as their end.
QString Word(const char* word, qint64 value)
{
    return QStringLiteral("\\%1%2").arg(QLatin1String(word)).arg(value);
}

// Rounds to the nearest twip rather than cutting off, and keeps the sign, so negative indents pass
// through.
int Twips(double units)
{
    return static_cast<int>(std::lround(units * kTwips));
}

// Picture data as hex digits, broken after every 128 digits, which is 64 bytes a line. The last
// line may be shorter, and empty data gives an empty string.
QString Hex(const QByteArray& data)
{
    QString out;
    const QByteArray hex = data.toHex();
    out.reserve(hex.size() + hex.size() / 128 + 2);
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += QLatin1String(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i));
        out += u'\n';
    }
    return out;
}

// The \levelnfc number of a list style. 23 is the bullet, to which each style without a case here
// falls, so callers compare with 23 to choose between BulletOf and a counted label.
int NumberingOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 23;
    }
}

QString BulletOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle: return QStringLiteral("\\u9675?");
    case QTextListFormat::ListSquare: return QStringLiteral("\\u9632?");
    default: return QStringLiteral("\\u8226?");
    }
}

// Holds the numbering and the output for a single run. Nothing is cleared between calls, so a
// second Write() on the same object would append to the first result; use a new writer for each
// letter. The letter is held by reference and has to outlive the writer.
class RtfWriter {
public:
    explicit RtfWriter(const LetterDocument& letter) : m_letter(letter) {}

    QString Write()
    {
        // The first font and the first style are set before anything is collected, because number
        // 0 has a fixed meaning: \deff0 names font 0 as the default, and FontIndex gives it to
        // text without a family. Style 0 is "Normal".
        m_fonts.append(m_letter.Body().defaultFont().family());
        m_styles.append(QStringLiteral("Normal"));
        // Numbers are handed out in the order of first meeting, body first. This has to be
        // finished before WriteTables: a number first given out after that would have no entry in
        // the tables at the head.
        for (const QTextDocument* document : {&m_letter.Body(), &m_letter.Header(), &m_letter.Footer()})
            Collect(*document);

        m_out.reserve(m_letter.Body().characterCount() * 2 + 4096);
        m_out += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n");
        WriteTables();
        const LetterPageSetup& page = m_letter.Page;
        // The page setup is already in twips and goes out as it is; only the tab distance is in
        // document units and needs converting.
        m_out += Word("paperw", page.PaperWidth) + Word("paperh", page.PaperHeight) + Word("margl", page.MarginLeft) +
                 Word("margr", page.MarginRight) + Word("margt", page.MarginTop) + Word("margb", page.MarginBottom) +
                 Word("headery", page.HeaderDistance) + Word("footery", page.FooterDistance) +
                 Word("deftab", Twips(m_letter.Body().defaultTextOption().tabStopDistance())) + QStringLiteral("\n");
        if (page.PaperColor.isValid()) {
            const QColor c = page.PaperColor;
            // The shape property wants the colour with red in the lowest byte, the reverse of
            // QRgb. For red 255, green 128, blue 0 this is 255 + 128 * 256 = 33023.
            const int bgr = c.red() | (c.green() << 8) | (c.blue() << 16);
            // The paper colour is the fill of a background shape, which readers show only with
            // \viewbksp1 set.
            m_out += QStringLiteral("\\viewbksp1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}"
                                    "{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv %1}}}}}\n")
                         .arg(bgr);
        }
        // Header and footer belong to the section, so they follow \sectd and come before the
        // body's first paragraph. An empty one is left out altogether.
        m_out += QStringLiteral("\\sectd\n");
        if (!m_letter.Header().isEmpty()) {
            m_out += QStringLiteral("{\\header\n");
            WriteDocument(m_letter.Header());
            m_out += QStringLiteral("}\n");
        }
        if (!m_letter.Footer().isEmpty()) {
            m_out += QStringLiteral("{\\footer\n");
            WriteDocument(m_letter.Footer());
            m_out += QStringLiteral("}\n");
        }
        WriteDocument(m_letter.Body());
        m_out += QStringLiteral("}\n");
        return m_out;
    }

private:
    // --- The tables at the head ------------------------------------------------------------------------------------

    int FontIndex(const QString& family)
    {
        const QString name = family.isEmpty() ? m_fonts.first() : family;
        const auto found = m_fontIndex.constFind(name);
        if (found != m_fontIndex.constEnd())
            return *found;
        qsizetype index = m_fonts.indexOf(name);
        if (index < 0) {
            m_fonts.append(name);
            index = m_fonts.size() - 1;
        }
        m_fontIndex.insert(name, static_cast<int>(index));
        return static_cast<int>(index);
    }

    // Colours count from 1, because the colour table opens with an empty entry that means
    // "automatic". An invalid colour gives that 0, and callers leave the word out on 0. Alpha is
    // masked off, so a half-transparent red and a solid one share an entry.
    int ColorIndex(const QColor& color)
    {
        if (!color.isValid())
            return 0;
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = m_colorIndex.constFind(rgb);
        if (found != m_colorIndex.constEnd())
            return *found;
        m_colors.append(rgb);
        const int index = static_cast<int>(m_colors.size());
        m_colorIndex.insert(rgb, index);
        return index;
    }

    // Returns -1 for a paragraph without a style name, which differs from 0, the style "Normal"
    // that is written as \s0.
    int StyleIndex(const QString& name)
    {
        if (name.isEmpty())
            return -1;
        qsizetype index = m_styles.indexOf(name);
        if (index < 0) {
            m_styles.append(name);
            index = m_styles.size() - 1;
        }
        return static_cast<int>(index);
    }

    // RTF names one font for a run, so only the first of the families is kept; an empty result
    // leads FontIndex to the default font.
    static QString FamilyOf(const QTextCharFormat& format)
    {
        const QStringList families = format.fontFamilies().toStringList();
        return families.isEmpty() ? QString() : families.first();
    }

    // A brush that was never set still reports black as its colour. Turning it into an invalid
    // colour makes ColorIndex return 0, so a paragraph or cell without a background does not get a
    // black one.
    static QColor BrushColor(const QBrush& brush) { return brush.style() == Qt::NoBrush ? QColor() : brush.color(); }

    // Walks the blocks in document order, those in table cells included, and calls the index
    // functions only for their side effect of giving out numbers. What WriteBlock and
    // CharacterWords look up later has to be met here first, so a new coloured property there
    // needs its line here too.
    void Collect(const QTextDocument& document)
    {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            ColorIndex(BrushColor(format.background()));
            if (format.hasProperty(LetterFormat::BorderSides))
                ColorIndex(format.property(LetterFormat::BorderColor).value<QColor>());
            StyleIndex(format.property(LetterFormat::StyleName).toString());
            // Many blocks share one QTextList, which is numbered once, from 1. The style is stored
            // at that number less one, which is how WriteTables finds it.
            if (QTextList* list = block.textList(); list && !m_lists.contains(list)) {
                m_lists.insert(list, static_cast<int>(m_listOrder.size()) + 1);
                m_listOrder.append(list->format().style());
            }
            // The paragraph mark's format is written even when no run uses its font, as in an
            // empty paragraph.
            FontIndex(FamilyOf(block.charFormat()));
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat charFormat = it.fragment().charFormat();
                FontIndex(FamilyOf(charFormat));
                if (charFormat.hasProperty(QTextFormat::ForegroundBrush))
                    ColorIndex(BrushColor(charFormat.foreground()));
                if (charFormat.hasProperty(QTextFormat::BackgroundBrush))
                    ColorIndex(BrushColor(charFormat.background()));
            }
        }
        CollectFrames(document.rootFrame());
    }

    // Tables are found through the frame tree, at whatever depth they lie, since block formats say
    // nothing of table and cell colours.
    void CollectFrames(QTextFrame* frame)
    {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                const QTextTableFormat format = table->format();
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    ColorIndex(BrushColor(format.background()));
                if (format.border() > 0 && format.hasProperty(QTextFormat::FrameBorderBrush))
                    ColorIndex(BrushColor(format.borderBrush()));
                // A merged cell is visited once for each grid place it covers; the repeats just
                // find the number given before.
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c)
                        ColorIndex(BrushColor(table->cellAt(r, c).format().background()));
            }
            CollectFrames(child);
        }
    }

    void WriteTables()
    {
        m_out += QStringLiteral("{\\fonttbl");
        // The position in the list is the number used in the text, so these loops must keep the
        // lists' order.
        for (int i = 0; i < m_fonts.size(); ++i)
            m_out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(Escape(m_fonts[i]));
        // The lone semicolon is the empty entry 0, the reason why ColorIndex starts at 1.
        m_out += QStringLiteral("}\n{\\colortbl;");
        for (const QRgb rgb : m_colors)
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
        m_out += QStringLiteral("}\n{\\stylesheet");
        for (int i = 0; i < m_styles.size(); ++i)
            m_out += QStringLiteral("{\\s%1 %2;}").arg(i).arg(Escape(m_styles[i]));
        m_out += QStringLiteral("}\n");
        if (m_listOrder.isEmpty())
            return;
        m_out += QStringLiteral("{\\*\\listtable");
        for (int n = 0; n < m_listOrder.size(); ++n) {
            const QTextListFormat::Style style = m_listOrder[n];
            const int nfc = NumberingOf(style);
            m_out += QStringLiteral("{\\list\\listtemplateid%1").arg(n + 1);
            // Each list gets all nine levels with the same numbering, so whatever \ilvl a
            // paragraph asks for, from 0 to 8, has a definition.
            for (int level = 0; level < 9; ++level) {
                m_out += QStringLiteral("{\\listlevel\\levelnfc%1\\levelnfcn%1\\leveljc0\\levelfollow0\\levelstartat1")
                             .arg(nfc);
                // \leveltext starts with its length. A bullet is one character long. A counted
                // label has two, the level's placeholder and a full stop, and \levelnumbers tells
                // that the placeholder is the first; for level 2 this gives \'02\'02 followed by
                // the stop.
                if (nfc == 23)
                    m_out += QStringLiteral("{\\leveltext\\'01%1;}{\\levelnumbers;}").arg(BulletOf(style));
                else
                    m_out += QStringLiteral("{\\leveltext\\'02\\'0%1.;}{\\levelnumbers\\'01;}").arg(level);
                // Each level is indented by 720 twips more, the first at 720, with the label
                // hanging 360 to the left.
                m_out += QStringLiteral("\\fi-360\\li%1}").arg(720 * (level + 1));
            }
            m_out += QStringLiteral("\\listid%1}").arg(n + 1);
        }
        m_out += QStringLiteral("}\n{\\*\\listoverridetable");
        // Paragraphs point to an override by \ls and not to the list itself, so each list gets one
        // that changes nothing and has the same number.
        for (int n = 0; n < m_listOrder.size(); ++n)
            m_out += QStringLiteral("{\\listoverride\\listid%1\\listoverridecount0\\ls%1}").arg(n + 1);
        m_out += QStringLiteral("}\n");
    }

    // --- Documents, frames, tables ----------------------------------------------------------------------------------

    /// The markers that pair into fields as MergeFieldNames pairs them: a start, then the next end. A start after a
    /// start, or an end without one, belongs to no field and is not written.
    static QSet<int> PairedMarkers(const QTextDocument& document)
    {
        // The keys are absolute character positions, which WriteFragment compares with its own
        // while it walks the same document.
        QSet<int> paired;
        int open = -1;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int type = fragment.charFormat().objectType();
                if (type != LetterFormat::FieldStartObject && type != LetterFormat::FieldEndObject)
                    continue;
                // Neighbouring characters of equal format share one fragment, so a fragment may
                // hold several markers and each is looked at by itself.
                for (int i = 0; i < fragment.length(); ++i) {
                    if (type == LetterFormat::FieldStartObject) {
                        // A later start replaces an unfinished one. With starts at 5 and 6 and an
                        // end at 9, the pair is 6 and 9, and the start at 5 is left out. The open
                        // start is kept across blocks, so a field may run over several paragraphs.
                        open = fragment.position() + i;
                    } else if (open >= 0) {
                        paired.insert(open);
                        paired.insert(fragment.position() + i);
                        open = -1;
                    }
                }
            }
        return paired;
    }

    // Sets up the state that belongs to one document: the paragraph, run and picture functions
    // read m_document for indents, the default size and image resources, so they must be called
    // from within here. The closing CloseField keeps the braces balanced for the header or footer
    // group that ends next.
    void WriteDocument(const QTextDocument& document)
    {
        m_document = &document;
        m_firstBlock = true;
        m_pairedMarkers = PairedMarkers(document);
        WriteFrame(document.rootFrame(), false);
        CloseField();
    }

    // Follows the frame tree in reading order. A frame that is not a table has no counterpart in
    // the output; its contents are written in place as ordinary paragraphs.
    void WriteFrame(QTextFrame* frame, bool inTable)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child); table && !inTable)
                    WriteTable(*table);
                else
                    WriteFrame(child, inTable);
            } else {
                WriteBlock(it.currentBlock(), inTable, false);
            }
        }
    }

    void WriteTable(const QTextTable& table)
    {
        // A field still open ends before the table, so that the row definitions do not land inside
        // its result group. Its end marker later finds nothing open and writes nothing.
        CloseField();
        const QTextTableFormat format = table.format();
        const int columns = table.columns();
        const LetterPageSetup& page = m_letter.Page;
        // Never less than an inch, even if the margins take up the whole paper, so the columns
        // always have a width to share. Paper of 12240 with margins of 1800 on both sides leaves
        // 8640.
        const int textWidth = std::max(1440, page.PaperWidth - page.MarginLeft - page.MarginRight);
        // The table's own width, which its columns share unless they have widths of their own.
        int tableWidth = textWidth;
        // Gathers the properties common to all rows. RTF has no table object: each row repeats the
        // whole definition, so this string is put out again for every one.
        QString row = QStringLiteral("\\trowd\\trgaph108\\trleft0");
        const QTextLength width = format.width();
        // Unit 2 counts in fiftieths of a percent and unit 3 in twips. With a text width of 8640,
        // a table of 50% gets \trwWidth2500 and 4320 twips for its columns; more than 100% is
        // taken as 100%.
        if (width.type() == QTextLength::PercentageLength && width.rawValue() > 0) {
            tableWidth = static_cast<int>(textWidth * std::min(width.rawValue(), 100.0) / 100.0);
            row += Word("trftsWidth", 2) + Word("trwWidth", std::lround(std::min(width.rawValue(), 100.0) * 50));
        } else if (width.type() == QTextLength::FixedLength && width.rawValue() > 0) {
            tableWidth = Twips(width.rawValue());
            row += Word("trftsWidth", 3) + Word("trwWidth", tableWidth);
        }
        switch (format.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: row += QStringLiteral("\\trqc"); break;
        case Qt::AlignRight: row += QStringLiteral("\\trqr"); break;
        default: break;
        }
        const int padding = Twips(format.cellPadding());
        row +=
            QStringLiteral("\\trpaddl%1\\trpaddr%1\\trpaddt%1\\trpaddb%1\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3")
                .arg(padding);
        if (format.cellSpacing() > 0)
            row += QStringLiteral("\\trspdl%1\\trspdr%1\\trspdt%1\\trspdb%1\\trspdfl3\\trspdfr3\\trspdft3\\trspdfb3")
                       .arg(Twips(format.cellSpacing()));
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            if (const int color = ColorIndex(BrushColor(format.background())))
                row += Word("trcbpat", color);
        // \cellx gives a cell's right edge, not its width, so widths are added up: columns of
        // 1000, 2000 and 3000 give the edges 1000, 3000 and 6000. A column without a fixed or
        // percentage width takes an equal share of the table's width.
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        QList<int> edges;
        int edge = 0;
        for (int c = 0; c < columns; ++c) {
            int width = tableWidth / columns;
            if (c < constraints.size()) {
                const QTextLength length = constraints[c];
                if (length.type() == QTextLength::FixedLength)
                    width = Twips(length.rawValue());
                else if (length.type() == QTextLength::PercentageLength)
                    width = static_cast<int>(tableWidth * length.rawValue() / 100.0);
            }
            // At least 15 twips, so the edges always increase, even for a column constrained to
            // nothing.
            edge += std::max(15, width);
            edges.append(edge);
        }
        const bool borders = format.border() > 0;
        QString border;
        if (borders) {
            // RTF borders belong to cells here, so the table's one border is repeated on all four
            // sides of each cell.
            QString side = QStringLiteral("\\brdrs") + Word("brdrw", std::max(1, Twips(format.border())));
            if (format.hasProperty(QTextFormat::FrameBorderBrush))
                if (const int color = ColorIndex(BrushColor(format.borderBrush())))
                    side += Word("brdrcf", color);
            for (const char* edgeName : {"t", "l", "b", "r"})
                border += QStringLiteral("\\clbrdr%1").arg(edgeName) + side;
        }
        for (int r = 0; r < table.rows(); ++r) {
            m_out += row;
            // All cell definitions of a row come before its contents, hence two loops over the
            // columns. \cellx closes a definition, so the border, merge and colour words must
            // stand in front of it.
            for (int c = 0; c < columns; ++c) {
                if (borders)
                    m_out += border;
                // For a place covered by a merged cell, cellAt returns that cell, whose row() and
                // column() are those of its top left corner. For a cell at column 1 that spans two
                // columns, place 1 matches and starts the merge with \clmgf, while place 2 sees
                // column 1 and continues it with \clmrg. Rows work likewise with \clvmgf and
                // \clvmrg.
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() == r && cell.column() == c && cell.columnSpan() > 1)
                    m_out += QStringLiteral("\\clmgf");
                if (cell.column() != c)
                    m_out += QStringLiteral("\\clmrg");
                if (cell.row() == r && cell.rowSpan() > 1)
                    m_out += QStringLiteral("\\clvmgf");
                if (cell.row() != r)
                    m_out += QStringLiteral("\\clvmrg");
                if (const int color = ColorIndex(BrushColor(cell.format().background())))
                    m_out += Word("clcbpat", color);
                m_out += Word("cellx", edges[c]);
            }
            m_out += u'\n';
            // Each \cellx above needs exactly one \cell here, or the contents that follow move
            // into the wrong columns. Covered places and cells without blocks therefore still
            // write an empty one.
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c) {
                    // The spanned part of a merged cell: an empty cell.
                    m_out += QStringLiteral("\\pard\\plain\\intbl\\cell\n");
                    continue;
                }
                QList<QTextBlock> blocks;
                CellBlocks(cell.begin(), cell.end(), blocks);
                if (blocks.isEmpty()) {
                    m_out += QStringLiteral("\\pard\\plain\\intbl\\cell\n");
                    continue;
                }
                // Only the last paragraph ends with \cell; those before it end with \par and stay
                // in the same cell.
                for (qsizetype k = 0; k < blocks.size(); ++k)
                    WriteBlock(blocks[k], true, k == blocks.size() - 1);
            }
            m_out += QStringLiteral("\\row\n");
        }
    }

    // Appends the blocks of a cell in reading order and goes down into frames inside it, so their
    // paragraphs join the cell's own.
    static void CellBlocks(QTextFrame::iterator it, const QTextFrame::iterator& end, QList<QTextBlock>& blocks)
    {
        for (; it != end; ++it) {
            if (QTextFrame* child = it.currentFrame())
                CellBlocks(child->begin(), child->end(), blocks);  // A table in a cell is written flat.
            else
                blocks.append(it.currentBlock());
        }
    }

    // --- Paragraphs -------------------------------------------------------------------------------------------------

    void WriteBlock(const QTextBlock& block, bool inTable, bool lastInCell)
    {
        const QTextBlockFormat format = block.blockFormat();
        // The break is a \page in front of the paragraph. Before the document's first paragraph it
        // would only push an empty page ahead, so it is dropped there, as it is in table cells.
        if (!inTable && !m_firstBlock && (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            m_out += QStringLiteral("\\page\n");
        m_firstBlock = false;
        m_out += QStringLiteral("\\pard\\plain");
        if (inTable)
            m_out += QStringLiteral("\\intbl");
        if (const int style = StyleIndex(format.property(LetterFormat::StyleName).toString()); style >= 0)
            m_out += Word("s", style);
        switch (format.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignRight: m_out += QStringLiteral("\\qr"); break;
        case Qt::AlignHCenter: m_out += QStringLiteral("\\qc"); break;
        case Qt::AlignJustify: m_out += QStringLiteral("\\qj"); break;
        default: m_out += QStringLiteral("\\ql"); break;
        }
        QTextList* list = block.textList();
        if (list) {
            // A list's indent counts from 1 and \ilvl from 0, up to the nine levels of the list
            // table: indent 1 is level 0, and 12 is held at 8. \fi is taken by the label, which
            // hangs 360 twips to the left, so a list paragraph's own text indent is not written.
            const int indent = std::max(1, list->format().indent());
            const double left = format.leftMargin() + indent * m_document->indentWidth();
            m_out += Word("fi", -360) + Word("li", Twips(left)) + Word("ls", m_lists.value(list, 1)) +
                     Word("ilvl", std::clamp(indent - 1, 0, 8));
        } else {
            if (format.leftMargin() != 0)
                m_out += Word("li", Twips(format.leftMargin()));
            if (format.textIndent() != 0)
                m_out += Word("fi", Twips(format.textIndent()));
        }
        if (format.rightMargin() != 0)
            m_out += Word("ri", Twips(format.rightMargin()));
        if (format.topMargin() != 0)
            m_out += Word("sb", Twips(format.topMargin()));
        if (format.bottomMargin() != 0)
            m_out += Word("sa", Twips(format.bottomMargin()));
        // With \slmult1 the value is in 240ths of a single line, so 150% becomes 360; 100% is what
        // \pard resets to and needs no word. With \slmult0 it is in twips, and the sign makes the
        // difference: positive is a minimum, negative an exact height.
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (format.lineHeight() != 100)
                m_out += Word("sl", std::lround(format.lineHeight() * 240 / 100)) + QStringLiteral("\\slmult1");
            break;
        case QTextBlockFormat::MinimumHeight:
            m_out += Word("sl", Twips(format.lineHeight())) + QStringLiteral("\\slmult0");
            break;
        case QTextBlockFormat::FixedHeight:
            m_out += Word("sl", -Twips(format.lineHeight())) + QStringLiteral("\\slmult0");
            break;
        default: break;
        }
        // The alignment word applies to the \tx after it, so it has to come first; a left tab has
        // none.
        for (const QTextOption::Tab& tab : format.tabPositions()) {
            if (tab.type == QTextOption::RightTab)
                m_out += QStringLiteral("\\tqr");
            else if (tab.type == QTextOption::CenterTab)
                m_out += QStringLiteral("\\tqc");
            else if (tab.type == QTextOption::DelimiterTab)
                m_out += QStringLiteral("\\tqdec");
            m_out += Word("tx", Twips(tab.position));
        }
        if (format.nonBreakableLines())
            m_out += QStringLiteral("\\keep");
        if (const int shading = ColorIndex(BrushColor(format.background())))
            m_out += Word("cbpat", shading);
        // A horizontal rule takes precedence: its block gets just this bottom border, and border
        // properties of its own are passed over.
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            m_out += QStringLiteral("\\brdrb\\brdrs\\brdrw15\\brsp20");
        } else if (const int sides = format.property(LetterFormat::BorderSides).toInt()) {
            const int width =
                format.hasProperty(LetterFormat::BorderWidth) ? format.property(LetterFormat::BorderWidth).toInt() : 15;
            const int spacing = format.property(LetterFormat::BorderSpacing).toInt();
            const int color = ColorIndex(format.property(LetterFormat::BorderColor).value<QColor>());
            for (const auto& [side, word] : {std::pair{BorderTop, "brdrt"},
                                             {BorderLeft, "brdrl"},
                                             {BorderBottom, "brdrb"},
                                             {BorderRight, "brdrr"}}) {
                if (!(sides & side))
                    continue;
                m_out += u'\\' + QLatin1String(word) + QStringLiteral("\\brdrs") + Word("brdrw", width) +
                         Word("brsp", spacing);
                if (color)
                    m_out += Word("brdrcf", color);
            }
        }
        // The paragraph mark's own character format, which sets the height of an empty line.
        m_out += CharacterWords(block.charFormat()) + u' ';
        // The label as plain text, for readers that do not number lists themselves; others skip
        // \listtext and build the label from \ls and \ilvl. A counted label comes from the list,
        // so it shows the item's actual number.
        if (list) {
            const QTextListFormat::Style style = list->format().style();
            m_out += NumberingOf(style) == 23
                         ? QStringLiteral("{\\listtext %1\\tab}").arg(BulletOf(style))
                         : QStringLiteral("{\\listtext %1\\tab}").arg(Escape(list->itemText(block)));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it)
            WriteFragment(it.fragment());
        // A field may run on over \par but not over the end of a cell, so it is closed before
        // \cell.
        if (inTable && lastInCell) {
            CloseField();
            m_out += QStringLiteral("\\cell\n");
        } else {
            m_out += QStringLiteral("\\par\n");
        }
    }

    // --- Runs -------------------------------------------------------------------------------------------------------

    QString CharacterWords(const QTextCharFormat& format)
    {
        QString words = Word("f", FontIndex(FamilyOf(format)));
        double size = format.fontPointSize();
        if (size <= 0)
            size = m_document->defaultFont().pointSizeF();
        if (size <= 0)
            size = 12;
        words += Word("fs", std::lround(size * 2));
        if (format.fontWeight() >= QFont::DemiBold)
            words += QStringLiteral("\\b");
        if (format.fontItalic())
            words += QStringLiteral("\\i");
        if (format.fontUnderline())
            words += QStringLiteral("\\ul");
        if (format.fontStrikeOut())
            words += QStringLiteral("\\strike");
        if (format.fontCapitalization() == QFont::AllUppercase)
            words += QStringLiteral("\\caps");
        else if (format.fontCapitalization() == QFont::SmallCaps)
            words += QStringLiteral("\\scaps");
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            words += QStringLiteral("\\super");
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            words += QStringLiteral("\\sub");
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            if (const int color = ColorIndex(BrushColor(format.foreground())))
                words += Word("cf", color);
        // Word takes a run's shading from \chcbpat and ignores \cb, which other readers know, so
        // both are written.
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            if (const int color = ColorIndex(BrushColor(format.background())))
                words += Word("chcbpat", color) + Word("cb", color);
        return words;
    }

    // Decides by the kind of characters in the fragment. Markers come first, since they are
    // placeholder characters and must not reach the text path; a marker without a partner is
    // passed over here.
    void WriteFragment(const QTextFragment& fragment)
    {
        const QTextCharFormat format = fragment.charFormat();
        const QString text = fragment.text();
        if (format.objectType() == LetterFormat::FieldStartObject) {
            for (int i = 0; i < fragment.length(); ++i)
                if (m_pairedMarkers.contains(fragment.position() + i))
                    OpenField(format.property(LetterFormat::MergeFieldName).toString());
            return;
        }
        if (format.objectType() == LetterFormat::FieldEndObject) {
            for (int i = 0; i < fragment.length(); ++i)
                if (m_pairedMarkers.contains(fragment.position() + i))
                    CloseField();
            return;
        }
        if (format.isImageFormat()) {
            // Equal pictures side by side share one fragment, so one picture is written for each
            // of its characters.
            for (qsizetype i = 0; i < text.size(); ++i)
                WritePicture(format.toImageFormat());
            return;
        }
        QString run = text;
        // Placeholders of other objects are removed, and a run that held nothing else leaves no
        // empty group behind.
        run.remove(kObject);
        if (run.isEmpty())
            return;
        const QString group = QStringLiteral("{\\plain") + CharacterWords(format) + u' ' + Escape(run) + u'}';
        // Two layers of escaping, in this order: Quoted for the field code, then Escape for RTF.
        // The reader undoes RTF first. A single backslash in the target thus ends up as four in
        // the output.
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            m_out += QStringLiteral("{\\field{\\*\\fldinst HYPERLINK ") + Escape(Quoted(format.anchorHref())) +
                     QStringLiteral("}{\\fldrslt ") + group + QStringLiteral("}}");
        } else {
            m_out += group;
        }
    }

    /// A field code's argument: in quotes, a backslash or a quote inside escaped by a backslash.
    static QString Quoted(QString value)
    {
        // Backslashes must be doubled before quotes are escaped; the other way round, the
        // backslash added for a quote would be doubled too, and the quote would end the argument
        // early.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return u'"' + value + u'"';
    }

    // Leaves the result group open: the runs that follow go into it until CloseField. Fields do
    // not nest, so one still open is closed first.
    void OpenField(const QString& name)
    {
        CloseField();
        m_out += QStringLiteral("{\\field{\\*\\fldinst MERGEFIELD ") + Escape(Quoted(name)) +
                 QStringLiteral(" \\\\* MERGEFORMAT }{\\fldrslt ");
        m_fieldOpen = true;
    }

    void CloseField()
    {
        if (!m_fieldOpen)
            return;
        // One brace ends the result, the other the field. Several places may ask for this, so the
        // flag makes a repeated call do nothing.
        m_out += QStringLiteral("}}");
        m_fieldOpen = false;
    }

    // --- Pictures ---------------------------------------------------------------------------------------------------

    void WritePicture(const QTextImageFormat& format)
    {
        QString kind;
        QByteArray data;
        QSize pixels;
        if (format.hasProperty(LetterFormat::PictureMetafile)) {
            data = format.property(LetterFormat::PictureMetafile).toByteArray();
            kind = format.property(LetterFormat::PictureMetafileKind).toString();
        } else {
            const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(format.name()));
            QImage image;
            if (resource.userType() == QMetaType::QByteArray) {
                data = resource.toByteArray();
                // PNG and JPEG are told by their first bytes and passed on as they are, without a
                // loss from encoding again; just their size is read. Data in another format is
                // decoded and stored as PNG below.
                if (data.startsWith("\x89PNG"))
                    kind = "pngblip";
                else if (data.startsWith("\xFF\xD8"))
                    kind = "jpegblip";
                else
                    image = QImage::fromData(data);
                if (!kind.isEmpty()) {
                    QBuffer buffer(&data);
                    buffer.open(QIODevice::ReadOnly);
                    pixels = QImageReader(&buffer).size();
                }
            } else if (resource.userType() == QMetaType::QImage) {
                image = resource.value<QImage>();
            } else if (resource.userType() == QMetaType::QPixmap) {
                image = resource.value<QPixmap>().toImage();
            }
            if (kind.isEmpty()) {
                if (image.isNull())
                    return;
                data.clear();
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                kind = "pngblip";
                pixels = image.size();
            }
        }
        if (data.isEmpty())
            return;
        // A missing side follows from the other by the picture's proportions: 800 by 600 pixels
        // with a width of 400 gets a height of 300. With both missing, the width becomes 800
        // first, and the height then works out at 600.
        double width = format.width();
        double height = format.height();
        if (width <= 0 && pixels.isValid())
            width = height > 0 && pixels.height() > 0 ? height * pixels.width() / pixels.height() : pixels.width();
        if (height <= 0 && pixels.isValid())
            height = pixels.width() > 0 ? width * pixels.height() / pixels.width() : pixels.height();
        const int goalWidth = std::max(1, Twips(width));
        const int goalHeight = std::max(1, Twips(height));
        QString pict = QStringLiteral("{\\pict\\") + kind;
        if (pixels.isValid())
            pict += Word("picw", pixels.width()) + Word("pich", pixels.height());
        else  // A metafile's size, in hundredths of a millimetre.
            pict += Word("picw", std::lround(goalWidth * 2540.0 / 1440)) +
                    Word("pich", std::lround(goalHeight * 2540.0 / 1440));
        // The line break before the data ends the last control word; without it, a first digit of
        // the hex data would be read as part of \pichgoal's number.
        pict += Word("picwgoal", goalWidth) + Word("pichgoal", goalHeight) + u'\n' + Hex(data) + u'}';

        // A linked picture keeps the name of its file in a field round it, as word processors write it.
        const QString link = format.property(LetterFormat::ObjectLinkName).toString();
        // The picture's data still goes into the field's result, so a reader that cannot reach the
        // file has something to show.
        if (!link.isEmpty())
            m_out += QStringLiteral("{\\field{\\*\\fldinst INCLUDEPICTURE ") + Escape(Quoted(link)) +
                     QStringLiteral(" \\\\d }{\\fldrslt ");
        WritePlacedPicture(format, pict, goalWidth, goalHeight);
        if (!link.isEmpty())
            m_out += QStringLiteral("}}");
    }

    // Writes the finished \pict group either in the line of text, as it is, or as a property of a
    // shape with its own frame and wrap.
    void WritePlacedPicture(const QTextImageFormat& format, const QString& pict, int goalWidth, int goalHeight)
    {
        const auto position = static_cast<ObjectPosition>(format.property(LetterFormat::ObjectPositionMode).toInt());
        if (position == ObjectPosition::InText) {
            m_out += pict;
            return;
        }
        const auto wrap = static_cast<ObjectWrap>(format.property(LetterFormat::ObjectWrapMode).toInt());
        const int x = format.property(LetterFormat::ObjectOffsetX).toInt();
        const int y = format.property(LetterFormat::ObjectOffsetY).toInt();
        const bool onPage = position == ObjectPosition::Page;
        int shapeWrap = 2;
        if (wrap == ObjectWrap::NoWrap)
            shapeWrap = 3;
        else if (wrap == ObjectWrap::BesideText)
            shapeWrap = 1;
        // The frame is given by its edges, so the size is added to the offset: offsets 100 and 200
        // with a size of 3000 by 1500 give right 3100 and bottom 1700. The \shp words must precede
        // the {\sp} properties, and the four closing braces end the value, the property, \shpinst
        // and \shp.
        m_out +=
            QStringLiteral("{\\shp{\\*\\shpinst") + Word("shpleft", x) + Word("shptop", y) +
            Word("shpright", x + goalWidth) + Word("shpbottom", y + goalHeight) + QStringLiteral("\\shpfhdr0") +
            QString(onPage ? QStringLiteral("\\shpbxpage\\shpbypage") : QStringLiteral("\\shpbxcolumn\\shpbypara")) +
            Word("shpwr", shapeWrap) + QStringLiteral("\\shpwrk0") +
            Word("shpfblwtxt", wrap == ObjectWrap::NoWrap ? 1 : 0) + QStringLiteral("\\shpz0") +
            QString(format.property(LetterFormat::ObjectFixed).toBool() ? QStringLiteral("\\shplockanchor")
                                                                        : QStringLiteral("")) +
            QStringLiteral("\n{\\sp{\\sn shapeType}{\\sv 75}}") +
            QString(wrap == ObjectWrap::NoWrap ? QStringLiteral("{\\sp{\\sn fBehindDocument}{\\sv 1}}")
                                               : QStringLiteral("")) +
            QStringLiteral("{\\sp{\\sn pib}{\\sv ") + pict + QStringLiteral("}}}}");
    }

    const LetterDocument& m_letter;
    // Null until WriteDocument sets it.
    const QTextDocument* m_document = nullptr;
    QString m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    // Entry i is colour number i + 1 in the text.
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QStringList m_styles;
    QHash<QTextList*, int> m_lists;
    // The style of list number n is at n - 1; m_lists holds the numbers.
    QList<QTextListFormat::Style> m_listOrder;
    // Positions are valid only for the document being written, so the set is replaced for each
    // one.
    QSet<int> m_pairedMarkers;
    bool m_fieldOpen = false;
    bool m_firstBlock = true;
};

}  // namespace

QString WriteRtf(const LetterDocument& letter)
{
    return RtfWriter(letter).Write();
}
