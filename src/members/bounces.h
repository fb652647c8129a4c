#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// Undeliverable reports and the count of undeliverable messages against each member. A member whose count reaches
// the configured maximum is removed from the list.
//
// A report is read in the first of four ways that finds addresses in it. Its machine-readable part, where it has
// one, comes first and is believed alone: it names the recipients that failed, while the human text and the
// returned message around it name the sender, the other recipients and anybody in the quoted headers. So a report
// that names its recipients is consumed even when none of them failed (a delay or a delivery notice), rather than
// searched for any address. Next come the reports without one whose servers name the failed recipients after a
// phrase of their own, then those that quote the original message after a known marker. The search for any address
// is left for reports of no known layout; even there, an address that stands only in the returned message's From,
// Reply-To, Sender or Return-Path, or in the report's own From or To, is the list or one of its senders, never a
// recipient that failed, and is not counted.
//
// A report's date is believed only up to now: a date in the future would set an ignore period that no later report
// could end. A last bounce after today that a list already holds counts as today.

/// How bad a failure is. The values are those that commands and imports pass.
enum class BounceKind { Temporary = 0, Permanent = 1, RemoveAtOnce = 2 };

/// A retrieved message that may be an undeliverable report.
struct UndeliverableMessage {
    QString Subject;
    QString Body;
    QString ReportParts;      ///< The text of the report's other parts.
    QString ReportText;       ///< ReportTextOf the message.
    QString ReturnedHeaders;  ///< The headers of the message that the report returns, where it holds them apart.
    DateTime Date;
    TSmtpAddress Sender;
    TSmtpAddress HeaderIdAddress;  ///< The member that the message's reference header names.
    const QStringList* To = nullptr;
};

bool IsMailFailureMessage(const QString& subject, const QString& reportText, const TSmtpAddress& sender);
/// Finds the failed addresses of a report in one of three ways and counts each; whether any was found.
bool ProcessUndeliverableMessage(const UndeliverableMessage& message);

/// Counts each recipient of a delivery-status report once, unless its Action says that it did not fail (delayed,
/// delivered, relayed, expanded). Whether the report named any recipient.
bool ProcessRfc3464Report(const QString& report, DateTime date);
/// A report that names its failed recipients after a phrase of its server's own within its first 61 lines: below
/// "did not reach the following recipient(s):", "Delivery to the following recipients failed permanently:" or "The
/// following address(es) failed:", after "Unknown user: ", or as the group's name after "the group you tried to
/// contact". A bare local part takes its domain from the returned message's To or Cc.
bool ProcessRecipientPhraseReport(const UndeliverableMessage& message);
/// A report that quotes the original message after a marker within its first 61 lines.
bool ProcessQuotedOriginalReport(const QString& body, DateTime date);
bool ExtractEmailsInUnknownUndeliverableMessage(const UndeliverableMessage& message);

/// Counts a failure against an address text: "Name <address>", a bare address or a member reference.
void BounceAddressFromText(const QString& text, const QString& details, DateTime date);
/// Counts a failure that a delivery attempt met, permanent or not by its details.
bool MarkAddressUndeliverableByReport(const TSmtpAddress& address, const QString& details, DateTime date);
/// Counts one undeliverable message against the address's member, or removes the member at the maximum. True when
/// the address was dealt with: counted, within the ignore period, or removed.
bool ProcessBounce(BounceKind kind, const TSmtpAddress& address, const QString& details, DateTime date, bool byHand);
/// The same for an address marked by hand; always true. LastErrorText tells an address that is no member.
bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date);

bool IsPermanentFailureText(const QString& text);
/// "BounceRemove" and "BounceHard" in any case; anything else is temporary.
BounceKind BounceKindFromText(const QString& text);
