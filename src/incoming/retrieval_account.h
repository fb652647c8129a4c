#pragma once

#include "foundation/ini_file.h"
#include "foundation/mail_records.h"
#include "foundation/outlook_folder.h"

#include <QString>

/// How an account retrieves its mail. Stored as these numbers; any other stored value leaves the account without
/// a method, so that nothing is fetched from it.
enum class RetrievalMethod { OutlookFolder = 1, Pop = 2, EmailSoftware = 3 };

/// What is done with a message that was processed as list mail. Stored as these numbers.
enum class AfterProcessingAction {
    Leave = 0,  ///< Only older settings give this.
    Delete = 1,
    MoveToFolder = 2,
    ForwardAndRemove = 3,  ///< POP3 only.
    MarkRead = 4,
};

/// What is done with a message that is no list mail. Stored as these numbers.
enum class UnknownMessageAction { Leave = 0, ToProcessingErrors = 1, MoveToFolder = 2, Forward = 3 };

/// Where the list's incoming mail is picked up, and what becomes of each message. Copied by value.
struct TRetrievalAccount {
    QString Name;                                           ///< Empty: the generated description is shown.
    int ID = 0;                                             ///< Unique among all accounts; 0 until one is drawn.
    int AccountType = int(RetrievalMethod::EmailSoftware);  ///< The method as stored; see GetRetrievalMethod.
    bool Enabled = true;
    TOutlookFolder OutlookFolder;
    TPopSettings Pop;
    AfterProcessingAction AfterProcessing = AfterProcessingAction::Delete;
    TOutlookFolder AfterProcessingFolder;
    QString AfterProcessingForwardEmail;  ///< Comma separated.
    UnknownMessageAction UnknownMessage = UnknownMessageAction::Leave;
    TOutlookFolder UnknownMessageMoveFolder;
    QString UnknownMessageForwardEmail;
};

/// The offsets of fresh IDs, by the account's role.
inline constexpr int kOrdinaryAccountIdOffset = 0;
inline constexpr int kMemberSendingAccountIdOffset = 1234;
inline constexpr int kAutoRespondersAccountIdOffset = 321;

/// The defaults, with a fresh ID: the method follows the configured e-mail software.
void InitRetrievalAccount(TRetrievalAccount& account);
TRetrievalAccount DefaultRetrievalAccount();
void NewRetrievalAccountID(TRetrievalAccount& account, int offset);
/// Draws the ID first when it is 0.
int GetRetrievalAccountID(TRetrievalAccount& account);

/// The method that the account really uses, which the e-mail software setting decides for the desktop methods:
/// with Outlook as the e-mail software an account of the e-mail program reads the Outlook Inbox, and without it an
/// Outlook-folder account reads the e-mail program's Inbox. Every decision looks at this, never at AccountType.
int GetRetrievalMethod(const TRetrievalAccount& account);
QString GetRetrievalAccountDescription(const TRetrievalAccount& account);
/// The name, or the description when there is none.
QString GetRetrievalAccountName(const TRetrievalAccount& account);
/// Keeps the text only when it differs from the description, so that the description follows the settings.
void SetRetrievalAccountName(TRetrievalAccount& account, const QString& name);
/// Both read the same mail.
bool SameRetrievalSource(const TRetrievalAccount& a, const TRetrievalAccount& b);
/// A POP account names a server; every other account is complete.
bool RetrievalAccountComplete(const TRetrievalAccount& account);

/// Whether the method can retrieve now: POP3 always; the desktop mail program's folders when a window provides their
/// retrieval and the mail store's folder is there.
bool RetrievalMethodAvailable(int method);
/// The message of a run that meets an account whose method is not available.
QString RetrievalMethodUnavailableText(const TRetrievalAccount& account);

/// One account from or to a section, each key after the prefix. Reading starts from the account as given, whose
/// folder stays when the section names none. Keys of another method are left in the section
/// as they are, and read back unchanged.
void ReadRetrievalAccount(TRetrievalAccount& account, const IniFile& ini, const QString& section,
                          const QString& prefix = {});
/// Draws an ID first when the account has none.
void WriteRetrievalAccount(TRetrievalAccount& account, IniFile& ini, const QString& section,
                           const QString& prefix = {});

/// What the conversion of older settings gives an account.
struct LegacyAccountFields {
    QString Name;
    int IdOffset = kOrdinaryAccountIdOffset;
    TOutlookFolder Folder;
    TPopSettings Pop;
    AfterProcessingAction AfterProcessing = AfterProcessingAction::Delete;
    TOutlookFolder AfterProcessingFolder;
    QString AfterProcessingForwardEmail;
    UnknownMessageAction UnknownMessage = UnknownMessageAction::Leave;
    TOutlookFolder UnknownMessageMoveFolder;
    QString UnknownMessageForwardEmail;
};
TRetrievalAccount MakeOutlookRetrievalAccount(const LegacyAccountFields& fields);
TRetrievalAccount MakePopRetrievalAccount(const LegacyAccountFields& fields);
TRetrievalAccount MakeEmailSoftwareRetrievalAccount(const LegacyAccountFields& fields);
