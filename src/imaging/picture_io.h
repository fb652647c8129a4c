#pragma once

#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/video_playback.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class RasterImage;
class TPVBitmap;
class TPVLibraryContext;
class TPVReadThread;
class TPVStream;
class TPVViewLink;

// Loads and saves the picture it is attached to, in the registry's formats. It takes its options from Params and
// leaves there what a load found. No call throws: a failure (a file that cannot be opened, an unknown format, a damaged
// picture, a short write) sets Aborting and answers false, and SetAborting(true) from another thread stops the load or
// save under way in the same way. Each object serves one load or save at a time; several objects may work on as many
// threads.
//
// A save writes the file in place: a failed one leaves what was written, and answers false.
//
// A layers file loads into the layers of an attached image view; without one, the picture becomes its layers merged,
// and Params give the background layer's size in both cases.
class TPictavoIO {
public:
    /// Works on a picture of its own, in the current library context.
    TPictavoIO();
    /// Works on a picture of its own, made in the given context, whose format registry it reads; the context must
    /// outlive it.
    explicit TPictavoIO(TPVLibraryContext& context);
    ~TPictavoIO();
    TPictavoIO(const TPictavoIO&) = delete;
    TPictavoIO& operator=(const TPictavoIO&) = delete;

    /// Works on the caller's picture, which must outlive it, in the picture's library context.
    static std::unique_ptr<TPictavoIO> CreateForBitmap(TPVBitmap& bitmap);
    /// Works on the caller's picture, or on one of its own when given none.
    void SetAttachedBitmap(TPVBitmap* bitmap);
    TPVBitmap& AttachedBitmap() { return *bitmap_; }

    /// With a fileType below 1 the format comes from the extension; otherwise that format's reader reads the file.
    bool LoadFromFile(const QString& fileName, int fileType = 0);
    /// The format comes from the content, else from the extension.
    bool LoadFromFileAuto(const QString& fileName);
    /// The content's format and the parameters only; an unreadable file leaves FileType 0.
    bool ParamsFromFile(const QString& fileName);
    /// With fileType -1 the format comes from the extension. A TIFF save with Params.TIFFAppend adds a page to an
    /// existing TIFF file.
    bool SaveToFile(const QString& fileName, int fileType = -1);

    /// The format comes from the content at the stream's position.
    bool LoadFromStream(TPVStream& stream);
    bool LoadFromStreamFormat(TPVStream& stream, int fileType);
    bool LoadFromStreamPNG(TPVStream& stream) { return LoadFromStreamFormat(stream, kFileTypePNG); }
    bool LoadFromStreamBMP(TPVStream& stream) { return LoadFromStreamFormat(stream, kFileTypeBMP); }
    bool SaveToStreamFormat(TPVStream& stream, int fileType);
    bool SaveToStreamPNG(TPVStream& stream) { return SaveToStreamFormat(stream, kFileTypePNG); }

    /// Set when the last load or save failed or was stopped; cleared when one starts.
    bool Aborting() const { return aborting_.load(); }
    /// Stops the load or save under way (from any thread), or marks the last one failed.
    void SetAborting(bool value) { aborting_.store(value); }
    /// Why the last load refused its file, when the reader said (a picture larger than the settings allow, say); empty
    /// otherwise. Cleared when an operation starts.
    const QString& ErrorText() const { return errorText_; }

    // Raster pictures, the named readers, frames and the options around a load
    /// Works on the caller's raster image, which must outlive it: a picture of its own keeps its pixels there.
    static std::unique_ptr<TPictavoIO> CreateForTBitmap(RasterImage& image);
    /// The raster image the picture's pixels are kept in, else the one given at creation, else null.
    RasterImage* GetVclBitmap();
    /// Reads the file as JPEG whatever its extension, with Params' scale and DCT method.
    bool LoadFromFileJpeg(const QString& fileName);
    /// Reads the file as a camera's raw file whatever its extension, with Params.RawHalfSize and
    /// Params.UseEmbeddedThumbnail.
    bool LoadFromFileRAW(const QString& fileName);
    /// Loads the first (0), previous (1), next (2) or last (3) picture of a multi-picture file, by Params.FrameIndex;
    /// an empty name means Params.FileName. The index stops at the file's first and last picture.
    bool Seek(int position, const QString& fileName = QString());
    bool NativePixelFormat() const { return Params.NativePixelFormat; }
    void SetNativePixelFormat(bool value) { Params.NativePixelFormat = value; }
    /// The colour that readers give transparent or uncovered areas, a TColor ($BBGGRR).
    int Background = 0xFFFFFF;
    /// After a load, a picture whose two resolutions differ is rescaled on its smaller side until they agree: with
    /// FilteredAdjustDPI to 24 bits through the settings' resampling filter, else by nearest neighbour.
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    /// Called with this object when a load or save has ended, whether it succeeded or not.
    std::function<void(TPictavoIO*)> OnFinishWork;

    TPVIOParams Params;
    TPVProgressEvent OnProgress;
    int Tag = 0;

    // Metafiles drawn at a size, and video files, which this build cannot open
    /// Draws a Windows or enhanced metafile on Background at width x height pixels; a side of 0 or less (-1) follows
    /// the other in proportion, and with both so the file's own size is taken. The format comes from the content, else
    /// from the extension; any other picture is refused, as a load that fails, and the picture stays as it was.
    bool ImportMetaFile(const QString& fileName, int width, int height = -1);
    /// Opens a video file for reading its frames. This build has no video decoder: no file opens, the answer is false
    /// and Aborting is set.
    bool OpenMediaFile(const QString& fileName);
    /// Whether a video file is open; never, in this build.
    bool IsMediaFileOpen() const { return false; }
    /// Reads a frame of the open video file into the picture. With none open it fails as a load does: Aborting is
    /// set, OnFinishWork called, and the picture stays as it was.
    bool LoadMediaFrame(int frame);
    /// How long the frame read last is shown, in hundredths of a second; 0 when none was read, as always here.
    int MediaFrameDuration() const { return 0; }
    /// Moves the video object's and the frame reader's notices to a view's new window.
    void UpdateVideoWindow(WId window);
    /// The video object, which has no filter graph in this build.
    TPVDirectShow DShow;

    // Asynchronous reads, the working bitmap, the acquisition event and the link to a view
    /// In asynchronous mode every read (the LoadFromFile and LoadFromStream forms, LoadFromFileAuto, the named
    /// readers, ParamsFromFile, ImportMetaFile and Seek) runs on a thread of the component: the call answers true once
    /// the read is handed over, and OnFinishWork is called on that thread when it has ended, with Aborting and Params
    /// as a synchronous read leaves them (ParamsFromFile calls it too). A read's stream must outlive it.
    /// SetAborting(true) stops the running read. Saves stay synchronous.
    ///
    /// A read or save started while a read runs waits for it to end, so that calls are served in the order they
    /// were made, each on a picture no other one writes; so do the calls that change the working bitmap. A read
    /// started from OnFinishWork is queued behind the one that is ending. Freeing the component stops the running
    /// read and waits for it; queued reads are dropped unannounced. The component is driven from one thread (plus
    /// its own, through OnFinishWork), and must not be freed from its own OnFinishWork.
    void SetAsynchronous(bool value) { asynchronous_.store(value); }
    bool Asynchronous() const { return asynchronous_.load(); }
    /// Works on the given bitmap, or on none; a bitmap of its own is freed. Without a bitmap, loads and saves fail
    /// and ParamsFromFile still works.
    void SetBitmapDirect(TPVBitmap* bitmap);
    bool HasAttachedBitmap() const { return bitmap_ != nullptr; }
    void SetBackground(int color) { Background = color; }
    /// Called with the bitmap an acquisition source delivers; a handler that takes it sets handled.
    std::function<void(TPictavoIO* sender, TPVBitmap& bitmap, bool& handled)> OnAcquireBitmap;
    /// Works on the view's picture and follows it when the view replaces it; with null, on an empty bitmap of its own.
    /// When the view keeps its picture only as a raster image, the component wraps that image. When the view goes, the
    /// component stops a running read and returns to an empty bitmap of its own. SetAttachedBitmap ends the link;
    /// SetBitmapDirect keeps it.
    void SetAttachedPictavo(TPVViewLink* view);
    TPVViewLink* AttachedPictavo() const { return view_; }

    // The desktop's thumbnails
    /// The desktop's thumbnail of the file, fitted into width x height, into the picture as pv24RGB; the file itself is
    /// not read. False, and Aborting set, when there is none, it is narrower than 10 pixels, or there is no picture to
    /// take it. Params take the file's name and the code of its format by the extension in any case, and the
    /// thumbnail's size when there is one. It runs at once in the caller's thread, after a read under way has ended,
    /// also in asynchronous mode, and calls no OnFinishWork: the caller knows when it has ended.
    bool LoadShellThumbnail(const QString& fileName, int width, int height);

private:
    bool Read(TPVStream& stream, const TPVFileFormatInfo* format, bool paramsOnly);
    /// A layers file read while attached to a view with layers goes into the view's layers. Answers whether it was
    /// handed to such a view (a refused stream then marks the read failed).
    bool ReadLayersIntoView(TPVStream& stream);
    /// A vector objects or layers-and-objects file read while attached to a vector view goes into the view's objects
    /// (and layers); after a vector objects file the view's picture becomes white up to the objects' extent. Answers
    /// whether it was handed to such a view (a refused stream then marks the read failed).
    bool ReadObjectsIntoView(TPVStream& stream, int fileType);
    /// Whether a save of the format goes through the attached view: layers and objects from a vector view.
    bool WritesThroughView(const TPVFileFormatInfo* format);
    bool Write(TPVStream& stream, const TPVFileFormatInfo* format);
    static bool ReplacesWhole(const QString& fileName);
    bool WriteBeside(const QString& fileName, const TPVFileFormatInfo* format);
    bool WriteInPlace(const QString& fileName, const TPVFileFormatInfo* format, bool append);
    bool Fail();
    TPVProgressContext Context();

    bool Finish(bool result);
    /// Set while a file (rather than a stream the caller gives) is read.
    bool readingFile_ = false;

    TPVLibraryContext& context_;
    std::unique_ptr<TPVBitmap> own_;
    TPVBitmap* bitmap_;
    RasterImage* raster_ = nullptr;
    std::atomic<bool> aborting_{false};
    QString errorText_;

    // Asynchronous reads and the link to a view
    /// Clears Aborting when an operation starts, after waiting for a read on the component's thread; the reads an
    /// operation makes inside itself are part of it and leave the flag alone.
    class WorkScope {
    public:
        explicit WorkScope(TPictavoIO& io);
        ~WorkScope();
        WorkScope(const WorkScope&) = delete;
        WorkScope& operator=(const WorkScope&) = delete;

    private:
        TPictavoIO& io_;
    };
    bool StartedOnThread(std::function<void()> read);
    void WaitForRead();
    void NotifyFinished();
    void DetachView();
    void TakeViewPicture();
    void ViewChanged(bool destroying);
    int ByExtension(const QString& fileName, int found) const;

    std::unique_ptr<TPVReadThread> readThread_;
    std::atomic<bool> asynchronous_{false};
    int workDepth_ = 0;
    TPVViewLink* view_ = nullptr;
    const void* viewHandle_ = nullptr;
};
