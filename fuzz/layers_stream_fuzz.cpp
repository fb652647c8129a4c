// A layers stream offered to a view's layers: a refused one leaves every layer as it was, byte for byte; an accepted
// one writes a stream that reads back.
#include "fuzz/fuzz_program.h"
#include "fuzz/layers_model.h"
#include "imaging/global_settings.h"

#include <memory>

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
    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!list.LoadLayersFromStream(stream)) {
        if (LayersState(list) != before || stream.Position() != 0)
            std::abort();
        return 0;
    }
    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        if (!list.SaveLayersToStream(out, -2))
            std::abort();
    }
    TPVLayerList again;
    TPVMemStream back(saved.constData(), saved.size());
    if (!again.LoadLayersFromStream(back) || again.Count() != list.Count())
        std::abort();
    model = std::make_unique<TPVLayerList>();
    FillLayersModel(*model);
    before = LayersState(*model);
    return 0;
}
