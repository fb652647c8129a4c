#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"

#include <QString>

class ContactItem;
class MailProgram;
class WindowsContact;

// The routines that turn one desktop contact into the program's address records, for the address collection, the
// contact synchronisation and the processing of a folder of contact files.
//
// A contact of the vCard folder gives its three e-mail addresses, its personal and postal details, its categories
// (separated by commas), EntryID and language. The first address goes under the full name as it stands; the second
// and third are normalised and go under the full name too, or, for a contact without one, under the address's own
// display name unless that is itself an address. Outlook's "none" date (1 January 4501), which a card without BDAY
// answers, and any birthday past day 111000 are no birthday.
//
// A contact file (".contact") gives its first address, its formatted name and its details; reading it never stops
// a run by itself: an unreadable file is reported and the user chooses whether to go on.

struct ContactDetails {
    TSmtpAddress Email1;
    TSmtpAddress Email2;
    TSmtpAddress Email3;
    TQVNAddress Details;
    QString Categories;
    QString EntryID;
    QString Language;
};

/// The details of a contact. Unless keepWholeEmailField, an e-mail field that holds several addresses separated by
/// ";" gives its first. An error in the second and third addresses or the language is logged and ends the reading
/// with what was filled; an error before raises.
/// A directory address asks the program's host once whether such addresses are turned into SMTP addresses.
void GetDetailsFromOutlookContact(MailProgram& program, const ContactItem& contact, ContactDetails& out,
                                  bool keepWholeEmailField);

/// The SMTP address of a directory address; empty when it cannot be found or the extended interface is not in effect.
/// Never raises.
QString ConvertExchangeAddress(MailProgram& program, const QString& address);

/// A day number from the text of a Birthday property: 0 for a text that is no date, for the "none" date and for any
/// day past 111000.
DateTime ContactBirthdayFromText(const QString& text);

/// Reads the contact into email, name and details. When its file cannot be read, the error is shown with OK and
/// Cancel; the result says whether the caller goes on with the next contact (false only for Cancel).
bool ReadWindowsContact(const WindowsContact& contact, QString& email, QString& name, TQVNAddress& details);
