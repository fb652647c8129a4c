// The data of an imaging-annotation tag read into items, and the library's annotation block read from a stream.
// Checked: what a read gives saves to a tag that reads back to the same tag. The packed bitmaps of embedded pictures
// are kept to a million pixels by the library's limit, lowered for the run.
#include "fuzz/fuzz_program.h"
#include "imaging/global_settings.h"
#include "imaging/image_annotations.h"
#include "imaging/stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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
    GetGlobalSettings().MaxFilePixels = 1'000'000;
    // An exact copy, so that the sanitizer sees a read past the end.
    const auto block = std::make_unique<std::uint8_t[]>(size);
    if (size)
        std::memcpy(block.get(), data, size);

    TPVImagingAnnot annotations;
    annotations.LoadFromBuffer(block.get(), static_cast<qint64>(size));
    const QByteArray saved = annotations.SaveToBuffer();
    Check(saved.isEmpty() == annotations.Items.empty());
    TPVImagingAnnot back;
    back.LoadFromBuffer(saved.constData(), saved.size());
    Check(back.Items.size() == annotations.Items.size());
    Check(back.SaveToBuffer() == saved);

    TPVPictavoAnnot library;
    TPVMemStream stream(block.get(), static_cast<qint64>(size));
    if (library.LoadFromStream(stream))
        Check(size >= 4 && static_cast<size_t>(library.Content.size()) <= size - 4);
    else
        Check(library.IsEmpty());
    return 0;
}
