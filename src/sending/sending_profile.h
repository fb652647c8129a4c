#pragma once

#include "foundation/ini_file.h"
#include "foundation/mail_records.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/smtp_address.h"

#include <QString>

// One sending profile: everything that decides how a message leaves the program. Profiles are kept in Accounts.ini,
// one section each; TSendingProfiles (sending_profiles.h) knows which profile serves which role.

/// The number of a sending method, for the places that hold it as a plain number (0 means "not specified").
constexpr int MethodNumber(SendingMethod method)
{
    return static_cast<int>(method);
}

/// The profile IDs with a meaning of their own. Random IDs are never below 5679, so they cannot collide.
inline constexpr int kNoProfileID = 0;
inline constexpr int kSmsProfileID = 2;  ///< The pseudo-profile that every SMS task carries.
inline constexpr int kAdminRoleProfileID = 30;
inline constexpr int kAutomatedRoleProfileID = 40;
inline constexpr int kForwardingRoleProfileID = 50;

struct TSendingSignature {
    QString PlainSignature;
    QString HTMLSignature;  ///< Empty: the plain signature is turned into HTML where one is needed.
};

/// The keys of one Amazon SES account.
struct TAmazonApiSettings {
    QString AccessKeyId;
    QString SecretAccessKey;
    QString LastVerifiedSenderAddress;  ///< The sender address that the service last confirmed as verified.

    /// The keys are kept scrambled, under the prefix followed by the field's name and "X".
    void LoadFromIni(const IniFile& ini, const QString& section, const QString& prefix);
    void SaveToIni(IniFile& ini, const QString& section, const QString& prefix) const;
};

/// A value record: it is copied wherever it is passed.
struct TSendingProfile {
    int ID = kNoProfileID;
    QString ProfileName;  ///< Empty: the default name, which follows the method and the sender.
    TSendingSignature Signature;
    TSmtpAddress Sender;  ///< The sender (reply) address.
    TOutlookSendingSettings OutlookSendingSettings;
    TSmtpSettings SmtpSettings;  ///< The server of the SMTP methods.
    TInternalSMTPServerSettings InternalSMTPServerSettings;
    TAmazonApiSettings AmazonApiSettings;
    quint8 SendingMethod = 0;  ///< As stored: 0 not specified, else a SendingMethod. Read it through GetSendingMethod.

    /// The defaults of a new profile, with a new ID and the program's default sender.
    void Init();
    /// A random ID; the numbers given to the profiles made from older settings keep them apart from the others.
    void NewID(int n = 0);
    /// Assigns an ID first when the profile has none.
    int GetID();

    /// The stored method as the configured e-mail software sees it: the default e-mail software is Outlook when
    /// Outlook is that software, and Outlook is the default e-mail software when another program is.
    int GetSendingMethod() const;

    QString GetProfileName() const;
    /// Stores nothing when the name is the default name, so that a profile never named follows its settings.
    void SetProfileName(const QString& name);
    QString GetDefaultProfileName() const;
    bool HasDefaultProfileName() const;

    /// Whether the method sends with the profile's own sender. Outlook does so only through its extended interface,
    /// and then only when the profile overrides the account's sender or anyOutlookProfile is set.
    bool SupportsCustomSender(bool anyOutlookProfile = false) const;
    /// Whether the user may choose the character encoding of a message.
    bool SupportsCharacterEncoding() const;
    /// False, after telling the user, for a method that cannot send HTML.
    bool CheckHtmlCapable() const;

    void LoadFromIni(const IniFile& ini, const QString& section);
    /// Assigns an ID first when the profile has none.
    void SaveToIni(IniFile& ini, const QString& section);
};

/// The text of a signature for the end of a message. With leadingBreak a non-empty signature starts on a line of its
/// own. Without an HTML signature the plain one is turned into HTML, in the given font.
QString GetSendingSignatureText(const TSendingSignature& signature, bool html, bool leadingBreak,
                                const QString& fontName = {}, int fontSize = 0);

/// Whether the program can send by the method here: the mail program's method needs an msmtp account. A method that
/// cannot is still stored, shown and edited; a send through one fails with SendingMethodUnavailableText.
bool IsSendingMethodAvailable(int method);
QString SendingMethodUnavailableText(int method);
