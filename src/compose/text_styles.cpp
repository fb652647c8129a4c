/*
 * Keeps a sheet of named paragraph and character formats, turns it into INI text and back, and
 * applies a style to the paragraphs that a cursor touches. It all rests on formats holding just
 * the properties that were set: WriteStyle leaves out the keys of absent properties, ReadStyle
 * leaves unset what the text does not give, and Effective can then lay a named style over the
 * default one. ApplyTextStyle works from Effective, and uses the style name stored in a paragraph
 * to take the former style's text properties away before the new ones go on.
 */
#include "compose/text_styles.h"

#include "compose/letter_document.h"
#include "foundation/ini_file.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The documents' lengths are in pixels at 96 dpi.
constexpr qreal kTwipsPerUnit = LetterFormat::TwipsPerPixel;
// Sizes outside this are a damaged file, not a style anyone made.
constexpr int kLargestSize = 160000;
constexpr int kLargestTwips = 31680;  // 22 inches

struct Alignment {
    const char* Name;
    Qt::Alignment Value;
};
constexpr Alignment kAlignments[] = {
    {"Left", Qt::AlignLeft}, {"Center", Qt::AlignHCenter}, {"Right", Qt::AlignRight}, {"Justify", Qt::AlignJustify}};

/// The paragraph measures kept in twips, with their block-format property.
struct Measure {
    const char* Key;
    int Property;
};
// ReadStyle and WriteStyle both walk this table, so a row added here is read and written alike.
constexpr Measure kMeasures[] = {{"LeftIndent", QTextFormat::BlockLeftMargin},
                                 {"RightIndent", QTextFormat::BlockRightMargin},
                                 {"FirstIndent", QTextFormat::TextIndent},
                                 {"SpaceBefore", QTextFormat::BlockTopMargin},
                                 {"SpaceAfter", QTextFormat::BlockBottomMargin}};

struct Flag {
    const char* Key;
    int Property;
};
constexpr Flag kFlags[] = {{"Italic", QTextFormat::FontItalic},
                           {"Underline", QTextFormat::TextUnderlineStyle},
                           {"Strikeout", QTextFormat::FontStrikeOut}};

// The sides combine as bits in one integer. WriteStyle follows the order of this table, so all
// four sides are written as "LTRB".
constexpr struct {
    char Letter;
    int Side;
} kSides[] = {{'L', BorderLeft}, {'T', BorderTop}, {'R', BorderRight}, {'B', BorderBottom}};

/// The paragraph properties that a style governs.
constexpr int kParagraphProperties[] = {
    QTextFormat::BlockAlignment, QTextFormat::BlockLeftMargin, QTextFormat::BlockRightMargin,
    QTextFormat::TextIndent,     QTextFormat::BlockTopMargin,  QTextFormat::BlockBottomMargin,
    QTextFormat::LineHeight,     QTextFormat::LineHeightType,  LetterFormat::BorderSides,
    LetterFormat::BorderWidth,   LetterFormat::BorderColor,    LetterFormat::BorderSpacing};

// Leaves value untouched when the text is neither form, so a caller's preset stays: a style
// without a readable Default key keeps IsDefault false.
bool ReadBool(const QString& text, bool& value)
{
    if (text.compare("True", Qt::CaseInsensitive) == 0 || text == "1") {
        value = true;
        return true;
    }
    if (text.compare("False", Qt::CaseInsensitive) == 0 || text == "0") {
        value = false;
        return true;
    }
    return false;
}

// Both limits are allowed values. Empty text, "12.5" and numbers out of range all fail and leave
// value as it was, so a caller may use it only after a true result.
bool ReadInt(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

QColor ReadColor(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Just "#" with six more characters goes on to fromString, which would otherwise take colour
    // names such as "red" and the short form "#abc" too. The invalid colour returned here tells
    // callers to leave the property unset.
    if (trimmed.size() != 7 || !trimmed.startsWith(u'#'))
        return {};
    return QColor::fromString(trimmed);
}

/// A style name as a section name: brackets and line ends would end the section's line, and no name holds control
/// characters.
QString SectionName(const QString& name)
{
    QString safe;
    for (const QChar c : name)
        if (c != u'[' && c != u']' && c.unicode() >= 0x20)
            safe += c;
    // Trimmed after the filter, since dropping brackets can bare spaces: "[ Title ]" becomes
    // "Title".
    return safe.trimmed();
}

/// A font family as the file holds it; one with control characters is damage and counts as none.
QString FontName(const QString& family)
{
    const QString trimmed = family.trimmed();
    for (const QChar c : trimmed)
        if (c.unicode() < 0x20)
            return {};
    return trimmed;
}

// Builds a style from one section. A key with an unreadable value is passed over by itself and the
// rest of the section still counts.
TextStyle ReadStyle(const IniFile& ini, const QString& section)
{
    TextStyle style;
    style.Name = section;
    const auto value = [&](const char* key) { return ini.ReadString(section, QString::fromLatin1(key)); };
    const auto has = [&](const char* key) { return ini.ValueExists(section, QString::fromLatin1(key)); };
    // Scratch values shared by the reads below; each is used only right after its read has
    // succeeded.
    bool flag = false;
    int number = 0;

    ReadBool(value("Default"), style.IsDefault);
    if (const QString font = FontName(value("Font")); !font.isEmpty())
        style.Character.setFontFamilies({font});
    if (ReadInt(value("Size"), 1, kLargestSize, number))
        style.Character.setFontPointSize(StyleSizeToPoints(number));
    if (has("Bold") && ReadBool(value("Bold"), flag))
        style.Character.setFontWeight(flag ? QFont::Bold : QFont::Normal);
    for (const Flag& f : kFlags)
        if (has(f.Key) && ReadBool(value(f.Key), flag)) {
            // Underline is held as an underline style and not as a bool, so it needs its own
            // setter. False is stored as NoUnderline rather than left out, which lets a style
            // switch off the default style's underline.
            if (f.Property == QTextFormat::TextUnderlineStyle)
                style.Character.setUnderlineStyle(flag ? QTextCharFormat::SingleUnderline
                                                       : QTextCharFormat::NoUnderline);
            else
                style.Character.setProperty(f.Property, flag);
        }
    if (const QColor color = ReadColor(value("Color")); color.isValid())
        style.Character.setForeground(color);
    if (const QColor color = ReadColor(value("Highlight")); color.isValid())
        style.Character.setBackground(color);

    for (const Alignment& a : kAlignments)
        if (value("Alignment").trimmed().compare(QLatin1String(a.Name), Qt::CaseInsensitive) == 0)
            style.Paragraph.setAlignment(a.Value);
    // Negative values are allowed, as a hanging first line needs one. At 96 dpi, 720 twips (half
    // an inch) become 48 pixels; the division is in qreal, so fractions of a pixel are kept.
    for (const Measure& m : kMeasures)
        if (ReadInt(value(m.Key), -kLargestTwips, kLargestTwips, number))
            style.Paragraph.setProperty(m.Property, number / kTwipsPerUnit);
    // The value is per cent: 150 is one and a half lines. Outside 50 to 500 the line height stays
    // unset.
    if (ReadInt(value("LineHeight"), 50, 500, number))
        style.Paragraph.setLineHeight(number, QTextBlockFormat::ProportionalHeight);
    // The key's presence counts, not its letters: a Borders key that names no side stores 0, which
    // overrides the default style's borders in Effective. Width, spacing and colour are read only
    // beside it, and the first two stay in twips, unlike the measures above.
    if (has("Borders")) {
        int sides = 0;
        for (const QChar c : value("Borders").toUpper())
            for (const auto& side : kSides)
                if (c == QLatin1Char(side.Letter))
                    sides |= side.Side;
        style.Paragraph.setProperty(LetterFormat::BorderSides, sides);
        if (ReadInt(value("BorderWidth"), 0, 1440, number))
            style.Paragraph.setProperty(LetterFormat::BorderWidth, number);
        if (ReadInt(value("BorderSpacing"), 0, 1440, number))
            style.Paragraph.setProperty(LetterFormat::BorderSpacing, number);
        if (const QColor color = ReadColor(value("BorderColor")); color.isValid())
            style.Paragraph.setProperty(LetterFormat::BorderColor, color);
    }
    return style;
}

// The reverse of ReadStyle, key for key. The style's name must leave something after SectionName,
// which ToText checks before it calls.
void WriteStyle(IniFile& ini, const TextStyle& style)
{
    const QString section = SectionName(style.Name);
    const auto put = [&](const char* key, const QString& value) {
        ini.WriteString(section, QString::fromLatin1(key), value);
    };
    const auto boolText = [](bool value) { return QString(value ? "True" : "False"); };
    const QTextCharFormat& c = style.Character;
    const QTextBlockFormat& p = style.Paragraph;

    // A section needs one key to be written at all.
    put("Default", boolText(style.IsDefault));
    // Only the first family is written, as ReadStyle sets just one.
    if (const QStringList families = c.fontFamilies().toStringList();
        !families.isEmpty() && !FontName(families.first()).isEmpty())
        put("Font", FontName(families.first()));
    if (c.hasProperty(QTextFormat::FontPointSize))
        put("Size", QString::number(PointsToStyleSize(c.fontPointSize())));
    // The file knows only bold or not, so other weights are rounded to these two: DemiBold is
    // written as True and comes back as Bold, Light as False and comes back as Normal.
    if (c.hasProperty(QTextFormat::FontWeight))
        put("Bold", boolText(c.fontWeight() >= QFont::DemiBold));
    for (const Flag& f : kFlags)
        if (c.hasProperty(f.Property))
            put(f.Key, boolText(f.Property == QTextFormat::TextUnderlineStyle
                                    ? c.underlineStyle() != QTextCharFormat::NoUnderline
                                    : c.boolProperty(f.Property)));
    if (c.hasProperty(QTextFormat::ForegroundBrush))
        put("Color", c.foreground().color().name());
    if (c.hasProperty(QTextFormat::BackgroundBrush))
        put("Highlight", c.background().color().name());

    // The mask drops the vertical bits, which would otherwise make the comparison with a plain
    // horizontal value fail.
    if (p.hasProperty(QTextFormat::BlockAlignment))
        for (const Alignment& a : kAlignments)
            if ((p.alignment() & Qt::AlignHorizontal_Mask) == a.Value)
                put("Alignment", QString::fromLatin1(a.Name));
    // Rounding undoes the small error of the division in ReadStyle, so a measure read from a file
    // is written back as the same whole number.
    for (const Measure& m : kMeasures)
        if (p.hasProperty(m.Property))
            put(m.Key, QString::number(qRound(p.doubleProperty(m.Property) * kTwipsPerUnit)));
    // Fixed and minimum line heights are not percentages and have no key, so they are left out.
    if (p.hasProperty(QTextFormat::LineHeight) && p.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        put("LineHeight", QString::number(qRound(p.lineHeight())));
    // Written even when no side is set, because ReadStyle heeds the other border keys only where
    // Borders exists.
    if (p.hasProperty(LetterFormat::BorderSides)) {
        QString sides;
        for (const auto& side : kSides)
            if (p.intProperty(LetterFormat::BorderSides) & side.Side)
                sides += QLatin1Char(side.Letter);
        put("Borders", sides);
        if (p.hasProperty(LetterFormat::BorderWidth))
            put("BorderWidth", QString::number(p.intProperty(LetterFormat::BorderWidth)));
        if (p.hasProperty(LetterFormat::BorderSpacing))
            put("BorderSpacing", QString::number(p.intProperty(LetterFormat::BorderSpacing)));
        if (p.hasProperty(LetterFormat::BorderColor))
            put("BorderColor", p.colorProperty(LetterFormat::BorderColor).name());
    }
}

}  // namespace

// The pointer leads into Styles, so adding, removing or reordering styles can make it invalid.
TextStyle* TextStyleSheet::Find(const QString& name)
{
    for (TextStyle& style : Styles)
        if (style.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &style;
    return nullptr;
}

const TextStyle* TextStyleSheet::Find(const QString& name) const
{
    // The other overload changes nothing itself; the cast only lends its loop to const callers.
    return const_cast<TextStyleSheet*>(this)->Find(name);
}

// When several styles are marked, the first in sheet order counts.
const TextStyle* TextStyleSheet::Default() const
{
    for (const TextStyle& style : Styles)
        if (style.IsDefault)
            return &style;
    return nullptr;
}

// A replaced style keeps its place in the order but takes the new spelling of its name. The
// default marks of the other styles are not touched, so putting in a style marked default does not
// unmark the former one.
void TextStyleSheet::Put(const TextStyle& style)
{
    if (TextStyle* existing = Find(style.Name))
        *existing = style;
    else
        Styles.append(style);
}

bool TextStyleSheet::Remove(const QString& name)
{
    for (qsizetype i = 0; i < Styles.size(); ++i)
        if (Styles[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            // Returns at once, so the loop never goes on over the shortened list.
            Styles.removeAt(i);
            return true;
        }
    return false;
}

bool TextStyleSheet::Load(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Reached only once the file is open; until then Styles has not been touched.
    FromText(file.readAll());
    return true;
}

bool TextStyleSheet::Save(const QString& fileName, QString* error) const
{
    // QSaveFile writes to a temporary file and puts it in place of the old one in commit(). The
    // steps are chained, so a failure in open or write means that commit is not reached and the
    // old file stays.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToText()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray TextStyleSheet::ToText() const
{
    IniFile ini;
    // A style whose name has nothing left after SectionName cannot head a section and is skipped.
    for (const TextStyle& style : Styles)
        if (!SectionName(style.Name).isEmpty())
            WriteStyle(ini, style);
    return ini.ToText();
}

void TextStyleSheet::FromText(QByteArrayView text)
{
    IniFile ini;
    ini.SetText(text);
    Styles.clear();
    // Takes only sections whose name SectionName would leave as it is, so that ToText writes them
    // under the same name again. Of names that differ only in case the first wins, since Find sees
    // the styles already added.
    for (const QString& section : ini.ReadSections())
        if (!SectionName(section).isEmpty() && SectionName(section) == section && !Find(section))
            Styles.append(ReadStyle(ini, section));
}

void TextStyleSheet::MakeNormalDefault()
{
    TextStyle* normal = Find(kNormalStyle);
    if (!normal) {
        TextStyle style;
        style.Name = kNormalStyle;
        style.Character.setFontFamilies({QStringLiteral("Arial")});
        style.Character.setFontPointSize(StyleSizeToPoints(1000));
        // Normal goes to the front of the sheet. The pointer is taken after the insertion, because
        // prepend may move the list's elements.
        Styles.prepend(style);
        normal = &Styles.first();
    }
    // Clears every mark, Normal's too, before setting the one, so exactly one default remains.
    for (TextStyle& style : Styles)
        style.IsDefault = false;
    normal->IsDefault = true;
}

// With a default of Arial 10 pt and a heading that sets only 16 pt and bold, the result is Arial
// 16 pt bold. An unknown name gives empty formats, and without a default style the named one
// stands alone.
TextStyle TextStyleSheet::Effective(const QString& name) const
{
    TextStyle effective;
    const TextStyle* style = Find(name);
    if (!style)
        return effective;
    if (const TextStyle* base = Default(); base && base != style) {
        effective.Paragraph = base->Paragraph;
        effective.Character = base->Character;
    }
    effective.Name = style->Name;
    effective.IsDefault = style->IsDefault;
    effective.Paragraph.merge(style->Paragraph);
    effective.Character.merge(style->Character);
    return effective;
}

bool ApplyTextStyle(QTextCursor& cursor, const TextStyleSheet& sheet, const QString& name)
{
    // Needed before Effective, whose empty result for an unknown name would strip the paragraphs
    // of their layout.
    if (!sheet.Find(name))
        return false;
    const TextStyle style = sheet.Effective(name);
    const int start = qMin(cursor.position(), cursor.anchor());
    const int end = qMax(cursor.position(), cursor.anchor());
    QTextCursor edit(cursor);
    // The edit block belongs to the document, so the changes made through the other cursors below
    // fall into the same undo step.
    edit.beginEditBlock();
    // Since the end counts as touched, a selection that stops right at the start of a paragraph
    // takes in that paragraph too.
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        // What the paragraph's former style set of its text goes with that style.
        const TextStyle former = sheet.Effective(block.blockFormat().stringProperty(LetterFormat::StyleName));
        // Empty when the paragraph has no style name or the sheet no longer knows it; then nothing
        // is cleared and the new style just goes over the text.
        const QList<int> formerCharacter = former.Character.properties().keys();
        // The runs are gathered before any is changed, because setting a format can split or join
        // the fragments that the iterator walks.
        QList<QPair<int, QTextCharFormat>> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            for (const int property : formerCharacter)
                format.clearProperty(property);
            format.merge(style.Character);
            runs.append({it.fragment().position(), format});
        }
        QTextCursor paragraph(block);
        for (qsizetype i = 0; i < runs.size(); ++i) {
            // A run ends where the next begins; the last ends before the paragraph separator,
            // which length() counts. In a block at 10 with length 6 and runs at 10 and 13, the
            // ranges are 10 to 13 and 13 to 15.
            const int runEnd = i + 1 < runs.size() ? runs[i + 1].first : block.position() + block.length() - 1;
            paragraph.setPosition(runs[i].first);
            paragraph.setPosition(runEnd, QTextCursor::KeepAnchor);
            paragraph.setCharFormat(runs[i].second);
        }
        // The block's own character format is what text typed into an empty paragraph takes, so a
        // paragraph without runs needs this step to show the style.
        QTextCharFormat blockCharacter = block.charFormat();
        for (const int property : formerCharacter)
            blockCharacter.clearProperty(property);
        blockCharacter.merge(style.Character);
        paragraph.setPosition(block.position());
        paragraph.setBlockCharFormat(blockCharacter);

        // The paragraph takes the style's layout whole: what it does not set is the plain paragraph's.
        QTextBlockFormat format = block.blockFormat();
        // Properties outside this list stay in the block's format, since it starts as a copy of
        // the present one.
        for (const int property : kParagraphProperties)
            format.clearProperty(property);
        format.merge(style.Paragraph);
        // Stores the sheet's spelling of the name, which may differ in case from the one passed
        // in.
        format.setProperty(LetterFormat::StyleName, style.Name);
        paragraph.setBlockFormat(format);
    }
    // Without a selection this sets only the format for the next typing. With one, setCharFormat
    // would give all the selected text a single format and undo what the runs kept.
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = cursor.charFormat();
        typing.merge(style.Character);
        cursor.setCharFormat(typing);
    }
    edit.endEditBlock();
    return true;
}

// Read from the paragraph alone, so it can name a style that the sheet no longer has.
QString ParagraphStyleName(const QTextCursor& cursor)
{
    return cursor.blockFormat().stringProperty(LetterFormat::StyleName);
}
