#include "imaging/frame_converters.h"

#include "imaging/yuv_frames.h"

#include <map>
#include <mutex>

// Pictures are read on several threads, so the registry is guarded, and a look-up hands out a copy of the entry.

namespace {

// The registry starts with the library's own Y′UV layouts.
struct Registry {
    Registry()
    {
        for (const TPVFrameConverter& converter : YUVFrameConverters())
            Converters[converter.FourCC] = converter;
    }

    std::mutex Lock;
    std::map<std::uint32_t, TPVFrameConverter> Converters;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterFrameConverter(const TPVFrameConverter& converter)
{
    if (!converter.Convert || !converter.FrameBytes)
        return;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.Lock);
    registry.Converters[converter.FourCC] = converter;
}

void UnregisterFrameConverter(std::uint32_t fourCC)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.Lock);
    registry.Converters.erase(fourCC);
}

std::optional<TPVFrameConverter> FindFrameConverter(std::uint32_t fourCC)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.Lock);
    const auto found = registry.Converters.find(fourCC);
    if (found == registry.Converters.end())
        return std::nullopt;
    return found->second;
}
