// A picture as another program puts it on the clipboard: a bitmap file, a packed bitmap without the file's header, or
// a PNG, chosen by the first byte. Checked: data that holds no picture leaves the picture as it was, and one that
// holds a picture gives a picture without transparency.
#include "compose/picture_files.h"
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check on line %d failed\n", line);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    // A few bytes of run-length rows may claim a picture of any size: the run keeps to 4 Mpx through the library's own
    // limit.
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 22;
    if (size < 1)
        return 0;
    const ClipboardPictureKind kind = data[0] % 2 ? ClipboardPictureKind::Png : ClipboardPictureKind::Bitmap;
    // Half the inputs as whole files, so that the file header's path is taken as often as the packed one.
    QByteArray bytes = FuzzBytes(data + 1, size - 1);
    if (kind == ClipboardPictureKind::Bitmap && data[0] % 4 == 2)
        bytes.prepend(QByteArray("BM\0\0\0\0\0\0\0\0\0\0\0\0", 14));
    TPVBitmap picture;
    if (!picture.Allocate(3, 2, pv24RGB))
        return 0;
    if (!LoadClipboardPicture(picture, bytes, kind)) {
        Check(picture.GetWidth() == 3 && picture.GetHeight() == 2);
        return 0;
    }
    Check(picture.GetWidth() > 0 && picture.GetHeight() > 0);
    Check(!picture.HasAlphaChannel());
    return 0;
}
