#pragma once

#include "imaging/mview_records.h"
#include "imaging/picture_view_link.h"
#include "imaging/progress_record.h"

#include <QFont>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPVBitmap;
class TPVIOParams;

// What a multi-image view offers its input/output component: the picture registry of every view, the count of its
// images, the last change of its list (readable while the view's bitmap-change callbacks run), and the calls through
// which an acquired picture becomes a new image.
class TPVMultiImageLink : public virtual TPVViewLink {
public:
    virtual int GetImageCount() const = 0;
    /// What the list's last change was, at which index, and for a move or swap the second index.
    virtual TPVMListOperation GetLastOperation() const = 0;
    virtual int GetLastOperationIndex() const = 0;
    virtual int GetLastOperationIndex2() const = 0;
    /// Inserts an empty image at the index (appends at or past the end) without selecting it.
    virtual void InsertImageNoSelect(int index) = 0;
    /// Stores a copy of the picture as the image's content.
    virtual void SetPVBitmap(int index, TPVBitmap* bitmap) = 0;
    virtual void SetImageDelayTime(int index, double milliseconds) = 0;

protected:
    ~TPVMultiImageLink() = default;
};

/// The units the parameter dialogs measure in.
enum TPVDialogsMeasureUnit : std::uint8_t { pvduInches, pvduCm, pvduPixels };

// TPictavoMIO: one set of input/output parameters per image of a multi-image view, kept in step with the view's list
// through its bitmap-change callback, so that the parameters a load found (size, format, resolution, metadata) can be
// read by index afterwards; with the settings that the view's loaders take from it (resolution adjustment, the abort
// flag, the proxy of downloads) and the entry through which an acquisition source hands over pictures.
//
// Each insert gives the new set the format options of a neighbour (the set at the index, or the last one when
// appending), a delete frees the set, a move or swap moves the sets alike. The component belongs to the view's thread.
class TPictavoMIO {
public:
    using AcquireBitmapEvent = std::function<void(TPictavoMIO& sender, TPVBitmap& bitmap, bool& handled)>;
    using IndexEvent = std::function<void(TPictavoMIO& sender, int index)>;
    using NotifyEvent = std::function<void(TPictavoMIO& sender)>;
    using HandledEvent = std::function<void(TPictavoMIO& sender, bool& handled)>;

    TPictavoMIO();
    /// Leaves the view's registry and frees every set, last first.
    virtual ~TPictavoMIO();
    TPictavoMIO(const TPictavoMIO&) = delete;
    TPictavoMIO& operator=(const TPictavoMIO&) = delete;

    TPVMultiImageLink* AttachedMView() const { return view_; }
    /// Leaves the previous view; with a view, follows it and makes sets until there are as many as its images.
    void SetAttachedMView(TPVMultiImageLink* view);

    int GetParamsCount() const { return static_cast<int>(params_.size()); }
    /// Null out of range.
    TPVIOParams* GetParams(int index) const;
    void InsertParams(int index);
    void DeleteParams(int index);
    void MoveParams(int from, int to);
    void SwapParams(int i, int j);

    bool Aborting() const { return aborting_.load(); }
    void SetAborting(bool value) { aborting_.store(value); }

    virtual void DoFinishWork();
    /// An acquisition source hands over one picture: it becomes a new image at the insert index, with its
    /// resolution, and params points at the image's parameter set afterwards (null when the event handled it or
    /// there is no view).
    virtual void DoAcquireBitmap(TPVBitmap& bitmap, TPVIOParams*& params, int dpiX, int dpiY);
    virtual void DoAcquireClose();

    bool Acquiring() const { return acquiring_; }
    int AcquireInsertIndex = 0;
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    bool SimplifiedParamsDialogs = true;
    std::uint32_t PreviewsParams = 0;
    QFont PreviewFont;
    bool PreviewFontEnabled = false;
    TPVDialogsMeasureUnit DialogsMeasureUnit = pvduInches;
    QString ProxyAddress;
    QString ProxyUser;
    QString ProxyPassword;
    static QString PictavoVersion();

    TPVProgressEvent OnProgress;
    AcquireBitmapEvent OnAcquireBitmap;
    NotifyEvent OnAcquireClose;
    IndexEvent OnAfterAcquireBitmap;
    NotifyEvent OnFinishWork;
    HandledEvent OnDoPreviews;

private:
    void ViewChanged(TPVViewLink* sender, bool destroying);
    void Detach();

    TPVMultiImageLink* view_ = nullptr;
    TPVViewLink::TPVBitmapChangeHandle registration_ = nullptr;
    std::vector<std::unique_ptr<TPVIOParams>> params_;
    std::atomic<bool> aborting_{false};
    bool acquiring_ = false;
};
