// A layers-and-objects stream offered to a view's layers and objects: a refused one leaves both as they were, byte
// for byte; an accepted one writes a stream that reads back.
#include "fuzz/fuzz_program.h"
#include "fuzz/layers_model.h"
#include "fuzz/vector_model.h"
#include "imaging/global_settings.h"

#include <memory>

namespace {

// One filled model of objects and layers persists between inputs, together with a snapshot of its
// bytes. Each input is loaded into that model through a callback that hands the layer part to the
// layer list. A refusal is compared with the snapshot and keeps the model; an acceptance is saved,
// reloaded into empty containers and followed by a rebuild.
bool Load(TPVVectorObjects& objects, TPVLayerList& layers, TPVStream& stream)
{
    return LoadLayersAndObjectsFromStream(objects, stream,
                                          [&layers](TPVStream& s) { return layers.LoadLayersFromStream(s); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    static auto objects = std::make_unique<TPVVectorObjects>();
    static auto layers = std::make_unique<TPVLayerList>();
    static QByteArray before;
    // The snapshot is empty only until the model has been filled, so this runs once.
    if (before.isEmpty()) {
        FillVectorModel(*objects);
        FillLayersModel(*layers);
        before = VectorState(*objects) + LayersState(*layers);
    }
    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!Load(*objects, *layers, stream)) {
        if (VectorState(*objects) + LayersState(*layers) != before)
            std::abort();
        return 0;
    }
    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        // The callback writes the layers at the point in the stream where Load's callback reads
        // them.
        SaveLayersAndObjectsToStream(*objects, out, [&](TPVStream& s) {
            if (!layers->SaveLayersToStream(s, -2))
                std::abort();
        });
    }
    TPVVectorObjects againObjects;
    TPVLayerList againLayers;
    TPVMemStream back(saved.constData(), saved.size());
    // Only the object and layer counts are compared here, not the contents.
    if (!Load(againObjects, againLayers, back) || againObjects.ObjectCount() != objects->ObjectCount() ||
        againLayers.Count() != layers->Count())
        std::abort();
    // New containers are needed because FillLayersModel expects an unused list. The snapshot is
    // retaken since it includes each layer's GUID, which a rebuilt layer need not share with its
    // predecessor.
    objects = std::make_unique<TPVVectorObjects>();
    layers = std::make_unique<TPVLayerList>();
    FillVectorModel(*objects);
    FillLayersModel(*layers);
    before = VectorState(*objects) + LayersState(*layers);
    return 0;
}
