#pragma once

#include <QString>

/// What was decided when the program was built. An empty address hides the feature that needs it.
namespace BuildSettings {
QString Version();  ///< Such as "1.0.0".
QString WebsiteUrl();
QString SupportUrl();
QString UpdateUrl();
QString SupportEmail();
/// The maker's own mail domain without its top-level domain, such as "example"; empty excludes nothing.
QString ExcludedMailDomain();
/// The one address of that domain that is not excluded.
QString ExemptAddress();
}  // namespace BuildSettings
