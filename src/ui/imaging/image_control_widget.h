#pragma once

#include "imaging/image_control.h"
#include "imaging/raster_image.h"

#include <QWidget>

// The image control: a plain widget that shows its raster image at its top left, at the image's size, on the
// window's background. A processing component attached to it changes the picture in place and tells it to repaint;
// when the widget goes, it tells the component first.
class TPVImageWidget : public QWidget, public TPVImageControl {
public:
    explicit TPVImageWidget(QWidget* parent = nullptr);
    ~TPVImageWidget() override;

    RasterImage& GetPictureBitmap() override { return picture_; }
    /// Schedules a repaint, and a new layout when the picture's size changed.
    void PictureModified() override;
    TPVFreeNotifyHandle AddFreeNotification(TPVFreeNotifyEvent callback) override;
    void RemoveFreeNotification(TPVFreeNotifyHandle handle) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RasterImage picture_;
    QSize shownSize_;
    TPVFreeNotifications freeNotifications_;
};
