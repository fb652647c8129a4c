#include "foundation/settings/debug_settings.h"

#include "foundation/settings/setting_keys.h"

namespace {

using DS = TDebugSettings;
const SettingKey<DS> kDebugKeys[] = {
    {"Toolbox", "SkipUnreadableOutlookMessages", &DS::SkipUnreadableOutlookMessages},
    {"Servers", "AlwaysUseMultiThreadSMTPEngine", &DS::AlwaysUseMultiThreadSMTPEngine},
    {"Toolbox", "StripWordLineBreaks", &DS::StripWordLineBreaks},
    {"Settings", "AlwaysResolveAddresses", &DS::AlwaysResolveAddresses},
    {"Toolbox", "ChokeDownload", &DS::ChokeDownload},
    {"Toolbox", "NavigateOutlookByEntryID", &DS::NavigateOutlookByEntryID},
    {"MessageChecking", "SenderEmailRetrievalMethod", &DS::SenderEmailRetrievalMethod},
    {"Toolbox", "StripPRETags", &DS::StripPRETags},
    {"Servers", "OverrideContentTransferEncoding", &DS::OverrideContentTransferEncoding},
    {"Servers", "AlwaysCheckForSMTPDisconnect", &DS::AlwaysCheckForSMTPDisconnect},
    {"Toolbox", "CheckForInternetConnection", &DS::CheckForInternetConnection},
    {"Toolbox", "UseAlternativeExcelExport", &DS::UseAlternativeExcelExport},
    {"Toolbox", "AlwaysCheckOutlookAutomationClass", &DS::AlwaysCheckOutlookAutomationClass},
    {"Toolbox", "AddDoctypeToHTMLSource", &DS::AddDoctypeToHTMLSource},
    {"Toolbox", "EncodeSMTPWithAlternateEncoder", &DS::EncodeSMTPWithAlternateEncoder},
    {"Servers", "SMTPServerConnectRetry", &DS::SMTPServerConnectRetry},
    {"Servers", "SMTPServerMXRetry", &DS::SMTPServerMXRetry},
    {"Toolbox", "LazyResetOfDivisionByZeroFix", &DS::LazyResetOfDivisionByZeroFix},
};

}  // namespace

void TDebugSettings::Load(const IniFile& ini)
{
    LoadKeys<DS>(ini, *this, kDebugKeys, DS{});
}

void TDebugSettings::Save(IniFile& ini) const
{
    SaveKeys<DS>(ini, *this, kDebugKeys);
}
