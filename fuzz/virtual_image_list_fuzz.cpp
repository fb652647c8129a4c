// A saved picture list read from a block: a block that loads lends every picture without reading outside its data,
// and saves to a block of the same length that loads back.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/stream.h"
#include "imaging/virtual_image_list.h"

#include <QBuffer>

#include <cstdlib>

namespace {

QByteArray Saved(TPVVirtualImageList& list)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(device);
    if (!list.SaveToStream(stream))
        std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    TPVVirtualImageList list("FUZZ", false);
    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!list.LoadFromStream(stream))
        return 0;

    for (int i = 0; i < list.Count(); ++i) {
        TPVImageListEntry* entry = list.GetEntry(i);
        if (TPVBitmap* lent = list.GetBitmap(entry)) {
            if (lent->GetHeight() > 0 && lent->GetRowLen() > 0)
                lent->Scanline(0)[0] ^= 1;
            list.ReleaseBitmap(lent, i % 2 == 0);
        }
        list.GetImageBits(entry);
        list.GetImagePalette(entry);
        list.GetImageAlphaBits(entry);
    }

    // A saved record keeps the entry's place in the store, and loading packs the data anew: from the second save on
    // the bytes stay the same.
    const QByteArray first = Saved(list);
    TPVVirtualImageList again("FUZZ", false);
    TPVMemStream copy(first.constData(), first.size());
    if (!again.LoadFromStream(copy) || again.Count() != list.Count())
        std::abort();
    const QByteArray second = Saved(again);
    if (second.size() != first.size())
        std::abort();
    TPVVirtualImageList third("FUZZ", false);
    TPVMemStream secondCopy(second.constData(), second.size());
    if (!third.LoadFromStream(secondCopy) || Saved(third) != second)
        std::abort();
    return 0;
}
