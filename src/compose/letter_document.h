#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>

#include <functional>
#include <memory>

class QTextCursor;

// A printed letter or label as the letter editor holds it: the body, the page it is laid out on, and the header and
// footer printed on every page. The body is a QTextDocument, so the editor edits it directly; what QTextDocument has
// no place for (merge fields, placed pictures, paragraph borders, named styles) rides on format properties below,
// which the RTF reader and writer (compose/rtf_format.h), the page layout (compose/letter_pages.h) and the editor
// all read.
//
// A merge field is a run framed by two markers: an object character (U+FFFC) of the field-start object type before
// its text and one of the field-end type after it, both carrying the field's name, and the text between them carrying
// the name as well. The markers keep an emptied field in place, so that the next recipient's merge fills it again;
// they take no room on the page. A new field shows its name as its text.

/// The page, in twips (1/1440 inch).
struct LetterPageSetup {
    int PaperWidth = 11906;  ///< A4.
    int PaperHeight = 16838;
    int MarginLeft = 1440;
    int MarginRight = 1440;
    int MarginTop = 1440;
    int MarginBottom = 1440;
    int HeaderDistance = 720;  ///< From the paper's top edge to the header.
    int FooterDistance = 720;  ///< From the paper's bottom edge to the footer's end.
    QColor PaperColor;         ///< Invalid: white.

    bool operator==(const LetterPageSetup&) const = default;
};

namespace LetterFormat {
/// Lengths in the documents' formats (indents, spacing, picture and column sizes) are in QTextDocument's units,
/// pixels at 96 dpi, which its layout scales to the device it paints on: 15 twips each.
inline constexpr double TwipsPerPixel = 15.0;

/// Object types of the two markers of a merge field (QTextCharFormat::objectType()).
inline constexpr int FieldStartObject = QTextFormat::UserObject + 1;
inline constexpr int FieldEndObject = QTextFormat::UserObject + 2;

/// QString on both markers of a merge field and on every character of its text.
inline constexpr int MergeFieldName = QTextFormat::UserProperty + 0x100;

/// On a picture's QTextImageFormat: how it is placed (ObjectPosition, ObjectWrap as int), its offset in twips from
/// the paragraph's or the page's top left corner, and whether it stays where it is put.
inline constexpr int ObjectPositionMode = QTextFormat::UserProperty + 0x110;
inline constexpr int ObjectWrapMode = QTextFormat::UserProperty + 0x111;
inline constexpr int ObjectOffsetX = QTextFormat::UserProperty + 0x112;
inline constexpr int ObjectOffsetY = QTextFormat::UserProperty + 0x113;
inline constexpr int ObjectFixed = QTextFormat::UserProperty + 0x114;
/// QString: the file a linked picture was dropped from; empty for an embedded one.
inline constexpr int ObjectLinkName = QTextFormat::UserProperty + 0x115;
/// QString: the picture's file name when saved beside an HTML file.
inline constexpr int ObjectFileName = QTextFormat::UserProperty + 0x116;
/// A picture that Qt cannot draw (a Windows metafile) is shown as a blank box of its size; these keep its data and
/// its RTF kind ("wmetafile8", "emfblip"), so that saving writes it back as it came.
inline constexpr int PictureMetafile = QTextFormat::UserProperty + 0x117;
inline constexpr int PictureMetafileKind = QTextFormat::UserProperty + 0x118;

/// On a QTextBlockFormat: the paragraph's borders. Sides as BorderSide flags, width in twips, colour, and the
/// distance between border and text in twips.
inline constexpr int BorderSides = QTextFormat::UserProperty + 0x120;
inline constexpr int BorderWidth = QTextFormat::UserProperty + 0x121;
inline constexpr int BorderColor = QTextFormat::UserProperty + 0x122;
inline constexpr int BorderSpacing = QTextFormat::UserProperty + 0x123;

/// QString on a QTextBlockFormat: the named style the paragraph was given.
inline constexpr int StyleName = QTextFormat::UserProperty + 0x130;
}  // namespace LetterFormat

/// Where a picture stands. The values are the editor's picture menu's; keep them.
enum class ObjectPosition { InText = 0, Paragraph = 1, Page = 2 };
/// How text flows round a placed picture. The values are the editor's picture menu's; keep them.
enum class ObjectWrap { BesideText = 0, NoWrap = 3, AroundText = 4 };

enum BorderSide { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8 };

class LetterDocument {
public:
    LetterDocument();
    ~LetterDocument();
    LetterDocument(const LetterDocument&) = delete;
    LetterDocument& operator=(const LetterDocument&) = delete;

    QTextDocument& Body() { return *m_body; }
    const QTextDocument& Body() const { return *m_body; }
    QTextDocument& Header() { return *m_header; }
    const QTextDocument& Header() const { return *m_header; }
    QTextDocument& Footer() { return *m_footer; }
    const QTextDocument& Footer() const { return *m_footer; }
    LetterPageSetup Page;

    /// The file last loaded or saved; empty for a new document.
    QString FileName;

    /// Any of the three documents, or the page, changed since SetModified(false).
    bool IsModified() const;
    void SetModified(bool modified);

    /// Empties the three documents; the page stays.
    void Clear();
    /// The body's text without field markers, trimmed, is empty and it holds no picture and no merge field.
    bool IsEmpty() const;
    /// The body's text without the field markers.
    QString PlainText() const;

    /// The whole letter (page, header, footer, body) as RTF, and back. FromRtf leaves the letter unchanged and
    /// gives the reason when the text cannot be read.
    QString ToRtf() const;
    bool FromRtf(const QString& rtf, QString* error = nullptr);

    /// By the extension: ".rtf", ".htm"/".html", ".txt"; any other is read as RTF when it starts so, else as text.
    /// False with the reason; the letter is then unchanged.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    /// By the extension: ".htm"/".html" writes HTML, giving each picture without a link or file name a file named by
    /// the output path and the pattern "_img%d"; ".txt" plain text; anything else RTF. Written whole or not at all.
    bool SaveToFile(const QString& fileName, QString* error = nullptr);
    void SetHtml(const QString& html);
    void SetPlainText(const QString& text);

    /// Page, header, footer and body of the other letter (the editor's copy into the print control).
    void CopyFrom(const LetterDocument& other);
    /// Adds the other letter's body at the end of this one's, from a paragraph of its own unless this body is empty,
    /// with its pictures (one whose name this body already gives another picture is renamed).
    void AppendBody(const LetterDocument& other);

private:
    bool WriteHtml(const QString& fileName, QByteArray& html, QString* error);

    std::unique_ptr<QTextDocument> m_body;
    std::unique_ptr<QTextDocument> m_header;
    std::unique_ptr<QTextDocument> m_footer;
    LetterPageSetup m_savedPage;
};

/// Adds a picture to the document's resources under a name made from its data, and gives the name for a
/// QTextImageFormat. The resource is the data itself (a PNG or JPEG file's bytes, kept for saving), or the image shown
/// when one is given.
QString AddLetterPicture(QTextDocument& document, const QByteArray& data, const QImage& shown = {});

/// Inserts a merge field at the cursor, showing its name, and leaves the cursor after it.
void InsertMergeField(QTextCursor& cursor, const QString& name);
/// Makes a merge field of every personalization token typed into the text outside the fields, found by the same
/// rule as in a message, so that a typed "%FirstName%" prints merged like an inserted one; a conditional block typed
/// whole into one paragraph becomes one field, as the custom-text command inserts it. The number made.
int MarkTypedMergeFields(QTextDocument& document);
/// The same in the body, the header and the footer.
int MarkTypedMergeFields(LetterDocument& letter);
/// The names of the document's merge fields in document order, repeats included.
QStringList MergeFieldNames(const QTextDocument& document);
/// Replaces each field's text by what the callback gives for its name; the fields stay. Line breaks in a value
/// ("\n", "\r\n") become line breaks inside the paragraph.
void MergeDocument(QTextDocument& document, const std::function<QString(const QString& name)>& textFor);
/// Removes every paragraph that holds a merge field and, apart from the fields, only characters up to the blank.
/// The number removed.
int RemoveEmptyFieldParagraphs(QTextDocument& document);
