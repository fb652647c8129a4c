#include "compose/letter_pages.h"

#include "compose/letter_document.h"

#include <QGuiApplication>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

constexpr qreal kTwipsPerInch = 1440.0;
/// The resolution at which a picture's own pixel size is its size on paper.
constexpr qreal kPictureDpi = 96.0;
constexpr int kMinimumBodyTwips = 144;

/// The image of a picture format, from the document's resources (which also load a linked file).
QImage LoadPicture(const QTextDocument& document, const QTextImageFormat& format)
{
    const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (data.userType() == QMetaType::QImage)
        return data.value<QImage>();
    if (data.userType() == QMetaType::QPixmap)
        return data.value<QPixmap>().toImage();
    if (data.userType() == QMetaType::QByteArray)
        return QImage::fromData(data.toByteArray());
    return {};
}

/// A picture's size on paper at the resolution: the format's width and height (pixels at 96 dpi) where given,
/// keeping the picture's proportions when only one is, else the picture's own.
QSizeF PictureSize(const QImage& image, const QTextImageFormat& format, qreal dpi)
{
    QSizeF size(format.width(), format.height());
    const QSizeF natural = image.isNull() ? QSizeF(16, 16) : QSizeF(image.size());
    if (size.width() <= 0 && size.height() <= 0)
        size = natural;
    else if (size.width() <= 0)
        size.setWidth(natural.width() * size.height() / natural.height());
    else if (size.height() <= 0)
        size.setHeight(natural.height() * size.width() / natural.width());
    return size * (dpi / kPictureDpi);
}

/// The side a picture floats to, InFlow when it does not: the position of the frame its format refers to.
QTextFrameFormat::Position FloatSideOf(const QTextDocument& document, const QTextFormat& format)
{
    if (format.objectIndex() < 0)
        return QTextFrameFormat::InFlow;
    const auto* frame = qobject_cast<const QTextFrame*>(document.objectForFormat(format));
    return frame ? frame->frameFormat().position() : QTextFrameFormat::InFlow;
}

/// A flowing picture's float: the room it keeps free beside the text, from the corner of the column on its side to
/// the picture's far edges and a gap beyond them, and where the picture stands in that room. Offsets below 0 count
/// as 0, and the picture stays inside the column.
struct FlowBox {
    QSizeF Room;
    QPointF Picture;
};

/// Between a flowing picture and the text beside and below it: an eighth of an inch.
constexpr int kFlowGapTwips = 180;

FlowBox FlowingBox(const QTextFormat& format, QTextFrameFormat::Position side, const QSizeF& picture, qreal columnWidth,
                   qreal unitsPerTwip)
{
    const qreal x = std::clamp<qreal>(format.intProperty(LetterFormat::ObjectOffsetX) * unitsPerTwip, 0,
                                      std::max<qreal>(0, columnWidth - picture.width()));
    const qreal y = std::max(0, format.intProperty(LetterFormat::ObjectOffsetY)) * unitsPerTwip;
    const qreal gap = kFlowGapTwips * unitsPerTwip;
    const qreal widest = std::max(picture.width(), columnWidth);
    FlowBox box;
    if (side == QTextFrameFormat::FloatRight) {
        box.Room = QSizeF(std::min(columnWidth - x + gap, widest), y + picture.height() + gap);
        box.Picture = QPointF(box.Room.width() - (columnWidth - x), y);
    } else {
        box.Room = QSizeF(std::min(x + picture.width() + gap, widest), y + picture.height() + gap);
        box.Picture = QPointF(x, y);
    }
    return box;
}

/// Draws the document's pictures at the layout's resolution, and gives placed pictures no room in their line; the
/// page painting draws those at their offsets. A flowing picture's room is its float's, and it is drawn in it.
/// Decoded pictures are kept by name: the editor names embedded pictures by their content.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PictureHandler(qreal dpi, QObject* parent) : QObject(parent), m_dpi(dpi) {}

    QImage Picture(const QTextDocument& document, const QTextImageFormat& format)
    {
        auto found = m_pictures.constFind(format.name());
        if (found != m_pictures.constEnd())
            return *found;
        const QImage image = LoadPicture(document, format);
        if (m_pictures.size() > 64)
            m_pictures.clear();
        m_pictures.insert(format.name(), image);
        return image;
    }

    qreal Dpi() const { return m_dpi; }

    QSizeF Size(const QTextDocument& document, const QTextFormat& format)
    {
        const QTextImageFormat image = format.toImageFormat();
        return PictureSize(Picture(document, image), image, m_dpi);
    }

    /// A flowing picture's float, in the document's units.
    FlowBox Box(const QTextDocument& document, const QTextFormat& format)
    {
        return FlowingBox(format, FloatSideOf(document, format), Size(document, format), document.pageSize().width(),
                          m_dpi / kTwipsPerInch);
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        if (IsPlacedPicture(format))
            return {0, 0};
        if (IsFlowingPicture(format) && FloatSideOf(*document, format) != QTextFrameFormat::InFlow)
            return Box(*document, format).Room;
        return Size(*document, format);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override
    {
        if (IsPlacedPicture(format))
            return;
        QRectF shown = rect;
        if (IsFlowingPicture(format) && FloatSideOf(*document, format) != QTextFrameFormat::InFlow)
            shown = QRectF(rect.topLeft() + Box(*document, format).Picture, Size(*document, format));
        const QImage image = Picture(*document, format.toImageFormat());
        if (image.isNull())
            painter->fillRect(shown, QColor(0xD0, 0xD0, 0xD0));
        else
            painter->drawImage(shown, image);
    }

private:
    qreal m_dpi;
    QHash<QString, QImage> m_pictures;
};

PictureHandler* HandlerOf(const QTextDocument& document)
{
    return dynamic_cast<PictureHandler*>(document.documentLayout()->handlerForObject(QTextFormat::ImageObject));
}

/// The side of the column a flowing picture floats to: the one nearer its centre.
QTextFrameFormat::Position FlowSide(const QTextFormat& format, const QSizeF& picture, qreal columnWidth,
                                    qreal unitsPerTwip)
{
    const qreal centre =
        std::max(0, format.intProperty(LetterFormat::ObjectOffsetX)) * unitsPerTwip + picture.width() / 2;
    return 2 * centre <= columnWidth ? QTextFrameFormat::FloatLeft : QTextFrameFormat::FloatRight;
}

QPointF BlockOrigin(const QTextDocument& document, const QTextBlock& block)
{
    return BlockOriginInDocument(document, block);
}

/// Where a paragraph's first line stands: a picture placed on the paragraph is measured from there.
qreal ParagraphTop(const QTextDocument& document, const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    return BlockOrigin(document, block).y() + (layout->lineCount() > 0 ? layout->lineAt(0).y() : 0);
}

/// The blocks whose layout meets the band, in document order.
template <typename Visit>
void ForBlocksIn(const QTextDocument& document, const QRectF& band, Visit visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = BlockRectInDocument(document, block);
        if (bounds.bottom() < band.top() || bounds.top() > band.bottom())
            continue;
        visit(block, bounds);
    }
}

void DrawBorders(QPainter& painter, const QTextDocument& document, const QRectF& band, const LetterPageMetrics& metrics)
{
    ForBlocksIn(document, band, [&](const QTextBlock& block, QRectF bounds) {
        const QTextBlockFormat format = block.blockFormat();
        const int sides = format.intProperty(LetterFormat::BorderSides);
        if (sides == 0)
            return;
        if (document.frameAt(block.position()) == document.rootFrame()) {
            const qreal left = format.leftMargin() + format.indent() * document.indentWidth();
            bounds.setLeft(left + std::min<qreal>(0, format.textIndent()));
            bounds.setRight(metrics.Body.width() - format.rightMargin());
        }
        const qreal spacing = metrics.FromTwips(format.intProperty(LetterFormat::BorderSpacing));
        bounds.adjust(-spacing, -spacing, spacing, spacing);
        const int widthTwips =
            format.hasProperty(LetterFormat::BorderWidth) ? format.intProperty(LetterFormat::BorderWidth) : 15;
        const QColor color = format.hasProperty(LetterFormat::BorderColor)
                                 ? format.colorProperty(LetterFormat::BorderColor)
                                 : QColor(Qt::black);
        QPen pen(color.isValid() ? color : QColor(Qt::black), std::max<qreal>(metrics.FromTwips(widthTwips), 1.0));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (sides & BorderLeft)
            painter.drawLine(bounds.topLeft(), bounds.bottomLeft());
        if (sides & BorderTop)
            painter.drawLine(bounds.topLeft(), bounds.topRight());
        if (sides & BorderRight)
            painter.drawLine(bounds.topRight(), bounds.bottomRight());
        if (sides & BorderBottom)
            painter.drawLine(bounds.bottomLeft(), bounds.bottomRight());
    });
}

/// Paragraph marks, tabs, blanks, fixed blanks and line breaks, drawn over the text.
void DrawSpecialCharacters(QPainter& painter, const QTextDocument& document, const QRectF& band)
{
    const QColor color(0x30, 0x60, 0xC0);
    painter.setPen(color);
    ForBlocksIn(document, band, [&](const QTextBlock& block, const QRectF&) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = BlockOrigin(document, block);
        const QString text = block.text();
        QFont font = block.charFormat().font();
        painter.setFont(font);
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            const qreal baseline = origin.y() + line.y() + line.ascent();
            const int end = line.textStart() + line.textLength();
            for (int i = line.textStart(); i < end && i < text.size(); ++i) {
                const QChar c = text[i];
                const qreal x0 = origin.x() + line.cursorToX(i);
                const qreal x1 = origin.x() + line.cursorToX(i + 1);
                if (c == ' ') {
                    const qreal radius = std::max<qreal>(line.ascent() / 18, 0.5);
                    painter.setBrush(color);
                    painter.drawEllipse(QPointF((x0 + x1) / 2, baseline - line.ascent() / 3), radius, radius);
                    painter.setBrush(Qt::NoBrush);
                } else if (c == '\t') {
                    painter.drawText(QRectF(x0, origin.y() + line.y(), std::max<qreal>(x1 - x0, 1), line.height()),
                                     Qt::AlignCenter | Qt::TextDontClip, QString(QChar(0x2192)));
                } else if (c == QChar::Nbsp) {
                    painter.drawText(QPointF(x0, baseline), QString(QChar(0x00B0)));
                } else if (c == QChar::LineSeparator) {
                    painter.drawText(QPointF(x0, baseline), QString(QChar(0x21B5)));
                }
            }
            if (index == layout->lineCount() - 1) {
                const qreal x = origin.x() + line.cursorToX(text.size());
                painter.drawText(QPointF(x + 1, baseline), QString(QChar(0x00B6)));
            }
        }
    });
}

void DrawPictures(QPainter& painter, const QList<PlacedPicture>& pictures, int pageIndex, bool behind)
{
    for (const PlacedPicture& picture : pictures)
        if (picture.Page == pageIndex && picture.BehindText == behind && !picture.Flowing && !picture.Image.isNull())
            painter.drawImage(picture.Rect, picture.Image);
}

QAbstractTextDocumentLayout::PaintContext PrintContext(const QRectF& clip)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = clip;
    return context;
}

void DrawDocument(QPainter& painter, const QTextDocument& document, const QPointF& at, const QRectF& clip)
{
    painter.save();
    painter.translate(at);
    document.documentLayout()->draw(&painter, PrintContext(clip));
    painter.restore();
}

/// A copy of one of the letter's documents, laid out on the device.
std::unique_ptr<QTextDocument> LaidOutCopy(const QTextDocument& source, QPaintDevice* device, const QSizeF& pageSize,
                                           qreal dpi)
{
    std::unique_ptr<QTextDocument> copy(source.clone());
    if (device)
        copy->documentLayout()->setPaintDevice(device);
    PrepareLetterLayout(*copy, pageSize, dpi);
    return copy;
}

}  // namespace

QPointF BlockOriginInDocument(const QTextDocument& document, const QTextBlock& block)
{
    // The block's bounding rectangle starts at its layout's position (frames' offsets included); its lines start
    // lower when the layout moved them to the next page.
    return document.documentLayout()->blockBoundingRect(block).topLeft();
}

QRectF BlockRectInDocument(const QTextDocument& document, const QTextBlock& block)
{
    return block.layout()->boundingRect().translated(BlockOriginInDocument(document, block));
}

LetterPageMetrics MeasureLetterPage(const LetterPageSetup& page, qreal dpi)
{
    LetterPageMetrics metrics;
    metrics.UnitsPerTwip = dpi / kTwipsPerInch;
    const int paperWidth = std::max(page.PaperWidth, kMinimumBodyTwips);
    const int paperHeight = std::max(page.PaperHeight, kMinimumBodyTwips);
    const int left = std::clamp(page.MarginLeft, 0, paperWidth - kMinimumBodyTwips);
    const int top = std::clamp(page.MarginTop, 0, paperHeight - kMinimumBodyTwips);
    const int width = std::max(paperWidth - left - std::max(page.MarginRight, 0), kMinimumBodyTwips);
    const int height = std::max(paperHeight - top - std::max(page.MarginBottom, 0), kMinimumBodyTwips);
    metrics.Paper = QSizeF(metrics.FromTwips(paperWidth), metrics.FromTwips(paperHeight));
    metrics.Body =
        QRectF(metrics.FromTwips(left), metrics.FromTwips(top), metrics.FromTwips(width), metrics.FromTwips(height));
    metrics.HeaderTop = metrics.FromTwips(std::max(page.HeaderDistance, 0));
    metrics.FooterBottom = metrics.Paper.height() - metrics.FromTwips(std::max(page.FooterDistance, 0));
    return metrics;
}

qreal LayoutResolution(const QTextDocument& document)
{
    if (const QPaintDevice* device = document.documentLayout()->paintDevice())
        return device->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return kPictureDpi;
}

void PrepareLetterLayout(QTextDocument& document, const QSizeF& pageSize, qreal dpi)
{
    // The root frame's margin is set only when it differs: setting it is an undoable change of the document.
    if (document.documentMargin() != 0) {
        const bool modified = document.isModified();
        const bool undo = document.isUndoRedoEnabled();
        document.setUndoRedoEnabled(false);
        document.setDocumentMargin(0);
        document.setUndoRedoEnabled(undo);
        document.setModified(modified);
    }
    PictureHandler* handler = HandlerOf(document);
    if (!handler) {
        handler = new PictureHandler(dpi, document.documentLayout());
        document.documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
    }
    if (document.pageSize() != pageSize)
        document.setPageSize(pageSize);
    FlowPictures(document);
}

bool FlowPictures(QTextDocument& document)
{
    PictureHandler* handler = HandlerOf(document);
    const qreal columnWidth = document.pageSize().width();
    if (!handler || columnWidth <= 0)
        return false;
    struct Change {
        int Position;
        QTextImageFormat Format;
        QTextFrameFormat::Position Side;
    };
    QList<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!IsFlowingPicture(format))
                continue;
            const QTextFrameFormat::Position side =
                FlowSide(format, handler->Size(document, format), columnWidth, handler->Dpi() / kTwipsPerInch);
            // A fragment of several pictures shares one format: each picture is given a float of its own.
            if (fragment.length() == 1 && FloatSideOf(document, format) == side)
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                changes.append({fragment.position() + i, format.toImageFormat(), side});
        }
    }
    if (changes.isEmpty())
        return false;
    // Part of the change that asked for it; a document without any undo step is just being set up.
    const bool modified = document.isModified();
    const bool setUp =
        document.isUndoRedoEnabled() && document.availableUndoSteps() == 0 && document.availableRedoSteps() == 0;
    if (setUp)
        document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    if (document.availableUndoSteps() > 0)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.Position);
        cursor.setPosition(change.Position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = change.Format;
        format.clearProperty(QTextFormat::ObjectIndex);
        cursor.insertImage(format, change.Side);
    }
    cursor.endEditBlock();
    if (setUp)
        document.setUndoRedoEnabled(true);
    document.setModified(modified);
    ForgetRemovedFloats(document);
    return true;
}

namespace {
/// On a picture's float that left the frame tree and that the layout was made to forget.
constexpr char kForgottenFloat[] = "letterFloatForgotten";
}  // namespace

void NoteFloats(QTextDocument& document)
{
    for (QTextFrame* frame : document.findChildren<QTextFrame*>(Qt::FindDirectChildrenOnly))
        if (frame->parentFrame())
            frame->setProperty(kForgottenFloat, QVariant());
}

bool ForgetRemovedFloats(QTextDocument& document)
{
    // A removed picture's frame leaves the frame tree but stays the document's child, for undo to put back; it is
    // marked once forgotten, and unmarked when it is back.
    NoteFloats(document);
    bool removed = false;
    for (QTextFrame* frame : document.findChildren<QTextFrame*>(Qt::FindDirectChildrenOnly)) {
        if (frame == document.rootFrame() || frame->parentFrame() ||
            frame->frameFormat().position() == QTextFrameFormat::InFlow || frame->property(kForgottenFloat).toBool())
            continue;
        frame->setProperty(kForgottenFloat, true);
        removed = true;
    }
    if (!removed)
        return false;
    // The layout keeps the floats it placed in their frame's layout data: the root frame's, or a table's. Without it
    // the layout begins those frames afresh and places the floats that are there.
    QList<QTextFrame*> frames{document.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeLast();
        if (frame != document.rootFrame() && frame->firstPosition() > frame->lastPosition())
            continue;  // A picture's own float.
        frame->setLayoutData(nullptr);
        frames.append(frame->childFrames());
    }
    document.markContentsDirty(0, document.characterCount());
    return true;
}

bool IsPlacedPicture(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return false;
    const auto position = static_cast<ObjectPosition>(format.intProperty(LetterFormat::ObjectPositionMode));
    const auto wrap = static_cast<ObjectWrap>(format.intProperty(LetterFormat::ObjectWrapMode));
    if (position == ObjectPosition::InText)
        return false;
    return wrap == ObjectWrap::NoWrap || (position == ObjectPosition::Page && wrap == ObjectWrap::AroundText);
}

bool IsFlowingPicture(const QTextFormat& format)
{
    if (!format.isImageFormat())
        return false;
    const auto position = static_cast<ObjectPosition>(format.intProperty(LetterFormat::ObjectPositionMode));
    const auto wrap = static_cast<ObjectWrap>(format.intProperty(LetterFormat::ObjectWrapMode));
    return position == ObjectPosition::Paragraph && (wrap == ObjectWrap::BesideText || wrap == ObjectWrap::AroundText);
}

QList<PlacedPicture> PlacedPictures(const QTextDocument& body, const LetterPageMetrics& metrics)
{
    QList<PlacedPicture> pictures;
    const qreal bandHeight = metrics.Body.height();
    const qreal dpi = metrics.UnitsPerTwip * kTwipsPerInch;
    PictureHandler* handler = HandlerOf(body);
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (handler && IsFlowingPicture(format) && FloatSideOf(body, format) != QTextFrameFormat::InFlow) {
                // Where the layout put its float, which is where the text makes room for it.
                auto* frame = qobject_cast<QTextFrame*>(body.objectForFormat(format));
                const QRectF room = body.documentLayout()->frameBoundingRect(frame);
                const FlowBox box = handler->Box(body, format);
                PlacedPicture picture;
                picture.Position = fragment.position();
                picture.Image = handler->Picture(body, format.toImageFormat());
                picture.Page = metrics.PageOf(room.top());
                const QPointF corner(metrics.Body.left() + room.left(),
                                     metrics.Body.top() + room.top() - picture.Page * bandHeight);
                picture.Rect = QRectF(corner + box.Picture, handler->Size(body, format));
                picture.Flowing = true;
                pictures.append(picture);
                continue;
            }
            if (!IsPlacedPicture(format))
                continue;
            const QTextImageFormat image = format.toImageFormat();
            for (int i = 0; i < fragment.length(); ++i) {
                PlacedPicture picture;
                picture.Position = fragment.position() + i;
                picture.Image = handler ? handler->Picture(body, image) : LoadPicture(body, image);
                const QSizeF size = PictureSize(picture.Image, image, dpi);
                const auto position = static_cast<ObjectPosition>(image.intProperty(LetterFormat::ObjectPositionMode));
                const QPointF offset(metrics.FromTwips(image.intProperty(LetterFormat::ObjectOffsetX)),
                                     metrics.FromTwips(image.intProperty(LetterFormat::ObjectOffsetY)));
                const QTextLine line = block.layout()->lineForTextPosition(picture.Position - block.position());
                const qreal lineTop = BlockOrigin(body, block).y() + (line.isValid() ? line.y() : 0);
                if (position == ObjectPosition::Paragraph) {
                    const qreal top = ParagraphTop(body, block);
                    picture.Page = metrics.PageOf(top);
                    const QPointF anchor(metrics.Body.left(), metrics.Body.top() + top - picture.Page * bandHeight);
                    picture.Rect = QRectF(anchor + offset, size);
                } else {
                    picture.Page = metrics.PageOf(lineTop);
                    picture.Rect = QRectF(offset, size);
                }
                picture.BehindText = position == ObjectPosition::Paragraph;
                pictures.append(picture);
            }
        }
    }
    return pictures;
}

QTextCharFormat CharacterFormat(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    return {};
}

QPointF PlacedPictureOffset(const QTextDocument& body, const LetterPageMetrics& metrics, int position,
                            const QPointF& paperPoint)
{
    const QTextBlock block = body.findBlock(position);
    const QTextCharFormat format = CharacterFormat(body, position);
    if (IsFlowingPicture(format) && FloatSideOf(body, format) != QTextFrameFormat::InFlow) {
        // Across from the column's edge; down from the top of its float, which stays where the layout puts it.
        for (const PlacedPicture& picture : PlacedPictures(body, metrics))
            if (picture.Position == position) {
                const qreal y = std::max(0, format.intProperty(LetterFormat::ObjectOffsetY)) * metrics.UnitsPerTwip;
                return QPointF(std::max<qreal>(0, paperPoint.x() - metrics.Body.left()),
                               std::max<qreal>(0, y + paperPoint.y() - picture.Rect.top())) /
                       metrics.UnitsPerTwip;
            }
    }
    const auto mode = static_cast<ObjectPosition>(format.intProperty(LetterFormat::ObjectPositionMode));
    QPointF point = paperPoint;
    if (mode == ObjectPosition::Paragraph && block.isValid()) {
        const qreal bandHeight = metrics.Body.height();
        const qreal top = ParagraphTop(body, block);
        const int page = metrics.PageOf(top);
        point -= QPointF(metrics.Body.left(), metrics.Body.top() + top - page * bandHeight);
    }
    return point / metrics.UnitsPerTwip;
}

int LaidOutPageCount(const QTextDocument& body, const LetterPageMetrics& metrics)
{
    const qreal height = body.documentLayout()->documentSize().height();
    return std::max(1, int(std::ceil(height / metrics.Body.height() - 1e-6)));
}

void PaintLetterPage(QPainter& painter, const LetterPageSetup& page, const QTextDocument& body,
                     const QTextDocument& header, const QTextDocument& footer, const LetterPageMetrics& metrics,
                     int pageIndex, const LetterPageView& view)
{
    const QRectF paper(QPointF(0, 0), metrics.Paper);
    painter.save();
    painter.setClipRect(paper, Qt::IntersectClip);
    if (view.Paper)
        painter.fillRect(paper, page.PaperColor.isValid() ? page.PaperColor : QColor(Qt::white));
    if (view.Margins) {
        painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
        painter.drawRect(metrics.Body);
    }
    DrawPictures(painter, view.Pictures, pageIndex, true);

    const qreal bandTop = pageIndex * metrics.Body.height();
    const QRectF band(-metrics.Body.left(), bandTop, metrics.Paper.width(), metrics.Body.height());
    painter.save();
    painter.translate(metrics.Body.left(), metrics.Body.top() - bandTop);
    DrawBorders(painter, body, band, metrics);
    QAbstractTextDocumentLayout::PaintContext context = view.BodyContext ? *view.BodyContext : PrintContext(band);
    // A hair inside the band (the layout rounds to 1/64), so that a line moved to the next page is not also drawn,
    // clipped, at the end of this one.
    const QRectF inner = band.adjusted(0, 0.05, 0, -0.05);
    context.clip = context.clip.isValid() ? context.clip.intersected(inner) : inner;
    painter.setClipRect(band, Qt::IntersectClip);
    if (!context.clip.isEmpty())
        body.documentLayout()->draw(&painter, context);
    if (view.SpecialCharacters)
        DrawSpecialCharacters(painter, body, context.clip);
    painter.restore();

    QList<PlacedPicture> marginPictures;
    if (view.HeaderAndFooter) {
        const qreal footerHeight = footer.documentLayout()->documentSize().height();
        const qreal footerTop = metrics.FooterBottom - footerHeight;
        // The header's and the footer's placed pictures stand on every page, measured as in the body from the page's
        // corner or from their paragraph, which lies in the top or bottom margin.
        for (const auto& [document, top] : {std::pair{&header, metrics.HeaderTop}, std::pair{&footer, footerTop}}) {
            LetterPageMetrics margin = metrics;
            margin.Body = QRectF(metrics.Body.left(), top, metrics.Body.width(), 0);
            for (PlacedPicture picture : PlacedPictures(*document, margin)) {
                picture.Page = pageIndex;
                marginPictures.append(picture);
            }
        }
        DrawPictures(painter, marginPictures, pageIndex, true);
        DrawDocument(painter, header, QPointF(metrics.Body.left(), metrics.HeaderTop),
                     QRectF(-metrics.Body.left(), 0, metrics.Paper.width(), metrics.Paper.height()));
        DrawDocument(painter, footer, QPointF(metrics.Body.left(), footerTop),
                     QRectF(-metrics.Body.left(), 0, metrics.Paper.width(), footerHeight + 1));
    }
    DrawPictures(painter, view.Pictures, pageIndex, false);
    DrawPictures(painter, marginPictures, pageIndex, false);

    if (view.FoldMark && pageIndex == 0) {
        // A grey line of one point from the left edge, 1.5 cm long or ending 36 twips before the left margin.
        const qreal y = metrics.FromTwips(page.PaperHeight / 3.0 - 360);
        const qreal end = std::min(metrics.FromTwips(850.4), metrics.FromTwips(page.MarginLeft - 36));
        if (end > 0) {
            painter.setPen(QPen(QColor(Qt::gray), metrics.FromTwips(20), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, y), QPointF(end, y));
        }
    }
    painter.restore();
}

int LetterPageCount(const LetterDocument& letter)
{
    std::unique_ptr<QTextDocument> copy(letter.Body().clone());
    const qreal dpi = LayoutResolution(*copy);
    const LetterPageMetrics metrics = MeasureLetterPage(letter.Page, dpi);
    PrepareLetterLayout(*copy, metrics.Body.size(), dpi);
    return LaidOutPageCount(*copy, metrics);
}

void SetLetterPageLayout(QPagedPaintDevice& device, const LetterPageSetup& page)
{
    const QSizeF paper(std::max(page.PaperWidth, kMinimumBodyTwips) / 20.0,
                       std::max(page.PaperHeight, kMinimumBodyTwips) / 20.0);
    // The size upright, and the orientation across when the paper is wider than high: a size given across would be
    // turned once more by a landscape orientation, and a standard one is known upright.
    const QPageSize size(QSizeF(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height())),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    const QMarginsF margins(std::max(page.MarginLeft, 0) / 20.0, std::max(page.MarginTop, 0) / 20.0,
                            std::max(page.MarginRight, 0) / 20.0, std::max(page.MarginBottom, 0) / 20.0);
    QPageLayout layout(size, paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    device.setPageLayout(layout);
}

void PrintLetterPages(const LetterDocument& letter, QPagedPaintDevice& device, QPainter& painter, bool& firstPage)
{
    const qreal dpi = device.logicalDpiY();
    const LetterPageMetrics metrics = MeasureLetterPage(letter.Page, dpi);
    const QSizeF endless(metrics.Body.width(), -1);
    const auto body = LaidOutCopy(letter.Body(), &device, metrics.Body.size(), dpi);
    const auto header = LaidOutCopy(letter.Header(), &device, endless, dpi);
    const auto footer = LaidOutCopy(letter.Footer(), &device, endless, dpi);
    LetterPageView view;
    view.Paper = letter.Page.PaperColor.isValid();
    view.Pictures = PlacedPictures(*body, metrics);
    const int pages = LaidOutPageCount(*body, metrics);
    for (int index = 0; index < pages; ++index) {
        if (!firstPage) {
            SetLetterPageLayout(device, letter.Page);
            device.newPage();
        }
        firstPage = false;
        painter.save();
        // The painter starts at the device's printable area; the page is painted from the paper's corner.
        const QRect printable = device.pageLayout().paintRectPixels(int(dpi));
        painter.translate(-printable.topLeft());
        PaintLetterPage(painter, letter.Page, *body, *header, *footer, metrics, index, view);
        painter.restore();
    }
}

void PaintLetterInto(const LetterDocument& letter, QPainter& painter, const QRectF& rectangle)
{
    if (rectangle.width() <= 0 || rectangle.height() <= 0)
        return;
    const qreal dpi = painter.device() ? painter.device()->logicalDpiY() : kPictureDpi;
    const auto body = LaidOutCopy(letter.Body(), painter.device(), QSizeF(rectangle.width(), -1), dpi);
    LetterPageMetrics metrics;
    metrics.UnitsPerTwip = dpi / kTwipsPerInch;
    metrics.Paper = rectangle.size();
    metrics.Body = QRectF(0, 0, rectangle.width(), 0);
    const QRectF area(QPointF(0, 0), rectangle.size());
    painter.save();
    painter.setClipRect(rectangle, Qt::IntersectClip);
    painter.translate(rectangle.topLeft());
    const QList<PlacedPicture> pictures = PlacedPictures(*body, metrics);
    DrawPictures(painter, pictures, 0, true);
    body->documentLayout()->draw(&painter, PrintContext(area));
    DrawPictures(painter, pictures, 0, false);
    painter.restore();
}

#include "letter_pages.moc"
