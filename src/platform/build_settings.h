#pragma once

#include <QString>

/// What was decided when the program was built. An empty address hides the feature that needs it.
namespace BuildSettings {
QString Version();  ///< Such as "1.0.0".
QString WebsiteUrl();
QString SupportUrl();
QString UpdateUrl();
QString SupportEmail();
}  // namespace BuildSettings
