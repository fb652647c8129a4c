// The stored form of a DICOM tag list, from any bytes: what is read must give its values as text, copy, and write
// out and read back as the same records.
#include "imaging/dicom_tags.h"
#include "imaging/stream.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Saved(const TPVDICOMTags& tags)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    tags.SaveToStream(stream);
    return bytes;
}

void ReadEveryValue(const TPVDICOMTags& tags)
{
    for (int i = 0; i < tags.Count(); ++i) {
        tags.GetTagString(i);
        if (const TPVDICOMTag* tag = tags.GetTag(i); tag->Children)
            ReadEveryValue(*tag->Children);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPVDICOMTags tags;
    TPVMemStream input(data, static_cast<qint64>(size));
    tags.LoadFromStream(input);
    ReadEveryValue(tags);
    const QByteArray saved = Saved(tags);
    TPVDICOMTags again;
    TPVMemStream stream(saved.constData(), saved.size());
    if (!again.LoadFromStream(stream) || Saved(again) != saved)
        std::abort();
    TPVDICOMTags copy;
    copy.Assign(again);
    if (Saved(copy) != saved)
        std::abort();
    return 0;
}
