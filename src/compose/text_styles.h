#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextCursor;

// The letter editor's named text styles: a style sheet of paragraph and character formats, each under a name, that
// the user applies to paragraphs. A paragraph remembers the style it was given (LetterFormat::StyleName), so that
// the styles list shows it and a changed style can be applied again.
//
// A style sheet file (".vtcss") is UTF-8 text in the INI form, one section a style, in the sheet's order:
//
//     [Normal]
//     Default=True          the style of new paragraphs; one style in a sheet
//     Font=Arial            character: font family
//     Size=1000             character: font size in hundredths of a point (1000 is 10 pt)
//     Bold=True             character: Bold, Italic, Underline, Strikeout (True or False)
//     Color=#1f3864         character: text colour, and Highlight, its background, as #rrggbb
//     Alignment=Left        paragraph: Left, Center, Right or Justify
//     LeftIndent=0          paragraph, in twips: LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter
//     LineHeight=100        paragraph: line height in per cent of single spacing
//     Borders=LTRB          paragraph: the bordered sides, any of L, T, R, B; BorderWidth and BorderSpacing in
//                           twips, BorderColor as #rrggbb
//
// A key that is missing leaves that attribute alone when the style is applied, so that a heading may set only its
// size and weight. Unknown keys and values that cannot be read are ignored.

struct TextStyle {
    QString Name;
    QTextBlockFormat Paragraph;  ///< Only the properties the style sets.
    QTextCharFormat Character;   ///< Only the properties the style sets.
    bool IsDefault = false;
};

class TextStyleSheet {
public:
    QList<TextStyle> Styles;

    /// The style of that name, compared without case; null when there is none.
    TextStyle* Find(const QString& name);
    const TextStyle* Find(const QString& name) const;
    /// The style marked default; null when none is.
    const TextStyle* Default() const;
    /// Adds the style, or replaces the one of its name in its place.
    void Put(const TextStyle& style);
    bool Remove(const QString& name);

    /// Replaces the sheet with the file's styles. False with the reason when the file cannot be read; the sheet is
    /// then unchanged.
    bool Load(const QString& fileName, QString* error = nullptr);
    /// Writes the sheet whole, or leaves the old file as it was. False with the reason.
    bool Save(const QString& fileName, QString* error = nullptr) const;
    /// The file's text, and its reverse (which never fails: what cannot be read is left out).
    QByteArray ToText() const;
    void FromText(QByteArrayView text);

    /// The style as it is applied: the default style's formats with the named style's over them. Empty when the
    /// sheet has no such style.
    TextStyle Effective(const QString& name) const;

    /// Makes "Normal" the one default style, creating it (font Arial, size 1000, that is 10 pt) when the sheet has
    /// none.
    void MakeNormalDefault();
};

inline const QString kNormalStyle = QStringLiteral("Normal");

/// Gives every paragraph that the cursor's selection touches (or the cursor's paragraph) the named style, over the
/// default style: the paragraphs take its paragraph format whole, their text loses what their former style set and
/// takes its character format (other formatting of the text stays), the cursor types on in it, and the paragraphs
/// carry its name. One undo step. False when the sheet has no such style.
bool ApplyTextStyle(QTextCursor& cursor, const TextStyleSheet& sheet, const QString& name);
/// The style name of the cursor's paragraph; empty when it was given none.
QString ParagraphStyleName(const QTextCursor& cursor);

/// The font size of the file's Size key, in points, and back.
inline qreal StyleSizeToPoints(int size)
{
    return size / 100.0;
}
inline int PointsToStyleSize(qreal points)
{
    return qRound(points * 100);
}
