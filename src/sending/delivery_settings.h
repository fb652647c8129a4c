#pragma once

#include "foundation/ini_file.h"

#include <QString>

// The settings of the delivery run and its methods that no other record holds. Kept in Settings.ini with the
// sending layer's other settings.

/// The program's one set: Instance<TDeliverySettings>().
struct TDeliverySettings {
    /// Where the recipients of a message to several go: 0 To, 1 Cc, anything else Bcc.
    int SendField = 2;
    bool DisableSendingLogs = false;
    /// Every result also goes to a ".csv" beside the send log.
    bool OutputSendingStatusFile = false;
    QString LastUsedLogFile;
    /// The last destination of a test message, and of a test SMS: the name and the mobile number in angle brackets.
    QString TestMessageRecipient;
    QString TestSMSRecipient;
    QString OverrideCharSet;
    bool AlwaysSpecifyCharSet = true;
    bool ReadReceipt = false;
    QString UndeliverableMessagesAddress;
    QString OverrideReplyToAddress;
    QString ServerNoSendDomains;
    QString ServerNoValidateDomains;
    bool TriggerSendReceiveAfterOLE = true;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
