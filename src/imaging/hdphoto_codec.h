#pragma once

#include "imaging/file_formats.h"

#include <QString>

#include <memory>

class TPVBitmap;
class TPVLibraryContext;
class TPVIOParams;
class TPVStream;

// HD Photo (JPEG XR) pictures on the JPEG XR codec library: a reader that decodes the frame of a file held in a
// stream into a TPVBitmap, and a writer that encodes a TPVBitmap as the one frame of a new file. The codec works on a
// memory stream of its own: the reader copies the file from the stream's position to its end into it, and the writer
// copies what the codec made into the stream when it closes. Only the HD Photo code (29) opens; any other code is a
// format this codec does not know and fails.
//
// Pixel formats read (the file's, then what the picture becomes with the native format asked for, and without):
//   black and white         pv1g       pv1g
//   8-bit grey              pv8g       pv24RGB
//   16-bit grey             pv16g      pv24RGB
//   24-bit BGR              pv24RGB    pv24RGB
//   48-bit RGB              pvRGB48    pv24RGB
//   32-bit CMYK             pvCMYK     pv24RGB
//   any other               pv24RGB through the codec's format converter; a format it cannot convert fails.
// The same six formats are written as they are; a picture of any other format (palette, floating point, 32-bit) is
// written from a pv24RGB copy. The codec's CMYK holds inks, the library's their complements: both ways are inverted.
// A JPEG XR file holds no thumbnail and no palette: a frame's thumbnail, when asked for, is the frame itself.
//
// The files are outside input. The reader refuses a picture larger than the settings allow (CheckFilePictureSize)
// before the codec decodes a pixel, and the codec reads only from its copy of the file, whose end reads as zeros.

/// Reads frames of an HD Photo file from a stream.
class TPVWICReader {
public:
    /// Reads with the default resolution of the given context's settings (that of the reading component).
    explicit TPVWICReader(TPVLibraryContext& context);
    /// The same with the current context's.
    TPVWICReader();
    ~TPVWICReader();
    TPVWICReader(const TPVWICReader&) = delete;
    TPVWICReader& operator=(const TPVWICReader&) = delete;

    /// Whether the codec could be made.
    bool IsReady() const;
    /// Takes the file that starts at the stream's position; true when the codec accepts its header. The stream is
    /// not owned and must outlive the reader's use of it (its tags are read from it again by ReadFrame).
    bool Open(TPVStream& stream, int fileType);
    /// The frames of the open file; 0 when none is open.
    int FrameCount() const;
    /// Decodes frame index into bitmap (none: the parameters alone) and fills params when given: the tags of the
    /// file, the bits and samples of the picture, the stored size and the resolution. On failure the context fails
    /// and the bitmap is left empty.
    void ReadFrame(int index, TPVBitmap* bitmap, const TPVProgressContext& progress, TPVIOParams* params);
    /// The size of the frame last read; 0 before.
    int FrameWidth() const;
    int FrameHeight() const;
    /// Lets go of the file.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Writes one picture as an HD Photo file into a stream.
class TPVWICWriter {
public:
    /// Writes with the default resolution of the given context's settings (that of the written picture).
    explicit TPVWICWriter(TPVLibraryContext& context);
    /// The same with the current context's.
    TPVWICWriter();
    ~TPVWICWriter();
    TPVWICWriter(const TPVWICWriter&) = delete;
    TPVWICWriter& operator=(const TPVWICWriter&) = delete;

    /// The encoder's options. The resolution is the context's default until a frame's parameters give theirs.
    double ResolutionX = 300;
    double ResolutionY = 300;
    /// The quality from 0 to 1 (1 lossless); below 0 the codec's default of 0.9.
    double ImageQuality = -1.0;
    /// Taken for the quality when ImageQuality is below 0 and this is not.
    double CompressionQuality = -1.0;
    /// Lossless whatever the quality.
    bool Lossless = false;
    /// Whether Quality, Overlap and Subsampling hold over what the quality chooses.
    bool UseCodecOptions = false;
    /// The quantization, 1 (lossless) to 255.
    unsigned char Quality = 1;
    /// The overlap filter: 0 none, 1 one level, 2 two levels.
    unsigned char Overlap = 1;
    /// The chroma format of a colour picture: 0 grey only, 1 4:2:0, 2 4:2:2, 3 4:4:4.
    unsigned char Subsampling = 3;
    /// The tiles across and down, less one each; 0 makes one tile.
    unsigned short HorizontalTileSlices = 0;
    unsigned short VerticalTileSlices = 0;
    /// Frequency order of the coded data (the default), or spatial order.
    bool FrequencyOrder = true;
    /// An option of TIFF containers, kept for callers that set it; an HD Photo file has no use for it.
    unsigned char TiffCompressionMethod = 1;

    /// Whether the codec could be made.
    bool IsReady() const;
    /// Starts a new file at the stream's position; false for a code other than HD Photo's.
    bool Open(TPVStream& stream, int fileType);
    /// Encodes the picture as the file's frame, with the resolution, quality and losslessness of params when given.
    /// False when nothing was encoded: no file open, an empty picture, or a codec that refused it.
    bool WriteFrame(TPVBitmap& bitmap, const TPVIOParams* params);
    /// Puts the encoded file into the stream; true when all of it went. The file is complete only after this.
    bool Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The registry's reader of HD Photo files: the frame of params.FrameIndex, or the parameters alone.
bool ReadHDPhoto(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                 bool paramsOnly);
/// The registry's writer: the picture as an HD Photo file with params' quality, losslessness, resolution, standard
/// tags and EXIF data. Fails the context when the codec is missing or wrote nothing.
bool WriteHDPhoto(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
/// The frames of the HD Photo file at the stream's position; 0 when it cannot be read.
int CountHDPhotoFrames(TPVStream& stream);
/// The frames of the HD Photo file; 0 when it cannot be opened or read, or the codec is missing.
int HDPhotoFrameCount(const QString& fileName);
