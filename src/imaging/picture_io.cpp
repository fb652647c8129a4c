/*
 * Moves pictures between files or streams and one attached bitmap, or through the attached view
 * when the format holds layers or vector objects. The public calls pick an entry of the context's
 * format table, then meet in Read or Write; loads and saves end in Finish, which announces the
 * end. The flag aborting_ is shared by the caller, the reading thread and the codecs and stands
 * for failure as well as cancellation, so an operation has succeeded only if it is still clear at
 * the end. In asynchronous mode a load hands its own call to the component's thread. Params
 * carries options in and findings out.
 */
#include "imaging/picture_io.h"

#include "imaging/bitmap.h"
#include "imaging/dpi_adjustment.h"
#include "imaging/library_context.h"
#include "imaging/picture_io_thread.h"
#include "imaging/processing_view.h"
#include "imaging/stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TPictavoIO::TPictavoIO() : TPictavoIO(CurrentLibraryContext()) {}

// bitmap_ is taken from own_, which works because the class declares own_ before bitmap_ and
// members are initialised in that order.
TPictavoIO::TPictavoIO(TPVLibraryContext& context)
    : context_(context), own_(std::make_unique<TPVBitmap>(context)), bitmap_(own_.get())
{
}

// The flag goes up before the thread object is released, so that a running read stops early
// instead of being waited for to its normal end. The view is let go last, when no read can still
// be using it.
TPictavoIO::~TPictavoIO()
{
    aborting_.store(true);
    readThread_.reset();
    DetachView();
}

std::unique_ptr<TPictavoIO> TPictavoIO::CreateForBitmap(TPVBitmap& bitmap)
{
    // context_ is a reference and cannot be changed later, so the component has to be made in the
    // bitmap's own context. The picture the constructor makes is freed again by the next call.
    auto io = std::make_unique<TPictavoIO>(bitmap.LibraryContext());
    io->SetAttachedBitmap(&bitmap);
    return io;
}

void TPictavoIO::SetAttachedBitmap(TPVBitmap* bitmap)
{
    // A read on the thread writes through bitmap_, so it must have ended before the pointer
    // changes or own_ is freed.
    WaitForRead();
    DetachView();
    raster_ = nullptr;
    if (bitmap) {
        own_.reset();
        bitmap_ = bitmap;
    } else {
        own_ = std::make_unique<TPVBitmap>(context_);
        bitmap_ = own_.get();
    }
}

bool TPictavoIO::Fail()
{
    aborting_.store(true);
    return false;
}

bool TPictavoIO::Finish(bool result)
{
    NotifyFinished();
    return result;
}

TPVProgressContext TPictavoIO::Context()
{
    // The codec gets the addresses of the flag and the error text, not copies: SetAborting from
    // another thread reaches it in mid-work, and its message lands in errorText_. The context must
    // therefore not outlive this object.
    return {OnProgress, this, &aborting_, &errorText_, &context_};
}

bool TPictavoIO::Read(TPVStream& stream, const TPVFileFormatInfo* format, bool paramsOnly)
{
    const WorkScope work(*this);
    if (!format || !format->ReadFunction || (!paramsOnly && !bitmap_))
        return Fail();
    // The reader gets Params to change, so the requested index is kept here and put back after a
    // successful read.
    const int frameIndex = Params.FrameIndex;
    Params.Background = Background;
    // A true answer means only that the view took the stream, even if it then refused the
    // contents; the result is therefore read from the flag. On false the format's own reader below
    // does the work.
    if (format->FileType == kFileTypeLayers && !paramsOnly && ReadLayersIntoView(stream))
        return !aborting_.load();
    if ((format->FileType == kFileTypeVectorObjects || format->FileType == kFileTypeLayersAndObjects) && !paramsOnly &&
        ReadObjectsIntoView(stream, format->FileType))
        return !aborting_.load();
    // With paramsOnly the reader gets no bitmap, which is why parameters can be read while none is
    // attached.
    if (!format->ReadFunction(paramsOnly ? nullptr : bitmap_, stream, Params, Context(), paramsOnly))
        return Fail();
    Params.FrameIndex = frameIndex;
    if (!paramsOnly && AutoAdjustDPI && !aborting_.load())
        if (const auto adjusted = AdjustBitmapDPI(*bitmap_, Params, FilteredAdjustDPI))
            bitmap_->Assign(*adjusted);
    // A reader may report success although a stop was asked for meanwhile, so the flag has the
    // last word.
    return !aborting_.load();
}

bool TPictavoIO::ReadLayersIntoView(TPVStream& stream)
{
    // Both refusals come before the stream is touched, so Read can still pass it on unread to the
    // format's reader.
    auto* view = dynamic_cast<TPVProcessingView*>(view_);
    if (!view || !view->HasLayers())
        return false;
    if (!view->LoadLayersFromStream(stream)) {
        Fail();
        return true;
    }
    // The view has replaced its picture and told this component so; the parameters give the background's size.
    TPVBitmap* background = view->GetLayerBitmap(0);
    Params.Width = background ? background->GetWidth() : 0;
    Params.Height = background ? background->GetHeight() : 0;
    Params.OriginalWidth = Params.Width;
    Params.OriginalHeight = Params.Height;
    Params.FileType = kFileTypeLayers;
    return true;
}

bool TPictavoIO::ReadObjectsIntoView(TPVStream& stream, int fileType)
{
    auto* view = dynamic_cast<TPVProcessingView*>(view_);
    if (!view || !view->HasObjects())
        return false;
    if (fileType == kFileTypeVectorObjects) {
        if (!view->LoadObjectsFromStream(stream, false)) {
            Fail();
            return true;
        }
        // QRect::right() is the last column inside, hence the + 1. The size is counted from the
        // origin, not from the extent's left edge: objects from x = 10 that are 50 wide have
        // right() = 59 and give a Width of 60.
        const QRect extent = view->GetObjectsExtentRect();
        Params.Width = extent.right() + 1;
        Params.Height = extent.bottom() + 1;
        // Only a file load replaces the view's picture by a white page; objects read from a
        // caller's stream leave it as it is.
        if (readingFile_ && !extent.isEmpty()) {
            if (TPVBitmap* picture = view->GetPVBitmap();
                picture && picture->Allocate(Params.Width, Params.Height, pv24RGB)) {
                picture->Fill(0xFFFFFF);
                view->ImageChange();
                view->Update();
            }
        }
    } else {
        if (!view->LoadFromStream(stream)) {
            Fail();
            return true;
        }
        TPVBitmap* background = view->GetLayerBitmap(0);
        Params.Width = background ? background->GetWidth() : 0;
        Params.Height = background ? background->GetHeight() : 0;
    }
    Params.OriginalWidth = Params.Width;
    Params.OriginalHeight = Params.Height;
    Params.FileType = fileType;
    return true;
}

bool TPictavoIO::WritesThroughView(const TPVFileFormatInfo* format)
{
    auto* view = dynamic_cast<TPVProcessingView*>(view_);
    return format && format->FileType == kFileTypeLayersAndObjects && view && view->HasObjects();
}

bool TPictavoIO::Write(TPVStream& stream, const TPVFileFormatInfo* format)
{
    const WorkScope work(*this);
    if (WritesThroughView(format)) {
        // The cast needs no check here, because WritesThroughView has just made the same cast and
        // found a view.
        dynamic_cast<TPVProcessingView*>(view_)->SaveToStream(stream, -1);
        return !aborting_.load();
    }
    if (!format || !format->WriteFunction || !bitmap_ || bitmap_->IsEmpty())
        return Fail();
    if (!format->WriteFunction(*bitmap_, stream, Params, Context()))
        return Fail();
    return !aborting_.load();
}

bool TPictavoIO::LoadFromFile(const QString& fileName, int fileType)
{
    // The strings are captured by value, since the caller's may be gone when the thread runs. The
    // thread calls this same method again and then does the reading below.
    if (StartedOnThread([=, this] { LoadFromFile(fileName, fileType); }))
        return true;
    const WorkScope work(*this);
    const TPVFileFormatInfo* format = fileType >= 1
                                          ? FindFileFormatByType(context_.FileFormats(), fileType)
                                          : FindFileFormat(context_.FileFormats(), QFileInfo(fileName).suffix());
    QFile file(fileName);
    if (!format || !file.open(QIODevice::ReadOnly))
        return Finish(Fail());
    TPVDeviceStream stream(file);
    // Set only once the file is open, so a failed open keeps the earlier name.
    Params.FileName = fileName;
    readingFile_ = true;
    const bool read = Read(stream, format, false);
    readingFile_ = false;
    return Finish(read);
}

bool TPictavoIO::LoadFromFileJpeg(const QString& fileName)
{
    return LoadFromFile(fileName, kFileTypeJPEG);
}

bool TPictavoIO::LoadFromFileRAW(const QString& fileName)
{
    return LoadFromFile(fileName, kFileTypeCameraRAW);
}

// Most camera raw files are TIFF files inside, whose first pages hold the camera's preview; their extension is what
// tells them apart.
int TPictavoIO::ByExtension(const QString& fileName, int found) const
{
    const TPVFileFormatInfo* named = FindFileFormat(context_.FileFormats(), QFileInfo(fileName).suffix());
    // Only a TIFF finding can be overruled: TIFF content under a camera-raw extension becomes
    // camera raw, while JPEG content under the same extension stays JPEG.
    return found == kFileTypeTIFF && named && named->FileType == kFileTypeCameraRAW ? kFileTypeCameraRAW : found;
}

bool TPictavoIO::LoadFromFileAuto(const QString& fileName)
{
    if (StartedOnThread([=, this] { LoadFromFileAuto(fileName); }))
        return true;
    const int found = ByExtension(fileName, DetectFileFormat(fileName, false));
    // LoadFromFile takes 0 as a request to go by the extension. It also calls Finish, so nothing
    // is announced here.
    return found != kFileTypeNone ? LoadFromFile(fileName, found) : LoadFromFile(fileName, 0);
}

bool TPictavoIO::ParamsFromFile(const QString& fileName)
{
    if (StartedOnThread([=, this] {
            ParamsFromFile(fileName);
            // Unlike the loads, this method does not go through Finish, so the threaded form has
            // to announce its end itself.
            NotifyFinished();
        }))
        return true;
    // Read opens a scope too, but a file that fails to open never gets that far, and its failure
    // must not be mixed with an earlier operation's flag.
    const WorkScope work(*this);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Params.FileType = kFileTypeNone;
        return Fail();
    }
    TPVDeviceStream stream(file);
    Params.FileName = fileName;
    if (!Read(stream, FindFileFormatByType(context_.FileFormats(), ByExtension(fileName, DetectStreamFormat(stream))),
              true)) {
        Params.FileType = kFileTypeNone;
        return false;
    }
    return true;
}

// A picture that replaces a whole file is written beside it and takes its place only once every byte is out, so that
// a full disk or a failing codec leaves the old picture as it was. That needs a folder that may hold a second file;
// a device or a pipe is written directly, and so are added pages, which belong inside the file they extend.
bool TPictavoIO::ReplacesWhole(const QString& fileName)
{
    // An existing folder also answers false; the save then fails when WriteInPlace tries to open
    // it.
    const QFileInfo info(fileName);
    return !info.exists() || info.isFile();
}

bool TPictavoIO::WriteBeside(const QString& fileName, const TPVFileFormatInfo* format)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPVDeviceStream stream(file);
    // Write answers for the codec, error() for the device; either one discards the new file and
    // leaves the old one untouched.
    if (!Write(stream, format) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TPictavoIO::WriteInPlace(const QString& fileName, const TPVFileFormatInfo* format, bool append)
{
    QFile file(fileName);
    // ReadWrite keeps the existing pages, which an added page needs; any other direct write starts
    // from an empty file.
    if (!file.open(append ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    TPVDeviceStream stream(file);
    const bool written = Write(stream, format);
    // The device's buffer goes out here, where a full disk shows.
    const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    // The error is looked at a second time because closing can fail after a good flush.
    return written && flushed && file.error() == QFileDevice::NoError;
}

bool TPictavoIO::SaveToFile(const QString& fileName, int fileType)
{
    const WorkScope work(*this);
    const TPVFileFormatInfo* format = fileType >= 1
                                          ? FindFileFormatByType(context_.FileFormats(), fileType)
                                          : FindFileFormat(context_.FileFormats(), QFileInfo(fileName).suffix());
    // Refused before any file is opened, so that an empty picture or a format without a writer
    // cannot truncate an existing file.
    if (!format || (!WritesThroughView(format) && (!format->WriteFunction || !bitmap_ || bitmap_->IsEmpty())))
        return Finish(Fail());
    // Appending needs the file's pages; a file that is not yet a TIFF one is written anew.
    const bool append =
        format->FileType == kFileTypeTIFF && Params.TIFFAppend && DetectFileFormat(fileName, false) == kFileTypeTIFF;
    const bool wasAppend = Params.TIFFAppend;
    // The writer sees whether a page is really added, not what the caller wished. With TIFFAppend
    // set and no TIFF content found, it sees false and starts a new file; the wish is then
    // restored, so the next save to that file adds a second page.
    Params.TIFFAppend = append;
    const bool saved =
        append || !ReplacesWhole(fileName) ? WriteInPlace(fileName, format, append) : WriteBeside(fileName, format);
    Params.TIFFAppend = wasAppend;
    // A failed open or commit only answers false, so the flag is set here for those cases.
    if (!saved)
        return Finish(Fail());
    Params.FileName = fileName;
    Params.FileType = format->FileType;
    return Finish(true);
}

bool TPictavoIO::LoadFromStream(TPVStream& stream)
{
    // The stream is captured by reference, so the caller must keep it alive until the read has
    // ended.
    if (StartedOnThread([&stream, this] { LoadFromStream(stream); }))
        return true;
    // There is no name to fall back on: unrecognised content fails, and camera-raw content
    // detected as TIFF is read as TIFF. LoadFromStreamFormat lets the caller name the format
    // instead.
    return Finish(Read(stream, FindFileFormatByType(context_.FileFormats(), DetectStreamFormat(stream)), false));
}

bool TPictavoIO::LoadFromStreamFormat(TPVStream& stream, int fileType)
{
    if (StartedOnThread([&stream, fileType, this] { LoadFromStreamFormat(stream, fileType); }))
        return true;
    return Finish(Read(stream, FindFileFormatByType(context_.FileFormats(), fileType), false));
}

bool TPictavoIO::SaveToStreamFormat(TPVStream& stream, int fileType)
{
    // Runs in the caller's thread in either mode. Bytes written before a failure are not taken
    // back from the stream.
    return Finish(Write(stream, FindFileFormatByType(context_.FileFormats(), fileType)));
}
