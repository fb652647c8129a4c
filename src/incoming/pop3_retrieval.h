#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

class Pop3Client;
class TRetrievalRun;
struct TPopSettings;

// The mail of a POP3 account, read straight from the server. A message is marked deleted only once it has been
// dealt with, and the session ends with QUIT, which removes what is marked, only after that work is committed to
// disk: a run that is killed may see a message again, but never loses one.
//
// The messages are fetched in blocks and each block is classified inside one transaction of the list, which the
// handlers join (InListTransaction, StartListTransaction, Transaction): a handler never starts one of its own while
// the run holds it.

/// Points the client at the account's server as every retrieval does: where the settings ask for SSL, TLS 1.2 or
/// later with the server's certificate and name checked before the password goes out.
void PreparePopClient(Pop3Client& client, const TPopSettings& pop, std::chrono::milliseconds timeout);
/// Connects and logs on; the client's account of what went wrong when it could not.
bool OpenPopSession(Pop3Client& client, QString& error);

/// The loop over the account's mailbox.
void RetrievePopMessages(TRetrievalRun& run);
/// Reads and classifies message n; true when it is to be deleted from the server.
bool RetrieveAPopMessage(TRetrievalRun& run, Pop3Client& client, int number, bool saveAttachments);
/// Classifies a message as it came from the server; true when it is to be deleted from the server.
bool ProcessPopMessage(TRetrievalRun& run, const QByteArray& message, bool saveAttachments);
/// Whether this run saves the attachments of the messages it reads.
bool WantAttachments(const TRetrievalRun& run);
/// Takes one text part as the run's plain or HTML body; a later part of the same kind replaces an earlier one.
void AddBody(TRetrievalRun& run, const QStringList& lines, const QString& contentType, bool quotedPrintable);
/// The text itself when it cannot be decoded.
QString DecodeQuotedPrintable(const QString& text);
/// Finds the X-Mailer-UID line in a block of header lines and decodes it.
void ExtractEmailFromHeader(const QString& headerBlock, TSmtpAddress& address);
/// A member reference ("UID" and an ID), or an address with "%" for "@" and "+" for "."; anything else is empty.
void DecodeMailerUID(const QString& value, TSmtpAddress& address);
/// Queues the message in hand to the addresses (a comma list); true when it was queued.
bool ForwardPopMessage(TRetrievalRun& run, const QString& forwardAddresses, bool deleteAttachments);
/// ForwardPopMessage for the action "forward", true for every other action.
bool ForwardIfRequested(TRetrievalRun& run, int action, const QString& forwardAddresses, bool deleteAttachments);
/// "*** Message forwarded at ... ***" before a plain text, or after the opening body tag of an HTML text.
QString AddForwardBannerText(const QString& text, const TSmtpAddress& sender, DateTime date);
QString AddForwardBannerHtml(const QString& html, const TSmtpAddress& sender, DateTime date);
/// Shown only while the account list shows POP connection errors.
void ShowPopConnectionError(const TRetrievalRun& run, const QString& text);
