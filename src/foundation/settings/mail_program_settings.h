#pragma once

#include "foundation/ini_file.h"

#include <QString>
#include <QStringList>

// The desktop mail program that the program works with, and how it works with Outlook.

/// The kinds of e-mail software, as stored.
enum class EmailSoftwareKind : quint8 {
    None = 0,
    Outlook = 1,
    WindowsMail = 2,
    OutlookExpress = 3,
    Eudora = 4,
    Other = 5,
    NotChosen = 6,  ///< Nothing was chosen yet: the set-up wizard asks.
};

struct TEmailSoftwareSetting {
    quint8 EmailSoftware = quint8(EmailSoftwareKind::NotChosen);  ///< An EmailSoftwareKind.

    EmailSoftwareKind Kind() const { return EmailSoftwareKind(EmailSoftware); }

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// The kind of the system's default mail program; None when it has none.
quint8 DetectEmailSoftware();
/// The kind that a default mail program's name stands for.
quint8 EmailSoftwareFromClientName(const QString& clientName);
/// The name of a kind, taken modulo 128; any kind but 1 to 5 is "Don't use Email Software".
QString EmailSoftwareName(int kind);
/// Replaces the list by the kinds to offer, as decimal texts in the order of the choice.
void FillEmailSoftwareList(QStringList& list, bool withOutlook, bool withNone);

struct TOutlookSettings {
    /// Whether the stored flag was checked against the installed build since it was last set; never stored.
    bool ExtendedMAPIChecked = false;
    /// The stored choice; read it through UseExtendedMAPI and change it through SetUseExtendedMAPI.
    bool StoredUseExtendedMAPI = true;
    bool TriggerSendReceiveAfterOLE = true;
    bool DelaySendingWhenOutboxFull = false;
    bool OutlookDeleteMessageAfterSend = false;
    bool SendExtendedMapiMsgsFromOutbox = true;
    bool OutlookPermanentlyDeleteItems = false;
    bool OutlookMarkReadBeforeDelete = true;
    QString OutlookExportFolder;           ///< The stored text form of the folder; empty for the default folder.
    qint8 RetrieveExchangeAddresses = -1;  ///< -1 while the user was not asked.

    // The desktop mail store that stands in for the mail program: mail folders kept as Maildir, contacts as a folder
    // of vCard files, as the common sync tools keep them.
    QString MailStoreRoot;             ///< The Maildir root, which is also the Inbox; empty: "Mail" in the home folder.
    QString MailStoreContacts;         ///< The vCard folder; empty: "contacts" in the per-user data folder.
    QString MailStoreTrash = "Trash";  ///< The folder names of the special folders, below the root.
    QString MailStoreSent = "Sent";
    QString MailStoreDrafts = "Drafts";
    QString MailStoreOutbox = "Outbox";

    /// The flag, turned off once and for good when the installed build is the 64-bit one, which the extended
    /// interface does not serve.
    bool GetUseExtendedMAPI();
    /// GetUseExtendedMAPI with check, else the stored flag.
    bool UseExtendedMAPI(bool check);
    void SetUseExtendedMAPI(bool value);

    /// Forgets the check, so that it runs again.
    void Load(const IniFile& ini);
    /// With checkBuild (the mail program is in use) the flag is checked before it is written.
    void Save(IniFile& ini, bool checkBuild = true);
};
