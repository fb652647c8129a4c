#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"
#include "members/history_codes.h"
#include "platform/date_time.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The keys of Settings.ini that no settings record of a lower layer holds: the main window's layout, panels and
// controls, the dialogs' last choices that the settings load keeps, and the options of features that read them from
// here. The load fills them and the save writes them back, so a load followed by a save keeps every value.

/// Widths of the main window's side panels as the window is designed.
inline constexpr int kDesignedModePanelWidth = 220;
inline constexpr int kDesignedPropertiesPanelWidth = 260;

struct TProgramSettings {
    // Settings
    bool AutomaticSearching = true;
    int OtherSearchIndex = 0;
    QString CurrentMode;  ///< The display mode to start in, as its number's text; see the settings load.
    bool AlwaysShowProcessingFailures = true;
    bool MessageFormatHTML = true;
    int UIStyle = 0;
    TSmtpAddress DefaultToAddress;
    bool CloseToTray = false;
    bool AddressesHaveBeenValidated = false;
    bool ModerateMessages = false;  ///< Only in the settings of older versions.
    bool ProcessOnlyPrimaryAddress = true;
    bool CascadeGroupSelection = true;
    QString IgnoreDomains;
    bool ShowAdvancedMenuItems = false;
    bool AlwaysStartInInfo = false;

    // Database
    bool CanJoinLockedGroupWhenManuallyInserting = true;
    bool AlwaysReadPersonalizationFieldsFromDB = false;
    bool AddFailedUnsubscribesToRemovedList = false;
    bool UpdateFieldsOfOldEntry = true;
    bool GrayGroupsForLargeSelections = true;
    /// The open list's state when the settings were saved; the saved group selection is restored only while the list
    /// is still in that state.
    QString DatabaseStateChecksum;

    // Defaults
    bool AutoResizeColumnsToFit = true;
    QString CustomOtherFilter = R"(("Country"='USA') and ("State"='CA'))";
    int OtherSearchDateShift = 2;
    int OtherSearchValue = 5;
    QString SearchEvaluator;
    bool ShowGroupPanel = false;
    bool FindDlgAllowPartialMatches = true;
    int FindDlgDefaultField = -1;
    QString FindDlgGroupSearchText;
    bool SendingGraphInInfoMode = false;
    int MapZoomLevel = 0;
    /// The member map's provider: the address search, which the address is appended to, and the map view that
    /// shows a place. Both are open services that need no key.
    QString MapSearchURL = "https://nominatim.openstreetmap.org/search?format=json&limit=1&q=";
    QString MapViewURL = "https://www.openstreetmap.org/export/embed.html";
    int DefaultAddHistoryType = HistoryCode::OtherCustomerHistory;
    int ModePanelWidth = kDesignedModePanelWidth;
    int PropertiesPanelWidth = kDesignedPropertiesPanelWidth;
    int GroupSearchPanelHeight = 0;
    int GroupSearchPanelWidth = 0;
    bool GroupSearchPanelOnLeft = false;
    bool MemberPropertiesPanelVisible = false;
    bool SendTaskPropertiesPanelVisible = false;
    bool AlphabetToolbarVisible = false;
    QString LastUsedImportTable;
    QString DefaultAttachmentFolder;
    QString DefaultMessageFolder;
    QString DefaultImageFolder;
    bool ShowCheckedColumn = false;
    int DefaultActionInProcessAddresses = 0;
    QString DefaultAddressRetrievalFields;
    QString DefaultDelimiter;
    bool ImportingDefaultToUpdate = false;
    int DefaultFontSize = 0;
    QString DefaultFontName;
    QString EnabledQuickButtons;

    // Sending
    bool EnableSMSSending = false;
    bool PhoneDialingAddHistory = true;
    int PhoneDialingPort = 0;
    /// 0 full rights; -2 no sending at all; anything else sends the scheduled tasks but not the queued automated
    /// messages. Set only by editing the file.
    int MachineSendingRights = 0;
    QString AdminSendingConfirmationMessage;
    QString NeverSendDomains_Automated;
    QString NeverSendDomains_List;
    int InsertLineSize = 1;
    int InsertLineWidth = 100;
    QColor InsertLineColor = QColor(Qt::black);
    int InsertLineStyle = 0;
    /// Always written empty, which clears the value that older versions kept there.
    QString LastMessageDate;

    // Servers
    QString ProfileName;
    QString ProfilePassword;  ///< Kept scrambled in the file.
    bool UseMXLookUpForDomainValidation = false;
    bool UseAdminAddressForRetrievalTaskForwarding = true;
    QString AmazonSesApiURL;
    /// The update server's check script, with its scheme; empty for the address that the program was built with.
    QString UpdateCheckURL;

    // MessageChecking
    bool AutomatedDBOptimizeEnabled = false;
    DateTime AutomatedDBOptimizeLastOptimizeDate;
    int AutomatedDBOptimizeFrequency = 7;

    // AutoProcessing
    int LastBirthdayDeliveryDate = 0;
    bool AutoRespondersSendOptIn = true;
    bool AutoRespondersSendAcknowledgement = true;
    bool RetrievalTasksSendOptIn = false;
    bool RetrievalTasksSendAcknowledgement = false;

    // Charts
    int MainChartRecentActivityDays = 7;
    int SendingChartRecentActivityDays = 7;
    bool ShowSendProgressAsPie = true;

    // Toolbox
    bool HtmlSourceCodePreservation = true;
    bool ConfirmAllAutomatedActions = false;
    bool AllowVantorelAddresses = false;  ///< Read only: set by editing the file.

    // Outlook_Synchronization
    bool AutomatedOutlookSyncEnabled = false;
    bool AutomatedOutlookSyncAllowDeletion = false;
    DateTime LastSyncDate;

    // Warnings
    bool ShownRetrievalTasksWarning = false;
    bool ShownAutoResponderWarning = false;
    bool ShownDelayedMessagesWarning = false;
    bool DontShowToAddressWarning = false;
    bool DontWarnWhenSwitchingToPersonalized = false;

    // The option list that has no record of its own yet, one entry a line in its file.
    QStringList SearchHistory;  ///< The main window's recent search texts.
    /// The fields that the member search used last, most recent first; kept in the registry.
    QStringList RecentSearchFields;

    /// In safe mode the panels keep the sizes they are designed with and every automated action is confirmed.
    void Load(const IniFile& ini, bool safeMode);
    /// In safe mode the forced confirmation is not written, so that it does not outlive the run.
    void Save(IniFile& ini, bool safeMode) const;
};
