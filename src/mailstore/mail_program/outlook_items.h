#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "mailstore/mail_item.h"
#include "mailstore/saved_message_file.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MailNamespace;
class MailProgram;

// The mail program's items as the rest of the program reads them, over the desktop mail store: an item by its
// EntryID, a message's sender, recipients, texts, date and attachments, marking, deleting and moving, saved message
// files (".eml" and ".msg"), the accounts and send-and-receive (from the user's msmtp configuration), contacts by a
// field, and the search for a member.
//
// The store's items answer the extended properties themselves (the safe wrappers are the items), so the paths that
// need them run whenever the extended interface is in effect: the sender's representing address is the From address,
// the sender's own the Sender header's (else the Return-Path), the raw header block the message's own.
//
// Attachments are saved under a name made by MakeTempAttachmentFileName in the folder the caller gives, never under
// the name the sender chose as it stands, so that no attachment lands outside that folder. A move that fails raises,
// so that the callers do not count a message as handled that is still where it was. A contact is found by comparing
// the value as data: no character of it changes the look-up.

/// What an EntryID names, as the callers number it.
enum class OutlookItemKind { None = -1, Mail = 0, Contact = 2, DistributionList = 7 };

// ---- Items ----

struct OutlookItem {
    OutlookItemKind Kind = OutlookItemKind::None;
    QString EntryID;
    /// Set for a mail item.
    std::optional<MailItem> Mail;
};

/// The item of that EntryID in the namespace's store or its contacts folder; with showError a missing one is
/// reported.
OutlookItem GetItemFromEntryID(const MailNamespace& nameSpace, const QString& entryID, bool showError);
/// The sending date; defaultValue when there is none that can be read, now when that is zero too.
DateTime GetOutlookItemSentOn(const MailItem& item, DateTime defaultValue);

struct MessageContentFields {
    QString Subject;
    QString PlainBody;
    QString HTMLBody;
    bool IsHTML = false;
};
MessageContentFields GetMessageContentFields(MailProgram& program, const MailItem& item, bool wantHTML);
/// The HTML body, and whether the message counts as HTML.
void GetHTMLBody(MailProgram& program, const MailItem& item, bool& isHTML, QString& htmlBody);
TVtMessage OutlookItemToMessage(MailProgram& program, const MailItem& item, bool wantHTML);

/// The sender's address and name through the fall-back chain that the settings choose; both empty for a report.
void GetOutlookMessageSender(MailProgram& program, const MailItem& item, QString& address, QString& name);
/// The same, normalised; empty when reading fails.
TSmtpAddress GetOutlookSenderAsAddress(MailProgram& program, const MailItem& item);
/// Counts a failed way of reading the sender; the eleventh failure in a row warns once in a run.
void WarnSenderRetrievalProblem(MailProgram& program, const QString& methodName);

/// The recipients into the lists by their type ("Name <address>" or the address), each list optional; firstTo is the
/// first To recipient. A report gives nothing.
void ProcessOLE(MailProgram& program, const MailItem& item, QStringList* toList, QStringList* ccList,
                QStringList* bccList, TSmtpAddress& firstTo);

/// The SMTP address of a recipient whose address is a directory one: its name, when that is an address; empty
/// otherwise.
QString GetExchangeAddressText(MailProgram& program, const MailRecipient& recipient);
TSmtpAddress GetExchangeAddressForRecipient(MailProgram& program, const MailRecipient& recipient);

/// The attachments with a file name: with save, written into the folder (a new temporary attachment folder when
/// empty) and listed by path, else by name; marked as inline pictures when they have a content id.
void GetAttachmentsOfMessage(MailProgram& program, const MailItem& item, QStringList& list, const QString& folder,
                             bool save);
/// The text of a text, HTML or message attachment, read through a temporary file in the given folder (the temporary
/// folder when empty); empty for any other.
QString GetOutlookAttachmentAsText(const MailAttachment& attachment, const QString& folder = {});

/// Marks the message read or unread; false when that failed.
bool MarkMessage(MailProgram& program, MailItem& item, bool read);
/// To the Trash, or for good; raises what the last deletion raised.
void DeleteOutlookItem(MailProgram& program, MailItem& item, bool permanently);
/// Raises when the message could not be moved.
void MoveOutlookItem(MailProgram& program, MailItem& item, const MailFolder& destination);

/// The EntryID of the contact of the vCard folder whose field has the value; empty when none has it.
QString LocateOutlookContactByField(const QString& folder, const QString& fieldName, const QString& value);
QString LocateOutlookContactByEmail(const QString& folder, const QString& address);

// ---- Message files ----

/// ".msg" or ".eml", in any case.
bool IsOutlookMessageFileName(const QString& fileName);

struct OutlookMessageFile {
    QString SenderAddress;
    QString SenderName;
    QStringList ToList;
    QStringList CcList;
    QStringList BccList;
    DateTime SentOn;
    QString Headers;
    QString Subject;
    QString PlainBody;
    bool IsHTML = false;
    QString HTMLBody;
    /// Saved into a new temporary attachment folder; inline pictures as markers.
    QStringList Attachments;
};
/// Loads a saved message; false, logged, when it cannot be read.
bool LoadOutlookMessageFile(MailProgram& program, const QString& fileName, OutlookMessageFile& message);
/// The same into the program's message record.
bool LoadQVNMessageFile(MailProgram& program, const QString& fileName, TSmtpAddress& sender, OutlookMessageFile& parts,
                        TVtMessage& message);
bool LoadQVNMessageFile(MailProgram& program, const QString& fileName, TVtMessage& message, QStringList& attachments);

// ---- Accounts and sending ----

/// The names of the msmtp accounts, through the extended session; whether there is any. Empty without the extended
/// interface.
bool GetListOfOutlookAccountNames(MailProgram& program, QStringList& list);
/// The accounts of the namespace, with "< Default Outlook Account >" first when includeDefault; false, with an empty
/// list, for the versions before 2007 or when the accounts cannot be read.
bool GetListOfOutlookAccounts(MailProgram& program, QStringList& list, bool includeDefault);
/// The account's name as the delivery names it; empty when there is no such account.
QString OutlookAccountNameToSendStamp(MailProgram& program, const QString& accountName);
void ClearCachedAccountSendStamp(MailProgram& program);

struct OutlookAccount {
    TPopSettings Pop;
    TSmtpSettings Smtp;
    TSmtpAddress Sender;
    QString Organization;
};
/// The account of that name, or the default one when the name is empty; the defaults when there is none. With
/// showErrors an unknown account is reported.
OutlookAccount GetOutlookAccount(const QString& accountName, bool showErrors);
TSmtpSettings GetAccountSmtpSettingsFromOutlook(const QString& accountName, bool showErrors);

/// Sends and receives now: through the "Send/Receive" command of the front window's bars for the versions before
/// 2010, else through the namespace; the store hands what waits in the Outbox to msmtp. A failure to reach the store
/// goes to the caller; nothing runs when the command is not found.
void OutlookDeliverNow(MailProgram& program);

// ---- Search ----

/// The text in double quotes; empty stays empty.
QString QuoteForSearch(const QString& text);
/// The query for a member: the quoted address, or name, or both joined by " OR "; empty when the member has neither
/// a valid address nor a name of two words or more.
QString MemberSearchQuery(const TSmtpAddress& member);
/// The terms of a query: its quoted texts and its other words, without the "OR" between them.
QStringList SearchTerms(const QString& query);
/// The messages of every folder of the store in which any term appears in the sender, a recipient, the subject or
/// the plain body, compared as text in any case (no character of a term has a meaning of its own), newest first.
QList<MailItem> SearchMailStore(const MailStore& store, const QString& query);

/// Where a search shows its hits, as the callers number it.
enum class SearchWindowPlace { Active = 0, New = 1, Previous = 2 };
/// Searches every folder in one of the application's windows: the one in front, the first that the program opened
/// for searching (it shows no navigation pane), or a new one on the Inbox. Errors are shown as "Error encountered
/// launching your search: ".
void SearchInOutlook(MailProgram& program, const QString& query, SearchWindowPlace where);
/// The search for a member's address and name of two words; a member with neither is told so and not searched.
void SearchMemberInOutlook(MailProgram& program, const TSmtpAddress& member, SearchWindowPlace where);
