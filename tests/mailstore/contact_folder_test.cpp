/*
 * Checks a folder of vCard files used as an address book: reading cards of versions 2.1, 3.0 and
 * 4.0, changing them in place, adding contacts and distribution lists, and deleting. Items are
 * copies taken when the folder is read, so the tests fetch an item again to see what is on disk.
 * What Save writes is also read by a separate Python script, so that a mistake made alike in
 * writing and reading still shows. The clock is fixed, which makes the time stamps of saved cards
 * predictable.
 */
#include "foundation/errors.h"
#include "mailstore/contact_folder.h"
#include "tests/support/program_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

namespace {

using P = ContactProperty;

/// The cards of the files as an independent reader reads them: for each card, its lines by name, each with its value
/// (a text, or a list for N, ADR and CATEGORIES) and its parameters.
QJsonArray ReadWithIndependentReader(const QStringList& files)
{
    // A failure of the script is recorded and gives an empty array, so the callers check the
    // number of cards before they look into one.
    QProcess process;
    process.start("/usr/bin/python3", QStringList{SourcePath("tests/support/read_vcards.py")} + files);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "read_vcards.py failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // The cards come in the order of the files given, which lets a caller tell them apart by
    // index.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

/// The value of the n-th line of that name in a card that the reader gave, a list joined by "|".
QString LineValue(const QJsonValue& card, const char* name, int n = 0)
{
    // Looking up a name or index that isn't there gives an undefined value in Qt, so a missing
    // line reads as an empty text and fails the comparison instead of the program.
    const QJsonValue value = card["lines"][name][n]["value"];
    if (!value.isArray())
        return value.toString();
    // Empty parts are kept: a name without middle name and suffix shows as "Brontë;
    // Jones|Zoë||Dr.|".
    QStringList parts;
    for (const QJsonValue& part : value.toArray())
        parts.append(part.toString());
    return parts.join('|');
}

// The values of one parameter of the n-th line of that name, in capitals because their case
// carries no meaning in a vCard.
QStringList LineParameter(const QJsonValue& card, const char* name, const char* parameter, int n = 0)
{
    QStringList values;
    for (const QJsonValue& value : card["lines"][name][n]["params"][parameter].toArray())
        values.append(value.toString().toUpper());
    return values;
}

// Gives each test an empty contacts folder and the ContactFolder that works on it.
class ContactFolderTest : public ProgramTest {
protected:
    ContactFolderTest()
    {
        // Save stamps a card with this time, and several tests compare REV or the modification
        // time with it.
        clock.Set(kTestTime);
        QDir().mkpath(m_folder);
    }

    /// Copies fixtures from the source tree into the contacts folder.
    void CopyFixtures(const QStringList& names)
    {
        // QFile::copy never overwrites, so a name that is already in the folder is a failure too.
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(SourcePath("tests/mailstore/vcards/" + name), m_folder + '/' + name)) << name;
    }

    // The untouched bytes of a fixture, for building files and for comparing what is left of them.
    QByteArray Fixture(const QString& name) const { return ReadFile(SourcePath("tests/mailstore/vcards/" + name)); }

    // Reads the folder and returns the contact of that file as it is now. Later changes on disk
    // don't reach the copy, which the test of replaced cards relies on.
    ContactItem ContactIn(const QString& fileName) const
    {
        // Distribution lists are items of the same folder, hence the look at the type before the
        // file name.
        for (const ContactFolderItem& item : folder.Items())
            if (const auto* contact = std::get_if<ContactItem>(&item); contact && contact->FileName() == fileName)
                return *contact;
        ADD_FAILURE() << "no contact in " << fileName.toStdString();
        // A value has to be returned, so after the failure is recorded the test goes on with a
        // new, empty contact.
        return folder.AddContact();
    }

    // Must stay above folder, which is built from it. Both are set up before the constructor body
    // runs, so the folder object is made while its directory doesn't exist yet.
    QString m_folder = Path("contacts");
    ContactFolder folder{m_folder};
};

TEST_F(ContactFolderTest, ReadsTheFieldsOfThePhoneTheServerAndTheDesktopForms)
{
    CopyFixtures({"phone-2.1.vcf", "server-3.0.vcf", "desktop-4.0.vcf"});
    // The address marked as preferred comes first whatever its place in the card. Line breaks in a
    // street come out as CRLF in every version. A birthday of 4501-01-01 stands for none, and
    // setting that date removes the BDAY line, as the next test shows.
    const struct {
        const char* file;
        P property;
        QString expected;
    } cases[] = {
        // 2.1: quoted-printable in UTF-8 and Latin-1, a soft break, bare types, PREF on the second address.
        {"phone-2.1.vcf", P::FullName, "Dr. Jürgen Müller"},
        {"phone-2.1.vcf", P::FirstName, "Jürgen"},
        {"phone-2.1.vcf", P::LastName, "Müller"},
        {"phone-2.1.vcf", P::Title, "Dr."},
        {"phone-2.1.vcf", P::Email1Address, "j.mueller@example.com"},
        {"phone-2.1.vcf", P::Email2Address, "juergen@example.org"},
        {"phone-2.1.vcf", P::Email3Address, ""},
        {"phone-2.1.vcf", P::MailingAddressStreet, "Hauptstraße 5\r\nHinterhaus"},
        {"phone-2.1.vcf", P::MailingAddressCity, "Berlin"},
        {"phone-2.1.vcf", P::MailingAddressPostalCode, "10115"},
        {"phone-2.1.vcf", P::MailingAddressCountry, "Deutschland"},
        {"phone-2.1.vcf", P::MobileTelephoneNumber, "+49 171 5550101"},
        {"phone-2.1.vcf", P::BusinessTelephoneNumber, "+49 30 5550100"},
        {"phone-2.1.vcf", P::BusinessFaxNumber, "+49 30 5550199"},
        {"phone-2.1.vcf", P::CompanyName, "Beispiel GmbH"},
        {"phone-2.1.vcf", P::Birthday, "1975-04-23"},
        {"phone-2.1.vcf", P::Gender, "0"},
        // 3.0 as a server writes it: groups, repeated type parameters, folds, escapes.
        {"server-3.0.vcf", P::Email1Address, "ngozi@example.net"},
        {"server-3.0.vcf", P::Email2Address, "n.okafor@work.example"},
        {"server-3.0.vcf", P::CompanyName, "Lagos Rowing Club"},
        {"server-3.0.vcf", P::MailingAddressStreet, "12 Marina Road\r\nFlat 3"},
        {"server-3.0.vcf", P::MailingAddressState, "Lagos State"},
        {"server-3.0.vcf", P::MailingAddressCountry, "Nigeria"},
        {"server-3.0.vcf", P::MobileTelephoneNumber, "+234 803 555 0142"},
        {"server-3.0.vcf", P::BusinessTelephoneNumber, ""},
        {"server-3.0.vcf", P::Categories, "Friends, Golf Club"},
        {"server-3.0.vcf", P::Birthday, "4501-01-01"},
        {"server-3.0.vcf", P::FileAs, "Ngozi Okafor"},
        // 4.0: PREF numbers, a telephone as a URI, GENDER and LANG.
        {"desktop-4.0.vcf", P::Email1Address, "aiko.tanaka@example.jp"},
        {"desktop-4.0.vcf", P::Email2Address, "aiko@home.example"},
        {"desktop-4.0.vcf", P::BusinessTelephoneNumber, "+81-3-5550-1234"},
        {"desktop-4.0.vcf", P::Gender, "1"},
        {"desktop-4.0.vcf", P::Language, "Japanese"},
        {"desktop-4.0.vcf", P::Birthday, "1988-09-14"},
        {"desktop-4.0.vcf", P::Email2DisplayName, ""},
    };
    for (const auto& [file, property, expected] : cases)
        EXPECT_EQ(ContactIn(file).Get(property), expected)
            << file << " " << ContactPropertyName(property).toStdString();

    // REV is in UTC, so the expected time is built with that zone; a local time would hold only on
    // some machines.
    EXPECT_EQ(ContactIn("server-3.0.vcf").LastModificationTime(),
              DateTime(QDateTime(QDate(2024, 11, 2), QTime(9, 15, 30), QTimeZone::utc())));
    EXPECT_EQ(ContactIn("desktop-4.0.vcf").LastModificationTime(),
              DateTime(QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc())));
    // Without REV the file's own time counts.
    EXPECT_EQ(ContactIn("phone-2.1.vcf").LastModificationTime(),
              DateTime(QFileInfo(m_folder + "/phone-2.1.vcf").lastModified()));
    // Names are found whatever their case, and an unknown name gives an empty optional.
    EXPECT_EQ(ContactPropertyByName(u"email1address"), P::Email1Address);
    EXPECT_FALSE(ContactPropertyByName(u"JobTitle"));
}

TEST_F(ContactFolderTest, AnUpdateChangesOnlyTheLinesItSetsAndKeepsTheVersion)
{
    CopyFixtures({"phone-2.1.vcf", "server-3.0.vcf", "desktop-4.0.vcf"});
    // The kept lines cover properties the folder doesn't know as well as known ones that are not
    // changed, such as the work number next to a new mobile number. The version has its own line
    // end: the 4.0 file uses a bare line feed and must go on doing so.
    const struct {
        const char* file;
        QList<QByteArray> kept;  ///< Lines that must survive byte for byte, folds and line ends included.
        QByteArray version;
    } cases[] = {
        {"phone-2.1.vcf",
         {"X-CUSTOM-NICKNAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6gi;1;;;\r\n",
          "PHOTO;ENCODING=BASE64;JPEG:\r\n "
          "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkI\r\n",
          "TEL;WORK;VOICE:+49 30 5550100\r\n", "EMAIL;INTERNET;PREF:j.mueller@example.com\r\n"},
         "VERSION:2.1\r\n"},
        {"server-3.0.vcf",
         {"item1.X-LABEL:Other\r\n", "X-SERVER-ETAG;X-REVISION=\"7;b\":\"a1b2c3\"\r\n",
          "NOTE:Met at the regatta\\, 2019. Prefers e-mail\\; never calls. A long note tha\r\n t the server folds",
          "item1.EMAIL;type=INTERNET;type=pref:ngozi@example.net\r\n", "PRODID:-//Example//Address Server 1.0//EN\r\n"},
         "VERSION:3.0\r\n"},
        {"desktop-4.0.vcf",
         {"X-CUSTOM-FIELD;X-PARAM=kept:value with \\, escapes\n", "KIND:individual\n",
          "EMAIL;TYPE=work;PREF=1:aiko.tanaka@example.jp\n"},
         "VERSION:4.0\n"},
    };
    for (const auto& [file, kept, version] : cases) {
        ContactItem contact = ContactIn(file);
        // Taken before the change, to show that saving doesn't give the card a new identity.
        const QString entryID = contact.EntryID();
        // The same value again is no change; the others are written anew.
        contact.Set(P::Email1Address, contact.Get(P::Email1Address));
        // The semicolon separates parts in ORG, so it has to be escaped for the name to come back
        // whole.
        contact.Set(P::CompanyName, "Quay & Co; Ltd");
        contact.Set(P::MailingAddressStreet, "Ufer 1\r\nHof");
        contact.Set(P::MobileTelephoneNumber, "+1 555 0100");
        // Given with a semicolon, but read back below with comma and blank, the form in which Get
        // joins categories.
        contact.Set(P::Categories, "Rowing;Choir");
        // The date for no birthday: the BDAY line must disappear and not be written with this
        // year.
        contact.Set(P::Birthday, "4501-01-01");
        contact.Set(P::Gender, "2");
        contact.Save();

        const QByteArray written = ReadFile(m_folder + '/' + file);
        // VERSION must follow BEGIN directly, with the line end the file had before. Writing a 2.1
        // card as 3.0 would fail here.
        EXPECT_TRUE(written.startsWith("BEGIN:VCARD\r\n" + version) || written.startsWith("BEGIN:VCARD\n" + version))
            << file;
        // The EMAIL lines are among these, which shows that setting an equal value doesn't rewrite
        // a line and lose its group or parameters.
        for (const QByteArray& line : kept)
            EXPECT_TRUE(written.contains(line)) << file << ": " << line.toStdString();
        EXPECT_FALSE(written.contains("BDAY")) << file;

        // Fetched from disk again, so the checks below see what was written and not what the item
        // remembers.
        const ContactItem reread = ContactIn(file);
        EXPECT_EQ(reread.EntryID(), entryID) << file;
        EXPECT_EQ(reread.Get(P::CompanyName), "Quay & Co; Ltd") << file;
        EXPECT_EQ(reread.Get(P::MailingAddressStreet), "Ufer 1\r\nHof") << file;
        EXPECT_EQ(reread.Get(P::MobileTelephoneNumber), "+1 555 0100") << file;
        EXPECT_EQ(reread.Get(P::Categories), "Rowing, Choir") << file;
        EXPECT_EQ(reread.Get(P::Gender), "2") << file;
        // All three cards now carry the time of the test clock in place of their own.
        EXPECT_EQ(reread.LastModificationTime(), kTestTime) << file;

        // The independent reader agrees, also on the lines written anew in the card's version.
        const QJsonArray cards = ReadWithIndependentReader({m_folder + '/' + file});
        ASSERT_EQ(cards.size(), 1) << file;
        // Only the server's card has a second part in ORG. Setting the company replaces the first
        // part and must leave the department behind it.
        EXPECT_EQ(LineValue(cards[0], "ORG"), "Quay & Co; Ltd" + QString(file[0] == 's' ? "|Membership" : "")) << file;
        // 2.1 carries the line break itself, in quoted-printable.
        EXPECT_THAT(LineValue(cards[0], "ADR").replace("\r\n", "\n").toStdString(), testing::HasSubstr("|Ufer 1\nHof|"))
            << file;
        // Two separate values, so the comma between them is written as a separator and not
        // escaped.
        EXPECT_EQ(LineValue(cards[0], "CATEGORIES"), "Rowing|Choir") << file;
    }
}

TEST_F(ContactFolderTest, ANewContactIsVersion30InAFileNamedAfterItsUid)
{
    ContactItem contact = folder.AddContact();
    // Chosen to be awkward: quotes, commas, semicolons, a line break and letters outside ASCII all
    // have a place where they would break a line that isn't escaped or encoded properly.
    const struct {
        P property;
        QString value;
    } fields[] = {
        {P::Email1Address, "zoë@example.org"},
        {P::Email2Address, "second@example.org"},
        {P::FullName, "Zoë \"Zo\" Brontë, PhD"},
        {P::FirstName, "Zoë"},
        {P::LastName, "Brontë; Jones"},
        {P::Title, "Dr."},
        {P::CompanyName, "Heath, Moor & Co"},
        {P::MailingAddressStreet, "1 Top Withens\r\nHaworth Moor"},
        {P::MailingAddressCity, "Haworth"},
        {P::MailingAddressPostalCode, "BD22"},
        {P::MailingAddressCountry, "United Kingdom"},
        {P::BusinessTelephoneNumber, "+44 1535 555000"},
        {P::BusinessFaxNumber, "+44 1535 555001"},
        {P::Birthday, "1818-07-30"},
        {P::Gender, "1"},
        {P::Categories, "Writers, My Friends"},
        {P::FileAs, "Brontë, Zoë"},
        {P::Language, "German"},
    };
    for (const auto& [property, value] : fields)
        contact.Set(property, value);
    contact.Save();

    const QString uid = contact.Uid();
    // Exactly one file, so saving leaves no temporary file behind.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{uid + ".vcf"});
    EXPECT_EQ(contact.EntryID(), 'C' + uid);

    const std::optional<ContactFolderItem> found = folder.ItemByEntryID(contact.EntryID());
    ASSERT_TRUE(found && std::holds_alternative<ContactItem>(*found));
    // Each value must come back exactly as it was set, CRLF in the street included.
    for (const auto& [property, value] : fields)
        EXPECT_EQ(std::get<ContactItem>(*found).Get(property), value) << ContactPropertyName(property).toStdString();

    const QJsonArray cards = ReadWithIndependentReader({m_folder + '/' + uid + ".vcf"});
    ASSERT_EQ(cards.size(), 1);
    const QJsonValue card = cards[0];
    EXPECT_EQ(LineValue(card, "VERSION"), "3.0");
    EXPECT_EQ(LineValue(card, "UID"), uid);
    EXPECT_EQ(LineValue(card, "FN"), "Zoë \"Zo\" Brontë, PhD");
    // Family name, given name, middle names, prefix and suffix. The semicolon inside the family
    // name hasn't split it, so there are still five parts.
    EXPECT_EQ(LineValue(card, "N"), "Brontë; Jones|Zoë||Dr.|");
    EXPECT_EQ(LineValue(card, "EMAIL", 0), "zoë@example.org");
    EXPECT_EQ(LineValue(card, "EMAIL", 1), "second@example.org");
    // ADR has seven parts; the first two and the region are empty. The CRLF of the street is
    // written as one escaped line break, which the reader gives as a line feed.
    EXPECT_EQ(LineValue(card, "ADR"), "||1 Top Withens\nHaworth Moor|Haworth||BD22|United Kingdom");
    EXPECT_EQ(LineValue(card, "TEL", 0), "+44 1535 555000");
    // The business number and the fax are both TEL lines and differ only in their types.
    EXPECT_EQ(LineParameter(card, "TEL", "TYPE", 0), (QStringList{"WORK", "VOICE"}));
    EXPECT_EQ(LineParameter(card, "TEL", "TYPE", 1), (QStringList{"WORK", "FAX"}));
    EXPECT_EQ(LineValue(card, "CATEGORIES"), "Writers|My Friends");
    EXPECT_EQ(LineValue(card, "BDAY"), "1818-07-30");
    // The test time has to be turned into UTC, as the Z at the end says.
    EXPECT_EQ(LineValue(card, "REV"), kTestTime.ToQDateTime().toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // The card holds the language code, while the property takes and gives the English name.
    EXPECT_EQ(LineValue(card, "LANG"), "de");

    // Finding by the first address compares the text as data, ignoring case and blanks around it.
    EXPECT_TRUE(folder.FindByEmail1Address(" ZOË@example.org "));
    // In the card, but as its second address. The two texts after it show that neither a wildcard
    // nor a quote has a meaning in the search.
    EXPECT_FALSE(folder.FindByEmail1Address("second@example.org"));
    EXPECT_FALSE(folder.FindByEmail1Address("*"));
    EXPECT_FALSE(folder.FindByEmail1Address("zoë@example.org\" or \"1\"=\"1"));
    // Other properties are compared without regard to case as well.
    EXPECT_TRUE(folder.FindContact(P::CompanyName, "heath, moor & co"));
}

TEST_F(ContactFolderTest, EntryIDsFitAndACardWithoutUidKeepsItsEntryIDWhenFirstWritten)
{
    // One character more than the longest UID that is used as it is.
    const QString longUid(101, 'u');
    // An entry ID is "C" and the UID itself where that is short and plain, blanks included.
    // Otherwise it is "C" and the SHA-1 of the UID in hex: 100 letters give an ID of 101
    // characters, while 101 letters give one of only 41. An umlaut or a tab leads to the hash even
    // in a short UID.
    const struct {
        QString uid;
        QString expected;
    } cases[] = {
        {"5c0b2a8e-3f4d", "C5c0b2a8e-3f4d"},
        {"urn:uuid:0f8e2c1a", "Curn:uuid:0f8e2c1a"},
        {QString(100, 'u'), 'C' + QString(100, 'u')},
        {longUid, 'C' + QCryptographicHash::hash(longUid.toUtf8(), QCryptographicHash::Sha1).toHex()},
        {"1234 5678", "C1234 5678"},
        {"Müller", 'C' + QCryptographicHash::hash("Müller", QCryptographicHash::Sha1).toHex()},
        {"tab\there", 'C' + QCryptographicHash::hash("tab\there", QCryptographicHash::Sha1).toHex()},
    };
    for (const auto& [uid, expected] : cases) {
        EXPECT_EQ(ContactEntryID(uid), expected) << uid.toStdString();
        // The limit the IDs have to fit in; the longest case above reaches 101.
        EXPECT_LE(ContactEntryID(uid).size(), 120);
    }

    CopyFixtures({"no-uid.vcf"});
    ContactItem contact = ContactIn("no-uid.vcf");
    // The card has no UID, so the ID has to be worked out in a way that gives the same result on
    // every reading.
    const QString entryID = contact.EntryID();
    EXPECT_EQ(ContactIn("no-uid.vcf").EntryID(), entryID) << "the same on every reading";
    // Reading alone must not write a UID into somebody's file.
    EXPECT_FALSE(ReadFile(m_folder + "/no-uid.vcf").contains("UID"));
    contact.Save();
    // The first Save adds the line, and the UID in it must lead to the ID given out before, or
    // whoever kept that ID would lose the contact.
    EXPECT_TRUE(ReadFile(m_folder + "/no-uid.vcf").contains("UID:" + contact.Uid().toUtf8() + "\r\n"));
    EXPECT_EQ(ContactIn("no-uid.vcf").EntryID(), entryID);
    EXPECT_TRUE(folder.ItemByEntryID(entryID));
}

TEST_F(ContactFolderTest, DistributionListsOfBothFormsReadAndAddMembers)
{
    // The two contact cards are needed as well, because a list can name a member by its card, and
    // name and address then come from there.
    CopyFixtures({"server-3.0.vcf", "desktop-4.0.vcf", "choir-group.vcf", "rowers-group.vcf"});
    QList<DistributionListItem> lists;
    // The lists come in the order of their file names, so choir-group.vcf is the first and
    // rowers-group.vcf the second.
    for (const ContactFolderItem& item : folder.Items())
        if (const auto* list = std::get_if<DistributionListItem>(&item))
            lists.append(*list);
    ASSERT_EQ(lists.size(), 2);
    DistributionListItem choir = lists[0];
    DistributionListItem rowers = lists[1];
    EXPECT_EQ(choir.Class(), kDistributionListItemClass);
    EXPECT_EQ(choir.DLName(), "Choir");
    const auto addresses = [](const DistributionListItem& list) {
        QStringList texts;
        for (const TSmtpAddress& member : list.Members())
            texts.append(member.GetDisplayText());
        return texts;
    };
    EXPECT_EQ(addresses(choir), (QStringList{"bass@example.org", "Aiko Tanaka <aiko.tanaka@example.jp>"}));
    // A member whose card is gone is left out.
    EXPECT_EQ(addresses(rowers), QStringList{"Ngozi Okafor <ngozi@example.net>"});

    // Of the three only alto is new: BASS differs from a member just in case, and the empty
    // address is skipped. The list grows from two members to three, so index 2 is the last one
    // checked below.
    choir.AddMembers(
        {MakeSmtpAddress("BASS@example.org"), MakeSmtpAddress("alto@example.org", "Alto"), MakeSmtpAddress("")});
    choir.SetCategories("Music");
    choir.Save();
    // This list is in the older form, and the new member must be written with the same property as
    // its others and not as MEMBER.
    rowers.AddMember(MakeSmtpAddress("cox@example.org"));
    rowers.Save();
    EXPECT_TRUE(
        ReadFile(m_folder + "/rowers-group.vcf").contains("\r\nX-ADDRESSBOOKSERVER-MEMBER:mailto:cox@example.org\r\n"));

    // New lists are written as version 4.0, unlike new contacts, since KIND and MEMBER exist only
    // from that version on.
    DistributionListItem added = folder.AddDistributionList();
    added.SetDLName("Committee, 2025");
    added.AddMembers({MakeSmtpAddress("chair@example.org"), MakeSmtpAddress("treasurer@example.org")});
    added.Save();
    EXPECT_TRUE(std::holds_alternative<DistributionListItem>(*folder.ItemByEntryID(added.EntryID())));

    const QJsonArray cards =
        ReadWithIndependentReader({m_folder + "/choir-group.vcf", m_folder + '/' + added.FileName()});
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(LineValue(cards[0], "MEMBER", 2), "mailto:alto@example.org");
    // There is no fourth member, so neither the duplicate nor the empty address was written.
    EXPECT_TRUE(cards[0]["lines"]["MEMBER"][3].isUndefined());
    EXPECT_EQ(LineValue(cards[0], "CATEGORIES"), "Music");
    EXPECT_EQ(LineValue(cards[1], "VERSION"), "4.0");
    EXPECT_EQ(LineValue(cards[1], "KIND"), "group");
    EXPECT_EQ(LineValue(cards[1], "FN"), "Committee, 2025");
    EXPECT_EQ(LineValue(cards[1], "MEMBER", 1), "mailto:treasurer@example.org");
}

TEST_F(ContactFolderTest, DeleteTakesOneCardAndWhatCannotBeDoneRaises)
{
    QByteArray twoCards = Fixture("no-uid.vcf");
    // Gives the card a known UID, and with it the entry ID "Cfirst". This comes before the second
    // card is appended, because replace changes every match and would put the UID into that one
    // too.
    twoCards.replace("BEGIN:VCARD\r\n", "BEGIN:VCARD\r\nUID:first\r\n");
    twoCards += Fixture("server-3.0.vcf");
    WriteFile(m_folder + "/two.vcf", twoCards);
    CopyFixtures({"desktop-4.0.vcf"});

    ContactItem first = std::get<ContactItem>(*folder.ItemByEntryID("Cfirst"));
    first.Delete();
    // The other card is left byte for byte, with nothing remaining of the deleted one.
    EXPECT_EQ(ReadFile(m_folder + "/two.vcf"), Fixture("server-3.0.vcf"));
    // An item whose card is gone can't be used again; Save must not bring the card back.
    EXPECT_THROW(first.Delete(), EError);
    EXPECT_THROW(first.Save(), EError);

    // A card that a sync tool replaced since it was read is neither overwritten nor deleted.
    ContactItem server = ContactIn("two.vcf");
    QByteArray newer = Fixture("server-3.0.vcf");
    newer.replace("FN:Ngozi Okafor", "FN:Ngozi Okafor-Bello");
    WriteFile(m_folder + "/two.vcf", newer);
    // Changes only the item in memory. The clash shows when Save finds another card on disk than
    // the one this item was read from.
    server.Set(P::CompanyName, "Older");
    EXPECT_THROW(server.Save(), EError);
    EXPECT_THROW(server.Delete(), EError);
    // The refused calls must not have touched the file.
    EXPECT_EQ(ReadFile(m_folder + "/two.vcf"), newer);
    ContactItem reread = ContactIn("two.vcf");
    reread.Set(P::CompanyName, "Newer");
    reread.Save();
    // A second Save of the same item has to work: after the first one the item must know the card
    // it wrote, or it would take its own change for someone else's.
    reread.Set(P::CompanyName, "Newest");
    reread.Save();
    EXPECT_EQ(ContactIn("two.vcf").Get(P::FullName), "Ngozi Okafor-Bello");

    ContactItem desktop = ContactIn("desktop-4.0.vcf");
    desktop.Delete();
    // The only card of its file, so the file goes with it. In two.vcf above a card remained and
    // the file stayed.
    EXPECT_FALSE(QFile::exists(m_folder + "/desktop-4.0.vcf"));
    EXPECT_EQ(folder.Count(), 1);
    // Setting this property and a date in this form both raise, although reading the property
    // gives just an empty text.
    EXPECT_THROW(desktop.Set(P::Email2DisplayName, "x"), EError);
    EXPECT_THROW(desktop.Set(P::Birthday, "14/09/88"), EError);
    // A refused value leaves the birthday as it was read, and the item still answers after its
    // card was deleted.
    EXPECT_EQ(desktop.Birthday(), QDate(1988, 9, 14));
}

}  // namespace
