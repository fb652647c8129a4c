#include "app/program_settings.h"

#include "foundation/settings/setting_keys.h"

#include <algorithm>

namespace {

using PS = TProgramSettings;
const SettingKey<PS> kProgramKeys[] = {
    {"Settings", "AutomaticSearching", &PS::AutomaticSearching},
    {"Settings", "OtherSearchIndex", &PS::OtherSearchIndex},
    {"Settings", "CurrentMode", &PS::CurrentMode},
    {"Settings", "AlwaysShowProcessingFailures", &PS::AlwaysShowProcessingFailures},
    {"Settings", "MessageFormatHTML", &PS::MessageFormatHTML},
    {"Settings", "UIStyle", &PS::UIStyle},
    {"Settings", "DefaultToAddress", &PS::DefaultToAddress},
    {"Settings", "CloseToTray", &PS::CloseToTray},
    {"Settings", "AddressesHaveBeenValidated", &PS::AddressesHaveBeenValidated},
    {"Settings", "ModerateMessages", &PS::ModerateMessages, KeyForm::ReadOnly},
    {"Settings", "ProcessOnlyPrimaryAddress", &PS::ProcessOnlyPrimaryAddress},
    {"Settings", "CascadeGroupSelection", &PS::CascadeGroupSelection},
    {"Settings", "IgnoreDomains", &PS::IgnoreDomains},
    {"Settings", "ShowAdvancedMenuItems", &PS::ShowAdvancedMenuItems},
    {"Settings", "AlwaysStartInInfo", &PS::AlwaysStartInInfo},
    {"Database", "CanJoinLockedGroupWhenManuallyInserting", &PS::CanJoinLockedGroupWhenManuallyInserting},
    {"Database", "AlwaysReadPersonalizationFieldsFromDB", &PS::AlwaysReadPersonalizationFieldsFromDB},
    {"Database", "AddFailedUnsubscribesToRemovedList", &PS::AddFailedUnsubscribesToRemovedList},
    {"Database", "UpdateFieldsOfOldEntry", &PS::UpdateFieldsOfOldEntry},
    {"Database", "GrayGroupsForLargeSelections", &PS::GrayGroupsForLargeSelections},
    {"Database", "DatabaseStateChecksum", &PS::DatabaseStateChecksum},
    {"Defaults", "AutoResizeColumnsToFit", &PS::AutoResizeColumnsToFit},
    {"Defaults", "CustomOtherFilter", &PS::CustomOtherFilter},
    {"Defaults", "OtherSearchDateShift", &PS::OtherSearchDateShift},
    {"Defaults", "OtherSearchValue", &PS::OtherSearchValue},
    {"Defaults", "SearchEvaluator", &PS::SearchEvaluator},
    {"Defaults", "ShowGroupPanel", &PS::ShowGroupPanel},
    {"Defaults", "FindDlgAllowPartialMatches", &PS::FindDlgAllowPartialMatches},
    {"Defaults", "FindDlgDefaultField", &PS::FindDlgDefaultField},
    {"Defaults", "FindDlgGroupSearchText", &PS::FindDlgGroupSearchText},
    {"Defaults", "SendingGraphInInfoMode", &PS::SendingGraphInInfoMode},
    {"Defaults", "MapZoomLevel", &PS::MapZoomLevel},
    {"Defaults", "MapSearchURL", &PS::MapSearchURL},
    {"Defaults", "MapViewURL", &PS::MapViewURL},
    {"Defaults", "DefaultAddHistoryType", &PS::DefaultAddHistoryType},
    {"Defaults", "ModePanelWidth", &PS::ModePanelWidth},
    {"Defaults", "PropertiesPanelWidth", &PS::PropertiesPanelWidth},
    {"Defaults", "GroupSearchPanelHeight", &PS::GroupSearchPanelHeight},
    {"Defaults", "GroupSearchPanelWidth", &PS::GroupSearchPanelWidth},
    {"Defaults", "GroupSearchPanelOnLeft", &PS::GroupSearchPanelOnLeft},
    {"Defaults", "MemberPropertiesPanelVisible", &PS::MemberPropertiesPanelVisible},
    {"Defaults", "SendTaskPropertiesPanelVisible", &PS::SendTaskPropertiesPanelVisible},
    {"Defaults", "AlphabetToolbarVisible", &PS::AlphabetToolbarVisible},
    {"Defaults", "LastUsedImportTable", &PS::LastUsedImportTable},
    {"Defaults", "DefaultAttachmentFolder", &PS::DefaultAttachmentFolder},
    {"Defaults", "DefaultMessageFolder", &PS::DefaultMessageFolder},
    {"Defaults", "DefaultImageFolder", &PS::DefaultImageFolder},
    {"Defaults", "ShowCheckedColumn", &PS::ShowCheckedColumn},
    {"Defaults", "DefaultActionInProcessAddresses", &PS::DefaultActionInProcessAddresses},
    {"Defaults", "DefaultAddressRetrievalFields", &PS::DefaultAddressRetrievalFields},
    {"Defaults", "DefaultDelimiter", &PS::DefaultDelimiter},
    {"Defaults", "ImportingDefaultToUpdate", &PS::ImportingDefaultToUpdate},
    {"Defaults", "DefaultFontSize", &PS::DefaultFontSize},
    {"Defaults", "DefaultFontName", &PS::DefaultFontName},
    {"Defaults", "EnabledQuickButtons", &PS::EnabledQuickButtons},
    {"Sending", "EnableSMSSending", &PS::EnableSMSSending},
    {"Sending", "PhoneDialingAddHistory", &PS::PhoneDialingAddHistory},
    {"Sending", "PhoneDialingPort", &PS::PhoneDialingPort},
    {"Sending", "MachineSendingRights", &PS::MachineSendingRights},
    {"Sending", "AdminSendingConfirmationMessage", &PS::AdminSendingConfirmationMessage},
    {"Sending", "NeverSendDomains_Automated", &PS::NeverSendDomains_Automated},
    {"Sending", "NeverSendDomains_List", &PS::NeverSendDomains_List},
    {"Sending", "InsertLineSize", &PS::InsertLineSize},
    {"Sending", "InsertLineWidth", &PS::InsertLineWidth},
    {"Sending", "InsertLineColor", &PS::InsertLineColor},
    {"Sending", "InsertLineStyle", &PS::InsertLineStyle},
    {"Sending", "LastMessageDate", &PS::LastMessageDate, KeyForm::WrittenOnly},
    {"Servers", "ProfileName", &PS::ProfileName},
    {"Servers", "ProfilePassword", &PS::ProfilePassword, KeyForm::Scrambled},
    {"Servers", "UseMXLookUpForDomainValidation", &PS::UseMXLookUpForDomainValidation},
    {"Servers", "UseAdminAddressForRetrievalTaskForwarding", &PS::UseAdminAddressForRetrievalTaskForwarding},
    {"Servers", "AmazonSesApiURL", &PS::AmazonSesApiURL},
    {"Servers", "UpdateCheckURL", &PS::UpdateCheckURL},
    {"MessageChecking", "AutomatedDBOptimizeEnabled", &PS::AutomatedDBOptimizeEnabled},
    {"MessageChecking", "AutomatedDBOptimizeLastOptimizeDate", &PS::AutomatedDBOptimizeLastOptimizeDate},
    {"MessageChecking", "AutomatedDBOptimizeFrequency", &PS::AutomatedDBOptimizeFrequency},
    {"AutoProcessing", "LastBirthdayDeliveryDate", &PS::LastBirthdayDeliveryDate},
    {"AutoProcessing", "AutoRespondersSendOptIn", &PS::AutoRespondersSendOptIn},
    {"AutoProcessing", "AutoRespondersSendAcknowledgement", &PS::AutoRespondersSendAcknowledgement},
    {"AutoProcessing", "RetrievalTasksSendOptIn", &PS::RetrievalTasksSendOptIn},
    {"AutoProcessing", "RetrievalTasksSendAcknowledgement", &PS::RetrievalTasksSendAcknowledgement},
    {"Charts", "MainChartRecentActivityDays", &PS::MainChartRecentActivityDays},
    {"Charts", "SendingChartRecentActivityDays", &PS::SendingChartRecentActivityDays},
    {"Charts", "ShowSendProgressAsPie", &PS::ShowSendProgressAsPie},
    {"Toolbox", "HtmlSourceCodePreservation", &PS::HtmlSourceCodePreservation},
    {"Toolbox", "ConfirmAllAutomatedActions", &PS::ConfirmAllAutomatedActions},
    {"Toolbox", "AllowVantorelAddresses", &PS::AllowVantorelAddresses, KeyForm::ReadOnly},
    {"Outlook_Synchronization", "AutomatedOutlookSyncEnabled", &PS::AutomatedOutlookSyncEnabled},
    {"Outlook_Synchronization", "AutomatedOutlookSyncAllowDeletion", &PS::AutomatedOutlookSyncAllowDeletion},
    {"Outlook_Synchronization", "LastSyncDate", &PS::LastSyncDate},
    {"Warnings", "ShownRetrievalTasksWarning", &PS::ShownRetrievalTasksWarning},
    {"Warnings", "ShownAutoResponderWarning", &PS::ShownAutoResponderWarning},
    {"Warnings", "ShownDelayedMessagesWarning", &PS::ShownDelayedMessagesWarning},
    {"Warnings", "DontShowToAddressWarning", &PS::DontShowToAddressWarning},
    {"Warnings", "DontWarnWhenSwitchingToPersonalized", &PS::DontWarnWhenSwitchingToPersonalized},
};

}  // namespace

void TProgramSettings::Load(const IniFile& ini, bool safeMode)
{
    LoadKeys<PS>(ini, *this, kProgramKeys, PS{});
    if (safeMode) {
        ModePanelWidth = kDesignedModePanelWidth;
        PropertiesPanelWidth = kDesignedPropertiesPanelWidth;
        GroupSearchPanelHeight = 0;
        GroupSearchPanelWidth = 0;
        ConfirmAllAutomatedActions = true;
    } else {
        // A panel dragged nearly shut or across the whole window would hide what it serves.
        ModePanelWidth = std::clamp(ModePanelWidth, 50, 400);
        PropertiesPanelWidth = std::clamp(PropertiesPanelWidth, 50, 600);
    }
}

void TProgramSettings::Save(IniFile& ini, bool safeMode) const
{
    PS saved = *this;
    saved.LastMessageDate.clear();
    // Starting in the feature guide is what "always start in info" asks for, so no mode is remembered then.
    if (AlwaysStartInInfo && CurrentMode == u"1")
        saved.CurrentMode.clear();
    // Safe mode forces the confirmation for its run only: the file keeps what it held.
    const QString toolbox = "Toolbox", confirm = "ConfirmAllAutomatedActions";
    const bool confirmStored = ini.ValueExists(toolbox, confirm);
    const QString confirmText = ini.ReadString(toolbox, confirm);
    SaveKeys<PS>(ini, saved, kProgramKeys);
    if (safeMode) {
        if (confirmStored)
            ini.WriteString(toolbox, confirm, confirmText);
        else
            ini.DeleteKey(toolbox, confirm);
    }
}
