/*
 * Checks the reading of contact files in XML: finding them in a folder, naming a property by its
 * path and turning a contact into an entry with details. ContactFileXml supplies the content, so
 * each test states only the properties it cares about. Content that can't be read as a contact
 * must raise an error and not give an empty entry.
 */
#include "foundation/errors.h"
#include "mailstore/contact_files.h"
#include "tests/support/address_book_files.h"
#include "tests/support/program_test.h"

namespace {

class ContactFilesTest : public ProgramTest {};

TEST_F(ContactFilesTest, ReadsEveryContactOfAFolderByItsPropertyPaths)
{
    WriteFile("Contacts/Ann Lee.contact", ContactFileXml({.Email = "ann@example.org",
                                                          .SecondEmail = "ann.lee@example.net",
                                                          .FormattedName = "Ann Lee",
                                                          .GivenName = "Ann",
                                                          .FamilyName = "Lee",
                                                          .Prefix = "Dr.",
                                                          .Company = "Lee & Co",
                                                          .Street = "1 High St\nFlat 2",
                                                          .Locality = "Leeds",
                                                          .Region = "West Yorkshire",
                                                          .PostalCode = "LS1 4AB",
                                                          .Country = "United Kingdom",
                                                          .Gender = "Female"}));
    WriteFile("Contacts/Club/Bob.contact",
              ContactFileXml({.Email = "bob@example.net", .FormattedName = "Bob", .Gender = "Male"}));
    // Has no address, yet it must be listed and read; leaving it out is not the reader's job.
    WriteFile("Contacts/No mail.contact", ContactFileXml({.FormattedName = "Carl", .GivenName = "Carl"}));
    WriteFile("Contacts/notes.txt", "alias x x@example.org");

    // Subfolders are searched too, and the text file is passed over. The order is fixed by path,
    // and files[0] to files[2] below rely on it.
    const QStringList files = ContactFiles(Path("Contacts"));
    ASSERT_EQ(files, QStringList({Path("Contacts/Ann Lee.contact"), Path("Contacts/Club/Bob.contact"),
                                  Path("Contacts/No mail.contact")}));

    const ContactFileEntry ann = ReadContactFile(files[0]);
    EXPECT_EQ(ann.FileName, files[0]);
    EXPECT_EQ(ann.Email, "ann@example.org");
    EXPECT_EQ(ann.Name, "Ann Lee");
    EXPECT_EQ(ann.Details.FirstName, "Ann");
    EXPECT_EQ(ann.Details.LastName, "Lee");
    EXPECT_EQ(ann.Details.Title, "Dr.");
    EXPECT_EQ(ann.Details.Company, "Lee & Co");
    // The file has a bare line feed here; the entry carries CRLF.
    EXPECT_EQ(ann.Details.Address, "1 High St\r\nFlat 2");
    EXPECT_EQ(ann.Details.City, "Leeds");
    EXPECT_EQ(ann.Details.State, "West Yorkshire");
    EXPECT_EQ(ann.Details.ZIP, "LS1 4AB");
    EXPECT_EQ(ann.Details.Country, "United Kingdom");
    // The word is reduced to a letter: Female gives F, Male gives M, and the unspecified gender of
    // the third contact gives an empty text.
    EXPECT_EQ(ann.Details.Sex, "F");
    EXPECT_TRUE(ann.Details.Phone.isEmpty());
    EXPECT_TRUE(ann.Details.Birthday.IsZero());

    const ContactFileEntry bob = ReadContactFile(files[1]);
    EXPECT_EQ(bob.Email, "bob@example.net");
    EXPECT_EQ(bob.Details.Sex, "M");

    const ContactFileEntry carl = ReadContactFile(files[2]);
    EXPECT_EQ(carl.Email, "");
    EXPECT_EQ(carl.Name, "Carl");
    EXPECT_EQ(carl.Details.Sex, "");
}

TEST_F(ContactFilesTest, NamesAPropertyByItsCountedPath)
{
    ContactProperties properties;
    ASSERT_TRUE(properties.Read(ContactFileXml({.Email = "one@example.org", .SecondEmail = "two@example.org"})));
    // Counting starts at 1 and a step without a number means the first, so the first two paths
    // name the same address. A number past the end, a step that holds elements and no text of its
    // own, and an empty path all give an empty text.
    const struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"EmailAddressCollection/EmailAddress[1]/Address", "one@example.org"},
        {"EmailAddressCollection[1]/EmailAddress/Address[1]", "one@example.org"},
        {"EmailAddressCollection/EmailAddress[2]/Address", "two@example.org"},
        {"EmailAddressCollection/EmailAddress[3]/Address", ""},
        {"EmailAddressCollection/EmailAddress[1]", ""},
        {"Gender", "Unspecified"},
        {"NameCollection/Name[1]/Nickname", ""},
        {"", ""},
    };
    for (const auto& [path, value] : cases)
        EXPECT_EQ(properties.String(QString::fromUtf8(path)), value) << path;

    // A contact nested deeper than any property is read all the same.
    const QByteArray deep = "<contact>" + QByteArray("<a>").repeated(40) + "x" + QByteArray("</a>").repeated(40) +
                            "<Gender>Male</Gender></contact>";
    // The same object is read again, and Gender must now come from the new contact.
    ASSERT_TRUE(properties.Read(deep));
    EXPECT_EQ(properties.String(u"Gender"), "Male");
    // The outer "a" holds only another "a"; the text "x" lies 40 levels down and doesn't count as
    // its value.
    EXPECT_EQ(properties.String(u"a"), "");
}

TEST_F(ContactFilesTest, AFileThatHoldsNoContactRaises)
{
    // In turn: nothing at all, a contact that breaks off, sound XML with another root element, and
    // text that is no XML.
    const char* files[] = {
        "",
        "<?xml version=\"1.0\"?><c:contact xmlns:c=\"http://schemas.microsoft.com/Contact\"><c:Gender>Male",
        "<?xml version=\"1.0\"?><vcard>Ann</vcard>",
        "BEGIN:VCARD\r\nEND:VCARD\r\n",
    };
    for (const char* content : files) {
        const QString file = WriteFile("bad.contact", content);
        EXPECT_THROW(ReadContactFile(file), EError) << content;
    }
    EXPECT_THROW(ReadContactFile(Path("missing.contact")), EError);
}

}  // namespace
