// Metafiles are played by the metafile library into its own raster device, over the frame of a placeable file or else
// over the box of what the file draws; the drawing comes back as PNG and is copied into a pv24RGB picture. The device
// clears its page to white when the playing begins; its begin step is wrapped so that the page is then painted in the
// parameters' background colour instead. The library's messages are switched off, and its non-fatal complaints do not
// stop the drawing. A picture larger than 64 million pixels is refused, whatever size the file or the caller asks.
#include "imaging/wmf_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>
#include <QImage>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::int64_t kMaxPixels = 64LL << 20;
constexpr double kDotsPerInch = 96.0;

class Player {
public:
    Player()
    {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None)
            api_ = nullptr;
    }
    ~Player()
    {
        if (api_)
            wmf_api_destroy(api_);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    wmfAPI* Api() const { return api_; }

private:
    wmfAPI* api_ = nullptr;
};

// Closes a memory file and frees what it wrote.
struct MemoryFileCloser {
    char** Buffer;
    void operator()(FILE* file) const
    {
        std::fclose(file);
        std::free(*Buffer);
    }
};

// What the wrapped begin step needs: the device's own step and the page colour as the device stores it (0xRRGGBB).
struct PageBackground {
    void (*Begin)(wmfAPI*) = nullptr;
    int Colour = 0xFFFFFF;
    unsigned int Width = 0, Height = 0;
};

void BeginOnBackground(wmfAPI* api)
{
    const auto* page = static_cast<const PageBackground*>(api->user_data);
    page->Begin(api);
    const wmf_gd_t* device = WMF_GD_GetData(api);
    void* image = device->gd_data ? *static_cast<void* const*>(device->gd_data) : nullptr;
    if (!image)
        return;
    // A page that is not the white one the device clears to is left as it is.
    int* pixels = wmf_gd_image_pixels(image);
    if (pixels && (pixels[0] & 0xFFFFFF) == 0xFFFFFF)
        std::fill(pixels, pixels + static_cast<std::size_t>(page->Width) * page->Height, page->Colour);
}

}  // namespace

bool ReadWmf(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    params.FileType = kFileTypeWMF;
    QByteArray file = ReadStreamRest(stream);
    if (file.size() < 18)
        return false;
    // The library allocates a record buffer of the size the header names before it reads a record, so a header whose
    // largest record would not fit in the file is refused here.
    {
        const auto* head = reinterpret_cast<const std::uint8_t*>(file.constData());
        const bool placeable = head[0] == 0xD7 && head[1] == 0xCD && head[2] == 0xC6 && head[3] == 0x9A;
        const qsizetype header = placeable ? 22 : 0;
        if (file.size() < header + 18)
            return false;
        const std::uint64_t largestRecord =
            static_cast<std::uint64_t>(head[header + 12]) | static_cast<std::uint64_t>(head[header + 13]) << 8 |
            static_cast<std::uint64_t>(head[header + 14]) << 16 | static_cast<std::uint64_t>(head[header + 15]) << 24;
        if (largestRecord * 2 > static_cast<std::uint64_t>(file.size()))
            return false;
    }
    // The memory file that the drawing goes to outlives the player, which may still hold it.
    char* written = nullptr;
    std::size_t writtenLength = 0;
    std::unique_ptr<FILE, MemoryFileCloser> memory(open_memstream(&written, &writtenLength),
                                                   MemoryFileCloser{&written});
    if (!memory)
        return false;
    Player player;
    wmfAPI* api = player.Api();
    if (!api)
        return false;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(file.data()), static_cast<long>(file.size())) != wmf_E_None)
        return false;
    wmfD_Rect box{};
    if (wmf_scan(api, 0, &box) != wmf_E_None)
        return false;
    // The scan finds the box of what is drawn; a placeable file's own frame, blank margins included, is the picture.
    const auto* head = reinterpret_cast<const std::uint8_t*>(file.constData());
    auto word = [&](int at) { return static_cast<std::int16_t>(head[at] | head[at + 1] << 8); };
    if (head[0] == 0xD7 && head[1] == 0xCD && head[2] == 0xC6 && head[3] == 0x9A && word(10) > word(6) &&
        word(12) > word(8)) {
        box.TL.x = word(6);
        box.TL.y = word(8);
        box.BR.x = word(10);
        box.BR.y = word(12);
    }
    unsigned int ownWidth = 0, ownHeight = 0;
    if (wmf_display_size(api, &ownWidth, &ownHeight, kDotsPerInch, kDotsPerInch) != wmf_E_None || ownWidth == 0 ||
        ownHeight == 0)
        return false;
    const auto [width, height] = SizeToDraw(ownWidth, ownHeight, params);
    if (width * height > kMaxPixels)
        return false;
    params.OriginalWidth = static_cast<int>(ownWidth);
    params.OriginalHeight = static_cast<int>(ownHeight);
    params.Width = static_cast<int>(width);
    params.Height = static_cast<int>(height);
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    params.FrameCount = 1;
    params.SetDpiX(static_cast<int>(kDotsPerInch));
    params.SetDpiY(static_cast<int>(kDotsPerInch));
    if (paramsOnly || !bitmap)
        return true;

    // The device writes its drawing as PNG into a memory file and frees its own image; an image handed over as such
    // would be the caller's, and the library gives no way to free it.
    wmf_gd_t* device = WMF_GD_GetData(api);
    if (!(device->flags & WMF_GD_SUPPORTS_PNG))
        return false;
    device->type = wmf_gd_png;
    device->file = memory.get();
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->bbox = box;
    device->width = static_cast<unsigned int>(width);
    device->height = static_cast<unsigned int>(height);
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    PageBackground page{functions->device_begin,
                        (params.Background & 0xFF) << 16 | (params.Background & 0xFF00) |
                            (params.Background >> 16 & 0xFF),
                        device->width, device->height};
    api->user_data = &page;
    functions->device_begin = BeginOnBackground;
    if (wmf_play(api, 0, &box) != wmf_E_None || std::fflush(memory.get()) != 0 || progress.Stopped())
        return false;
    const QByteArray png(written, static_cast<qsizetype>(writtenLength));
    const QImage image = QImage::fromData(png, "png").convertToFormat(QImage::Format_RGB32);
    if (image.width() != width || image.height() != height ||
        !bitmap->Allocate(static_cast<int>(width), static_cast<int>(height), pv24RGB)) {
        bitmap->FreeImage(true);
        return false;
    }
    bitmap->AlphaChannel.reset();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->Scanline(y);
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(qBlue(source[x]));
            row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(source[x]));
            row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(source[x]));
        }
    }
    progress.Report(100);
    return true;
}
