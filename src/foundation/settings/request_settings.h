#pragma once

#include "foundation/ini_file.h"

#include <QString>
#include <QStringList>

// The settings of what comes in: response tracking, the automated answers, double opt-in, and remote
// administration.

struct TMessageTrackingSettings {
    enum ResponseMethod : quint8 { NoGroups = 0, AnyGroup = 1, ResponseGroupsOnly = 2, ReadReceipts = 3 };

    quint8 AutoSetResponseMethod = AnyGroup;  ///< How responses are tracked; see GetResponseMethod.
    bool ReadReceipt = false;                 ///< Sent messages ask for read receipts.
    bool AutomaticallyProcessReadReceipts = false;
    QString ResponseGroups;

    /// Tracking by the response groups tracks nothing while there are none.
    quint8 GetResponseMethod() const
    {
        if (AutoSetResponseMethod == ResponseGroupsOnly && ResponseGroups.isEmpty())
            return NoGroups;
        return AutoSetResponseMethod;
    }

    void Load(const IniFile& ini);
    /// Writes the effective response method.
    void Save(IniFile& ini) const;
};

/// Which automated messages go out.
struct TAutomatedMessages {
    bool SubAcknowledgement = false;
    bool UnsubAcknowledgement = false;
    bool ModifyAcknowledgement = false;
    bool VacationAcknowledgement = false;
    bool SendWelcomeMessageForUnassignedGroups = false;
    bool SendBirthdayGreetings = false;
    bool SendReminderForUnassignedGroups = false;
    int SendReminderFrequency = 12;
    bool UpdateReminderDateOnAnySend = false;
    bool AckManualEntries = false;
    QString AckLanguage;  ///< The language section of the acknowledgement texts; "English" is the base.
    QString AcknowledgementFailureEmail;

    /// Any answer to a request is on; birthday greetings are no answer.
    bool AnyAcknowledgementEnabled() const
    {
        return SubAcknowledgement || UnsubAcknowledgement || ModifyAcknowledgement || VacationAcknowledgement ||
               SendWelcomeMessageForUnassignedGroups || SendReminderForUnassignedGroups;
    }
    /// The acknowledgements are in another language than the base one.
    bool IsLocalized() const;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

struct TDoubleOptInSettings {
    bool SubscribeDoubleOptIn = false;
    bool UnsubscribeDoubleOptIn = false;
    int RemindOldOptIns = 10;
    int DeleteOldOptIns = 90;
    bool DoubleOptInManualEntries = false;

    bool IsEnabled() const { return SubscribeDoubleOptIn || UnsubscribeDoubleOptIn; }

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

struct TRemoteAdminCommands {
    bool AllowRemoteAdminCommands = false;
    QString RemoteAdminCommandsCcAddress;
    /// The password that remote commands must carry; kept scrambled in the file.
    QString RemoteAdminCommandsPassword;
    /// The senders allowed to send remote commands, kept one a line in their own file in the settings folder.
    QStringList AuthorizedAddresses;
    QString RemoteAdminCommandsAdminGroup;

    static constexpr const char* kAddressesFile = "RACAddresses.txt";

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
    /// An absent file gives an empty list; blank lines are left out.
    void LoadAuthorizedAddresses(const QString& settingsFolder);
    bool SaveAuthorizedAddresses(const QString& settingsFolder) const;
};

/// The last acknowledgement text looked up, which serves again while the same text is asked for in the same
/// language.
struct TAckStringCache {
    QString Key;      ///< The name of the text.
    QString Section;  ///< Its language section.
    QString Text;
};
