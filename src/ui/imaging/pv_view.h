#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/global_settings.h"
#include "imaging/picture_view_link.h"

#include <QAbstractScrollArea>

#include <functional>

class TPVBitmap;
class RasterImage;

// TPVView, the common ancestor of the image library's views: a scroll area whose viewport shows a picture, with a
// frame style, a background colour, the picture's resolution, and the registry of bitmap-change callbacks through
// which the components that work on the view's picture (input/output, processing) learn that the picture object was
// replaced or that the view goes away.
//
// The frame: bsSingle is a sunken panel frame of the style, bsNone no frame. Setting the style to the value it has
// changes nothing; a new value lays the frame out again (FrameRecreations counts it).
//
// Destruction tells every registered callback, first to last, that the view goes (destroying true) and frees each
// registration right after its call; a view without callbacks calls nothing. Descendants free what they own first.
class TPVView : public QAbstractScrollArea, public virtual TPVViewLink {
public:
    enum TBorderStyle { bsNone, bsSingle };
    using NotifyEvent = std::function<void(TPVView& sender)>;

    explicit TPVView(QWidget* parent = nullptr);
    ~TPVView() override;

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    /// How often the frame was laid out again by a change of style.
    int FrameRecreations() const { return frameRecreations_; }

    TColor Background() const { return background_; }
    virtual void SetBackground(TColor color);

    int DPIX() const { return dpiX_; }
    int DPIY() const { return dpiY_; }
    /// A value of 0 leaves that axis as it is.
    virtual void SetDPIX(int value);
    virtual void SetDPIY(int value);
    virtual void SetDPI(int x, int y);

    // The picture, for the components.
    TPVBitmap* GetPVBitmap() override { return nullptr; }
    RasterImage* GetTBitmap() override { return nullptr; }
    int GetDPIX() const override { return dpiX_; }
    int GetDPIY() const override { return dpiY_; }
    virtual TPVBitmap* GetAlphaChannel() = 0;
    virtual bool HasAlphaChannel() = 0;
    virtual void RemoveAlphaChannel(bool merge) = 0;
    virtual void LockPaint() = 0;
    /// Both answer the lock count that remains.
    virtual int UnlockPaint() = 0;
    virtual int UnlockPaintNoRefresh() = 0;
    /// The picture changed; nothing in the base.
    virtual void ImageChange() {}

    // The bitmap-change callbacks.
    TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) override;
    void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) override;
    /// Tells every registered callback that the picture object changed.
    virtual void CallBitmapChangeEvents();
    int BitmapChangeEventCount() const { return events_.Count(); }

    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    /// The view took the keyboard focus (OnEnter), lost it (OnExit), or took a new size (OnResize).
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnResize;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyFrame();

    TBorderStyle borderStyle_ = bsSingle;
    TPVBitmapChangeEvents events_;
    TColor background_ = kButtonFaceColor;
    int dpiX_ = 0;
    int dpiY_ = 0;
    int frameRecreations_ = 0;
};
