/*
 * Shows a letter as scaled pages on a desk and lets QTextEdit's text control edit it as one
 * continuous document. The layout stacks the page bodies as bands without gaps, and the page
 * mapping turns such document points into window points and back through the scale, page origins
 * and scroll offset. Painting draws a page at a time with its own clip, while mouse, drag and menu
 * events are mapped to the layout before QTextEdit sees them. Changes to the document mark the
 * picture list stale and schedule one later pass over the floats; changes to its size refresh the
 * page count and scroll bars. The metrics have to be measured before the scale, and the scale
 * before the scroll ranges.
 */
#include "ui/letters/word_processor.h"

#include "ui/letters/letter_ruler.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

namespace {

/// Window pixels between the pages and round them on the desk.
constexpr qreal kDeskGap = 20;
// Percent. UpdateScale() holds the fitting zooms to the same two limits.
constexpr int kMinimumZoom = 10;
constexpr int kMaximumZoom = 500;

// The control belongs to a private Qt class, so it is found by class name among the editor's
// direct children. The result is null when there is none, and the caller has to cope with that.
QObject* TextControlOf(QTextEdit& edit)
{
    for (QObject* child : edit.children())
        if (child->inherits("QWidgetTextControl"))
            return child;
    return nullptr;
}

// The format is found by reading the file, so one that cannot be read or recognised counts as no
// picture.
bool IsPictureFile(const QString& fileName)
{
    return !QImageReader::imageFormat(fileName).isEmpty();
}

}  // namespace

// The letter's document has to be set before TakeOverTheView(), which connects to document() and
// its layout. Reformat() comes once the rulers exist, because it places them too.
WordProcessor::WordProcessor(QWidget* parent) : QTextEdit(parent), m_letter(std::make_unique<LetterDocument>())
{
    setDocument(&m_letter->Body());
    TakeOverTheView();
    m_horizontalRuler = new LetterRuler(*this, Qt::Horizontal);
    m_verticalRuler = new LetterRuler(*this, Qt::Vertical);
    m_horizontalRuler->hide();
    m_verticalRuler->hide();
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        RestartBlink();
        CheckCaretPlace();
        if (m_rulersShown) {
            m_horizontalRuler->update();
            m_verticalRuler->update();
        }
    });
    // The flash time covers one phase on and one off, so each gets half: 1000 ms gives a toggle
    // every 500 ms. The floor of 100 keeps a tiny value from flooding the event loop.
    m_blink.setInterval(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update(CaretRect().adjusted(-2, -2, 2, 2));
    });
    // Moves without a pressed button have to arrive as well, because mouseMoveEvent() picks the
    // pointer's shape over pictures and links.
    setMouseTracking(true);
    Reformat();
    // Done after the first layout, so that a new letter starts with nothing to undo and counts as
    // unmodified.
    m_letter->Body().clearUndoRedoStacks();
    m_letter->SetModified(false);
}

// The members, the letter among them, are destroyed before the QTextEdit base, so the editor has
// to let go of the document here. The layout is disconnected first, or a size change on the way
// out could still call into this object.
WordProcessor::~WordProcessor()
{
    // The document belongs to the letter.
    disconnect(document()->documentLayout(), nullptr, this, nullptr);
    setDocument(nullptr);
}

// The connections made here hang on the current document and its layout. Setting another document
// later would leave them on the old one, so this runs once, right after setDocument().
void WordProcessor::TakeOverTheView()
{
    // QTextEdit maps the text control's rectangles straight to its scroll bars and window; on pages they pass
    // through the page mapping instead.
    // QTextEdit's slots are known by name only; should a Qt version rename them, the pages would still show, but
    // QTextEdit would set the scroll bars for a document without pages, so it is said aloud.
    QObject* control = TextControlOf(*this);
    // disconnect() returns false when no such connection existed, which is how a renamed slot
    // shows itself.
    const bool taken = control &&
                       disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(_q_adjustScrollbars())) &&
                       disconnect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(_q_repaintContents(QRectF))) &&
                       disconnect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(_q_ensureVisible(QRectF)));
    if (!taken)
        qWarning("The word processor could not take QTextEdit's view over; its scrolling may be wrong.");
    if (control) {
        connect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(RepaintDocumentRectSlot(QRectF)));
        connect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(EnsureVisibleSlot(QRectF)));
    }
    // The header and footer show on every page.
    for (QTextDocument* part : {&m_letter->Header(), &m_letter->Footer()})
        connect(part, &QTextDocument::contentsChanged, viewport(), qOverload<>(&QWidget::update));
    // Any change may move a placed picture, or change its place (a drag, an undo), without changing the size.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        // Only a mark: the list is rebuilt when Pictures() is next asked, so a burst of changes
        // costs one rebuild.
        m_picturesDirty = true;
        NoteFloats(*document());
        // Once the change is done: the layout forgets the floats of pictures that are gone, and a pasted picture
        // that text flows round gets its float as part of the change; an undo leaves the document as it was, and
        // the steps to redo with it.
        if (!m_flowPending) {
            // Many changes before the event loop runs again share this one pass.
            m_flowPending = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the work, so that a change made by the work itself can schedule
                // another pass.
                m_flowPending = false;
                ForgetRemovedFloats(*document());
                if (document()->availableRedoSteps() == 0)
                    FlowPictures(*document());
            });
        }
    });
    // A new size can mean another page count, and it can move the caret to another page or line
    // without a cursor move.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        UpdateScrollBars();
        CheckCaretPlace();
    });
}

// Rebuilds the list when a change marked it stale and otherwise hands out the cached one. The
// reference, and pointers into it, hold until the next rebuild.
const QList<PlacedPicture>& WordProcessor::Pictures() const
{
    if (m_picturesDirty) {
        m_pictures = PlacedPictures(*document(), m_metrics);
        m_picturesDirty = false;
    }
    return m_pictures;
}

// This and EnsureVisibleSlot() exist for the connections by name in TakeOverTheView(). Their names
// and parameter types have to match the strings there, which the compiler does not check.
void WordProcessor::RepaintDocumentRectSlot(const QRectF& rect)
{
    RepaintDocumentRect(rect);
}

void WordProcessor::EnsureVisibleSlot(const QRectF& rect)
{
    EnsureVisible(rect);
}

// Lays the whole letter out anew for its current page setup. Call it when the setup changes;
// paintEvent() also does so when it finds that the page differs from m_laidOutPage.
void WordProcessor::Reformat()
{
    const qreal dpi = LayoutResolution(*document());
    // The metrics come first: the layouts take the body's size from them, and the scale and scroll
    // ranges take the paper's.
    m_metrics = MeasureLetterPage(m_letter->Page, dpi);
    m_laidOutPage = m_letter->Page;
    PrepareLetterLayout(m_letter->Body(), m_metrics.Body.size(), dpi);
    PrepareLetterLayout(m_letter->Header(), QSizeF(m_metrics.Body.width(), -1), dpi);
    PrepareLetterLayout(m_letter->Footer(), QSizeF(m_metrics.Body.width(), -1), dpi);
    m_picturesDirty = true;
    UpdateScale();
    UpdateScrollBars();
    UpdateRulers();
    viewport()->update();
    CheckCaretPlace();
}

// The view.

void WordProcessor::SetZoom(int zoom)
{
    // 0 is the draft view, 1 fits the page's width, 2 fits the whole page, and the rest are
    // percentages. So -5 becomes 0, 3 becomes 10 and 700 becomes 500.
    m_zoom = zoom <= 2 ? std::max(zoom, 0) : std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    UpdateScale();
    UpdateScrollBars();
    UpdateRulers();
    viewport()->update();
    // Last, because the scroll bars clamp values to their ranges, and the old ranges belong to the
    // old scale.
    EnsureVisible(DocumentCaretRect());
}

void WordProcessor::SetRulersShown(bool shown)
{
    m_rulersShown = shown;
    UpdateRulers();
}

void WordProcessor::SetSpecialCharactersShown(bool shown)
{
    m_specialCharacters = shown;
    viewport()->update();
}

void WordProcessor::SetPageMarginsShown(bool shown)
{
    m_marginsShown = shown;
    viewport()->update();
}

void WordProcessor::SetFoldLineShown(bool shown)
{
    m_foldLine = shown;
    viewport()->update();
}

void WordProcessor::SetUseInches(bool inches)
{
    m_inches = inches;
    UpdateRulers();
}

void WordProcessor::SetLabelLook(bool labels)
{
    // At zoom 0 this switches the draft view off or on, so the gap changes between 0 and 20 and
    // the scroll ranges have to follow.
    m_labels = labels;
    UpdateScale();
    UpdateScrollBars();
    viewport()->update();
}

void WordProcessor::SetRunInProgress(bool running)
{
    // While a run is in progress paintEvent() leaves the fold mark out.
    m_running = running;
    viewport()->update();
}

// In the draft view the pages join without a gap, and paintEvent() leaves out shadow, frame,
// header and footer. The label look overrides it even at zoom 0.
bool WordProcessor::Draft() const
{
    return m_zoom == 0 && !m_labels;
}

qreal WordProcessor::Gap() const
{
    return Draft() ? 0 : kDeskGap;
}

// Sets the window pixels per layout unit. Fitting leaves a desk gap on both sides: a viewport 840
// wide and paper 800 wide give (840 - 40) / 800 = 1.
void WordProcessor::UpdateScale()
{
    const QSizeF paper = m_metrics.Paper;
    const QSize room = viewport()->size();
    if (m_zoom == 1)
        m_scale = (room.width() - 2 * kDeskGap) / paper.width();
    else if (m_zoom == 2)
        m_scale =
            std::min((room.width() - 2 * kDeskGap) / paper.width(), (room.height() - 2 * kDeskGap) / paper.height());
    else if (m_zoom == 0)
        m_scale = 1;
    else
        m_scale = m_zoom / 100.0;
    // A viewport narrower than the two gaps would give a negative scale. The lower limit of 0.1
    // keeps it positive, which the mapping needs because it divides by the scale.
    m_scale = std::clamp(m_scale, kMinimumZoom / 100.0, kMaximumZoom / 100.0);
}

void WordProcessor::UpdateScrollBars()
{
    // Setting a range can show or hide a scroll bar. That resizes the viewport, and resizeEvent()
    // calls back here; the nested call returns and the loop below does the follow-up instead.
    if (m_inScrollUpdate)
        return;
    m_inScrollUpdate = true;
    // This cached count is the one the page mapping clamps to, so it has to be current before the
    // heights below are worked out.
    m_pageCount = LaidOutPageCount(*document(), m_metrics);
    m_picturesDirty = true;
    // Showing or hiding a scroll bar resizes the viewport, which may change the scale of the fitting zooms.
    for (int round = 0; round < 3; ++round) {
        const QSize room = viewport()->size();
        UpdateScale();
        const qreal width = m_metrics.Paper.width() * m_scale + 2 * Gap();
        // One gap above the first page and one below each page. Two pages 1000 high at scale 1
        // give 20 + 2 * 1020 = 2060, so a viewport 600 high scrolls from 0 to 1460.
        const qreal height = Gap() + m_pageCount * (m_metrics.Paper.height() * m_scale + Gap());
        horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width)) - room.width()));
        horizontalScrollBar()->setPageStep(room.width());
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - room.height()));
        verticalScrollBar()->setPageStep(room.height());
        verticalScrollBar()->setSingleStep(20);
        // The viewport kept its size, so the ranges just set were worked out for the room that is
        // really there.
        if (viewport()->size() == room)
            break;
    }
    m_inScrollUpdate = false;
    viewport()->update();
}

void WordProcessor::UpdateRulers()
{
    // Until the constructor has made the rulers there is nothing to place.
    if (!m_horizontalRuler)
        return;
    const int thickness = m_rulersShown ? LetterRuler::Thickness() : 0;
    // The rulers lie in these margins, outside the viewport. The margins are set first because
    // they move the viewport, whose geometry the next lines build on.
    setViewportMargins(thickness, thickness, 0, 0);
    const QRect area = viewport()->geometry();
    m_horizontalRuler->setGeometry(area.left(), area.top() - thickness, area.width(), thickness);
    m_verticalRuler->setGeometry(area.left() - thickness, area.top(), thickness, area.height());
    m_horizontalRuler->setVisible(m_rulersShown);
    m_verticalRuler->setVisible(m_rulersShown);
    m_horizontalRuler->update();
    m_verticalRuler->update();
}

// The page mapping.

QPointF WordProcessor::DeskOffset() const
{
    // Desk coordinates are window pixels counted from the top left corner of the whole scrolled
    // area. Subtracting this offset turns them into viewport coordinates.
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The top left corner of a page's paper in desk coordinates. With paper 1000 high at scale 1 and a
// gap of 20, page 0 starts at y = 20 and page 2 at 2060. Ordinary pages are centred when the
// viewport has room, so paper 800 wide in a viewport of 1000 starts at x = 100; labels and the
// draft view stay at the left.
QPointF WordProcessor::PageOrigin(int pageIndex) const
{
    const qreal width = m_metrics.Paper.width() * m_scale;
    const qreal height = m_metrics.Paper.height() * m_scale;
    qreal x = Gap();
    if (!m_labels && !Draft())
        x = std::max(Gap(), (viewport()->width() - width) / 2);
    return QPointF(x, Gap() + pageIndex * (height + Gap()));
}

// Finds the page nearest to a desk height; the index counts from 0. Heights above the first page
// or below the last give those pages. m_pageCount has to be at least 1, or the bounds of the clamp
// would cross.
int WordProcessor::PageAtDesk(qreal deskY) const
{
    const qreal pitch = m_metrics.Paper.height() * m_scale + Gap();
    // Moving by half a gap splits the gap between two neighbours. With pages 1000 high and a gap
    // of 20, page 0 ends at 1020 and page 1 starts at 1040: a y of 1029 still gives page 0, and
    // 1030 gives page 1.
    const int page = int(std::floor((deskY - Gap() / 2) / pitch));
    return std::clamp(page, 0, m_pageCount - 1);
}

// Turns a window point into a layout point and reports its page through pageIndex, which may be
// null. The way goes from viewport to desk, to paper, to the page's band in the document.
QPointF WordProcessor::DocumentPointOnPage(const QPointF& viewportPoint, int* pageIndex) const
{
    const QPointF desk = viewportPoint + DeskOffset();
    const int page = PageAtDesk(desk.y());
    if (pageIndex)
        *pageIndex = page;
    const QPointF paper = (desk - PageOrigin(page)) / m_scale;
    const qreal band = m_metrics.Body.height();
    // A point in a margin or a gap is pulled to the nearest edge of its own page's body. With a
    // band of 900, a click in the footer of page 1 gives 900 + 899.5 = 1799.5; the half unit is
    // needed because 1800 already belongs to page 2.
    const qreal y = std::clamp(paper.y() - m_metrics.Body.top(), 0.0, band - 0.5);
    return QPointF(paper.x() - m_metrics.Body.left(), page * band + y);
}

QPointF WordProcessor::DocumentPoint(const QPointF& viewportPoint) const
{
    return DocumentPointOnPage(viewportPoint, nullptr);
}

// The way back from the layout to the window. With a band of 900, a document y of 1000 lies on
// page 1, 100 below the top of its body.
QPointF WordProcessor::ViewportPoint(const QPointF& documentPoint) const
{
    const qreal band = m_metrics.Body.height();
    // A point below the last page is measured from the last page, so it shows beneath it rather
    // than on a page that does not exist.
    const int page = std::min(m_metrics.PageOf(documentPoint.y()), m_pageCount - 1);
    const QPointF paper(m_metrics.Body.left() + documentPoint.x(),
                        m_metrics.Body.top() + documentPoint.y() - page * band);
    return PageOrigin(page) + paper * m_scale - DeskOffset();
}

QRect WordProcessor::PageRect(int pageIndex) const
{
    const QPointF origin = PageOrigin(pageIndex) - DeskOffset();
    return QRectF(origin, m_metrics.Paper * m_scale).toAlignedRect();
}

// The caret's box in layout coordinates, three units wide with the insertion point in its middle.
// It is null when the block has no layout.
QRectF WordProcessor::DocumentCaretRect() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    // A text layout counts positions from the start of its block, not of the document.
    const int offset = cursor.position() - block.position();
    QTextLine line = layout->lineForTextPosition(offset);
    const QPointF origin = BlockOriginInDocument(*document(), block);
    // Before the block has lines, its origin and the height of its font stand in for the line.
    if (!line.isValid())
        return QRectF(origin, QSizeF(1, QFontMetricsF(block.charFormat().font()).height()));
    return QRectF(origin.x() + line.cursorToX(offset) - 1, origin.y() + line.y(), 3, line.height());
}

QRect WordProcessor::CaretRect() const
{
    const QRectF rect = DocumentCaretRect();
    if (rect.isNull())
        return {};
    // Only the top left corner is mapped, and the size is scaled. The bottom of a page's last line
    // can already count as the next page, and mapping it would stretch the box across the gap.
    return QRectF(ViewportPoint(rect.topLeft()), rect.size() * m_scale).toAlignedRect();
}

// The text position nearest to a window point. The hit test can return -1, which becomes the start
// of the document.
QTextCursor WordProcessor::CursorAt(const QPoint& viewportPoint) const
{
    QTextCursor cursor(document());
    const int position = document()->documentLayout()->hitTest(DocumentPoint(viewportPoint), Qt::FuzzyHit);
    cursor.setPosition(std::max(position, 0));
    return cursor;
}

QString WordProcessor::AnchorAt(const QPoint& viewportPoint) const
{
    return document()->documentLayout()->anchorAt(DocumentPoint(viewportPoint));
}

// Scrolls just far enough to show the rectangle with 8 pixels to spare; a top at -30 moves the
// view up by 38. If the rectangle is too large for the window, its top and left edges win, as they
// are tested first. Invalid rectangles, such as the null one for a missing caret, are ignored.
void WordProcessor::EnsureVisible(const QRectF& documentRect)
{
    if (!documentRect.isValid())
        return;
    const QRectF rect(ViewportPoint(documentRect.topLeft()), documentRect.size() * m_scale);
    const QRect room = viewport()->rect();
    const int margin = 8;
    QScrollBar* vertical = verticalScrollBar();
    if (rect.top() < room.top())
        vertical->setValue(vertical->value() + int(std::floor(rect.top())) - margin);
    else if (rect.bottom() > room.bottom())
        vertical->setValue(vertical->value() + int(std::ceil(rect.bottom() - room.bottom())) + margin);
    QScrollBar* horizontal = horizontalScrollBar();
    if (rect.left() < room.left())
        horizontal->setValue(horizontal->value() + int(std::floor(rect.left())) - margin);
    else if (rect.right() > room.right())
        horizontal->setValue(horizontal->value() + int(std::ceil(rect.right() - room.right())) + margin);
}

void WordProcessor::RepaintDocumentRect(const QRectF& documentRect)
{
    if (!documentRect.isValid() || documentRect.height() > 1e6 || documentRect.width() > 1e6) {
        // The layout asks for everything from a line down when the text below moved.
        if (documentRect.isValid()) {
            const QPointF top = ViewportPoint(QPointF(0, documentRect.top()));
            const int from = std::max(0, int(std::floor(top.y())) - 2);
            viewport()->update(QRect(0, from, viewport()->width(), viewport()->height() - from));
        } else {
            viewport()->update();
        }
        return;
    }
    // Both corners are mapped separately here, so that their distance shows whether a page end
    // lies between them.
    const QPointF topLeft = ViewportPoint(documentRect.topLeft());
    const QPointF bottomRight = ViewportPoint(documentRect.bottomRight());
    // On one page the distance is the scaled height, and 2 pixels allow for rounding. With bands
    // of 900 at scale 1, a rectangle from 890 to 910 has its corners on two pages, so the margins
    // and the gap add to its 20 units and the test succeeds.
    if (bottomRight.y() < topLeft.y() || bottomRight.y() - topLeft.y() > documentRect.height() * m_scale + 2) {
        // Across a page end: the pages in between.
        viewport()->update(QRect(0, int(topLeft.y()) - 2, viewport()->width(), int(bottomRight.y() - topLeft.y()) + 4)
                               .united(QRect(0, int(bottomRight.y()) - int(documentRect.height() * m_scale) - 2,
                                             viewport()->width(), int(documentRect.height() * m_scale) + 4)));
        return;
    }
    viewport()->update(QRectF(topLeft, bottomRight).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// Where the caret is.

int WordProcessor::PageCount() const
{
    // Counted afresh from the layout, since m_pageCount holds the value of the last
    // UpdateScrollBars().
    return LaidOutPageCount(*document(), m_metrics);
}

// Counts from 1, for display, while the page indexes used elsewhere in this class count from 0.
int WordProcessor::CaretPage() const
{
    const QRectF caret = DocumentCaretRect();
    return std::min(m_metrics.PageOf(caret.top()), PageCount() - 1) + 1;
}

int WordProcessor::CaretLine() const
{
    const QRectF caret = DocumentCaretRect();
    const qreal band = m_metrics.Body.height();
    const qreal pageTop = (CaretPage() - 1) * band;
    // Lines side by side (table cells) count once: the distinct line tops from the page's top to the caret's.
    QSet<int> tops;
    for (QTextBlock block = textCursor().block(); block.isValid(); block = block.previous()) {
        const QRectF bounds = BlockRectInDocument(*document(), block);
        // This block ends above the page, so the walk can stop. A block that began on the previous
        // page and runs into this one is still examined.
        if (bounds.bottom() <= pageTop)
            break;
        const QTextLayout* text = block.layout();
        const QPointF origin = BlockOriginInDocument(*document(), block);
        for (int i = 0; i < text->lineCount(); ++i) {
            const qreal top = origin.y() + text->lineAt(i).y();
            // A block can span pages, so each line is tested for its own page. The half unit
            // absorbs rounding between the line's top and the caret's.
            if (m_metrics.PageOf(top) == CaretPage() - 1 && top <= caret.top() + 0.5)
                tops.insert(int(std::round(top)));
        }
    }
    return std::max<int>(1, tops.size());
}

// Emits the signal only when page, line or page count differs from what was last reported, so it
// can be called after anything that might have moved the caret.
void WordProcessor::CheckCaretPlace()
{
    const int page = CaretPage();
    const int line = CaretLine();
    const int count = PageCount();
    if (page == m_lastPage && line == m_lastLine && count == m_lastPageCount)
        return;
    // Stored before the signal, so that a receiver that leads back here finds nothing changed.
    m_lastPage = page;
    m_lastLine = line;
    m_lastPageCount = count;
    Q_EMIT CaretPlaceChanged();
}

// Painting.

QList<QAbstractTextDocumentLayout::Selection> WordProcessor::PaintSelections(const QRectF& band) const
{
    // Colours that belong to the view and not to the letter are passed as selections, which leaves
    // the document and its undo steps untouched. The band is in document coordinates. The user's
    // own selection is added last, so that its colours lie over the others.
    QList<QAbstractTextDocumentLayout::Selection> selections;
    QTextCharFormat field;
    field.setForeground(QColor(Qt::red));
    QTextCharFormat visited;
    visited.setForeground(QColor(0x00, 0x80, 0x00));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = BlockRectInDocument(*document(), block);
        // Blocks outside the painted band are skipped, which spares long letters the walk through
        // their fragments.
        if (bounds.bottom() < band.top() || bounds.top() > band.bottom())
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Pictures and other embedded objects can carry the property as well, but they are not
            // text to be coloured.
            const bool isField = format.hasProperty(LetterFormat::MergeFieldName) && !format.isImageFormat() &&
                                 format.objectType() == QTextFormat::NoObject;
            const bool isVisited = format.isAnchor() && VisitedLinks.contains(format.anchorHref());
            if (!isField && !isVisited)
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // A field inside a visited link keeps the field colour.
            selections.append({cursor, isField ? field : visited});
        }
    }
    for (const QTextEdit::ExtraSelection& extra : extraSelections())
        selections.append({extra.cursor, extra.format});
    if (textCursor().hasSelection()) {
        QTextCharFormat selected;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selected.setBackground(palette().brush(group, QPalette::Highlight));
        selected.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections.append({textCursor(), selected});
    }
    return selections;
}

void WordProcessor::paintEvent(QPaintEvent* event)
{
    // The letter's page setup can be changed without a call to this class; the next paint notices
    // and lays out anew. This has to happen before the painter is opened and the page range is
    // worked out.
    if (!(m_letter->Page == m_laidOutPage))
        Reformat();
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    if (m_labels) {
        painter.fillRect(dirty, palette().window());
    } else {
        // The gradient spans the viewport and not the dirty area, so that a partial repaint
        // matches what is already on the screen.
        QLinearGradient desk(0, 0, 0, viewport()->height());
        desk.setColorAt(0, QColor(0xD3, 0xD3, 0xD3));
        desk.setColorAt(1, QColor(0x40, 0x40, 0x40));
        painter.fillRect(dirty, desk);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QPointF offset = DeskOffset();
    const int first = PageAtDesk(offset.y() + dirty.top());
    const int last = PageAtDesk(offset.y() + dirty.bottom());
    const qreal band = m_metrics.Body.height();
    const bool caretShown = hasFocus() && m_caretOn && (textInteractionFlags() & Qt::TextEditable);
    for (int page = first; page <= last; ++page) {
        const QRectF paper(PageOrigin(page) - offset, m_metrics.Paper * m_scale);
        if (!paper.intersects(dirty))
            continue;
        if (!m_labels && !Draft()) {
            painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 70));
        }
        // The dirty area in the paper's own units. With the paper at (20, 20) and scale 2, a dirty
        // corner at (100, 200) becomes (40, 90).
        const QRectF clipOnPaper =
            QRectF(QRectF(dirty).translated(-paper.topLeft()).topLeft() / m_scale, QSizeF(dirty.size()) / m_scale);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // The text is meant for paper, so a palette with light text must not reach it.
        context.palette.setColor(QPalette::Text, Qt::black);
        // A cursor position of -1 paints no caret.
        context.cursorPosition = caretShown ? textCursor().position() : -1;
        // From the paper into this page's band of the document: with a band of 900 and the body's
        // top at 80, y = 90 on page 1 becomes 90 + 900 - 80 = 910.
        context.clip = clipOnPaper.translated(-m_metrics.Body.left(), page * band - m_metrics.Body.top());
        context.selections = PaintSelections(context.clip);

        LetterPageView view;
        view.BodyContext = &context;
        view.Margins = m_marginsShown;
        view.SpecialCharacters = m_specialCharacters;
        view.FoldMark = m_foldLine && !m_labels && !m_running;
        view.HeaderAndFooter = !Draft() && !m_labels;
        // A copy, so that the dragged picture below can be shown elsewhere without touching the
        // cached list or the document.
        view.Pictures = Pictures();
        if (m_drag.Position >= 0 && m_drag.Moved)
            for (PlacedPicture& picture : view.Pictures)
                if (picture.Position == m_drag.Position)
                    picture.Rect = m_drag.Rect;

        painter.save();
        painter.translate(paper.topLeft());
        painter.scale(m_scale, m_scale);
        PaintLetterPage(painter, m_letter->Page, *document(), m_letter->Header(), m_letter->Footer(), m_metrics, page,
                        view);
        for (const PlacedPicture& picture : view.Pictures)
            if (picture.Flowing && picture.Position == m_drag.Position && picture.Page == page && m_drag.Moved) {
                // The text makes room for it where it is dropped; until then it shows where it goes.
                painter.setOpacity(0.6);
                painter.drawImage(picture.Rect, picture.Image);
                painter.setOpacity(1);
            }
        if (const int position = PicturePosition(); position >= 0)
            for (const PlacedPicture& picture : view.Pictures)
                if (picture.Position == position && picture.Page == page) {
                    // A pen of width 0 stays one pixel wide at any scale of the painter.
                    painter.setPen(QPen(palette().color(QPalette::Highlight), 0, Qt::DashLine));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(picture.Rect);
                }
        painter.restore();

        if (!m_labels && !Draft()) {
            painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 0));
            painter.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
        // The joined pages of the draft view get a dotted line where one ends; the last page has
        // none, since nothing follows it.
        if (Draft() && page > first - 1 && page < m_pageCount - 1) {
            painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine));
            painter.drawLine(paper.bottomLeft(), paper.bottomRight());
        }
    }
}

// Shows the caret at once and starts its phase anew, so that it does not vanish while the user
// types or moves it. Without the focus the timer stays off.
void WordProcessor::RestartBlink()
{
    const QRect old = CaretRect();
    m_caretOn = true;
    if (hasFocus())
        m_blink.start();
    viewport()->update(old.adjusted(-2, -2, 2, 2));
}

// Events.

void WordProcessor::resizeEvent(QResizeEvent* event)
{
    // Not QTextEdit's: it would lay the document out to the window's width.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScale();
    UpdateScrollBars();
    UpdateRulers();
}

void WordProcessor::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    if (m_horizontalRuler && m_rulersShown) {
        m_horizontalRuler->update();
        m_verticalRuler->update();
    }
}

void WordProcessor::changeEvent(QEvent* event)
{
    // QTextEdit gives the document the widget's font; the letter keeps its own.
    const QFont font = document()->defaultFont();
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        document()->setDefaultFont(font);
}

void WordProcessor::keyPressEvent(QKeyEvent* event)
{
    // Compared for equality, so Ctrl together with Shift or Alt does not count and goes on to
    // QTextEdit.
    const bool control = event->modifiers() == Qt::ControlModifier;
    QTextCursor cursor = textCursor();
    // The new format holds just the property that apply sets. Merging it leaves font, colour and
    // the rest of the selected text as they are.
    auto toggle = [&](auto apply) {
        QTextCharFormat format;
        apply(format, cursor.charFormat());
        mergeCurrentCharFormat(format);
        event->accept();
    };
    if (control && event->key() == Qt::Key_B)
        return toggle([](QTextCharFormat& f, const QTextCharFormat& now) {
            // Any weight above normal counts as bold, so semi-bold text becomes normal first.
            f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        });
    if (control && event->key() == Qt::Key_I)
        return toggle([](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontItalic(!now.fontItalic()); });
    if (control && event->key() == Qt::Key_U)
        return toggle([](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontUnderline(!now.fontUnderline()); });
    if (control && (event->key() == Qt::Key_BracketLeft || event->key() == Qt::Key_BracketRight)) {
        const int step = event->key() == Qt::Key_BracketLeft ? -1 : 1;
        return toggle([step](QTextCharFormat& f, const QTextCharFormat& now) {
            // The format reports 0 when it sets no point size of its own; the resolved font then
            // supplies the size. The result stays at 1 or more.
            const qreal size = now.fontPointSize() > 0 ? now.fontPointSize() : now.font().pointSizeF();
            f.setFontPointSize(std::max<qreal>(1, size + step));
        });
    }
    // Outside a table Tab keeps its usual meaning and falls through to QTextEdit.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && cursor.currentTable()) {
        MoveToNeighbourCell(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        // A window's height at a time, across pages.
        const int direction = event->key() == Qt::Key_PageDown ? 1 : -1;
        // Taken before scrolling, because the rectangle is relative to the window and would move
        // with the text.
        const QRect caret = CaretRect();
        const QPoint target(caret.center().x(), caret.center().y() + direction * viewport()->height());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + direction * viewport()->height());
        // This is the caret's old window point again. After the scroll other text lies there, so
        // the caret moves by as much as the view did, which is less near the ends of the letter,
        // where the scroll bar stops.
        const QPoint after(target.x(), target.y() - direction * viewport()->height());
        QTextCursor moved = textCursor();
        moved.setPosition(CursorAt(after).position(),
                          event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(moved);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Moves to the cell before or after the caret's. The caret has to be in a table, which
// keyPressEvent() checks before the call.
void WordProcessor::MoveToNeighbourCell(bool back)
{
    QTextCursor cursor = textCursor();
    QTextTable* table = cursor.currentTable();
    const QTextTableCell cell = table->cellAt(cursor);
    // Cells in reading order; a merged cell counts once, where it starts.
    int row = cell.row();
    // Forward, the first step jumps over all columns of a merged cell; backward, one column is
    // enough, as the loop then looks for the start of the cell it lands in.
    int column = cell.column() + (back ? -1 : cell.columnSpan());
    for (;;) {
        if (column >= table->columns()) {
            ++row;
            column = 0;
        } else if (column < 0) {
            --row;
            column = table->columns() - 1;
        }
        if (row < 0)
            return;  // Before the first cell: nowhere to go.
        if (row >= table->rows()) {
            // After the last cell, as in every word processor: a new row.
            cursor.beginEditBlock();
            table->appendRows(1);
            cursor.endEditBlock();
            row = table->rows() - 1;
            column = 0;
        }
        // For a place covered by a merged cell, cellAt() returns that cell with the row and column
        // where it starts. With a cell over columns 1 and 2, going back from column 3 finds a
        // start of 1 at column 2, does not match, and stops at column 1.
        const QTextTableCell next = table->cellAt(row, column);
        if (next.row() == row && next.column() == column)
            break;
        column += back ? -1 : 1;
    }
    // The next cell's text selected, so that typing replaces it.
    const QTextTableCell next = table->cellAt(row, column);
    // In an empty cell the first and last positions are the same, so this just places the caret.
    QTextCursor moved = next.firstCursorPosition();
    moved.setPosition(next.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    setTextCursor(moved);
}

// With the view scrolled down by 500, a document y of 910 is sent as 410, and QTextEdit makes 910
// of it again. The result is a separate event, so callers have to copy its accepted state back to
// the original.
std::unique_ptr<QMouseEvent> WordProcessor::MappedEvent(const QMouseEvent& event) const
{
    // QTextEdit adds its scroll offset to the point; the text control then sees the point on the layout.
    const QPointF point = DocumentPoint(event.position()) - DeskOffset();
    return std::make_unique<QMouseEvent>(event.type(), point, event.scenePosition(), event.globalPosition(),
                                         event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
}

// Works on the paper rather than through DocumentPoint(), which pulls points into the body: a
// placed picture may lie in a margin. The pointer leads into the cached list and holds until
// Pictures() rebuilds it.
const PlacedPicture* WordProcessor::PlacedPictureAt(const QPoint& viewportPoint) const
{
    const QPointF desk = viewportPoint + DeskOffset();
    const int page = PageAtDesk(desk.y());
    const QPointF paper = (desk - PageOrigin(page)) / m_scale;
    // The topmost first: over the text, then behind it.
    for (const bool behind : {false, true})
        for (auto it = Pictures().crbegin(); it != Pictures().crend(); ++it)
            if (it->Page == page && it->BehindText == behind && it->Rect.contains(paper))
                return &*it;
    return nullptr;
}

// Returns the position of the picture's character, or -1. Pictures that are placed or flowed round
// are left to PlacedPictureAt().
int WordProcessor::InlinePictureAt(const QPoint& viewportPoint) const
{
    const QPointF point = DocumentPoint(viewportPoint);
    const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return -1;
    // A hit gives a place between two characters, and over the right half of a picture that is the
    // place after it. So the character before the hit is tried as well.
    for (const int candidate : {position, position - 1}) {
        if (candidate < 0)
            continue;
        QTextCursor cursor(document());
        cursor.setPosition(candidate);
        cursor.setPosition(candidate + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat() || IsPlacedPicture(format) || IsFlowingPicture(format))
            continue;
        // The character's box: from its left edge to the next character's.
        const QTextBlock block = cursor.block();
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(candidate - block.position());
        if (!line.isValid())
            continue;
        const QPointF origin = BlockOriginInDocument(*document(), block);
        const qreal left = origin.x() + line.cursorToX(candidate - block.position());
        const qreal right = origin.x() + line.cursorToX(candidate + 1 - block.position());
        // In text that runs from right to left the next character's edge lies to the left, hence
        // the minimum and maximum.
        if (point.x() >= std::min(left, right) && point.x() <= std::max(left, right) &&
            point.y() >= origin.y() + line.y() && point.y() <= origin.y() + line.y() + line.height())
            return candidate;
    }
    return -1;
}

// A picture is one character in the text; selecting exactly that character is what
// PicturePosition() recognises as a selected picture.
void WordProcessor::SelectPicture(int position)
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    viewport()->update();
}

// Links come first, then placed pictures, and what remains goes to the text control at the mapped
// point.
void WordProcessor::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        const QString anchor = AnchorAt(event->position().toPoint());
        // While the letter can be edited, a plain click on a link places the caret and Ctrl is
        // needed to follow it. A read-only letter follows it at once.
        if (!anchor.isEmpty() && (event->modifiers() & Qt::ControlModifier || isReadOnly())) {
            if (!VisitedLinks.contains(anchor))
                VisitedLinks.append(anchor);
            viewport()->update();
            Q_EMIT LinkActivated(anchor);
            event->accept();
            return;
        }
        if (const PlacedPicture* picture = isReadOnly() ? nullptr : PlacedPictureAt(event->position().toPoint())) {
            SelectPicture(picture->Position);
            const QPointF desk = event->position() + DeskOffset();
            const QPointF paper = (desk - PageOrigin(picture->Page)) / m_scale;
            // The distance from the picture's corner to the pointer is kept, so that the picture
            // does not jump under the mouse. Moved starts as false, so a plain click selects
            // without changing the picture's place.
            m_drag = {picture->Position, picture->Page, paper - picture->Rect.topLeft(), picture->Rect, false};
            event->accept();
            return;
        }
    }
    // The picture is selected on the press already, and the text control does not see the click,
    // which could move the caret.
    if (event->button() == Qt::RightButton) {
        if (const PlacedPicture* picture = isReadOnly() ? nullptr : PlacedPictureAt(event->position().toPoint())) {
            SelectPicture(picture->Position);
            event->accept();
            return;
        }
        if (const int position = InlinePictureAt(event->position().toPoint()); position >= 0) {
            SelectPicture(position);
            event->accept();
            return;
        }
    }
    const auto mapped = MappedEvent(*event);
    QTextEdit::mousePressEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void WordProcessor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.Position >= 0) {
        // The button went up without a release arriving here, so the drag is dropped and the
        // picture stays where it was.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_drag = {};
        } else {
            const QPointF desk = event->position() + DeskOffset();
            // Measured on the page where the drag began, even when the pointer is over another
            // one.
            const QPointF paper = (desk - PageOrigin(m_drag.Page)) / m_scale;
            const QRectF before = m_drag.Rect;
            // Pressed 10 right of and 20 below its corner, a picture with the pointer now at (200,
            // 200) moves its corner to (190, 180).
            m_drag.Rect.moveTopLeft(paper - m_drag.Grab);
            m_drag.Moved = true;
            // The picture where it was and where it is now, with its selection frame.
            const QPointF page = PageOrigin(m_drag.Page) - DeskOffset();
            const auto shown = [&](const QRectF& rect) {
                return QRectF(page + rect.topLeft() * m_scale, rect.size() * m_scale)
                    .toAlignedRect()
                    .adjusted(-3, -3, 3, 3);
            };
            viewport()->update(shown(before).united(shown(m_drag.Rect)));
            event->accept();
            return;
        }
    }
    if (PlacedPictureAt(event->position().toPoint()))
        viewport()->setCursor(Qt::SizeAllCursor);
    else if (!AnchorAt(event->position().toPoint()).isEmpty() && event->modifiers() & Qt::ControlModifier)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::IBeamCursor);
    const auto mapped = MappedEvent(*event);
    QTextEdit::mouseMoveEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void WordProcessor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag.Position >= 0) {
        const PictureDrag drag = m_drag;
        // The drag is over before the document changes, so that a repaint caused by the change
        // shows the picture from its format and not from the drag.
        m_drag = {};
        if (drag.Moved) {
            QTextCursor cursor(document());
            cursor.setPosition(drag.Position);
            cursor.setPosition(drag.Position + 1, QTextCursor::KeepAnchor);
            const QPointF offset = PlacedPictureOffset(*document(), m_metrics, drag.Position, drag.Rect.topLeft());
            // Only the two offsets are merged in; the picture's other properties stay. They are
            // whole numbers, so the place is rounded to the nearest unit.
            QTextCharFormat format;
            format.setProperty(LetterFormat::ObjectOffsetX, int(std::round(offset.x())));
            format.setProperty(LetterFormat::ObjectOffsetY, int(std::round(offset.y())));
            cursor.mergeCharFormat(format);
            // Dragged across the column's middle, it floats on the other side.
            FlowPictures(*document());
        }
        viewport()->update();
        event->accept();
        return;
    }
    const auto mapped = MappedEvent(*event);
    QTextEdit::mouseReleaseEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void WordProcessor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        int position = -1;
        if (const PlacedPicture* picture = PlacedPictureAt(event->position().toPoint()))
            position = picture->Position;
        else
            position = InlinePictureAt(event->position().toPoint());
        if (position >= 0) {
            // Ends a drag that is still open, so that the release that follows does not write a
            // new place.
            m_drag = {};
            SelectPicture(position);
            Q_EMIT PictureDoubleClicked();
            event->accept();
            return;
        }
    }
    const auto mapped = MappedEvent(*event);
    QTextEdit::mouseDoubleClickEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void WordProcessor::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no pointer position to look for a picture at, so it goes
    // to the text control.
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (const PlacedPicture* picture = PlacedPictureAt(event->pos())) {
            SelectPicture(picture->Position);
            Q_EMIT PictureMenuRequested(event->globalPos());
            event->accept();
            return;
        }
        if (const int position = InlinePictureAt(event->pos()); position >= 0) {
            SelectPicture(position);
            Q_EMIT PictureMenuRequested(event->globalPos());
            event->accept();
            return;
        }
    }
    const QPoint point = (DocumentPoint(event->pos()) - DeskOffset()).toPoint();
    QContextMenuEvent mapped(event->reason(), point, event->globalPos(), event->modifiers());
    QTextEdit::contextMenuEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void WordProcessor::wheelEvent(QWheelEvent* event)
{
    // Scrolling only: QTextEdit's Ctrl+wheel would change the widget's font, not the zoom.
    QAbstractScrollArea::wheelEvent(event);
}

void WordProcessor::dragEnterEvent(QDragEnterEvent* event)
{
    // Files are accepted here without asking the text control, because dropEvent() deals with them
    // itself.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QDragEnterEvent mapped((DocumentPoint(event->position()) - DeskOffset()).toPoint(), event->possibleActions(),
                           event->mimeData(), event->buttons(), event->modifiers());
    QTextEdit::dragEnterEvent(&mapped);
    // The text control decided on a copy; its choice of action and acceptance has to reach the
    // real event, which the drag's source answers to.
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

void WordProcessor::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QDragMoveEvent mapped((DocumentPoint(event->position()) - DeskOffset()).toPoint(), event->possibleActions(),
                          event->mimeData(), event->buttons(), event->modifiers());
    QTextEdit::dragMoveEvent(&mapped);
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

void WordProcessor::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        QStringList others;
        // InsertPicture() inserts at the text cursor, so it is moved to the drop point first.
        // Several pictures then follow one another from there.
        setTextCursor(CursorAt(event->position().toPoint()));
        for (const QUrl& url : event->mimeData()->urls()) {
            const QString file = url.toLocalFile();
            // An address that is not a local file has an empty local path.
            if (file.isEmpty())
                continue;
            // Dropped pictures keep a link to their file. One that cannot be loaded joins the
            // other files and is left to the receiver of FilesDropped().
            if (!(IsPictureFile(file) && InsertPicture(file, true)))
                others.append(file);
        }
        if (!others.isEmpty())
            Q_EMIT FilesDropped(others);
        event->acceptProposedAction();
        return;
    }
    QDropEvent mapped(DocumentPoint(event->position()) - DeskOffset(), event->possibleActions(), event->mimeData(),
                      event->buttons(), event->modifiers());
    QTextEdit::dropEvent(&mapped);
    event->setDropAction(mapped.dropAction());
    event->setAccepted(mapped.isAccepted());
}

void WordProcessor::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    RestartBlink();
}

void WordProcessor::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    m_blink.stop();
    m_caretOn = false;
    // The whole viewport, because PaintSelections() uses other highlight colours without the
    // focus.
    viewport()->update();
}

QVariant WordProcessor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods place their window by this rectangle. It has to follow the page mapping, and
    // it is moved by the viewport's position because the query expects widget coordinates.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return QRectF(CaretRect().translated(viewport()->pos()));
    return QTextEdit::inputMethodQuery(query);
}

// Editing.

void WordProcessor::InsertMergeField(const QString& name)
{
    // textCursor() returns a copy, so the moved cursor has to be set again afterwards.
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
    // Decoded only to see that it is a picture. The file's own bytes are stored, so
    // SelectedPictureData() can give them back without encoding them again.
    if (QImage::fromData(bytes).isNull())
        return false;
    // The name comes from the content, so inserting the same file twice uses one resource.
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
    // Both blocks form one undo step. The second has a plain format, so typing goes on below the
    // line without repeating it.
    cursor.beginEditBlock();
    cursor.insertBlock(format);
    cursor.insertBlock(QTextBlockFormat());
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void WordProcessor::InsertPageBreak()
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    // The block keeps the paragraph's format and adds the break, so the text after the caret
    // continues on a new page looking as before.
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(format);
    setTextCursor(cursor);
}

// The position of the picture's character when it alone is selected or when the caret stands right
// after it, otherwise -1.
int WordProcessor::PicturePosition() const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextCursor probe(document());
    if (end - start == 1) {
        // A cursor reports the format of the character before it, so the probe goes to the
        // selection's end.
        probe.setPosition(end);
        if (probe.charFormat().isImageFormat())
            return start;
    }
    if (start > 0 && !cursor.hasSelection()) {
        probe.setPosition(start);
        // At the start of a paragraph a cursor reports the format of the character after it.
        // Checking the character before as well keeps a caret in front of a picture from counting
        // as one behind it.
        if (probe.charFormat().isImageFormat() &&
            document()->characterAt(start - 1) == QChar::ObjectReplacementCharacter)
            return start - 1;
    }
    return -1;
}

bool WordProcessor::HasSelectedPicture() const
{
    return PicturePosition() >= 0;
}

namespace {
// Takes the position of the picture's character and looks from one place further, as a cursor
// reports the character before it: for a picture at 7 it stands at 8. The cursor needs a document
// that is not const but only reads from it.
QTextCharFormat PictureFormatAt(const QTextDocument& document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}
}  // namespace

ObjectPosition WordProcessor::SelectedPicturePosition() const
{
    const int position = PicturePosition();
    if (position < 0)
        return ObjectPosition::InText;
    // intProperty() gives 0 when the picture has no such property, so the enumerator with the
    // value 0 is what an untouched picture reports.
    return static_cast<ObjectPosition>(
        PictureFormatAt(*document(), position).intProperty(LetterFormat::ObjectPositionMode));
}

ObjectWrap WordProcessor::SelectedPictureWrap() const
{
    const int position = PicturePosition();
    if (position < 0)
        return ObjectWrap::BesideText;
    return static_cast<ObjectWrap>(PictureFormatAt(*document(), position).intProperty(LetterFormat::ObjectWrapMode));
}

bool WordProcessor::SelectedPictureFixed() const
{
    const int position = PicturePosition();
    return position >= 0 && PictureFormatAt(*document(), position).boolProperty(LetterFormat::ObjectFixed);
}

// Writes the new mode into the picture's format, then the offsets that keep it where it showed,
// and last lets the text flow round it. The offsets follow the mode because they are measured
// according to it. Without a selected picture nothing happens.
void WordProcessor::PlaceSelectedPicture(ObjectPosition position, ObjectWrap wrap, bool fixed)
{
    const int at = PicturePosition();
    if (at < 0)
        return;
    // Where the picture shows now, on its page's paper, so that placing it does not make it jump.
    QPointF paperPoint;
    bool known = false;
    for (const PlacedPicture& picture : Pictures())
        if (picture.Position == at) {
            paperPoint = picture.Rect.topLeft();
            known = true;
        }
    // A picture in the text has no entry in the list, so its place comes from its line. At a
    // document y of 1000 with a band of 900, it shows 100 below the top of page 1's body.
    if (!known) {
        const QTextBlock block = document()->findBlock(at);
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(at - block.position());
        const QPointF origin = BlockOriginInDocument(*document(), block);
        const QPointF point(origin.x() + (line.isValid() ? line.cursorToX(at - block.position()) : 0),
                            origin.y() + (line.isValid() ? line.y() : 0));
        const qreal band = m_metrics.Body.height();
        const int page = m_metrics.PageOf(point.y());
        paperPoint = QPointF(m_metrics.Body.left() + point.x(), m_metrics.Body.top() + point.y() - page * band);
    }
    QTextCursor cursor(document());
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    // Mode, float and offsets become a single step for undo.
    cursor.beginEditBlock();
    QTextCharFormat format;
    format.setProperty(LetterFormat::ObjectPositionMode, static_cast<int>(position));
    format.setProperty(LetterFormat::ObjectWrapMode, static_cast<int>(wrap));
    format.setProperty(LetterFormat::ObjectFixed, fixed);
    cursor.mergeCharFormat(format);
    if (QTextImageFormat placed = CharacterFormat(*document(), at).toImageFormat();
        !IsFlowingPicture(placed) && placed.objectIndex() >= 0) {
        // Out of its float: the picture is written again without one.
        placed.clearProperty(QTextFormat::ObjectIndex);
        cursor.insertImage(placed);
        // Inserting leaves the cursor behind the picture without a selection, and the offsets
        // below have to be merged into the picture itself.
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    }
    if (position == ObjectPosition::Page && wrap == ObjectWrap::AroundText) {
        // "Centered in page": the offsets that centre it now; it stays there as any picture on the page does.
        for (const PlacedPicture& picture : PlacedPictures(*document(), m_metrics))
            if (picture.Position == at)
                paperPoint = QPointF(m_metrics.Paper.width() - picture.Rect.width(),
                                     m_metrics.Paper.height() - picture.Rect.height()) /
                             2;
    }
    if (position != ObjectPosition::InText) {
        const QPointF offset = PlacedPictureOffset(*document(), m_metrics, at, paperPoint);
        QTextCharFormat place;
        place.setProperty(LetterFormat::ObjectOffsetX, int(std::round(offset.x())));
        place.setProperty(LetterFormat::ObjectOffsetY, int(std::round(offset.y())));
        cursor.mergeCharFormat(place);
    }
    cursor.endEditBlock();
    // Done at once rather than in the pass scheduled by the change, so that the offsets below are
    // measured against the final floats.
    ForgetRemovedFloats(*document());
    // FlowPictures() stands first because it has to run in either case; the second test catches a
    // picture that was in its float already.
    if (FlowPictures(*document()) || IsFlowingPicture(PictureFormatAt(*document(), at))) {
        // In its float now, the picture's offset down is measured from the float's top: the one that keeps it where
        // it showed.
        const QPointF offset = PlacedPictureOffset(*document(), m_metrics, at, paperPoint);
        QTextCursor flowing(document());
        flowing.setPosition(at);
        flowing.setPosition(at + 1, QTextCursor::KeepAnchor);
        // Joins the step above, so that one undo takes back the mode and the corrected offsets
        // together.
        flowing.joinPreviousEditBlock();
        QTextCharFormat place;
        place.setProperty(LetterFormat::ObjectOffsetX, int(std::round(offset.x())));
        place.setProperty(LetterFormat::ObjectOffsetY, int(std::round(offset.y())));
        flowing.mergeCharFormat(place);
        flowing.endEditBlock();
        SelectPicture(at);
    }
    viewport()->update();
}

// The bytes of the selected picture, with the name of their format in formatName when that is not
// null. Without a selected picture the result is empty and formatName is left alone.
QByteArray WordProcessor::SelectedPictureData(QString* formatName) const
{
    const int position = PicturePosition();
    if (position < 0)
        return {};
    const QTextImageFormat image = PictureFormatAt(*document(), position).toImageFormat();
    const QVariant data = document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
    QByteArray bytes;
    // InsertPicture() stores the file's bytes, which are returned as they are. A resource held as
    // a decoded image or pixmap has no such bytes and is written as PNG.
    if (data.userType() == QMetaType::QByteArray) {
        bytes = data.toByteArray();
    } else {
        QImage picture = data.userType() == QMetaType::QPixmap ? data.value<QPixmap>().toImage() : data.value<QImage>();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The format is read from the bytes themselves, as a picture's name says nothing about it.
    // Bytes that are not recognised are reported as png.
    if (formatName) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        *formatName = QString::fromLatin1(QImageReader::imageFormat(&buffer));
        if (formatName->isEmpty())
            *formatName = "png";
    }
    return bytes;
}
