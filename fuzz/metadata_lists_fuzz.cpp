// The IPTC datasets of a picture's resource block, and the stored forms of the IPTC and JPEG marker lists, from any
// bytes. Whatever is read must write out and read back as the same datasets and markers.
#include "imaging/iptc_list.h"
#include "imaging/marker_list.h"
#include "imaging/stream.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct TDataset {
    int Record, DataSet;
    QByteArray Data;
    bool operator==(const TDataset&) const = default;
};

// What the bare binary form carries: datasets with data, the record version apart.
std::vector<TDataset> Written(const TPVIPTCInfoList& list)
{
    std::vector<TDataset> datasets;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!list.GetData(i).isEmpty() && !(list.GetRecordNumber(i) == 2 && list.GetDataSet(i) == 0))
            datasets.push_back({list.GetRecordNumber(i), list.GetDataSet(i), list.GetData(i)});
    return datasets;
}

template <typename List>
QByteArray Saved(const List& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    list.SaveToStream(stream);
    return bytes;
}

template <typename List>
void CheckStreamRoundTrip(const uint8_t* data, size_t size)
{
    List list;
    TPVMemStream input(data, static_cast<qint64>(size));
    list.LoadFromStream(input);
    const QByteArray saved = Saved(list);
    List again;
    TPVMemStream stream(saved.constData(), saved.size());
    if (!again.LoadFromStream(stream) || Saved(again) != saved)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPVIPTCInfoList list;
    list.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    const QByteArray bare = list.SaveToBuffer(false);
    TPVIPTCInfoList again;
    again.LoadFromBuffer(bare.constData(), bare.size());
    if (Written(again) != Written(list))
        std::abort();
    const QByteArray resource = list.SaveToBuffer(true);
    again.LoadFromBuffer(resource.constData(), resource.size());

    CheckStreamRoundTrip<TPVIPTCInfoList>(data, size);
    CheckStreamRoundTrip<TPVMarkerList>(data, size);
    TPVMarkerList markers;
    TPVMemStream input(data, static_cast<qint64>(size));
    markers.LoadFromStream(input);
    markers.Sort();
    return 0;
}
