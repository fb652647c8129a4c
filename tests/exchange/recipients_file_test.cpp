/*
 * Loads small comma-separated files into a TRecipientsFile and checks what their rows give:
 * guessed columns, names, addresses, field values, search, filter, validation and finally a built
 * list of recipients. The tests work on the fixture's one reader: Load sets the recipient type and
 * fills it, after which a test moves the current row or changes Columns and reads the results. A
 * mapping written by SaveFieldMapping outlives the reader and steers later loads, also those of
 * another TRecipientsFile.
 */
#include "exchange/import_session.h"
#include "exchange/recipients_file.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "tests/sending/sending_fixture.h"
#include "tests/support/test_exchange_host.h"

namespace {

class RecipientsFileTest : public SendingTest {
protected:
    // The delimiter belongs to the host and not to a file, so it is set before a test body runs;
    // the contents below are split at commas.
    RecipientsFileTest() { TestExchangeHost::Use().Delimiter = ","; }

    /// Loads a comma-separated file of that content.
    bool Load(const QByteArray& content, RecipientType type = RecipientType::Email, const QString& name = "list.csv")
    {
        // The type goes in before the load because the address column is guessed for it: with both
        // an e-mail and a mobile column, Sms takes the mobile one.
        file.SetRecipientType(type);
        return file.Load({.FileName = WriteFile(name, content)});
    }

    /// Every row's address as its display text.
    QStringList Addresses()
    {
        QStringList addresses;
        // The walk covers the rows that the filter lets through and ends past the last one, so
        // afterwards no row is current until a caller moves to one.
        for (file.FirstRecipient(); file.HasCurrentRecipient(); file.NextRecipient())
            addresses << file.GetCurrentEmailAddress().GetDisplayText();
        return addresses;
    }

    // GoogleTest makes a new fixture object for each test, so columns, filter and current row do
    // not carry over from one test to the next. Within a test they do, across several loads.
    TRecipientsFile file;
};

TEST_F(RecipientsFileTest, TheColumnsAreGuessedFromTheLabelsAndTheFirstRow)
{
    // An open last name falls to the third column where there is one, as in A,B,C, and to the
    // second in a file of two columns. In the first case Email is thus the address and also the
    // unticked choice for both first and last name.
    const struct {
        const char* content;
        RecipientType type;
        RecipientColumns expected;
    } cases[] = {
        // By the label; the names left open fall back to the second column, unticked.
        {"Name,Email\r\nAnn Lee,ann@example.org\r\n",
         RecipientType::Email,
         {.Address = 1, .FullName = 0, .FirstName = 1, .LastName = 1, .FullNameChecked = true}},
        // By the first value: the column says nothing of mail.
        {"Contact,Given,Family\r\nann@example.org,Ann,Lee\r\n",
         RecipientType::Email,
         {.Address = 0, .FullName = 1, .FirstName = 1, .LastName = 2}},
        {"First Name,Surname,E-Mail Address,Mobile\r\nAnn,Lee,ann@example.org,07700900001\r\n",
         RecipientType::Sms,
         {.Address = 3,
          .FullName = 1,
          .FirstName = 0,
          .LastName = 1,
          .FirstNameChecked = true,
          .LastNameChecked = true}},
        // Nothing to go by: the first column is the address.
        {"A,B,C\r\nx,y,z\r\n", RecipientType::Email, {.Address = 0, .FullName = 1, .FirstName = 1, .LastName = 2}},
    };
    for (const auto& [content, type, expected] : cases) {
        // A failed load ends the test here, as the comparisons below would otherwise look at the
        // columns of the case before.
        ASSERT_TRUE(Load(content, type)) << content;
        const RecipientColumns& c = file.Columns;
        EXPECT_EQ(c.Address, expected.Address) << content;
        EXPECT_EQ(std::tuple(c.FullName, c.FirstName, c.LastName),
                  std::tuple(expected.FullName, expected.FirstName, expected.LastName))
            << content;
        EXPECT_EQ(std::tuple(c.FullNameChecked, c.FirstNameChecked, c.LastNameChecked),
                  std::tuple(expected.FullNameChecked, expected.FirstNameChecked, expected.LastNameChecked))
            << content;
    }
}

TEST_F(RecipientsFileTest, TheCurrentRowGivesItsAddressAndNames)
{
    // The first row has blanks around the name, which must be trimmed. The second leaves its name
    // fields empty and carries the name inside the address text.
    ASSERT_TRUE(Load("Name,Email,Given,Family\r\n"
                     " Ann Lee ,ann@example.org,Ann,Lee\r\n"
                     ",Bob Hill <bob@example.org>,,\r\n"));
    // Each item joins a column's label with its value in the first row, as a sample for the user
    // to choose by.
    EXPECT_EQ(file.ColumnItems(), (QStringList{"Name  (e.g. Ann Lee)", "Email  (e.g. ann@example.org)",
                                               "Given  (e.g. Ann)", "Family  (e.g. Lee)"}));
    EXPECT_EQ(file.CountText(), "Recipient Count: 2");

    file.FirstRecipient();
    EXPECT_EQ(file.GetCurrentEmailAddress().GetDisplayText(), "Ann Lee <ann@example.org>");
    EXPECT_EQ(file.GetCurrentFirstName(), "Ann");
    EXPECT_EQ(file.GetCurrentLastName(), "Lee");
    file.NextRecipient();
    EXPECT_EQ(file.GetCurrentEmailAddress().GetDisplayText(), "Bob Hill <bob@example.org>")
        << "a bracketed address is read as it stands";
    // The phone is read from the address column too, so a file of mail addresses gives the bare
    // address here, without the name.
    EXPECT_EQ(file.GetCurrentMobilePhone(), "bob@example.org");

    // Without the full-name column the name comes from the address text, else from the first and last names.
    file.Columns = {.Address = 1, .FullName = 0, .FirstName = 2, .LastName = 3};
    // The assignment above replaced the ticks along with the indexes. With no name column ticked,
    // Bob's name can only come from his address text; Ann's address has none, so hers is empty
    // until a tick is set.
    EXPECT_EQ(file.GetCurrentFullName(), "Bob Hill");
    file.FirstRecipient();
    EXPECT_EQ(file.GetCurrentFullName(), "") << "the name columns count only when ticked";
    file.Columns.FirstNameChecked = true;
    EXPECT_EQ(file.GetCurrentFullName(), "Ann");
    file.Columns.LastNameChecked = true;
    EXPECT_EQ(file.GetCurrentFullName(), "Ann Lee");
    // The name put together from the two ticked columns also goes into the address, just as the
    // full-name column did.
    EXPECT_EQ(file.GetCurrentEmailAddress().GetDisplayText(), "Ann Lee <ann@example.org>");
}

TEST_F(RecipientsFileTest, TheChosenColumnsAreRememberedByLabelAndAStaleLabelIsIgnored)
{
    ASSERT_TRUE(Load("Name,Email,Town\r\nAnn Lee,ann@example.org,Leeds\r\n"));
    file.Columns.FirstName = 2;
    file.Columns.FirstNameChecked = true;
    file.Columns.FullNameChecked = false;
    file.SaveFieldMapping();
    const IniFile saved(MappingFileName());
    // Columns are stored by label and not by index, which lets them be found again in a file with
    // another order. LastName is Town although the test never set it: that is the guessed third
    // column, saved unticked.
    EXPECT_EQ(saved.ReadSectionValues(kSendMappingSection),
              (QStringList{"Email_Column=Email", "Email_Checked=True", "FirstName_Column=Town",
                           "FirstName_Checked=True", "LastName_Column=Town", "LastName_Checked=False",
                           "FullName_Column=Name", "FullName_Checked=False"}));

    // A second reader shares nothing with the first but the mapping file, so what it knows of the
    // choice must come from there.
    TRecipientsFile again;
    // The filter field is set before the load and in small letters; the load matches it to the
    // column and takes over the file's own spelling.
    again.SetFilterField("town");
    ASSERT_TRUE(again.Load({.FileName = WriteFile("other.csv", "TOWN,Name,EMAIL\r\nYork,Bob,bob@example.org\r\n")}));
    EXPECT_EQ(again.Columns.Address, 2) << "labels compare ignoring case";
    EXPECT_EQ(again.Columns.FirstName, 0);
    // Without the saved mapping, the label Name would have ticked the full name.
    EXPECT_FALSE(again.Columns.FullNameChecked);
    EXPECT_EQ(again.FilterField(), "TOWN");

    // The file no longer has a Town column: the first name is guessed again.
    ASSERT_TRUE(Load("First,Email\r\nCy,cy@example.org\r\n"));
    EXPECT_EQ(file.Columns.FirstName, 0);
    EXPECT_TRUE(file.Columns.FirstNameChecked);
    // No filter field was set on this reader, and the label of the first column stands in for it.
    EXPECT_EQ(file.FilterField(), "First");

    // A file of one column leaves the name lists without a choice: nothing of that save is written.
    ASSERT_TRUE(Load("Email\r\ncy@example.org\r\n"));
    file.SaveFieldMapping();
    EXPECT_EQ(IniFile(MappingFileName()).ReadString(kSendMappingSection, "FirstName_Column"), "Town");
}

TEST_F(RecipientsFileTest, FieldValuesArePersonalizationValuesOfTheCurrentRow)
{
    // Before a load even a required field gives an empty text and does not raise.
    EXPECT_EQ(file.GetFieldValue("Town", true), "") << "nothing is open";
    ASSERT_TRUE(Load("Full Name,Email,Country_Code,Town\r\nAnn Lee,ann@example.org,44,Leeds\r\n"
                     "Bob Hill,bob@example.org,33,Lyon\r\n"));
    // A load leaves the first row current, so one step leads to Bob's, the second row.
    file.NextRecipient();
    // Names match labels ignoring case, with a blank equal to an underscore. The file has no
    // FirstName or LastName column, so Bob and Hill are split from the full name. Index, memberid
    // and USERID all give the row's number, counted from 1.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"Country Code", "33"}, {"town", "Lyon"},     {"Full Name", "Bob Hill"},
                 {"FirstName", "Bob"},   {"LastName", "Hill"}, {"Index", "2"},
                 {"memberid", "2"},      {"USERID", "2"},      {"Email", "bob@example.org"}};
    for (const auto& [name, value] : cases)
        EXPECT_EQ(file.GetFieldValue(name, true), value) << name;
    // The second argument decides what an unknown field does: false gives an empty text, true
    // raises. FindFieldValue gives no value instead, so a caller can tell an unknown field from an
    // empty one.
    EXPECT_EQ(file.GetFieldValue("Shoe Size", false), "");
    EXPECT_EQ(file.FindFieldValue("Shoe Size"), std::nullopt);
    try {
        file.GetFieldValue("Shoe Size", true);
        ADD_FAILURE() << "an unknown field raises";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Unknown Field");
    }
}

TEST_F(RecipientsFileTest, FindingARecipientWrapsRoundAndAMissStaysPut)
{
    ASSERT_TRUE(Load("Name,Email\r\nAnn,ann@example.org\r\nBob,bob@example.org\r\nCy,cy@example.org\r\n"));
    // The number passed to each search is the index of the row then current. From row 2 the search
    // for ANN goes round to row 0; from row 0 the next match for example is row 1, although row 0
    // holds it too.
    file.LastRecipient();
    EXPECT_EQ(file.FindRecipient("ANN", 2), 0);
    EXPECT_EQ(file.GetCurrentEmailAddress().GetAddress(), "ann@example.org");
    EXPECT_EQ(file.FindRecipient("example", 0), 1) << "the search starts after the current row";
    EXPECT_EQ(file.FindRecipient("nobody", 1), -1);
    EXPECT_EQ(file.GetCurrentEmailAddress().GetAddress(), "bob@example.org");
    // An empty text finds nothing, though it could be said to stand in every row.
    EXPECT_EQ(file.FindRecipient("", 1), -1);
}

TEST_F(RecipientsFileTest, TheFilterKeepsItsLastValueUntilItsBoxIsUnticked)
{
    ASSERT_TRUE(Load("Email,Town\r\nann@example.org,Leeds\r\nbob@example.org,York\r\ncy@example.org,Leeds\r\n"));
    // Leeds fits the first and third of the three rows. The walk and the count text below both see
    // only those two.
    EXPECT_TRUE(file.ApplyFilter(true, "Town", "=", "Leeds"));
    EXPECT_EQ(Addresses(), (QStringList{"ann@example.org", "cy@example.org"}));
    EXPECT_EQ(file.CountText(), "Recipient Count: 2");
    EXPECT_TRUE(file.ApplyFilter(true, "Town", "=", ""));
    EXPECT_EQ(file.GetRecipientCount(), 2) << "clearing the value leaves the last filter in force";
    EXPECT_TRUE(file.ApplyFilter(false, "Town", "=", ""));
    EXPECT_EQ(file.GetRecipientCount(), 3) << "unticking the box shows every row, whatever the value";
}

TEST_F(RecipientsFileTest, ValidationNamesWhatIsWrongAndMayBeOverruled)
{
    const QString valid = "Email\r\nann@example.org\r\n";
    const struct {
        const char* name;
        const char* content;
        RecipientType type;
        const char* reason;
    } cases[] = {
        {"", "", RecipientType::Email, "You have not specified a file to retrieve addresses from."},
        {"empty.csv", "", RecipientType::Email, "The specified import file does not contain any data"},
        {"names.csv", "Name\r\nAnn\r\n", RecipientType::Email,
         "The column you have specified as the email column does not appear to contain valid email addresses."},
        {"phones.csv", "Mobile\r\n12\r\n", RecipientType::Sms,
         "The column you have specified as the cell phone number column does not appear to contain valid phone "
         "numbers."},
    };
    for (const auto& [name, content, type, reason] : cases) {
        file.SetRecipientType(type);
        // The case without a name stands for no file chosen, so nothing is loaded. For the others
        // the load's result is left unchecked, since the reason has to come from the validation
        // that follows.
        if (*name)
            file.Load({.FileName = WriteFile(name, content)});
        else
            file.SetFileName({});
        // The prompt is announced before the call that shows it. With true the validation states
        // the reason and refuses; with false it asks whether to go on, and the answer Yes makes
        // the same rows pass.
        prompts.Expect(reason);
        EXPECT_FALSE(file.ValidateRecipients(true)) << name;
        prompts.Expect(QString(reason) + "  Are you sure you want to continue?", Answer::Yes);
        EXPECT_TRUE(file.ValidateRecipients(false)) << name;
    }
    // The last case left the type at Sms; Load's default sets it back to Email, without which
    // these addresses would be checked as phone numbers.
    EXPECT_TRUE(Load(valid.toUtf8()));
    EXPECT_TRUE(file.ValidateRecipients(true));
    // The rows stay loaded and only the type changes. No prompt is announced, as a letter must
    // pass without one.
    file.SetRecipientType(RecipientType::Letter);
    EXPECT_TRUE(file.ValidateRecipients(true));
}

TEST_F(RecipientsFileTest, AMessageToTheRowsIsPersonalizedFromTheirColumns)
{
    // The recipient table has to be open before the build, which fills it and from which the
    // addresses and fields are read back.
    OpenNewRecipientTable();
    // The middle row has no address and gets no entry, but it still counts as a row: Bob's INDEX
    // is 3, not 2.
    ASSERT_TRUE(Load("Name,Email,Country_Code\r\nAnn Lee,ann@example.org,44\r\nnot mailed,,0\r\n"
                     "Bob Hill,bob@example.org,33\r\n"));
    ASSERT_TRUE(BuildRecipientList(TestSendingHost::Use(),
                                   FileRecipientBuild{.Rows = &file,
                                                      .Personalized = true,
                                                      .Tokens = {"%FirstName%", "%Country_Code%", "%Index%"}}));
    EXPECT_EQ(RecipientAddresses(), (QStringList{"ann@example.org", "bob@example.org"}));
    const auto fields = [this](const char* email) {
        return dm.SendListDB.QueryValue(Format("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='%s'", email))
            .AsString();
    };
    // The tokens lose their percent signs and are stored in capitals, with the underscore turned
    // into a blank, in the order they were given. FIRSTNAME comes from the Name column, as the
    // file has no column for first names.
    EXPECT_EQ(fields("ann@example.org"), "FIRSTNAME=Ann\r\nCOUNTRY CODE=44\r\nINDEX=1");
    EXPECT_EQ(fields("bob@example.org"), "FIRSTNAME=Bob\r\nCOUNTRY CODE=33\r\nINDEX=3");
}

}  // namespace
