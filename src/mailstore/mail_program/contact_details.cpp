#include "mailstore/mail_program/contact_details.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_files.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_program/outlook_wrappers.h"

#include <QDate>

namespace {

constexpr double kLastBirthdayDay = 111000;
constexpr quint32 kPrSmtpAddress = 0x39FE001E;
const QDate kNoneDate(4501, 1, 1);

/// The text before the first ";", unless the whole field is wanted.
QString FirstOfField(const QString& field, bool keepWholeEmailField)
{
    if (keepWholeEmailField)
        return field;
    const qsizetype semicolon = field.indexOf(u';');
    return semicolon < 0 ? field : field.left(semicolon);
}

/// The second or third address: under the full name, else its display name unless that is an address.
TSmtpAddress FurtherAddress(const ContactItem& contact, ContactProperty addressProperty,
                            ContactProperty displayNameProperty, const QString& fullName, bool keepWholeEmailField)
{
    const QString address = FirstOfField(contact.Get(addressProperty), keepWholeEmailField);
    QString name = fullName;
    if (name.isEmpty()) {
        name = contact.Get(displayNameProperty);
        if (name.contains(u'@'))
            name = fullName;
    }
    return MakeSmtpAddress(address, name, true);
}

}  // namespace

DateTime ContactBirthdayFromText(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid() || date == kNoneDate)
        return {};
    const DateTime birthday(date);
    return birthday.Days() > kLastBirthdayDay ? DateTime() : birthday;
}

QString ConvertExchangeAddress(MailProgram& program, const QString& address)
{
    constexpr auto kTag = "ConvertExchangeAddress";
    AddToDebugLog(kTag, "Start");
    QString result;
    if (program.Settings().GetUseExtendedMAPI()) {
        try {
            const auto utils = CreateRedemptionMapiUtils();
            auto recipient = utils->CreateRecipient(address);
            recipient.Resolve();
            result = recipient.Fields(kPrSmtpAddress).toString();
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
            result.clear();
        }
    }
    AddToDebugLog(kTag, u"End: %s", result);
    return result;
}

void GetDetailsFromOutlookContact(MailProgram& program, const ContactItem& contact, ContactDetails& out,
                                  bool keepWholeEmailField)
{
    out = ContactDetails();

    QString email = contact.Get(ContactProperty::Email1Address);
    try {
        out.Categories = contact.Get(ContactProperty::Categories).replace(u';', u',');
        AddToDebugLog("GetDetailsFromOutlookContact", u"Categories: %s", out.Categories);
    } catch (const std::exception&) {
        out.Categories.clear();
    }

    if (IsExchangeAddress(email) && !email.contains(u'@')) {
        if (program.Settings().RetrieveExchangeAddresses == -1)
            program.Host().AskRetrieveExchangeAddresses();
    }
    if (program.Settings().RetrieveExchangeAddresses == 1 && IsExchangeAddress(email))
        email = ConvertExchangeAddress(program, email);

    AddToDebugLog("GetDetailsFromOutlookContact", u"Adding Contact: %s", email);
    out.EntryID = contact.EntryID();
    const QString fullName = contact.Get(ContactProperty::FullName);
    const QString firstName = contact.Get(ContactProperty::FirstName);
    const QString lastName = contact.Get(ContactProperty::LastName);
    AddToDebugLog("ProcessOLEItem", u"Contact Full Name: %s", fullName);
    AddToDebugLog("ProcessOLEItem", u"Contact First Name: %s", firstName);
    AddToDebugLog("ProcessOLEItem", u"Contact Last Name: %s", lastName);

    const QString gender = contact.Get(ContactProperty::Gender).trimmed();
    out.Details = MakeQVNAddress({.Sex = gender == u"1"   ? QStringLiteral("F")
                                         : gender == u"2" ? QStringLiteral("M")
                                                          : QString(),
                                  .Birthday = ContactBirthdayFromText(contact.Get(ContactProperty::Birthday)),
                                  .FirstName = firstName,
                                  .LastName = lastName,
                                  .Company = contact.Get(ContactProperty::CompanyName),
                                  .Address = contact.Get(ContactProperty::MailingAddressStreet),
                                  .City = contact.Get(ContactProperty::MailingAddressCity),
                                  .State = contact.Get(ContactProperty::MailingAddressState),
                                  .ZIP = contact.Get(ContactProperty::MailingAddressPostalCode),
                                  .Country = contact.Get(ContactProperty::MailingAddressCountry),
                                  .Phone = contact.Get(ContactProperty::BusinessTelephoneNumber),
                                  .Fax = contact.Get(ContactProperty::BusinessFaxNumber),
                                  .Mobile = contact.Get(ContactProperty::MobileTelephoneNumber),
                                  .Title = contact.Get(ContactProperty::Title)});

    out.Email1 = MakeSmtpAddress(FirstOfField(email, keepWholeEmailField), fullName);

    try {
        out.Email2 = FurtherAddress(contact, ContactProperty::Email2Address, ContactProperty::Email2DisplayName,
                                    fullName, keepWholeEmailField);
        out.Language = contact.Get(ContactProperty::Language);
        out.Email3 = FurtherAddress(contact, ContactProperty::Email3Address, ContactProperty::Email3DisplayName,
                                    fullName, keepWholeEmailField);
    } catch (const std::exception& error) {
        AddToDebugLog("GetDetailsFromOutlookContact", u"ERROR getting contacts: %s", ErrorText(error));
    }
}

bool ReadWindowsContact(const WindowsContact& contact, QString& email, QString& name, TQVNAddress& details)
{
    try {
        contact.Load();
        const ContactFileEntry entry =
            ContactFromStrings([&](QStringView path) { return GetContactString(contact, path); });
        email = entry.Email;
        name = entry.Name;
        details = entry.Details;
        return true;
    } catch (const std::exception& error) {
        const Answer answer =
            MessageDialog({.Text = "An error was encountered processing a contact: " + ErrorText(error),
                           .Type = MessageType::Error,
                           .Buttons = {Answer::Ok, Answer::Cancel}});
        return answer != Answer::Cancel;
    }
}
