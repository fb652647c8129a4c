// A single-layer record, as a layer undo step keeps it, read into a layer of a view: a refused record leaves the
// layer and the stream's position as they were; an accepted one writes a record that reads back to the same bytes.
#include "fuzz/fuzz_program.h"
#include "fuzz/layers_model.h"
#include "imaging/global_settings.h"

#include <memory>

namespace {

QByteArray Record(TPVLayer& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    layer.SaveToStream(stream, true);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    static auto model = std::make_unique<TPVLayerList>();
    static QByteArray before;
    if (before.isEmpty()) {
        FillLayersModel(*model);
        before = LayersState(*model);
    }
    TPVLayerList& list = *model;
    TPVLayer& layer = list.Layer(1);
    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!layer.LoadFromStream(stream)) {
        if (LayersState(list) != before || stream.Position() != 0)
            std::abort();
        return 0;
    }
    const QByteArray record = Record(layer);
    TPVLayer again;
    TPVMemStream back(record.constData(), record.size());
    if (!again.LoadFromStream(back) || Record(again) != record)
        std::abort();
    model = std::make_unique<TPVLayerList>();
    FillLayersModel(*model);
    before = LayersState(*model);
    return 0;
}
