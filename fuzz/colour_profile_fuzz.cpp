// A colour profile loaded from any bytes, directly and as a stored record: its bytes must come back unchanged, and
// when it opens, one row in each format it accepts is converted to sRGB and to itself, which must never write past
// the row it was given.
#include "imaging/colour_profile.h"
#include "imaging/stream.h"

#include <QBuffer>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    TPVICC profile;
    profile.LoadFromBuffer(data, static_cast<int>(size));
    if (profile.Raw() != QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
        std::abort();

    QByteArray record;
    QBuffer buffer(&record);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream out(buffer);
    profile.SaveToStream(out, false);
    TPVICC again;
    TPVMemStream in(record.constData(), record.size());
    if (!again.LoadFromStream(in) || again.Raw() != profile.Raw())
        std::abort();
    TPVMemStream raw(data, static_cast<qint64>(size));
    again.LoadFromStream(raw);

    if (!profile.IsValid())
        return 0;
    TPVICC srgb;
    srgb.LoadSRGB();
    constexpr int kPixels = 5;
    std::vector<uint8_t> source(kPixels * 6);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = size > 0 ? data[i % size] : 0;
    for (int format = 0; format < kColorFormatCount; ++format) {
        if (!profile.MatchesColorFormat(format))
            continue;
        for (TPVICC* dest : {&srgb, &profile}) {
            for (int output : {int{pvcfBGR24}, int{pvcfCMYK}}) {
                std::vector<uint8_t> target(kPixels * (output == pvcfBGR24 ? 3 : 4));
                profile.TranslateRow(*dest, format, output, source.data(), target.data(), kPixels);
            }
        }
    }
    return 0;
}
