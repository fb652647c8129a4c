/*
 * Holds a letter as three rich-text documents, body, header and footer, with a page setup, and
 * moves it between files, other letters and merged copies. Pictures are named resources of a
 * document, so copying or saving text has to bring them along and keep their names apart. A merge
 * field is a stretch of text between two object characters whose formats mark them as its start
 * and end. MarkTypedMergeFields turns typed tokens into such fields, MergeDocument replaces the
 * text between the markers, and RemoveEmptyFieldParagraphs then uses the markers to find
 * paragraphs left blank. Edits that change the text's length run from the end backwards, since
 * positions are collected first.
 */
#include "compose/letter_document.h"

#include "compose/conditional_text.h"
#include "compose/rtf_format.h"
#include "foundation/text_patterns.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

namespace {

// The one character that stands for a field marker as well as for a picture; only its character
// format tells which it is.
constexpr QChar kObject(QChar::ObjectReplacementCharacter);

// Lays the marker's object type and the field's name over the base format, so that a marker keeps
// the font of the text around it.
QTextCharFormat MarkerFormat(int objectType, const QString& name, const QTextCharFormat& base)
{
    QTextCharFormat format = base;
    format.setObjectType(objectType);
    format.setProperty(LetterFormat::MergeFieldName, name);
    return format;
}

bool IsMarker(const QTextCharFormat& format)
{
    return format.objectType() == LetterFormat::FieldStartObject || format.objectType() == LetterFormat::FieldEndObject;
}

/// A field found in the document: the positions of its two markers.
struct FieldSpan {
    // -1 means that no start marker is waiting for its end.
    int Start = -1;
    int End = -1;
    QString Name;
};

// Pairs each end marker with the latest start marker before it. A start that follows another start
// replaces it, and an end without a start is passed over, so a field with a deleted marker is not
// reported.
QList<FieldSpan> FindFields(const QTextDocument& document)
{
    QList<FieldSpan> fields;
    FieldSpan open;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!IsMarker(format))
                continue;
            const QString text = fragment.text();
            // Neighbouring characters of equal format share one fragment, so a fragment can hold
            // more than one marker and is searched character by character.
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] != kObject)
                    continue;
                const int position = fragment.position() + i;
                if (format.objectType() == LetterFormat::FieldStartObject) {
                    open = {position, -1, format.property(LetterFormat::MergeFieldName).toString()};
                } else if (open.Start >= 0) {
                    open.End = position;
                    fields.append(open);
                    open = {};
                }
            }
        }
    }
    return fields;
}

struct PicturePlace {
    int Position = 0;
    QTextImageFormat Format;
};

/// Every picture of the document, tables and all, in document order.
QList<PicturePlace> Pictures(const QTextDocument& document)
{
    QList<PicturePlace> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            // The same picture set twice side by side is one fragment of length 2; each character
            // becomes a place of its own.
            for (int i = 0; i < fragment.length(); ++i)
                pictures.append({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    return pictures;
}

/// The picture's file as it would be saved: the bytes it came with, or the image it shows as PNG.
QByteArray PictureBytes(const QTextDocument& document, const QTextImageFormat& format)
{
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    // Bytes are handed on unchanged, so that a JPEG is not packed anew. With PictureMetafile set
    // they are not used, and only a resource that is an image or a pixmap yields data, as PNG.
    if (resource.userType() == QMetaType::QByteArray && !format.hasProperty(LetterFormat::PictureMetafile)) {
        // Only a picture: a page read from elsewhere may name any file.
        const QByteArray data = resource.toByteArray();
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader::imageFormat(&buffer).isEmpty() ? QByteArray() : data;
    }
    QImage image;
    if (resource.userType() == QMetaType::QImage)
        image = resource.value<QImage>();
    else if (resource.userType() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    // No usable image: the empty result tells WriteHtml to leave the picture's source alone.
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Goes by the content, not by the picture's name: JPEG data gives "jpg", and data of no known
// format gives "png".
QString PictureExtension(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg")
        return QStringLiteral("jpg");
    return format.isEmpty() ? QStringLiteral("png") : QString::fromLatin1(format);
}

/// Gives the target the source's pictures. A name that the target already uses for another picture is given a new
/// one: the map from the old names to the new.
QHash<QString, QString> CopyPictures(const QTextDocument& from, QTextDocument& to)
{
    QHash<QString, QString> renamed;
    QSet<QString> done;
    for (const PicturePlace& place : Pictures(from)) {
        const QString name = place.Format.name();
        // A picture used several times in the text is one resource and is handled once.
        if (done.contains(name))
            continue;
        done.insert(name);
        const QUrl url(name);
        const QVariant data = from.resource(QTextDocument::ImageResource, url);
        if (!data.isValid())
            continue;
        const QVariant present = to.resource(QTextDocument::ImageResource, url);
        if (!present.isValid()) {
            to.addResource(QTextDocument::ImageResource, url, data);
        } else if (present != data) {
            // The first free name after it, or one that an earlier copy of the same picture took.
            for (int n = 2;; ++n) {
                // If the target's "a.png" is another picture, "a.png#2" is tried, then "a.png#3".
                // Where "a.png#2" already holds the same data it is used again, so appending one
                // letter repeatedly does not pile up copies.
                const QUrl other(QStringLiteral("%1#%2").arg(name).arg(n));
                const QVariant taken = to.resource(QTextDocument::ImageResource, other);
                if (!taken.isValid())
                    to.addResource(QTextDocument::ImageResource, other, data);
                if (!taken.isValid() || taken == data) {
                    renamed.insert(name, other.toString());
                    break;
                }
            }
        }
    }
    return renamed;
}

/// The text of a file: UTF-8, else Windows-1252.
QString DecodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for more input. The error can be asked for only after the conversion to QString
    // has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin(bytes);
}

/// Reads the pictures that an HTML page refers to into the document, so that it holds them when saved elsewhere.
void TakeInHtmlPictures(QTextDocument& document, const QString& folder)
{
    for (const PicturePlace& place : Pictures(document)) {
        const QString name = place.Format.name();
        const QUrl url(name);
        // A data address carries the picture in itself, so there is no file to read.
        if (url.scheme() == u"data")
            continue;
        QString path = url.isLocalFile() ? url.toLocalFile() : name;
        // Relative names are meant from the page's folder, not from the program's current one.
        if (QFileInfo(path).isRelative())
            path = QDir(folder).filePath(path);
        QFile file(path);
        if (!QFileInfo(path).isFile() || file.size() >= 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        // Only a picture becomes the letter's own: a page may name any file.
        const QByteArray data = file.readAll();
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        // Kept under the very address the page uses, so that the text finds the picture without
        // any change to its formats.
        if (!QImageReader::imageFormat(&buffer).isEmpty())
            document.addResource(QTextDocument::ImageResource, url, data);
    }
}

}  // namespace

LetterDocument::LetterDocument()
    : m_body(std::make_unique<QTextDocument>()), m_header(std::make_unique<QTextDocument>()),
      m_footer(std::make_unique<QTextDocument>())
{
}

LetterDocument::~LetterDocument() = default;

// The documents keep their own modified flags; the page setup has none and is compared with the
// copy taken at the last SetModified(false).
bool LetterDocument::IsModified() const
{
    return m_body->isModified() || m_header->isModified() || m_footer->isModified() || !(Page == m_savedPage);
}

void LetterDocument::SetModified(bool modified)
{
    m_body->setModified(modified);
    m_header->setModified(modified);
    m_footer->setModified(modified);
    // A paper width of -1 matches no real page, so the comparison in IsModified reports a change
    // until the letter is next marked as unmodified.
    m_savedPage = modified ? LetterPageSetup{.PaperWidth = -1} : Page;
}

// Empties the texts only: Page and FileName stay as they are.
void LetterDocument::Clear()
{
    m_body->clear();
    m_header->clear();
    m_footer->clear();
}

QString LetterDocument::PlainText() const
{
    QString text = m_body->toPlainText();
    text.remove(kObject);
    // Pictures are object characters too; they count as content in IsEmpty.
    return text;
}

// Field markers are object characters as well, so a letter whose only content is a field with
// blank text is not empty; one that holds nothing but spaces is.
bool LetterDocument::IsEmpty() const
{
    if (!PlainText().trimmed().isEmpty())
        return false;
    return !m_body->toPlainText().contains(kObject);
}

QString LetterDocument::ToRtf() const
{
    return WriteRtf(*this);
}

bool LetterDocument::FromRtf(const QString& rtf, QString* error)
{
    return ReadRtf(rtf, *this, error);
}

void LetterDocument::SetHtml(const QString& html)
{
    Clear();
    m_body->setHtml(html);
}

void LetterDocument::SetPlainText(const QString& text)
{
    Clear();
    m_body->setPlainText(text);
}

// The file name's ending decides the format, and the content is looked at only for endings not
// known here: a .txt file that begins with RTF codes is still read as plain text. FileName and the
// modified state change only when loading succeeds.
bool LetterDocument::LoadFromFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark goes first, because it would otherwise stand as three characters
    // before the opening of an RTF text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A page's pictures are found beside it; nothing else is read from a folder.
    const bool html = suffix == "htm" || suffix == "html";
    if (html) {
        // Set before the HTML, whose relative addresses are resolved against it. The closing slash
        // matters: without it the last folder would count as a file name and be replaced by the
        // picture's name.
        m_body->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + u'/'));
        SetHtml(DecodeText(bytes));
        TakeInHtmlPictures(*m_body, QFileInfo(fileName).absolutePath());
    } else if (suffix == "txt") {
        SetPlainText(DecodeText(bytes));
    } else if (suffix == "rtf" || LooksLikeRtf(QString::fromLatin1(bytes.left(64)))) {
        // RTF is 7-bit text whose other bytes stand for characters of its code page: each byte stays one character.
        if (!FromRtf(QString::fromLatin1(bytes), error))
            return false;
    } else {
        SetPlainText(DecodeText(bytes));
    }
    // An earlier page may have left its folder here, and relative names in the new letter would be
    // looked up there.
    if (!html)
        m_body->setBaseUrl(QUrl());
    FileName = fileName;
    // Comes last, since filling the documents marks them as modified, and the page setup as it now
    // stands becomes the saved one.
    SetModified(false);
    return true;
}

bool LetterDocument::SaveToFile(const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QByteArray bytes;
    if (suffix == "htm" || suffix == "html") {
        if (!WriteHtml(fileName, bytes, error))
            return false;
    } else if (suffix == "txt") {
        bytes = PlainText().toUtf8();
    } else {
        // The counterpart of loading, one byte for each character. toLatin1 cannot keep characters
        // above 255, so the RTF text has to be free of them.
        bytes = ToRtf().toLatin1();
    }
    // The former file stays in place until commit succeeds, and only after that are FileName and
    // the modified state changed.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    FileName = fileName;
    SetModified(false);
    return true;
}

bool LetterDocument::WriteHtml(const QString& fileName, QByteArray& html, QString* error)
{
    // Pictures that came from nowhere get files beside the page, named after it, and keep those names; linked ones
    // and those already given a file are referred to where they are.
    const QFileInfo target(fileName);
    const QString stem = target.completeBaseName();
    const QDir folder = target.absoluteDir();
    int counter = 0;
    // The page is written from a clone, so the markers and picture names in the letter survive. Up
    // to the marker removal only formats change, in either document, so positions found in m_body
    // are valid in the clone too.
    std::unique_ptr<QTextDocument> copy(m_body->clone());
    for (const PicturePlace& place : Pictures(*m_body)) {
        QTextImageFormat format = place.Format;
        QString source = format.property(LetterFormat::ObjectLinkName).toString();
        if (source.isEmpty()) {
            QString name = format.property(LetterFormat::ObjectFileName).toString();
            const QByteArray data = PictureBytes(*m_body, format);
            if (data.isEmpty())
                continue;  // Nothing to write: the page keeps the picture's source as it was.
            if (name.isEmpty()) {
                QString file;
                // Saving "offer.html" gives "offer_img1.png", or "offer_img2.png" if the first
                // name is taken. The counter runs on from picture to picture.
                do
                    file = QStringLiteral("%1_img%2.%3").arg(stem).arg(++counter).arg(PictureExtension(data));
                while (folder.exists(file) && counter < 10000);
                name = file;
                format.setProperty(LetterFormat::ObjectFileName, name);
                // Written into the letter itself, not the clone, so that the next save uses the
                // same file again instead of adding another.
                QTextCursor cursor(m_body.get());
                cursor.setPosition(place.Position);
                cursor.setPosition(place.Position + 1, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
            QSaveFile picture(folder.filePath(name));
            if (!picture.open(QIODevice::WriteOnly) || picture.write(data) != data.size() || !picture.commit()) {
                if (error)
                    *error = picture.errorString();
                return false;
            }
            source = name;
        }
        QTextImageFormat shown = format;
        shown.setName(source);
        QTextCursor cursor(copy.get());
        cursor.setPosition(place.Position);
        cursor.setPosition(place.Position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(shown);
    }
    // The field markers have no place in HTML: the fields' texts stay.
    for (int position = copy->characterCount() - 1; position >= 0; --position) {
        if (copy->characterAt(position) != kObject)
            continue;
        QTextCursor cursor(copy.get());
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        if (IsMarker(cursor.charFormat()))
            cursor.removeSelectedText();
    }
    html = copy->toHtml().toUtf8();
    return true;
}

// The other letter must not be this one, since each document is emptied before its source is read.
// FileName is not taken over.
void LetterDocument::CopyFrom(const LetterDocument& other)
{
    Page = other.Page;
    for (auto [to, from] : {std::pair{m_body.get(), other.m_body.get()},
                            {m_header.get(), other.m_header.get()},
                            {m_footer.get(), other.m_footer.get()}}) {
        to->clear();
        // A fragment carries text and formats but not these document-wide settings; without them
        // text that has no font of its own would look different in the copy.
        to->setDefaultFont(from->defaultFont());
        to->setIndentWidth(from->indentWidth());
        CopyPictures(*from, *to);
        QTextCursor(to).insertFragment(QTextDocumentFragment(from));
    }
}

// Adds the other letter's body only, without its header, footer or page setup, as a new paragraph
// and as one undo step.
void LetterDocument::AppendBody(const LetterDocument& other)
{
    const QHash<QString, QString> renamed = CopyPictures(*other.m_body, *m_body);
    QTextCursor cursor(m_body.get());
    cursor.movePosition(QTextCursor::End);
    // Asked before anything is inserted: an empty body takes the text at once, where a new block
    // would leave a blank paragraph on top.
    const bool empty = m_body->isEmpty();
    cursor.beginEditBlock();
    if (!empty)
        cursor.insertBlock();
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(other.m_body.get()));
    const int end = cursor.position();
    if (!renamed.isEmpty()) {
        for (const PicturePlace& place : Pictures(*m_body)) {
            // Only the inserted stretch is renamed, since older pictures of this body may rightly
            // use the old name. After "Hello" the new block starts at 6, and "World" ends at 11,
            // so places 6 to 10 are looked at.
            if (place.Position < start || place.Position >= end || !renamed.contains(place.Format.name()))
                continue;
            QTextImageFormat format = place.Format;
            format.setName(renamed.value(format.name()));
            QTextCursor picture(m_body.get());
            picture.setPosition(place.Position);
            picture.setPosition(place.Position + 1, QTextCursor::KeepAnchor);
            picture.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

// The name comes from a hash of the data, so adding the same picture twice gives one resource. If
// an image to show is given, it is stored in place of the bytes, though the name still follows the
// bytes. The caller puts the returned name into the text.
QString AddLetterPicture(QTextDocument& document, const QByteArray& data, const QImage& shown)
{
    const QString name =
        QStringLiteral("letter-picture:") + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    if (shown.isNull())
        document.addResource(QTextDocument::ImageResource, QUrl(name), data);
    else
        document.addResource(QTextDocument::ImageResource, QUrl(name), shown);
    return name;
}

void InsertMergeField(QTextCursor& cursor, const QString& name)
{
    // After a picture the cursor's format is the picture's: the field takes only its character format.
    QTextCharFormat base = cursor.charFormat();
    for (const int property : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                               int(QTextFormat::ImageHeight), LetterFormat::ObjectPositionMode,
                               LetterFormat::ObjectWrapMode, LetterFormat::ObjectOffsetX, LetterFormat::ObjectOffsetY,
                               LetterFormat::ObjectFixed, LetterFormat::ObjectLinkName, LetterFormat::ObjectFileName,
                               LetterFormat::PictureMetafile, LetterFormat::PictureMetafileKind})
        base.clearProperty(property);
    // The text between the markers carries the field's name but no object type; this is how other
    // code here tells a field's text from its markers.
    QTextCharFormat textFormat = base;
    textFormat.setProperty(LetterFormat::MergeFieldName, name);
    cursor.beginEditBlock();
    cursor.insertText(QString(kObject), MarkerFormat(LetterFormat::FieldStartObject, name, base));
    cursor.insertText(name, textFormat);
    cursor.insertText(QString(kObject), MarkerFormat(LetterFormat::FieldEndObject, name, base));
    // Text typed next continues in the plain format and not as part of the end marker.
    cursor.setCharFormat(base);
    cursor.endEditBlock();
}

// Works in two passes: it collects the tokens of all paragraphs, then replaces them. Existing
// fields are masked out, so calling it again does not wrap them a second time. Returns the number
// of fields made.
int MarkTypedMergeFields(QTextDocument& document)
{
    struct Typed {
        int Position = 0;
        int Length = 0;
        QString Name;
    };
    QList<Typed> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Fields, their markers and pictures become line ends, which no token crosses.
        QString text = block.text();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(LetterFormat::MergeFieldName) && !format.isImageFormat() &&
                format.objectType() == 0)
                continue;
            const int from = fragment.position() - block.position();
            for (int i = 0; i < fragment.length() && from + i < text.size(); ++i)
                text[from + i] = u'\n';
        }
        // A conditional block typed whole into one paragraph is one field, as the custom-text command inserts it.
        TConditionList conditions;
        // Parses the masked copy, which has the same length as the paragraph, so its offsets plus
        // the block's position are document positions.
        conditions.Parse(text);
        QList<Typed> blocks;
        for (int i = 0; i < conditions.Count(); ++i)
            if (const TCondition& condition = conditions.GetCondition(i); condition.Depth == 0 && !condition.IsElseIf)
                blocks.append({block.position() + int(condition.Start), int(condition.Length),
                               text.mid(condition.Start, condition.Length)});
        const auto inBlock = [&](int position) {
            return std::any_of(blocks.cbegin(), blocks.cend(), [&](const Typed& typed) {
                return position >= typed.Position && position < typed.Position + typed.Length;
            });
        };
        for (auto match = PersonalizationTokenPattern().globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch token = match.next();
            const int position = block.position() + int(token.capturedStart());
            // A token inside a conditional block stays part of that block's text. A block at
            // position 10 with length 20 covers 10 to 29.
            if (!inBlock(position))
                found.append({position, int(token.capturedLength()), token.captured()});
        }
        found += blocks;
    }
    // Blocks were added after the tokens of their paragraph, and replacing from the end needs
    // strict order by position.
    std::sort(found.begin(), found.end(), [](const Typed& a, const Typed& b) { return a.Position < b.Position; });
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that the positions of the tokens before stay true.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        // A cursor reports the format of the character before it, so this reads the token's first
        // character: if that is bold, the whole field becomes bold.
        cursor.setPosition(it->Position + 1);
        const QTextCharFormat format = cursor.charFormat();
        cursor.setPosition(it->Position);
        cursor.setPosition(it->Position + it->Length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setCharFormat(format);
        InsertMergeField(cursor, it->Name);
    }
    cursor.endEditBlock();
    return static_cast<int>(found.size());
}

int MarkTypedMergeFields(LetterDocument& letter)
{
    return MarkTypedMergeFields(letter.Body()) + MarkTypedMergeFields(letter.Header()) +
           MarkTypedMergeFields(letter.Footer());
}

// In document order, with a name repeated as often as its field occurs.
QStringList MergeFieldNames(const QTextDocument& document)
{
    QStringList names;
    for (const FieldSpan& field : FindFields(document))
        names.append(field.Name);
    return names;
}

// Fills each field with the text for its name. The markers and the name stay, so the same document
// can be merged again with other values. textFor is called from the last field to the first.
void MergeDocument(QTextDocument& document, const std::function<QString(const QString& name)>& textFor)
{
    const QList<FieldSpan> fields = FindFields(document);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that the positions of the fields before stay true.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        // Selects only what lies between the markers: with markers at 4 and 10, the characters 5
        // to 9.
        cursor.setPosition(it->Start + 1);
        cursor.setPosition(it->End, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        {
            QTextCursor start(&document);
            // Here the format is that of the start marker, which exists even when an earlier merge
            // left the field empty. Its object type is cleared below, or the value would count as
            // a marker.
            start.setPosition(it->Start + 1);
            format = start.charFormat();
        }
        format.clearProperty(QTextFormat::ObjectType);
        format.setProperty(LetterFormat::MergeFieldName, it->Name);
        cursor.removeSelectedText();
        QString value = textFor(it->Name);
        // The pair goes first; replacing single carriage returns first would turn one line end
        // into two.
        value.replace("\r\n", "\n").replace('\r', '\n');
        // The lines of one value (a postal address) stay one paragraph, so that its spacing comes only round them.
        cursor.insertText(value.replace(u'\n', QChar::LineSeparator), format);
    }
    cursor.endEditBlock();
}

// Meant to follow MergeDocument: before it, a field's text is its own name, which counts as
// content and keeps the paragraph.
int RemoveEmptyFieldParagraphs(QTextDocument& document)
{
    int removed = 0;
    QTextBlock block = document.begin();
    while (block.isValid()) {
        const QTextBlock next = block.next();
        bool hasField = false;
        bool onlyBlanks = true;
        for (auto it = block.begin(); !it.atEnd() && onlyBlanks; ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (IsMarker(format)) {
                hasField = true;
                continue;
            }
            const bool inField = format.hasProperty(LetterFormat::MergeFieldName);
            for (const QChar c : fragment.text())
                if (c.unicode() > 32 && !inField)
                    onlyBlanks = false;
            if (inField)
                for (const QChar c : fragment.text())
                    if (c.unicode() > 32)
                        onlyBlanks = false;
        }
        // A blank paragraph without a field is left alone, as it is ordinary spacing.
        if (hasField && onlyBlanks) {
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            // The paragraph's end goes with its text, otherwise an empty line would remain.
            if (next.isValid())
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            else if (block.previous().isValid()) {
                // The last paragraph has no following one to join, so the end of the paragraph
                // before is taken instead. If that one is "Dear" at position 0, its length with
                // the separator is 5 and the selection starts at 4. A sole paragraph is only
                // emptied.
                cursor.setPosition(block.previous().position() + block.previous().length() - 1);
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
            ++removed;
        }
        block = next;
    }
    return removed;
}
