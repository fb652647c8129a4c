// A layers stream offered to a view's layers: a refused one leaves every layer as it was, byte for byte; an accepted
// one writes a stream that reads back.
#include "fuzz/fuzz_program.h"
#include "fuzz/layers_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    static TPVLayerList list;
    static QByteArray before;
    if (before.isEmpty()) {
        FillLayersModel(list);
        before = LayersState(list);
    }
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
    FillLayersModel(list);
    before = LayersState(list);
    return 0;
}
