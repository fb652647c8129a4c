// GIF pictures on giflib.
//
// The reader walks the file's records itself rather than have giflib read every frame into memory: the frame asked
// for (FrameIndex) is decoded into its place on the logical screen and the others are skipped block by block, so a
// file of many frames costs one frame's memory. Damage after a frame (an extension cut short or garbled, a missing
// trailer or last block terminator) ends the walk and keeps the frames before it. The picture is the screen: pv8p with
// the frame's palette (its own or the file's), the area outside the frame in the background entry. A frame with a
// transparent entry gives an alpha channel, 0 at its transparent pixels and outside the frame. Earlier frames are not
// drawn under it. The result is pv24RGB unless the caller asked for the native format.
//
// The writer reduces the picture to at most 256 colours with the library's quantizer (255 when it has an alpha
// channel: the last entry then stands for the pixels whose alpha is below 128) and writes one frame, with a control
// block for its delay and transparency.
#include "imaging/bitmap.h"
#include "imaging/colour_quantizer.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct ReadState {
    TPVStream* Stream;
    bool Ended = false;
};

// Where the file ends, the reader gets a block terminator and a trailer in place of what is missing, once, as other
// decoders end such a file: a frame whose pixels are all there but whose last block or the file's trailer is not
// reads whole. The decoder still refuses a frame whose pixels run out, since a terminator amid the data is a defect.
int ReadInput(GifFileType* gif, GifByteType* data, int length)
{
    auto* state = static_cast<ReadState*>(gif->UserData);
    if (state->Ended)
        return 0;
    const qint64 read = state->Stream->Read(data, length);
    int got = read < 0 ? 0 : static_cast<int>(read);
    if (got < length) {
        state->Ended = true;
        for (const GifByteType end : {GifByteType(0), GifByteType(';')})
            if (got < length)
                data[got++] = end;
    }
    return got;
}

struct WriteState {
    TPVStream* Stream;
    bool Failed = false;
};

int WriteOutput(GifFileType* gif, const GifByteType* data, int length)
{
    auto* state = static_cast<WriteState*>(gif->UserData);
    if (!WriteAll(*state->Stream, data, length)) {
        state->Failed = true;
        return 0;
    }
    return length;
}

struct Reader {
    GifFileType* Gif = nullptr;
    ReadState State;
    explicit Reader(TPVStream& stream) : State{&stream}
    {
        int error = 0;
        Gif = DGifOpen(&State, ReadInput, &error);
    }
    ~Reader()
    {
        int error = 0;
        if (Gif)
            DGifCloseFile(Gif, &error);
    }
};

bool SkipSubBlocks(GifFileType* gif, GifByteType* block)
{
    while (block)
        if (DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

bool SkipFrameData(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    return DGifGetCode(gif, &codeSize, &block) == GIF_OK && SkipSubBlocks(gif, block);
}

struct ControlBlock {
    int Delay = 0;
    int Transparent = -1;
};

bool ReadExtension(GifFileType* gif, ControlBlock& control)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            control.Delay = gcb.DelayTime;
            control.Transparent = gcb.TransparentColor;
        }
    }
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

void SetPalette(TPVBitmap& bitmap, const ColorMapObject* map)
{
    for (int i = 0; i < 256; ++i) {
        if (map && i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            bitmap.SetPaletteColor(i, c.Blue | c.Green << 8 | c.Red << 16);
        } else if (!map) {
            bitmap.SetPaletteColor(i, static_cast<std::uint32_t>(i * 0x010101));
        } else {
            bitmap.SetPaletteColor(i, 0);
        }
    }
}

// The most pixels that the coded data of the given length can give. Each code takes at least the first code size
// plus one bits, and gives at most one pixel more than the longest string before it, up to the table's 4096.
std::int64_t MostCodedPixels(qint64 bytes, int firstCodeSize)
{
    const std::int64_t codes = std::max<qint64>(bytes, 0) * 8 / (std::clamp(firstCodeSize, 1, 11) + 1);
    constexpr std::int64_t kTable = 4096;
    if (codes <= kTable)
        return codes * (codes + 1) / 2;
    return kTable * (kTable + 1) / 2 + (codes - kTable) * kTable;
}

/// The screen around the frame that a file may ask for beyond what its data can code: its background alone.
constexpr std::int64_t kMostBackgroundPixels = 1 << 20;

bool DecodeFrame(GifFileType* gif, TPVBitmap& bitmap, const ControlBlock& control, const TPVProgressContext& progress)
{
    const GifImageDesc& desc = gif->Image;
    const int screenWidth = std::max<int>(gif->SWidth, desc.Left + desc.Width);
    const int screenHeight = std::max<int>(gif->SHeight, desc.Top + desc.Height);
    if (!CheckFilePictureSize(screenWidth, screenHeight, progress))
        return false;
    // What the file declares has to fit what its bytes can code: the frame's pixels in the bytes left, and the screen,
    // which the first frame of a file usually covers, in the whole file but for a background of modest size. The
    // bound takes the smallest code size, so that no valid file is refused.
    TPVStream* stream = static_cast<ReadState*>(gif->UserData)->Stream;
    const std::int64_t framePixels = std::int64_t{desc.Width} * desc.Height;
    if (framePixels > MostCodedPixels(stream->Remaining(), 1) ||
        std::int64_t{screenWidth} * screenHeight > MostCodedPixels(stream->Size(), 1) + kMostBackgroundPixels) {
        progress.Refuse(QStringLiteral("The GIF picture of %1 × %2 pixels holds too few bytes for its size.")
                            .arg(screenWidth)
                            .arg(screenHeight));
        return false;
    }
    if (!bitmap.Allocate(screenWidth, screenHeight, pv8p))
        return false;
    bitmap.AlphaChannel.reset();
    SetPalette(bitmap, desc.ColorMap ? desc.ColorMap : gif->SColorMap);
    const bool transparent = control.Transparent >= 0;
    if (transparent && !bitmap.GetAlphaChannel())
        return false;
    TPVBitmap* alpha = bitmap.AlphaChannel.get();
    for (int y = 0; y < screenHeight; ++y) {
        std::memset(bitmap.Scanline(y), gif->SBackGroundColor, static_cast<std::size_t>(screenWidth));
        if (alpha)
            std::memset(alpha->Scanline(y), 0, static_cast<std::size_t>(screenWidth));
    }
    // A frame of no pixels leaves the screen as it is; its data still has to be passed over.
    if (desc.Width <= 0 || desc.Height <= 0)
        return SkipFrameData(gif);
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    auto storeLine = [&](int row) {
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK)
            return false;
        std::uint8_t* target = bitmap.Scanline(desc.Top + row) + desc.Left;
        std::memcpy(target, line.data(), line.size());
        if (alpha) {
            std::uint8_t* alphaRow = alpha->Scanline(desc.Top + row) + desc.Left;
            for (int x = 0; x < desc.Width; ++x)
                alphaRow[x] = line[static_cast<std::size_t>(x)] == control.Transparent ? 0 : 255;
        }
        return true;
    };
    if (desc.Interlace) {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
                if (progress.Stopped() || !storeLine(row))
                    return false;
    } else {
        for (int row = 0; row < desc.Height; ++row) {
            if (progress.Stopped() || !storeLine(row))
                return false;
            progress.Report(static_cast<int>((row + 1) * 100LL / desc.Height));
        }
    }
    if (alpha)
        alpha->UpdateOpaqueFlag();
    return true;
}

}  // namespace

bool ReadGif(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    Reader reader(stream);
    GifFileType* gif = reader.Gif;
    params.FileType = kFileTypeGIF;
    if (!gif)
        return false;
    params.OriginalWidth = gif->SWidth;
    params.OriginalHeight = gif->SHeight;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
    if (gif->SColorMap) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor % gif->SColorMap->ColorCount];
        params.GifBackground = c.Blue | c.Green << 8 | static_cast<std::uint32_t>(c.Red) << 16;
    }
    ControlBlock control;
    int frame = 0;
    bool decoded = false;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            break;  // a file cut short still counts the frames before the cut
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, control))
                break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK)
                break;
            if (frame == params.FrameIndex) {
                params.Width = std::max<int>(gif->SWidth, gif->Image.Left + gif->Image.Width);
                params.Height = std::max<int>(gif->SHeight, gif->Image.Top + gif->Image.Height);
                params.GifDelay = control.Delay;
                params.GifTransparentIndex = control.Transparent;
                params.GifInterlaced = gif->Image.Interlace;
                if (paramsOnly || !bitmap) {
                    if (!SkipFrameData(gif))
                        break;
                } else {
                    if (!DecodeFrame(gif, *bitmap, control, progress)) {
                        bitmap->FreeImage(true);
                        return false;
                    }
                    decoded = true;
                }
            } else if (!SkipFrameData(gif)) {
                break;
            }
            // Each frame's control block applies to that frame only.
            control = {};
            ++frame;
        }
    }
    params.FrameCount = frame;
    if (params.FrameIndex >= frame)
        return false;
    if (decoded)
        FinishReadFormat(*bitmap, params);
    return decoded || paramsOnly || !bitmap;
}

int CountGifFrames(TPVStream& stream)
{
    TPVIOParams params;
    params.FrameIndex = -1;
    ReadGif(nullptr, stream, params, {}, true);
    return params.FrameCount;
}

bool WriteGif(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    const bool palette = bitmap.GetPixelFormat() == pv8p && !bitmap.HasAlphaChannel();
    TPVWritablePicture picture(bitmap, palette ? pv8p : pv24RGB, FormatBit(pv8p) | FormatBit(pv24RGB));
    if (!picture.IsValid())
        return false;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (width > 65535 || height > 65535)
        return false;
    TPVBitmap* alpha = picture->HasAlphaChannel() ? picture->AlphaChannel.get() : nullptr;

    std::array<GifColorType, 256> colours{};
    int colourCount = 256;
    std::unique_ptr<TPVQuantizer> quantizer;
    if (palette) {
        colourCount = std::clamp(picture->GetPaletteLength(), 1, 256);
        for (int i = 0; i < colourCount; ++i) {
            TPVRGB c;
            picture->GetPaletteColor(i, c);
            colours[static_cast<std::size_t>(i)] = {c.r, c.g, c.b};
        }
    } else {
        std::array<TPVRGB, 256> found{};
        const int wanted = alpha ? 255 : 256;
        quantizer = std::make_unique<TPVQuantizer>(*picture, wanted, found.data());
        for (int i = 0; i < wanted; ++i)
            colours[static_cast<std::size_t>(i)] = {found[i].r, found[i].g, found[i].b};
    }
    // giflib wants a power of two entries.
    int mapSize = 2;
    while (mapSize < colourCount)
        mapSize *= 2;
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (!map)
        return false;

    WriteState state{&stream};
    int error = 0;
    GifFileType* gif = EGifOpen(&state, WriteOutput, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    const int transparentIndex = alpha ? 255 : -1;
    bool good = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (good && (alpha || params.GifDelay > 0)) {
        EGifSetGifVersion(gif, true);
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = std::clamp(params.GifDelay, 0, 65535);
        gcb.TransparentColor = transparentIndex;
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        good = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    }
    good = good && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; good && y < height; ++y) {
        if (progress.Stopped()) {
            good = false;
            break;
        }
        const std::uint8_t* row = picture->Scanline(y);
        if (palette) {
            std::memcpy(line.data(), row, line.size());
        } else {
            for (int x = 0; x < width; ++x)
                line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(
                    quantizer->GetColorIndex(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16));
            if (alpha) {
                const std::uint8_t* alphaRow = alpha->Scanline(y);
                for (int x = 0; x < width; ++x)
                    if (alphaRow[x] < 128)
                        line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(transparentIndex);
            }
        }
        good = EGifPutLine(gif, line.data(), width) == GIF_OK;
        progress.Report(static_cast<int>((y + 1) * 100LL / height));
    }
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    return good && closed && !state.Failed;
}
