#pragma once

#include <functional>
#include <memory>
#include <vector>

class RasterImage;

// What an image control offers the processing component, which changes the picture that the control shows: the
// raster image it paints, the call that tells it the picture changed, and a registry of free callbacks through which
// it says that it goes.
//
// The raster image belongs to the control and lives as long as it. A free callback is called once, while the control
// is being freed: the component drops every reference to the control and to its raster image, and must not remove its
// registration, which the control frees right after the call.
//
// Every call belongs to the control's thread, which is the component's.
class TPVImageControl {
public:
    using TPVFreeNotifyEvent = std::function<void(TPVImageControl* sender)>;
    /// What AddFreeNotification gives back, to remove the registration with; never null.
    using TPVFreeNotifyHandle = const void*;

    /// The picture the control shows.
    virtual RasterImage& GetPictureBitmap() = 0;
    /// Tells the control that its picture changed (pixels, size or format): it repaints.
    virtual void PictureModified() = 0;
    /// Each call makes a registration of its own.
    virtual TPVFreeNotifyHandle AddFreeNotification(TPVFreeNotifyEvent callback) = 0;
    /// Does nothing for a null handle or one that is not registered.
    virtual void RemoveFreeNotification(TPVFreeNotifyHandle handle) = 0;

protected:
    ~TPVImageControl() = default;
};

// The registry a control keeps for AddFreeNotification and RemoveFreeNotification.
class TPVFreeNotifications {
public:
    TPVFreeNotifications() = default;
    TPVFreeNotifications(const TPVFreeNotifications&) = delete;
    TPVFreeNotifications& operator=(const TPVFreeNotifications&) = delete;

    TPVImageControl::TPVFreeNotifyHandle Add(TPVImageControl::TPVFreeNotifyEvent callback);
    void Remove(TPVImageControl::TPVFreeNotifyHandle handle);
    int Count() const { return static_cast<int>(records_.size()); }
    /// For the control's destructor: tells each callback, first to last, that the control goes, and frees its
    /// registration.
    void CallDestroying(TPVImageControl* sender);

private:
    struct Record {
        TPVImageControl::TPVFreeNotifyEvent Callback;
    };
    std::vector<std::unique_ptr<Record>> records_;
};
