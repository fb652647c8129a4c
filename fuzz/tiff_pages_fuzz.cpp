// A whole TIFF file from any bytes, loaded for its metadata: every page and sub-directory loads or the load fails,
// tags are looked up, copied into a second handler, set and deleted, and a small file is written out again. Loading
// must end, hold no more than a small multiple of the input's size, and leave nothing behind when it fails.
#include "imaging/stream.h"
#include "imaging/tiff_field_types.h"
#include "imaging/tiff_page_handler.h"

#include <cstdlib>

namespace {

constexpr int kTags[] = {256, 257, 259, 270, 273, 279, 305, 324, 325, 513, 514, 34665, 34853, 40965, 48320, 48321};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    TPVMemStream stream(data, static_cast<qint64>(size));
    TPVTIFFHandler handler;
    if (!handler.LoadFromStream(stream)) {
        if (handler.PageCount() != 0)
            std::abort();
        return 0;
    }
    if (static_cast<size_t>(handler.PageCount()) > size)
        std::abort();

    TPVMemStream again(data, static_cast<qint64>(size));
    TPVTIFFHandler target;
    if (!target.LoadFromStream(again))
        std::abort();
    for (int page = 0; page < handler.PageCount() && page < 8; ++page) {
        TPVTIFFEntryList& list = handler.Page(page);
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const uint32_t count = handler.EntryCount(list[i]);
            for (const int64_t element : {int64_t{0}, int64_t{count} - 1, int64_t{count}})
                (void)handler.GetElement(list, i, element);
            if (TPVTIFFEntryList* sub = handler.SubDirectory(list[i]))
                for (int j = 0; j < static_cast<int>(sub->size()); ++j)
                    (void)handler.GetElement(*sub, j, 0);
        }
        for (const int tag : kTags) {
            (void)handler.GetTagElement(list, tag, 1);
            target.CopyTag(page, handler.FindPageTag(page, tag), handler, 0);
        }
        handler.SetTag(list, 282, 0.5, tftRational);
        handler.SetTag(list, 305, QByteArray("fuzz"));
        handler.DeletePageTag(page, handler.FindPageTag(page, 256));
    }
    // Writing copies every strip, which overlapping strips of a large input make quadratic; small inputs only.
    if (size <= 8192) {
        TNulStream out;
        (void)handler.WriteToStream(out, -1);
        (void)target.WriteToStream(out, 0);
    }
    handler.DeletePage(0);
    return 0;
}
