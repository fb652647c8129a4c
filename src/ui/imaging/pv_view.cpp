/*
 * Implements the behaviour that the views share: frame, background colour, resolution, the list of
 * bitmap-change callbacks and the forwarding of Qt events to optional handlers. The setters only
 * store their values, apart from the border style, which is also applied to the frame.
 */
#include "ui/imaging/pv_view.h"

TPVView::TPVView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The view paints every pixel of its viewport itself; Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setAutoFillBackground(false);
    ApplyFrame();
}

TPVView::~TPVView()
{
    // The destructors of descendants have already run, so a callback must not call the pure
    // virtual methods, such as GetAlphaChannel, on this view.
    events_.CallDestroying(this);
}

void TPVView::SetBorderStyle(TBorderStyle value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    ++frameRecreations_;
    ApplyFrame();
}

void TPVView::ApplyFrame()
{
    if (borderStyle_ == bsSingle) {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    } else {
        setFrameShape(QFrame::NoFrame);
    }
}

void TPVView::SetBackground(TColor color)
{
    background_ = color;
}

void TPVView::SetDPIX(int value)
{
    if (value != 0)
        dpiX_ = value;
}

void TPVView::SetDPIY(int value)
{
    if (value != 0)
        dpiY_ = value;
}

void TPVView::SetDPI(int x, int y)
{
    // The axes are set separately, so SetDPI(300, 0) changes only the horizontal value.
    SetDPIX(x);
    SetDPIY(y);
}

TPVViewLink::TPVBitmapChangeHandle TPVView::AddBitmapChangeEvent(TPVBitmapChangeEvent callback)
{
    return events_.Add(std::move(callback));
}

void TPVView::RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle)
{
    events_.Remove(handle);
}

void TPVView::CallBitmapChangeEvents()
{
    events_.Call(this);
}

void TPVView::enterEvent(QEnterEvent* event)
{
    // The base class handles the event first. A handler that was not set is skipped, since calling
    // an empty std::function throws.
    QAbstractScrollArea::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TPVView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TPVView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (OnEnter)
        OnEnter(*this);
}

void TPVView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (OnExit)
        OnExit(*this);
}

void TPVView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (OnResize)
        OnResize(*this);
}
