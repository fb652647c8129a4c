#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"

#include <QString>

// The settings of sending: the program-wide ones, the limits, the measured speeds, and the two parts that every
// sending profile keeps in its own section.

struct TSendingSettings {
    enum SummaryDisplay : quint8 { Never = 0, OnError = 1, MultipleRecipientTasks = 2, Always = 3 };

    QString SMTPXMailerApp;  ///< The X-Mailer choice; see GetXMailer.
    int StaggerDelay = 0;
    bool SendTasksFIFO = true;  ///< Due sending tasks start in the order they fell due.
    int MaxSendAttempts = 3;
    bool PersistentMultiSMTPSend = false;
    bool ShowSendingErrors = true;
    bool AddUserIDToHeader = false;  ///< Sent messages carry the member-ID header.
    bool UseOutlookTextureBackgrounds = false;
    int AutoIndividualizeMaxRecipientCount = 30;
    int MinutesDelayBetweenAutomatedResendAttempts = 5;  ///< At least 1.
    int MessageRecipientCount = 49;
    TSmtpAddress EmailSendingSummary;  ///< Receives the sending summaries; stored as its display text.
    quint8 DisplaySendingSummary = MultipleRecipientTasks;
    bool EmailSendingSummarySendLog = true;
    QString AutoSendFromFolder;
    bool UseApiForAmazonSending = true;
    int SSLMethodForSMTP = 3;
    int SSLMethodForPOP = 3;

    /// The X-Mailer header of sent messages; empty for none.
    QString GetXMailer() const;

    /// The sending profiles decide the default of UseApiForAmazonSending: off when they had to be built from the
    /// settings of an older version, which sent through SES's SMTP servers; on otherwise, a new install included.
    void Load(const IniFile& ini, bool profilesFromOlderSettings = false);
    void Save(IniFile& ini) const;
};

/// Who is left out when a recipient list is built.
struct TSendExclusionSettings {
    int ExcludeAddressesSentInLastDays = 0;  ///< 0: nobody is left out for a recent mailing.
    bool ExcludeUnsubscribedAddresses = false;
    bool ExcludeUndeliverableWithUnsubscribers = true;
    bool ExcludeMembersWithoutPostal = true;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// The limit on recipients for each period.
struct TSendingRestrictions {
    bool CountRestrictionEnabled = false;
    int CountRestrictionMaxRecipients = 250;
    int CountRestrictionPerMinutes = 60;
    bool CountRestrictionStrictLimiting = false;

    bool IsActive() const
    {
        return CountRestrictionEnabled && CountRestrictionMaxRecipients > 0 && CountRestrictionPerMinutes > 0;
    }

    void Load(const IniFile& ini);
    /// Writes the limit as on only when it can act.
    void Save(IniFile& ini) const;
};

/// Seconds per recipient, as the sending engine measured them for each way of sending.
struct TAverageDeliveryTimes {
    double Sms = 0;
    double Smtp = 0;
    double Server = 0;  ///< The built-in direct-delivery server.
    double Amazon = 0;
    double DefaultMethod = 0;

    /// The best guess for a sending method (its number taken modulo 128): its own measure, else that of the
    /// nearest relation that was measured.
    double GetForMethod(int method) const;
    void SetForMethod(int method, double seconds);

    void Load(const IniFile& ini, const QString& section = "Sending");
    void Save(IniFile& ini, const QString& section = "Sending") const;
};

/// c when it is above 0, else b when it is, else a.
double FirstPositive(double a, double b, double c);

struct TPersonalizationSettings {
    QString PersonalizationCustomDateFormat;
    QString PersonalizationCustomDateCurrentYearText;
    quint8 PersonalizationPostalAddressRecipient = 2;
    QString PersonalizationSkipCountry;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// The built-in direct-delivery server, as one sending profile uses it.
struct TInternalSMTPServerSettings {
    QString DnsServer;
    QString HeloName;
    int ConnectTimeOut = 60;
    int SendTimeOut = 120;
    int ConnectionCount = 5;
    bool ProcessUndeliverable = false;
    int MaxSendAttempts = 1;
    int ProfileForLastSendAttempt = 0;

    /// The keys are the prefix followed by the field's name.
    void Load(const IniFile& ini, const QString& section, const QString& prefix);
    void Save(IniFile& ini, const QString& section, const QString& prefix) const;
    /// The keys of the single server of older versions, in [Servers]; only read.
    void LoadOlderKeys(const IniFile& ini);
    void Clear() { *this = {}; }
};

/// How one sending profile sends through the desktop mail program.
struct TOutlookSendingSettings {
    bool OverrideSenderAddress = false;
    QString SendUsingAccount;

    void Load(const IniFile& ini, const QString& section);
    void Save(IniFile& ini, const QString& section) const;
};
