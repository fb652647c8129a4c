#pragma once

#include "imaging/progress_record.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class TPVBitmap;
class TPVIOParams;
class TPVLibraryContext;
class TPVStream;

// The picture file formats the library knows, in one registry: a code, a description, the extensions and the routines
// that read and write the format. The codes are stored by callers and never change. An entry may have neither reader
// nor writer: such a format is only named and counted.
//
// A reader fills the parameters and, unless paramsOnly, the picture; a writer takes its options from the parameters.
// Either answers false, or sets the context's abort flag, on failure; it never throws. Both may run on any thread, each
// call with its own picture, parameters and stream.

/// The file format codes.
enum TPVFileType : int {
    kFileTypeNone = 0,
    kFileTypeTIFF = 1,
    kFileTypeGIF = 2,
    kFileTypeJPEG = 3,
    kFileTypePCX = 4,
    kFileTypeBMP = 5,
    kFileTypeICO = 6,
    kFileTypeCUR = 7,
    kFileTypePNG = 8,
    kFileTypeWMF = 9,
    kFileTypeEMF = 10,
    kFileTypeTarga = 11,
    kFileTypePXM = 12,
    kFileTypeJPEG2000 = 13,
    kFileTypeJPEG2000CodeStream = 14,
    kFileTypeAVI = 15,
    kFileTypeWBMP = 16,
    kFileTypePostScript = 17,
    kFileTypePDF = 18,
    kFileTypeMultiPagePCX = 19,
    kFileTypeCameraRAW = 20,
    kFileTypeRawBitmap = 21,
    kFileTypeWMV = 22,
    kFileTypeMPEG = 23,
    kFileTypePSD = 24,
    kFileTypeVectorObjects = 25,
    kFileTypeLayers = 26,
    kFileTypeLayersAndObjects = 27,
    kFileTypeDICOM = 28,
    kFileTypeHDPhoto = 29,
};

/// What a reader or writer is handed besides its picture: where to report progress, and the flag that stops it and
/// that it sets to report failure.
struct TPVProgressContext {
    TPVProgressEvent OnProgress;
    void* Sender = nullptr;
    std::atomic<bool>* Aborting = nullptr;

    bool Stopped() const { return Aborting && Aborting->load(std::memory_order_relaxed); }
    /// Where a reader says why it refused a file; null when nobody asks.
    QString* Error = nullptr;
    /// The library context of the component or picture that reads, whose settings bound the read; null for the current
    /// one, when a reader is called on its own.
    TPVLibraryContext* Library = nullptr;

    /// Library, else the current context.
    TPVLibraryContext& LibraryContext() const;

    void Fail() const
    {
        if (Aborting)
            Aborting->store(true);
    }
    /// Fails with the reason, which the caller's Error takes.
    void Refuse(const QString& reason) const
    {
        if (Error)
            *Error = reason;
        Fail();
    }
    void Report(int percent) const
    {
        if (OnProgress)
            OnProgress(Sender, percent);
    }
};

/// The library context whose settings a read follows: the reading component's, else that of the picture read into,
/// else the current one.
TPVLibraryContext& ReadingContext(const TPVProgressContext& progress, const TPVBitmap* bitmap);

/// Whether a file may ask for a picture of width x height pixels: both sides positive and no more pixels than the
/// MaxFilePixels of the progress context's library settings. When not, the context is refused with a text that gives
/// the size and the limit. Readers call it with the size that the file declares, before they allocate anything for its
/// pixels.
bool CheckFilePictureSize(std::int64_t width, std::int64_t height, const TPVProgressContext& progress);

/// Reads the picture at the stream's position. bitmap is null, or paramsOnly set, when only the parameters are asked.
using TPVFormatReader = bool (*)(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                                 const TPVProgressContext& progress, bool paramsOnly);
/// Writes the picture at the stream's position.
using TPVFormatWriter = bool (*)(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params,
                                 const TPVProgressContext& progress);
/// Counts the pictures of a file of the format from the stream's position.
using TPVFrameCounter = int (*)(TPVStream& stream);

struct TPVFileFormatInfo {
    int FileType = kFileTypeNone;
    QString Description;
    QString Extensions;  ///< Upper case, ";"-separated, without dots.
    QString DefaultExtension;
    TPVFormatReader ReadFunction = nullptr;
    TPVFormatWriter WriteFunction = nullptr;
    TPVFrameCounter FrameCounter = nullptr;

    /// The extension at index (from 0), empty past the last.
    QString Extension(int index) const;
    bool HasExtension(const QString& extension) const;
};

/// The current library context's registry, in its order ("TIFF Bitmap" first); made on first use and kept by the
/// context's settings.
const std::vector<TPVFileFormatInfo>& FileFormats();
/// The entry of a file type code; null when there is none.
const TPVFileFormatInfo* FindFileFormatByType(int fileType);
const TPVFileFormatInfo* FindFileFormatByType(const std::vector<TPVFileFormatInfo>& formats, int fileType);
/// The entry registered for an extension, given with or without its dot, in any case; null when none.
const TPVFileFormatInfo* FindFileFormat(const QString& extension);
const TPVFileFormatInfo* FindFileFormat(const std::vector<TPVFileFormatInfo>& formats, const QString& extension);
/// Whether the file name's extension is one registered for the file type; false for a type not in the registry.
bool FileMatchesFormat(const QString& fileName, int fileType);
/// By the extension: a video extension gives includeVideos; otherwise whether a format with a reader has it.
bool IsKnownFileFormat(const QString& fileName, bool includeVideos = false);
/// The code of the format that the stream's bytes at its position show (the position is kept); 0 when none.
int DetectStreamFormat(TPVStream& stream);
/// The code of the format the file's content shows; when the content shows none and checkExtension is set, that of a
/// readable format of its extension. 0 when the file is missing or not recognised.
int DetectFileFormat(const QString& fileName, bool checkExtension = false);
/// The pictures in the file: those of the formats with a counter (GIF frames, TIFF pages, icons, multi-page
/// PCX pages, DICOM images, HD Photo frames) counted, 1 for other formats, 0 for a file that is missing or of a counted
/// format that cannot be read (a video file among them, here).
int GetFrameCount(const QString& fileName);
/// The description of the parameters' file type, its default extension in capitals in brackets, and the format's
/// detail (compression, interlacing, colour space or version).
QString DescribeImageFormat(const TPVIOParams& params);
/// The file masks of the readable formats, "*.tif;*.tiff;...", in registry order.
QString ReadableFileMasks();

// The formats that depend on the settings or the system: GIF and HD Photo
//
// HD Photo (code 29, "WDP;HDP;JXR") is registered only when its codec can be made (IsWICAvailable); it always can in
// this build. Without it FindFileFormatByType and FindFileFormat give null for it, a load of code 29 or of its
// extensions fails like that of any unknown format, and DescribeImageFormat gives an empty text.

/// Gives the GIF entry its reader only while the settings' EnableGIFRead is set and its writer only while
/// EnableGIFWrite is, and clears them otherwise. The registry is made with the switches as they are then; call this
/// after changing them, before other threads use the registry. Without a context, that of the current one.
void UpdateGifFormatCallbacks();
void UpdateGifFormatCallbacks(TPVLibraryContext& context);
/// Whether the HD Photo codec can be made; found on the first call and kept for the run.
bool IsWICAvailable();
