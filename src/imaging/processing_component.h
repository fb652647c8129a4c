#pragma once

// TPictavoProc, the processing component: it changes one work bitmap (the picture of an attached view, a bitmap
// handed to it, or a raster image), saves undo steps before a change, restricts a change to the attached view's
// selection, reports progress, and makes the view show the result.
//
// The component belongs to the GUI thread. Its operations are grouped by what they do; each group's bodies live in a
// source file of its own (named in the group's heading below), on plain routines that work on a TPVBitmap and know
// nothing of the component. The component adds the frame around them: the undo step, the format check, the
// selection's rectangle and mask, the write-back through the mask, the refresh and the finishing events.

#include "imaging/colour_adjustments.h"
#include "imaging/colour_helpers.h"
#include "imaging/pixel_formats.h"
#include "imaging/processing_watchers.h"
#include "imaging/progress_record.h"
#include "imaging/resample_filter.h"
#include "imaging/sharpen_crop_corners.h"

#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class RasterImage;
class TIPDialogParams;
class TPVBitmap;
class TPVImageControl;
class TPVMask;
class TPVProcessingView;
class TPVStream;

/// What an undo or redo step keeps; the values are stored.
enum TPVUndoSource : std::uint8_t {
    pvuUnknown = 0,
    pvuImage = 1,
    pvuSelection = 2,
    pvuObject = 3,
    pvuLayer = 4,
    pvuFullLayer = 5,
    pvuObjectsAndLayers = 6,
};

/// Options of the preview dialog, as bits of TPictavoProc::PreviewsParams.
enum TPRPreviewsParam : std::uint8_t {
    prppDefaultLockPreview = 1 << 0,
    prppShowResetButton = 1 << 1,
    prppHardReset = 1 << 2,
    prppResetSelectedTab = 1 << 3,
};

class TPictavoProc {
public:
    // ---- The component: construction, attachment, undo and redo, the operation frame (processing_component.cpp)
    //
    // The work bitmap is the attached view's picture, a bitmap handed in (not owned), or a bitmap of the component's
    // own, empty or with a caller's raster image as its storage. Undo steps of whole pictures are copies kept in
    // memory while all such copies together stay within UndoMemoryBudget, and in temporary files beyond it. Steps of
    // the other kinds are streams that the attached view writes; without a view that can write them they are not
    // stored.

    using FinishEvent = std::function<void(TPictavoProc& sender)>;
    using SaveUndoEvent = std::function<void(TPictavoProc& sender, TPVUndoSource source)>;
    /// Raised before a step is applied. The stored object is the picture for pvuImage (stream null) and the stream,
    /// at its start, for the other kinds (picture null). Setting handled leaves the rest to the handler.
    using UndoRedoEvent = std::function<void(TPictavoProc& sender, bool isUndo, TPVUndoSource source,
                                             TPVBitmap* picture, TPVStream* stream, int tag, bool& handled)>;

    /// An empty bitmap of its own; AutoUndo as given (on for a component that a view or window owns).
    explicit TPictavoProc(bool autoUndo = true);
    ~TPictavoProc();
    TPictavoProc(const TPictavoProc&) = delete;
    TPictavoProc& operator=(const TPictavoProc&) = delete;

    /// A component working on the caller's bitmap, with AutoUndo off.
    static std::unique_ptr<TPictavoProc> CreateForBitmap(TPVBitmap* bitmap);
    /// A component working on the caller's raster image, with AutoUndo off.
    static std::unique_ptr<TPictavoProc> CreateForTBitmap(RasterImage* image);

    /// Works on the view's picture from now on; null gives a new empty bitmap of the component's own.
    void SetAttachedPictavo(TPVProcessingView* view);
    TPVProcessingView* AttachedPictavo() const { return view_; }
    /// Works on the caller's bitmap. Null while a view is attached only stops following the view's picture changes
    /// (the view's end still reaches the component); null while an image control is attached does nothing.
    void SetAttachedBitmap(TPVBitmap* bitmap);
    /// Works on a bitmap of its own whose storage is the caller's raster image. Null while a view is attached only
    /// stops following the view, and while an image control is attached does nothing; otherwise it leaves an empty
    /// bitmap of the component's own.
    void SetAttachedTBitmap(RasterImage* image);
    /// Works on a bitmap of its own whose storage is the control's picture, and has the control repaint after every
    /// change; a view attached so far is let go. Null, or the control's going, leaves an empty bitmap of the
    /// component's own and the control's picture as it is. Attaching a view, a bitmap or a raster image lets the
    /// control go.
    void SetAttachedTImage(TPVImageControl* control);
    TPVImageControl* AttachedTImage() const { return imageControl_; }
    /// The picture that operations change; null only while an attached view has none.
    TPVBitmap* WorkBitmap() const { return work_; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    int RedoCount() const { return static_cast<int>(redo_.size()); }
    /// The caption of the step position places back from the newest; empty out of range.
    QString GetUndoCaption(int position) const;
    QString GetRedoCaption(int position) const;
    /// The kind of the undo step at index, counted from the oldest; pvuUnknown out of range.
    TPVUndoSource GetUndoSource(int index) const;
    void SaveUndo(TPVUndoSource source = pvuImage);
    void SaveUndoCaptioned(const QString& caption, TPVUndoSource source = pvuImage);
    void SaveRedo(TPVUndoSource source = pvuImage);
    void SaveRedoCaptioned(const QString& caption, TPVUndoSource source = pvuImage);
    /// Applies the newest undo step, which stays in its list.
    void Undo(bool saveRedo = false) { UndoAt(0, saveRedo); }
    /// Applies the undo step position places back from the newest; with saveRedo the present state becomes a redo
    /// step first.
    void UndoAt(int position, bool saveRedo = false);
    void Redo() { RedoAt(0); }
    void RedoAt(int position);
    /// Frees the newest step.
    void ClearUndo();
    void ClearRedo();
    void ClearUndoAt(int position);
    void ClearAllUndo();
    void ClearAllRedo();

    /// False while an operation lets events through, so that no handler starts another one on the same picture.
    /// Otherwise re-reads a raster-image storage, then converts the work bitmap to the first allowed format (bit n
    /// stands for format n, 0 allows any) when AutoConvertFormat allows; false without a work bitmap or when the
    /// format stays refused.
    bool MakeConsistentBitmap(std::uint16_t allowed);
    /// The rectangle to process (x2, y2 exclusive): the whole picture, or the bounding box of the view's selection.
    /// mask is the view's selection mask whenever an image view is attached, and polyPoints its polygon. True when a
    /// selection is current.
    bool GetReSel(int& x1, int& y1, int& x2, int& y2, std::span<const QPoint>& polyPoints, int& polyCount,
                  TPVMask*& mask);
    /// The start of an operation: the undo step (with AutoUndo, before the format check), the format check, the
    /// rectangle, and for a selection with a mask a copy of the mask's box as the picture to process, with the
    /// rectangle (0, 0, box width, box height). False when the operation must do nothing.
    bool BeginImageProcessing(std::uint16_t allowed, int& x1, int& y1, int& x2, int& y2, const QString& caption,
                              TPVBitmap*& procBitmap, TPVMask*& mask);
    /// The end: a copy made by BeginImageProcessing goes back into the work bitmap where the mask is set, with its
    /// alpha values when they are not all opaque, and is freed; then Update.
    void EndImageProcessing(TPVBitmap* procBitmap, TPVMask* mask);
    /// Makes the attached view or raster image show the work bitmap.
    void Update();
    /// OnProgress(100), then OnFinishWork.
    void DoFinishWork();

    /// Fills the whole picture with Background.
    void Clear();

    TColor GetBackground() const;
    void SetBackground(TColor color);
    int GetUndoLimit() const { return undoLimit_; }
    /// Existing steps stay until the next save.
    void SetUndoLimit(int limit) { undoLimit_ = limit; }
    std::uint8_t GetPreviewsParams() const { return previewsParams_; }
    void SetPreviewsParams(std::uint8_t params) { previewsParams_ = params; }
    const QFont& PreviewFont() const { return previewFont_; }
    void SetPreviewFont(const QFont& font) { previewFont_ = font; }
    bool GetPreviewFontEnabled() const { return previewFontEnabled_; }
    void SetPreviewFontEnabled(bool enabled) { previewFontEnabled_ = enabled; }
    static QString GetPictavoVersion();
    /// The version is the library's; writing it does nothing.
    void SetPictavoVersion(const QString&) {}

    bool AutoUndo = true;
    bool AutoConvertFormat = true;
    /// Stored with every step when it is saved.
    int UndoTag = 0;
    /// Where picture steps are kept: pvFile keeps them in memory within the budget, pvMemory always in memory.
    TPVLocation UndoLocation = pvFile;
    /// Bytes that the picture steps of both lists may take in memory together; by default an eighth of the
    /// machine's memory, at most 256 MiB.
    std::int64_t UndoMemoryBudget;
    /// The preview dialog's kept settings, made with the component.
    TIPDialogParams& DialogParams() { return *dialogParams_; }
    /// The folder that the preview dialog's filter file dialogs open in.
    QString FilterFolder;
    /// The preview dialog's list of texts.
    QStringList PreviewTexts;

    /// Called with the component and the percent done.
    TPVProgressEvent OnProgress;
    FinishEvent OnFinishWork;
    SaveUndoEvent OnSaveUndo;
    UndoRedoEvent OnUndoRedo;

    // ---- Colour adjustments, equalisation and histograms (processing_colour.cpp)
    //
    // Operations in the frame, on the processed picture and rectangle (a selection's box); each ends with
    // DoFinishWork.

    /// Every pixel becomes grey at its grey level (pv24RGB). Undo caption "ConvertToGray".
    void ConvertToGray();
    /// Shifts hue, saturation and value on the HSV model's 0 … 99 scale (pv24RGB). Undo caption "HSVvar h, s, v".
    void HSVvar(int hueShift, int satShift, int valShift);
    /// The editor's "Auto-Fix": equalises by the grey histogram (pv24RGB). Undo caption "HistAutoEqualize".
    void HistAutoEqualize();
    /// Corrects the chosen channels (bit 1 red, 2 green, 4 blue) of the whole processed picture, pv24RGB or
    /// pvRGB48. Undo caption "GammaCorrect".
    void GammaCorrect(double gamma, int channels = 7);
    /// The histogram of the selection (or the whole picture) of a pv8g, pv16g or pv24RGB work bitmap, counting only
    /// where the mask is set; other formats are converted first when AutoConvertFormat allows, or the histogram is
    /// left as it was. No undo step, no finishing event.
    void GetHistogram(TPVHistogram& histogram);

    // ---- Colour reduction (processing_colour_reduction.cpp)
    /// Reduces the whole picture's colours: fewer than 3 to black and white (by the mean grey level with useThreshold,
    /// else by ordered dithering), 3 to 1024 through the quantizer; more leaves the picture. Saves the step
    /// "ConvertTo <colors>".
    void ConvertTo(int colors, bool useThreshold = false);
    /// ConvertTo, and palette receives the colours used: black and white for fewer than 3, the quantizer's palette
    /// (as many entries as fit) for 3 to 1024. Nothing for 0 colours.
    void ConvertToPalette(int colors, std::span<TRGB> palette, bool useThreshold = false);

    // ---- Geometry: flip, rotation, canvas size, resampling (processing_geometry.cpp)
    /// The background colour argument that stands for the component's Background.
    static constexpr TColor kComponentBackground = 0xFFFFFFFFu;
    /// Mirrors the whole picture: direction 0 left-right ("Flip H"), 1 top-bottom ("Flip V").
    void Flip(int direction);
    /// Turns the whole picture by angle degrees counter-clockwise as TPVBitmap::RotateEx does with the mode as its
    /// quality; nothing for angle 0.
    void Rotate(double angle, std::uint8_t antialiasMode = 1, TColor background = kComponentBackground);
    /// Sets the canvas size, the picture kept at the alignment (0 left or top, 1 centre, 2 right or bottom); new areas
    /// take Background and, in the alpha channel, fillAlpha (below 255 the picture gets an alpha channel).
    void ImageResize(int newWidth, int newHeight, std::uint8_t horizAlign = 0, std::uint8_t vertAlign = 0,
                     int fillAlpha = 255);
    /// Scales the whole picture to the size that ComputeNewSize gives; a size that is no picture (two negative sides)
    /// leaves it. OnProgress(100) and OnFinishWork come twice, from ResampleTo and from this call.
    void Resample(int newWidth, int newHeight, TResampleFilter filter = rfNone, bool fit = false);
    /// Scales the picture into target, allocated here; the picture stays. False, with no finishing events, when there
    /// is nothing to scale or no such size.
    bool ResampleTo(TPVBitmap& target, int newWidth, int newHeight, TResampleFilter filter = rfNone, bool fit = false);

    // ---- Convolution, morphology, lens, wave and bump-map effects; the filter registry (processing_filters.cpp)

    // ---- Fourier transform (processing_fourier.cpp)
    //
    // The preview dialog's FFT page shows a transform's spectrum and the picture transformed back through these. Both
    // replace the work bitmap (of any format) with a pv24RGB picture, save no undo step, refresh the view and finish.

    /// The work bitmap becomes the transform's N x N spectrum picture.
    void FTDisplayFrom(class TPVFtImage& ftImage);
    /// The work bitmap becomes the picture transformed back, at the size it had when the transform was built.
    void FTConvertFrom(class TPVFtImage& ftImage);

    // ---- Soft shadows (processing_geometry.cpp)
    /// Adds a soft drop shadow made from the alpha channel; the picture is made pv24RGB or pv1g first.
    void AddSoftShadow(double radius = 3, int offsetX = 3, int offsetY = 3, bool adaptSize = true,
                       TColor shadowColor = 0, int intensity = 100);

    // ---- Fill, gamma, histogram matching and channel order (processing_fill.cpp)

    /// Fills the selection (or the whole picture) with an RGB-order colour, in any format. Undo caption
    /// "Fill (r, g, b)".
    void Fill(std::uint32_t color);

    // ---- Sharpen, crop and rounded corners (processing_sharpen_crop.cpp)

    /// Unsharp mask of the selection (pv24RGB) over a box of neighbourhood pixels. Undo caption
    /// "Sharpen intensity, neighbourhood". The editor calls Sharpen(5, 2).
    void Sharpen(int intensity, int neighbourhood);
    /// Keeps the inclusive rectangle, clipped to the picture, in any format with its palette and alpha channel.
    /// Nothing, and no undo step, when it is the whole picture or nothing of it lies inside. Undo caption
    /// "Crop x1, y1, x2, y2".
    void Crop(int x1, int y1, int x2, int y2);
    void CropToRect(const InclusiveBox& rect) { Crop(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    /// Crops to the box of the pixels whose alpha is not 0, without an undo step; a picture without an alpha channel
    /// or whose every pixel is transparent stays as it is.
    void CropTransparentBorder();

    // ---- Magic wand and projective drawing (processing_regions.cpp)

    // ---- Watchers of the component's lifetime (processing_watchers.cpp)
    /// The watcher is told when the component is destroyed, unless it was removed first; adding it twice is once.
    void FreeNotification(TPVProcessingWatcher& watcher);
    void RemoveFreeNotification(TPVProcessingWatcher& watcher);

private:
    // ---- The component's own state (processing_component.cpp)
    struct Step {
        std::unique_ptr<TPVBitmap> Picture;  ///< For pvuImage.
        QByteArray Data;                     ///< For the other kinds: what the view wrote.
        TPVUndoSource Kind = pvuUnknown;
        QString Caption;
        int Tag = 0;
        int LayerIndex = -1;  ///< The image view's current layer when the picture was saved, else -1.
    };
    using StepList = std::vector<std::unique_ptr<Step>>;

    /// Saves into the list; answers whether a step was stored.
    bool SaveStep(StepList& list, TPVUndoSource source);
    void ApplyStep(Step& step, bool isUndo);
    void ApplyLayerRecords(QByteArray& data);
    std::int64_t PictureStepBytesInMemory() const;
    void DetachView();
    void DetachImageControl();
    /// Registers with the attached view for its end only.
    void HearOnlyOfViewsEnd();
    void ViewBitmapChanged(bool destroying);
    void TakeViewPicture();
    void UseOwnBitmap();
    /// What the operations hand their routines as progress: OnProgress, after which waiting events are let through
    /// so that a progress bar repaints. Empty when OnProgress is, so that routines do not count for nobody. A routine
    /// calls it on the component's thread only, never from a helper thread.
    TPVProgressEvent ProgressEvent();
    /// The same in a ProgressRec, with the component as sender.
    ProgressRec Progress();

    TPVProcessingView* view_ = nullptr;
    const void* viewHandle_ = nullptr;
    RasterImage* raster_ = nullptr;
    TPVImageControl* imageControl_ = nullptr;
    const void* imageControlHandle_ = nullptr;
    std::unique_ptr<TPVBitmap> own_;
    TPVBitmap* work_ = nullptr;
    std::unique_ptr<TPVBitmap> procCopy_;
    StepList undo_;
    StepList redo_;
    int undoLimit_ = 1;
    TColor background_ = 0;
    std::uint8_t previewsParams_ = prppShowResetButton | prppHardReset;
    QFont previewFont_;
    bool previewFontEnabled_ = false;
    std::unique_ptr<TIPDialogParams> dialogParams_;
    /// Counts the steps stored, so that a caller can tell whether a save stored one.
    std::uint64_t stepsStored_ = 0;
    /// Set while events are let through during an operation: nothing may start an operation or apply a step then.
    bool lettingEventsThrough_ = false;

    // The watchers (processing_watchers.cpp): the last member, so that they are told before anything else goes.
    TPVProcessingWatchers watchers_{*this};
};
