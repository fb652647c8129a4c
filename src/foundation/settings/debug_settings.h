#pragma once

#include "foundation/ini_file.h"

#include <QString>

/// The advanced switches, for working around what some machines and servers do.
struct TDebugSettings {
    bool SkipUnreadableOutlookMessages = false;
    bool AlwaysUseMultiThreadSMTPEngine = false;
    bool StripWordLineBreaks = true;
    bool AlwaysResolveAddresses = true;
    int ChokeDownload = 0;
    bool NavigateOutlookByEntryID = true;
    quint16 SenderEmailRetrievalMethod = 1;
    bool StripPRETags = false;
    QString OverrideContentTransferEncoding;
    bool AlwaysCheckForSMTPDisconnect = false;
    bool CheckForInternetConnection = true;
    bool UseAlternativeExcelExport = false;
    bool AlwaysCheckOutlookAutomationClass = false;
    bool AddDoctypeToHTMLSource = false;
    bool EncodeSMTPWithAlternateEncoder = true;
    bool SMTPServerConnectRetry = true;
    bool SMTPServerMXRetry = true;
    bool LazyResetOfDivisionByZeroFix = false;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
