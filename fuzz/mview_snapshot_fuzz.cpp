// A multi-image view's snapshot read from a stream, with and without the fields of a derived view: a snapshot that
// loads hands over stores whose every entry lends its picture, positions inside them, and saves to a snapshot that
// loads back the same; one that does not load leaves the result and the derived view's fields as they were.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/mview_snapshot.h"
#include "imaging/mview_texts.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/virtual_image_list.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdlib>

namespace {

// The fields of a derived view: a name and a number, kept aside until applied.
class DerivedFields final : public TPVMSnapshotExtension {
public:
    QByteArray Name;
    std::int32_t Number = 0;
    bool Read = false;

    void WriteSnapshotExtension(TPVStream& stream, int) override
    {
        WriteStringToStream(stream, Name);
        const std::int32_t little = qToLittleEndian(Number);
        stream.Write(&little, 4);
    }
    bool ReadSnapshotExtension(TPVStream& stream, int) override
    {
        std::int32_t little = 0;
        if (!ReadStringFromStream(stream, pendingName_) || stream.Read(&little, 4) != 4)
            return false;
        pendingNumber_ = qFromLittleEndian(little);
        Read = true;
        return true;
    }
    void ApplySnapshotExtension() override
    {
        Name = pendingName_;
        Number = pendingNumber_;
    }

private:
    QByteArray pendingName_;
    std::int32_t pendingNumber_ = 0;
};

QByteArray Saved(TPVMSnapshot& snapshot, bool compressed, TPVMSnapshotExtension* extension)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(device);
    if (!SaveMViewSnapshot(stream, snapshot, *snapshot.Images, snapshot.Cache.get(), compressed, extension))
        std::abort();
    return bytes;
}

void Check(const uint8_t* data, size_t size, DerivedFields* extension)
{
    TPVMSnapshot snapshot;
    snapshot.ThumbWidth = 33;
    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!LoadMViewSnapshot(stream, snapshot, nullptr, false, extension)) {
        if (snapshot.ThumbWidth != 33 || snapshot.Images || !snapshot.Entries.empty() ||
            (extension && !extension->Name.isEmpty()))
            std::abort();
        return;
    }
    if (extension)
        extension->ApplySnapshotExtension();
    if (!snapshot.Images)
        std::abort();
    for (TPVVirtualImageList* store : {snapshot.Images.get(), snapshot.Cache.get()}) {
        if (!store)
            continue;
        for (int i = 0; i < store->Count(); ++i) {
            if (TPVBitmap* lent = store->GetBitmap(store->GetEntry(i)))
                store->ReleaseBitmap(lent, false);
        }
    }
    for (const TPVMSnapshotImage& entry : snapshot.Entries) {
        if (entry.StoredImage >= snapshot.Images->Count() ||
            (entry.CachedThumb >= 0 && (!snapshot.Cache || entry.CachedThumb >= snapshot.Cache->Count())) ||
            !entry.TopText || !entry.InfoText || !entry.BottomText)
            std::abort();
    }

    // What loaded saves as version 7 and loads back with the same entries.
    DerivedFields again;
    again.Name = extension ? extension->Name : QByteArray();
    const QByteArray first = Saved(snapshot, size % 2 == 0, extension ? &again : nullptr);
    TPVMSnapshot back;
    TPVMemStream copy(first.constData(), first.size());
    DerivedFields backFields;
    if (!LoadMViewSnapshot(copy, back, nullptr, false, extension ? &backFields : nullptr) ||
        back.Entries.size() != snapshot.Entries.size() || back.ThumbWidth != snapshot.ThumbWidth)
        std::abort();
    for (std::size_t i = 0; i < back.Entries.size(); ++i) {
        const TPVMSnapshotImage& a = snapshot.Entries[i];
        const TPVMSnapshotImage& b = back.Entries[i];
        if (a.StoredImage != b.StoredImage || a.CachedThumb != b.CachedThumb || a.Source != b.Source ||
            a.Tag != b.Tag || a.Checked != b.Checked || bool(a.Params) != bool(b.Params) ||
            a.TopText->Caption() != b.TopText->Caption())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    Check(data, size, nullptr);
    DerivedFields fields;
    Check(data, size, &fields);
    return 0;
}
