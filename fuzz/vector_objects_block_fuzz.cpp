// An objects block offered to a view's objects, replacing them or merged with them (the first byte chooses): a refused
// one leaves the objects, their selection and their pictures as they were, byte for byte; an accepted one writes a
// block that reads back.
#include "fuzz/fuzz_program.h"
#include "fuzz/vector_model.h"
#include "imaging/global_settings.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    if (size < 1)
        return 0;
    const bool merge = (data[0] & 1) != 0;
    static auto model = std::make_unique<TPVVectorObjects>();
    static QByteArray before;
    if (before.isEmpty()) {
        FillVectorModel(*model);
        before = VectorState(*model);
    }
    TPVMemStream stream(data + 1, static_cast<qint64>(size - 1));
    if (!LoadObjectsFromStream(*model, stream, merge)) {
        if (VectorState(*model) != before)
            std::abort();
        return 0;
    }
    CheckAcceptedRoundTrip(*model);
    model = std::make_unique<TPVVectorObjects>();
    FillVectorModel(*model);
    before = VectorState(*model);
    return 0;
}
