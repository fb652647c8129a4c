#include "imaging/global_settings.h"

#include <memory>

namespace {

std::unique_ptr<TPVPictavoGlobalSettings>& SettingsObject()
{
    static std::unique_ptr<TPVPictavoGlobalSettings> settings;
    return settings;
}

}  // namespace

TPVPictavoGlobalSettings& GetGlobalSettings()
{
    auto& settings = SettingsObject();
    if (!settings)
        settings = std::make_unique<TPVPictavoGlobalSettings>();
    return *settings;
}

void FreeGlobalSettings()
{
    SettingsObject().reset();
}
