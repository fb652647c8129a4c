/*
 * Runs pane drags itself rather than leaving them to QSplitter. A handle turns mouse events into
 * positions along the splitter's axis and passes them to StartSizing, MoveSizing and EndSizing, in
 * that order. StartSizing records the sizes that later ones are computed from, MoveSizing keeps
 * the last accepted size as pending, and ApplySize hands it to setSizes. ResizeStyle decides
 * whether that happens during the drag or at release. Escape reaches StopSizing through an event
 * filter on the application.
 */
#include "ui/controls/splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class SplitterHandle : public QSplitterHandle {
public:
    SplitterHandle(Qt::Orientation orientation, TVtSplitter* parent)
        : QSplitterHandle(orientation, parent), m_splitter(parent)
    {
    }

protected:
    // Measured in the splitter, not in the handle: the handle moves while rsUpdate resizes, which
    // would shift its own coordinates under the mouse.
    int Along(QMouseEvent* event) const
    {
        const QPoint at = mapTo(m_splitter, event->position().toPoint());
        return orientation() == Qt::Horizontal ? at.x() : at.y();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_splitter->StartSizing(Along(event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move event names no button of its own, so the held buttons are tested. After Escape
        // IsSizing is false and the rest of the gesture does nothing.
        if ((event->buttons() & Qt::LeftButton) && m_splitter->IsSizing())
            m_splitter->MoveSizing(Along(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_splitter->IsSizing())
            m_splitter->EndSizing();
    }

    void paintEvent(QPaintEvent* event) override
    {
        if (!m_splitter->ShowGrab() && !m_splitter->Beveled()) {
            QSplitterHandle::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QRect area = rect();
        if (m_splitter->Beveled()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(area.adjusted(1, 1, -2, -2));
        }
        if (m_splitter->ShowGrab()) {
            // Eight small dots along the middle of the handle.
            const bool across = orientation() == Qt::Vertical;
            const QPoint centre = area.center();
            for (int i = 0; i < 8; ++i) {
                // Dots start every 3 pixels, from -12 to 9 around the centre: 2 pixels of dot, 1
                // of gap.
                const int along = i * 3 - 12;
                const QPoint dot =
                    across ? QPoint(centre.x() + along, centre.y() - 1) : QPoint(centre.x() - 1, centre.y() + along);
                painter.fillRect(QRect(dot, QSize(2, 2)), palette().color(QPalette::Mid));
                painter.fillRect(QRect(dot, QSize(1, 1)), palette().color(QPalette::Dark));
            }
        }
    }

private:
    TVtSplitter* m_splitter;
};

}  // namespace

TVtSplitter::TVtSplitter(TSplitterAlign align, QWidget* parent) : QSplitter(parent), m_align(align)
{
    SetAlign(align);
    // Lets setSizes bring a pane down to 0, which AutoSnap needs.
    setChildrenCollapsible(true);
}

void TVtSplitter::SetAlign(TSplitterAlign align)
{
    m_align = align;
    setOrientation(align == TSplitterAlign::alLeft || align == TSplitterAlign::alRight ? Qt::Horizontal : Qt::Vertical);
}

void TVtSplitter::SetShowGrab(bool show)
{
    m_showGrab = show;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

void TVtSplitter::SetBeveled(bool beveled)
{
    m_beveled = beveled;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QSplitterHandle* TVtSplitter::createHandle()
{
    return new SplitterHandle(orientation(), this);
}

int TVtSplitter::ResizedPane() const
{
    if (ResizeControl >= 0 && ResizeControl < count())
        return ResizeControl;
    return Before() ? 0 : count() - 1;
}

int TVtSplitter::PaneSize(int index) const
{
    return sizes().value(index);
}

// With panes of 200 and 100, MinSize 30 and a move of +100, alLeft wants 300 and gets 270, while
// alRight shrinks its pane from 100 to 30.
int TVtSplitter::NewSizeFor(int position) const
{
    const int split = position - m_pressPosition;
    const int resized = ResizedPane();
    const int neighbour = Before() ? resized + 1 : resized - 1;
    // The neighbour keeps at least MinSize.
    const int largest = m_startSizes.value(resized) + m_startSizes.value(neighbour) - MinSize;
    const int wanted = Before() ? m_startSize + split : m_startSize - split;
    // std::clamp needs an upper bound that is not below the lower one; qMax ensures it when both
    // panes together have less than twice MinSize.
    return std::clamp(wanted, MinSize, qMax(MinSize, largest));
}

// The snap is tested after OnCanResize, so it also acts on a size that the callback lowered.
bool TVtSplitter::DoCanResize(int& newSize)
{
    bool accept = OnCanResize ? OnCanResize(newSize) : true;
    if (accept && AutoSnap && newSize <= MinSize)
        newSize = 0;
    return accept;
}

void TVtSplitter::StartSizing(int position)
{
    if (count() < 2)
        return;
    m_sizing = true;
    m_pressPosition = position;
    m_startSizes = sizes();
    m_startSize = PaneSize(ResizedPane());
    // A release without a move then applies the size that the pane already has.
    m_newSize = m_startSize;
    m_lastApplied = -1;
    // Escape ends the drag, whichever control has the focus.
    qApp->installEventFilter(this);
}

void TVtSplitter::MoveSizing(int position)
{
    int size = NewSizeFor(position);
    // A refused size leaves m_newSize alone, so the release applies the last accepted one.
    if (!DoCanResize(size))
        return;
    m_newSize = size;
    if (ResizeStyle == TResizeStyle::rsUpdate) {
        ApplySize(size);
        return;
    }
    if (ResizeStyle == TResizeStyle::rsLine || ResizeStyle == TResizeStyle::rsPattern) {
        // Where the divider would go, in the splitter's coordinates.
        const int resized = ResizedPane();
        int offset = 0;
        for (int i = 0; i < resized; ++i)
            offset += m_startSizes.value(i) + handleWidth();
        // For alRight with panes of 200 and 100, a 5-pixel handle and a new size of 150, offset is
        // 205 and the band goes to 205 - 5 + (100 - 150) = 150.
        setRubberBand(Before() ? offset + size : offset - handleWidth() + (m_startSize - size));
    }
}

void TVtSplitter::EndSizing()
{
    if (!m_sizing)
        return;
    setRubberBand(-1);
    // Listeners of Moved still find IsSizing true here; at the signal from StopSizing it is false.
    ApplySize(m_newSize);
    StopSizing();
}

void TVtSplitter::StopSizing()
{
    if (m_sizing) {
        m_sizing = false;
        setRubberBand(-1);
        qApp->removeEventFilter(this);
    }
    Q_EMIT Moved();
}

void TVtSplitter::ApplySize(int size)
{
    if (size == m_lastApplied)
        return;
    const int resized = ResizedPane();
    const int neighbour = Before() ? resized + 1 : resized - 1;
    // Built from the sizes at the press, so repeated moves do not add up and the pair's sum stays
    // the same.
    QList<int> shown = m_startSizes;
    const int pair = shown.value(resized) + shown.value(neighbour);
    shown[resized] = size;
    shown[neighbour] = pair - size;
    setSizes(shown);
    m_lastApplied = size;
    Q_EMIT Moved();
}

bool TVtSplitter::eventFilter(QObject* watched, QEvent* event)
{
    // The key is consumed, so that Escape does not also close a dialog around the splitter.
    if (m_sizing && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        StopSizing();
        return true;
    }
    return QSplitter::eventFilter(watched, event);
}
