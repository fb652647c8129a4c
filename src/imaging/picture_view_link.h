#pragma once

#include <functional>
#include <memory>
#include <vector>

class RasterImage;
class TPVBitmap;

// What a view offers the components that work on its picture (the input/output and processing components): the
// object that holds the picture, its resolution, and a registry of bitmap-change callbacks through which they learn
// that the picture object was replaced or that the view is going away.
//
// A callback is called with destroying false after the view's picture object changed identity (another layer became
// current, an outside bitmap was attached): the component fetches GetPVBitmap or GetTBitmap again. It is called with
// destroying true once, while the view is being freed: that is the view's word that it goes, the component drops
// every reference to it and must not remove its registration, which the view frees right after the call.
//
// The registry and the calls belong to the view's thread.
class TPVViewLink {
public:
    using TPVBitmapChangeEvent = std::function<void(TPVViewLink* sender, bool destroying)>;
    /// What AddBitmapChangeEvent gives back, to remove the registration with; never null.
    using TPVBitmapChangeHandle = const void*;

    /// The picture, or null when the view keeps it only as a raster image.
    virtual TPVBitmap* GetPVBitmap() = 0;
    /// The raster image that holds the picture, if any.
    virtual RasterImage* GetTBitmap() = 0;
    /// The picture's resolution in dots per inch, 0 when not known.
    virtual int GetDPIX() const = 0;
    virtual int GetDPIY() const = 0;
    /// Each call makes a registration of its own, even for a callback already registered.
    virtual TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) = 0;
    /// Does nothing for a null handle or one that is not registered.
    virtual void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) = 0;

protected:
    ~TPVViewLink() = default;
};

// The registry a view keeps for AddBitmapChangeEvent and RemoveBitmapChangeEvent, with the two ways of calling it.
class TPVBitmapChangeEvents {
public:
    TPVBitmapChangeEvents() = default;
    TPVBitmapChangeEvents(const TPVBitmapChangeEvents&) = delete;
    TPVBitmapChangeEvents& operator=(const TPVBitmapChangeEvents&) = delete;

    TPVViewLink::TPVBitmapChangeHandle Add(TPVViewLink::TPVBitmapChangeEvent callback);
    void Remove(TPVViewLink::TPVBitmapChangeHandle handle);
    int Count() const { return static_cast<int>(records_.size()); }
    /// Tells every callback registered when it starts that the picture object changed. A callback may remove
    /// registrations, its own or others', and add new ones: a removed one is not called, a new one not yet.
    void Call(TPVViewLink* sender);
    /// For the view's destructor: tells each callback, first to last, that the view goes, and frees its registration.
    void CallDestroying(TPVViewLink* sender);

private:
    struct Record {
        TPVViewLink::TPVBitmapChangeEvent Callback;
    };
    std::vector<std::unique_ptr<Record>> records_;
};
