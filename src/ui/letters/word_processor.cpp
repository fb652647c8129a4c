#include "ui/letters/word_processor.h"

#include "compose/letter_pages.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

// Interim: a plain QTextEdit over the body, until the paged view of its own lands.

WordProcessor::WordProcessor(QWidget* parent) : QTextEdit(parent), m_letter(std::make_unique<LetterDocument>())
{
    setDocument(&m_letter->Body());
    connect(this, &QTextEdit::cursorPositionChanged, this, &WordProcessor::CaretPlaceChanged);
}

WordProcessor::~WordProcessor()
{
    // The document belongs to the letter.
    setDocument(nullptr);
}

void WordProcessor::Reformat()
{
    viewport()->update();
}

void WordProcessor::SetZoom(int zoom)
{
    m_zoom = zoom;
}

void WordProcessor::SetRulersShown(bool) {}
void WordProcessor::SetSpecialCharactersShown(bool) {}
void WordProcessor::SetPageMarginsShown(bool) {}
void WordProcessor::SetFoldLineShown(bool) {}
void WordProcessor::SetUseInches(bool) {}
void WordProcessor::SetLabelLook(bool) {}

int WordProcessor::PageCount() const
{
    return LetterPageCount(*m_letter);
}

int WordProcessor::CaretPage() const
{
    return 1;
}

int WordProcessor::CaretLine() const
{
    return textCursor().blockNumber() + 1;
}

void WordProcessor::InsertMergeField(const QString& name)
{
    QTextCursor cursor = textCursor();
    ::InsertMergeField(cursor, name);
    setTextCursor(cursor);
}

bool WordProcessor::InsertPicture(const QString& fileName, bool linked)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (QImage::fromData(bytes).isNull())
        return false;
    const QUrl name(QString("letterimage:%1").arg(qHash(bytes)));
    document()->addResource(QTextDocument::ImageResource, name, bytes);
    QTextImageFormat format;
    format.setName(name.toString());
    if (linked)
        format.setProperty(LetterFormat::ObjectLinkName, QFileInfo(fileName).absoluteFilePath());
    textCursor().insertImage(format);
    return true;
}

void WordProcessor::InsertHorizontalLine()
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(format);
    cursor.insertBlock(QTextBlockFormat());
}

void WordProcessor::InsertPageBreak()
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(format);
}

bool WordProcessor::HasSelectedPicture() const
{
    return textCursor().charFormat().isImageFormat();
}

ObjectPosition WordProcessor::SelectedPicturePosition() const
{
    return static_cast<ObjectPosition>(textCursor().charFormat().intProperty(LetterFormat::ObjectPositionMode));
}

ObjectWrap WordProcessor::SelectedPictureWrap() const
{
    return static_cast<ObjectWrap>(textCursor().charFormat().intProperty(LetterFormat::ObjectWrapMode));
}

bool WordProcessor::SelectedPictureFixed() const
{
    return textCursor().charFormat().boolProperty(LetterFormat::ObjectFixed);
}

void WordProcessor::PlaceSelectedPicture(ObjectPosition position, ObjectWrap wrap, bool fixed)
{
    QTextCharFormat format;
    format.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(position));
    format.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(wrap));
    format.setProperty(LetterFormat::ObjectFixed, fixed);
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
}

QByteArray WordProcessor::SelectedPictureData(QString* formatName) const
{
    const QTextImageFormat image = textCursor().charFormat().toImageFormat();
    const QVariant data = document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
    if (formatName)
        *formatName = "png";
    return data.toByteArray();
}
