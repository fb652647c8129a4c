/*
 * Checks how personal details are read from the two kinds of contacts the store knows. vCards go
 * through ContactFolder to GetDetailsFromOutlookContact, and .contact files through a
 * ContactManager to ReadWindowsContact; both ways end in a TQVNAddress. Questions to the user are
 * scripted: an expected prompt or answer has to be set before the call that raises it. The
 * settings are shared through Instance, so a value that one step stores decides what later calls
 * do.
 */
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_files.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/contact_details.h"
#include "mailstore/mail_program/outlook_items.h"
#include "platform/program_state.h"
#include "tests/support/address_book_files.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_mail_host.h"
#include "tests/support/test_mail_program.h"

#include <QDate>

namespace {

class ContactDetailsTest : public ProgramTest {
protected:
    TestMailProgram mail;

    /// The only contact of a folder holding this card.
    ContactItem Contact(const QByteArray& card)
    {
        // The file name is fixed, so a second call in the same test replaces the card and the
        // folder still holds one. The size is checked with EXPECT because ASSERT cannot be used in
        // a function that returns a value. std::get throws if the card is read as something other
        // than a contact.
        WriteFile("Contacts/card.vcf", card);
        const QList<ContactFolderItem> items = ContactFolder(Path("Contacts")).Items();
        EXPECT_EQ(items.size(), 1);
        return std::get<ContactItem>(items.at(0));
    }
};

// Gives each detail a value of its own, so that a swapped field shows. The first EMAIL holds two
// addresses parted by an escaped semicolon, and ADR starts with two empty parts, which makes the
// street its third.
const QByteArray kFullCard = "BEGIN:VCARD\r\n"
                             "VERSION:3.0\r\n"
                             "UID:ann-1\r\n"
                             "FN:Ann Lee\r\n"
                             "N:Lee;Ann;;Dr.;\r\n"
                             "ORG:Lee & Co\r\n"
                             "EMAIL;TYPE=pref:ann@example.org\\;old@example.org\r\n"
                             "EMAIL:Ann.Lee@Example.NET\r\n"
                             "EMAIL:lee@example.com\r\n"
                             "ADR;TYPE=work:;;1 High St;Leeds;West Yorkshire;LS1 4AB;United Kingdom\r\n"
                             "TEL;TYPE=work,voice:+44 113 000\r\n"
                             "TEL;TYPE=work,fax:+44 113 001\r\n"
                             "TEL;TYPE=cell:+44 7700 900\r\n"
                             "BDAY:1980-05-17\r\n"
                             "X-GENDER:Female\r\n"
                             "CATEGORIES:Club,Board\r\n"
                             "END:VCARD\r\n";

TEST_F(ContactDetailsTest, ReadsThreeAddressesAndTheDetailsOfAContact)
{
    const ContactItem contact = Contact(kFullCard);
    ContactDetails out;
    // With false as the last argument only the first address of a field is taken; the call with
    // true at the end of the test keeps both.
    GetDetailsFromOutlookContact(mail.Program, contact, out, false);

    EXPECT_EQ(out.Email1.Address, "ann@example.org");
    EXPECT_EQ(out.Email1.Name, "Ann Lee");
    // The expected text is taken from MakeSmtpAddress, so this test does not itself settle how the
    // capitals are treated.
    EXPECT_EQ(out.Email2.Address, MakeSmtpAddress("Ann.Lee@Example.NET", "Ann Lee", true).Address);
    EXPECT_EQ(out.Email2.Name, "Ann Lee");
    EXPECT_EQ(out.Email3.Address, "lee@example.com");
    EXPECT_EQ(out.Email3.Name, "Ann Lee");
    // The EntryID is the letter C followed by the card's UID.
    EXPECT_EQ(out.EntryID, "Cann-1");
    // The card's "Club,Board" comes out joined by a comma and a blank.
    EXPECT_EQ(out.Categories, "Club, Board");
    EXPECT_FALSE(out.Categories.contains(u';'));

    const TQVNAddress& d = out.Details;
    EXPECT_EQ(d.FirstName, "Ann");
    EXPECT_EQ(d.LastName, "Lee");
    EXPECT_EQ(d.Title, "Dr.");
    EXPECT_EQ(d.Company, "Lee & Co");
    EXPECT_EQ(d.Address, "1 High St");
    EXPECT_EQ(d.City, "Leeds");
    EXPECT_EQ(d.State, "West Yorkshire");
    EXPECT_EQ(d.ZIP, "LS1 4AB");
    EXPECT_EQ(d.Country, "United Kingdom");
    EXPECT_EQ(d.Phone, "+44 113 000");
    EXPECT_EQ(d.Fax, "+44 113 001");
    EXPECT_EQ(d.Mobile, "+44 7700 900");
    // "Female" is shortened to one letter. The next test's card, with VERSION:4.0, gives its
    // letter in GENDER instead.
    EXPECT_EQ(d.Sex, "F");
    EXPECT_EQ(d.Birthday, DateTime(1980, 5, 17));

    // The whole field, when asked for, keeps both addresses of the first.
    GetDetailsFromOutlookContact(mail.Program, contact, out, true);
    EXPECT_EQ(out.Email1.Address, "ann@example.org;old@example.org");
}

TEST_F(ContactDetailsTest, AContactWithoutBirthdayNameOrFurtherAddressesGivesEmptyValues)
{
    // No BDAY answers the "none" date, which must come out as no birthday; no FN leaves the names from N.
    const ContactItem contact = Contact("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:bob\r\nN:;;;;\r\n"
                                        "EMAIL:bob@example.net\r\nGENDER:M\r\nEND:VCARD\r\n");
    // Makes sure that the card really answers the "none" date, as otherwise the birthday check
    // below would prove nothing.
    ASSERT_EQ(contact.Birthday(), QDate(4501, 1, 1));
    ContactDetails out;
    // Filled beforehand to show that the call clears what an earlier contact left in the
    // structure.
    out.Language = "stale";
    GetDetailsFromOutlookContact(mail.Program, contact, out, false);
    EXPECT_EQ(out.Email1.Address, "bob@example.net");
    // N is there but all its parts are empty, so no name can be made from it.
    EXPECT_TRUE(out.Email1.Name.isEmpty());
    EXPECT_TRUE(out.Email2.Address.isEmpty());
    EXPECT_TRUE(out.Email3.Address.isEmpty());
    EXPECT_TRUE(out.Details.Birthday.IsZero());
    EXPECT_EQ(out.Details.Sex, "M");
    EXPECT_TRUE(out.Language.isEmpty());
}

TEST_F(ContactDetailsTest, BirthdayTexts)
{
    // Texts that are no usable birthday give a zero DateTime. Counted in days from 30 December
    // 1899, 2203-12-31 is day 111034 and falls past the limit, while 2100-01-01 is day 73051 and
    // is kept.
    const struct {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"1980-05-17", DateTime(1980, 5, 17)},
        {"4501-01-01", DateTime()},  // the "none" date
        {"2203-12-31", DateTime()},  // past day 111000
        {"2100-01-01", DateTime(2100, 1, 1)},
        {"not a date", DateTime()},
        {"", DateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactBirthdayFromText(c.text), c.expected) << c.text;
}

TEST_F(ContactDetailsTest, ReadsTheManagersContactsAndLetsTheUserSkipOrStopAtABrokenOne)
{
    // The three files are a full contact, one without an address and one that is not well-formed.
    // The checks below count on them coming back in that order.
    WriteFile("Contacts/Ann.contact", ContactFileXml({.Email = "ann@example.org",
                                                      .FormattedName = "Ann Lee",
                                                      .GivenName = "Ann",
                                                      .FamilyName = "Lee",
                                                      .Locality = "Leeds",
                                                      .Gender = "Female"}));
    WriteFile("Contacts/Carl.contact", ContactFileXml({.FormattedName = "Carl"}));
    WriteFile("Contacts/broken.contact", "<contact:contact><unclosed>");
    const std::unique_ptr<ContactManager> manager = CreateContactManager();
    // The collection can be asked for only after Initialize. A failed Initialize, as on the
    // missing folder, does not spoil the manager for the next attempt.
    EXPECT_THROW(manager->GetContactCollection(), EError) << "not initialized";
    EXPECT_THROW(manager->Initialize("Quorvane", "800", Path("no contacts")), EError);
    manager->Initialize("Quorvane", "800", Path("Contacts"));
    const QList<WindowsContact> contacts = GetAllContacts(*manager);
    // The broken file is counted too; its trouble shows only when its details are read.
    ASSERT_EQ(contacts.size(), 3);
    EXPECT_TRUE(GetContactString(contacts[2], u"NameCollection/Name[1]/FormattedName").isEmpty())
        << "a property of a broken file reads as empty";

    QString email, name;
    TQVNAddress details;
    // The result says whether to go on with the next contact, not whether an address was found:
    // Carl has none and still gives true.
    EXPECT_TRUE(ReadWindowsContact(contacts[0], email, name, details));
    EXPECT_EQ(email, "ann@example.org");
    EXPECT_EQ(name, "Ann Lee");
    EXPECT_EQ(details.LastName, "Lee");
    EXPECT_EQ(details.City, "Leeds");
    EXPECT_EQ(details.Sex, "F");
    EXPECT_TRUE(details.Birthday.IsZero());
    EXPECT_TRUE(details.Phone.isEmpty());

    EXPECT_TRUE(ReadWindowsContact(contacts[1], email, name, details));
    // The same variable held Ann's address a moment ago, so an empty value shows that it was
    // overwritten.
    EXPECT_TRUE(email.isEmpty());

    // Ok skips the broken contact and gives true, and Cancel gives false, which tells the caller
    // to stop.
    prompts.Expect("An error was encountered processing a contact: ", Answer::Ok);
    EXPECT_TRUE(ReadWindowsContact(contacts[2], email, name, details));
    prompts.Expect("An error was encountered processing a contact: ", Answer::Cancel);
    EXPECT_FALSE(ReadWindowsContact(contacts[2], email, name, details));
}

TEST_F(ContactDetailsTest, ADirectoryAddressIsConvertedOnlyWhenTheUserChoseSo)
{
    // The address is a directory name with slashes instead of a mailbox with an @, which is what
    // makes the program ask.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nFN:Ann\r\n"
                            "EMAIL:/O=Club/OU=First/CN=Recipients/CN=ann\r\nEND:VCARD\r\n";
    const struct {
        qint8 answer;  ///< What the user answers when asked.
        QString expected;
    } cases[] = {
        {0, "/O=Club/OU=First/CN=Recipients/CN=ann"},
        // The store cannot resolve a directory address, so the conversion finds nothing.
        {1, ""},
    };
    for (const auto& c : cases) {
        auto& settings = Instance<TOutlookSettings>();
        // With -1 the choice is still open, so the next directory address raises the question. It
        // is set anew in each round because the round before stored an answer.
        settings.RetrieveExchangeAddresses = -1;
        ScriptedMailHost& host = mail.Host;
        host.Asked = 0;
        // Stands in for the user: the answer is written to the settings, where the code under test
        // reads it after asking.
        host.OnAsk = [&] { settings.RetrieveExchangeAddresses = c.answer; };
        // A reference, so the checks below see the count as it is after each call.
        const int& asked = host.Asked;
        ContactDetails out;
        GetDetailsFromOutlookContact(mail.Program, Contact(card), out, false);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(out.Email1.Address, c.expected) << int(c.answer);

        // Once settled, nobody is asked again.
        GetDetailsFromOutlookContact(mail.Program, Contact(card), out, false);
        EXPECT_EQ(asked, 1);
    }
    // An ordinary address passes through unchanged.
    EXPECT_EQ(ConvertExchangeAddress(mail.Program, "ann@example.org"), "ann@example.org");
    // With this setting off the conversion gives an empty text even for an address that needs no
    // converting.
    Instance<TOutlookSettings>().StoredUseExtendedMAPI = false;
    EXPECT_EQ(ConvertExchangeAddress(mail.Program, "ann@example.org"), "");
}

}  // namespace
