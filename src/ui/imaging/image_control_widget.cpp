/*
 * Keeps a widget in step with a raster image that others change in place. The size hint and the
 * paint event read the picture itself, while PictureModified compares its size with the last one
 * announced.
 */
#include "ui/imaging/image_control_widget.h"

#include <QPainter>

TPVImageWidget::TPVImageWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageControl"));
}

TPVImageWidget::~TPVImageWidget()
{
    // Called in the body, while the picture and the callback list still exist; both are destroyed
    // after it ends.
    freeNotifications_.CallDestroying(this);
}

void TPVImageWidget::PictureModified()
{
    const QSize size(picture_.Width(), picture_.Height());
    if (size != shownSize_) {
        shownSize_ = size;
        updateGeometry();
    }
    update();
}

TPVImageControl::TPVFreeNotifyHandle TPVImageWidget::AddFreeNotification(TPVFreeNotifyEvent callback)
{
    return freeNotifications_.Add(std::move(callback));
}

void TPVImageWidget::RemoveFreeNotification(TPVFreeNotifyHandle handle)
{
    freeNotifications_.Remove(handle);
}

QSize TPVImageWidget::sizeHint() const
{
    return {picture_.Width(), picture_.Height()};
}

void TPVImageWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (picture_.Width() > 0 && picture_.Height() > 0)
        painter.drawImage(QPoint(0, 0), picture_.Image());
}
