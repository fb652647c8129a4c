// Files that an office suite wrote, of every kind that the import reads, imported into a list as the import wizard
// does it: through an import session, its guessed mapping and the multi-column import. Their accents, dates, leading
// zeros and empty cells arrive in the members table as the file holds them. A file that cannot be read is refused
// with its reason, by the wizard and by an unattended import, and the list stays as it was.

#include "exchange/import_engine.h"
#include "exchange/import_session.h"
#include "foundation/errors.h"
#include "members/custom_fields.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/jet_database.h"
#include "tests/support/test_exchange_host.h"

#include <QDateTime>

namespace {

QString Fixture(const QString& name)
{
    return SourcePath("tests/exchange/files/" + name);
}

/// A value of a member as the list holds it: a column of the members table, a date column as an ISO date, or
/// "custom:" and a custom field's name. The list holds line breaks as CR LF, whether a file ends its lines so or
/// with LF.
struct Expected {
    const char* Email;
    const char* Field;
    QString Value;
};

struct OfficeFile {
    const char* File;
    /// The regional settings of the user: the dates of a document's table are texts, which are read by them.
    const char* Locale;
    int Members;
    QList<Expected> Values;
    /// Columns that the guessed mapping leaves out, and where the user sends them.
    QList<std::pair<const char*, int>> Destinations = {};
};

void PrintTo(const OfficeFile& file, std::ostream* out)
{
    *out << file.File;
}

// The workbooks and spreadsheet: Email, First Name, Last Name, Birthday, ZIP, Notes, Active, Score, Joined; the
// birthdays are dates of the sheet, which no regional setting changes.
const QList<Expected> kSheetMembers = {
    {"jose@example.org", "FirstName", "José"},
    {"jose@example.org", "LastName", "Núñez  García"},
    {"yuki@example.org", "LastName", "山田"},
    {"anna@example.org", "ZIP", "00123"},
    {"jose@example.org", "ZIP", "04567"},
    {"anna@example.org", "Birthday", "1985-07-14"},
    {"jose@example.org", "Birthday", "1990-02-01"},
    {"anna@example.org", "Comments", ""},
    {"jose@example.org", "Comments", "Line one\r\nLine two"},
};
// The Word documents: Email, First Name, Last Name, City, Birthday, Customer No, Notes, the dates written day first.
const QList<Expected> kWordMembers = {
    {"ann@example.com", "LastName", "Müller-Lüdenscheidt"},
    {"ann@example.com", "City", "Zürich"},
    {"ivan@example.ru", "FirstName", "Иван"},
    {"li@example.cn", "City", "北京"},
    {"zoe@example.gr", "LastName", "Παπαδοπούλου"},
    {"ann@example.com", "Birthday", "1985-03-12"},
    {"max@example.de", "Birthday", "1970-12-31"},
    {"ivan@example.ru", "Birthday", ""},
    {"ann@example.com", "custom:Customer No", "00123"},
    {"zoe@example.gr", "custom:Customer No", "007"},
    {"li@example.cn", "custom:Customer No", ""},
    {"max@example.de", "Comments", ""},
};

const OfficeFile kOfficeFiles[] = {
    {"members.xls", "en_US", 4, kSheetMembers},
    {"members.xlsx", "en_US", 4, kSheetMembers},
    {"members.ods", "en_US", 4, kSheetMembers},
    // The document's table: Email, First Name, Birthday, ZIP, Notes.
    {"members.odt",
     "en_US",
     3,
     {{"ivan@example.org", "FirstName", "Иван Петров"},
      {"anna@example.org", "ZIP", "00123"},
      {"jose@example.org", "ZIP", "04567"},
      {"anna@example.org", "Birthday", "1985-07-14"},
      {"anna@example.org", "Comments", ""},
      {"jose@example.org", "Comments", "Two   spaces\r\nSecond line"}}},
    {"members.doc", "en_GB", 5, kWordMembers},
    {"members.docx", "en_GB", 5, kWordMembers},
    // Email, First Name, City, Joined, Member No, Company; the user makes the day of joining the insertion date.
    {"members.html",
     "en_GB",
     3,
     {{"zoe@example.com", "FirstName", "Zoë"},
      {"zoe@example.com", "City", "Kraków"},
      {"yuki@example.jp", "FirstName", "由紀"},
      {"ann@example.org", "City", "Saint-Étienne\r\nLoire"},
      {"zoe@example.com", "Company", "Smith <&> Sons"},
      {"zoe@example.com", "RecordDate", "2024-03-21"},
      {"ann@example.org", "RecordDate", "1999-12-01"},
      {"zoe@example.com", "custom:Member No", "00123"},
      {"yuki@example.jp", "custom:Member No", "00042"},
      {"ann@example.org", "custom:Member No", ""},
      {"ann@example.org", "FirstName", ""}},
     {{"Joined", kImportInsertionDate}}},
    // Written by the tests' own writer of Access databases, with columns of their own types.
    {"members.mdb",
     "en_US",
     3,
     {{"zoe@example.com", "FirstName", "Zoë"},
      {"zoe@example.com", "City", "Łódź"},
      {"yuki@example.jp", "LastName", "山本"},
      {"zoe@example.com", "Birthday", "1988-11-05"},
      {"yuki@example.jp", "Birthday", ""},
      {"zoe@example.com", "custom:Member No", "00123"},
      {"ann@example.org", "custom:Member No", ""},
      {"ann@example.org", "City", ""}}},
};

/// The Access database of the table above.
QByteArray MembersDatabase()
{
    JetTable members{.Name = "Members",
                     .Columns = {{"Email", JetType::Text, 100},
                                 {"First Name", JetType::Text, 30},
                                 {"Last Name", JetType::Text, 30},
                                 {"City", JetType::Text, 30},
                                 {"Birthday", JetType::DateTime},
                                 {"Member No", JetType::Text, 10}}};
    members.Rows = {{"zoe@example.com", "Zoë", "Wiśniewska", "Łódź", QDateTime(QDate(1988, 11, 5), QTime()), "00123"},
                    {"yuki@example.jp", "由紀", "山本", "東京", QVariant(), "00042"},
                    {"ann@example.org", "Ann", "Lee", QVariant(), QDateTime(QDate(1975, 1, 2), QTime()), QVariant()}};
    return JetDatabase({members});
}

class OfficeFilesImportTest : public ImportTest {
protected:
    OfficeFilesImportTest()
    {
        // Columns of these names go to the custom fields of the same names.
        CreateCustomField("Member No", CustomFieldType::Text, {});
        CreateCustomField("Customer No", CustomFieldType::Text, {});
    }
    ~OfficeFilesImportTest() override { QLocale::setDefault(m_locale); }

    QString Stored(const Expected& expected)
    {
        const QString field = QString::fromLatin1(expected.Field);
        if (field.startsWith("custom:"))
            return dm.DBQV
                .QueryValue(R"(SELECT c.Value FROM qvn_clnk c JOIN qvn_cust f ON f."Index" = c.FieldID
                               JOIN qvn_main m ON m."Index" = c.UserID WHERE m.Email = ? AND f.Name = ?)",
                            {expected.Email, field.mid(7)})
                .AsString();
        const Value value =
            dm.DBQV.QueryValue(QString(R"(SELECT "%1" FROM qvn_main WHERE Email = ?)").arg(field), {expected.Email});
        if (field == "Birthday" || field == "RecordDate")
            return value.IsNull() ? QString() : value.AsDateTime().Date().toString(Qt::ISODate);
        return value.AsString();
    }

    /// Everything that an import may change, one text a row.
    QStringList List()
    {
        QStringList rows;
        for (const char* table : {"qvn_main", "qvn_link", "qvn_clnk", "qvn_cust", "qvn_grps", "qvn_hist", "qvn_errs"})
            dm.DBQV.QueryRows(QString("SELECT * FROM %1 ORDER BY 1").arg(table), {}, [&](const QList<Value>& row) {
                QStringList fields{table};
                for (const Value& value : row)
                    fields << value.AsString();
                rows << fields.join('|');
            });
        return rows;
    }

    /// Opens the file in a session as the wizard does, on its first worksheet or table when it lists them.
    static void Open(ImportSession& session, const QString& file)
    {
        session.SetFileName(file, true);
        if (!NeedsTableName(session.Engine().SourceType()))
            return;
        try {
            session.TableName = session.Engine().TableNames().value(0);
        } catch (const EError&) {
            return;
        }
        session.Reload();
    }

private:
    const QLocale m_locale;
};

class OfficeFileImportTest : public OfficeFilesImportTest, public testing::WithParamInterface<OfficeFile> {};

TEST_P(OfficeFileImportTest, ItsMembersArriveAsTheFileHoldsThem)
{
    const OfficeFile& office = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(office.Locale)));
    const QString file =
        QString(office.File).endsWith(".mdb") ? WriteFile("members.mdb", MembersDatabase()) : Fixture(office.File);
    ImportSession session{TestExchangeHost::Use()};
    session.Silent = true;
    Open(session, file);
    ASSERT_TRUE(session.Loaded()) << office.File;
    ASSERT_TRUE(session.MultipleColumns());
    for (const auto& [column, code] : office.Destinations)
        for (int row = 0; row < session.Mapping().size(); ++row)
            if (session.Mapping()[row].Name == QLatin1String(column)) {
                ASSERT_TRUE(session.SetDestination(row, code)) << column;
            }
    session.Group = "News";
    ASSERT_TRUE(session.DoImport());

    EXPECT_EQ(MemberCount(), office.Members);
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {news}), office.Members);
    for (const Expected& expected : office.Values)
        EXPECT_EQ(Stored(expected), expected.Value) << expected.Email << " " << expected.Field;
}

INSTANTIATE_TEST_SUITE_P(Files, OfficeFileImportTest, testing::ValuesIn(kOfficeFiles));

TEST_F(OfficeFilesImportTest, AFileThatCannotBeReadIsRefusedWithItsReasonAndChangesNothing)
{
    // A list with members already, which no refused file may change.
    {
        ImportSession session{TestExchangeHost::Use()};
        session.Silent = true;
        Open(session, Fixture("members.html"));
        ASSERT_TRUE(session.DoImport());
    }
    ASSERT_EQ(MemberCount(), 3);
    const QStringList before = List();

    QByteArray wide = "<table><tr>";
    for (int column = 0; column < 2500; ++column)
        wide += "<td>Column " + QByteArray::number(column) + "</td>";
    wide += "</tr><tr><td>wide@example.org</td></tr></table>";
    const QByteArray database = MembersDatabase();
    // A workbook or a database whose sheets or tables cannot be listed offers none to choose, and the wizard says
    // that the file is invalid, and why.
    const auto invalid = [](const QString& reason) { return "Your import file is invalid.\r\n\r\n" + reason; };
    const char* unreadable = "An error was encountered analyzing your file: ";
    const struct {
        QString File;
        QString Reason;
    } cases[] = {
        // Damaged: cut off, or spoilt inside.
        {WriteFile("cut.xlsx", ReadFile(Fixture("members.xlsx")).left(2000)),
         invalid("The file " + Path("cut.xlsx") + " is damaged or is not an Excel workbook")},
        {WriteFile("cut.mdb", database.left(database.size() / 2)), invalid("The database holds no table.")},
        {Fixture("damaged.doc"), "An error was encountered analyzing your file: The file is damaged"},
        // Empty: a sheet without a cell, a page without a table, nothing at all.
        {Fixture("empty.xlsx"), "The specified worksheet of your Excel file does not contain any data"},
        {Fixture("empty.ods"), "The specified import file does not contain any data"},
        {WriteFile("nothing.xls", {}),
         invalid("The file " + Path("nothing.xls") + " is damaged or is not a workbook of the older kind (.xls)")},
        {WriteFile("nothing.html", "<html><body><p>No table here</p></body></html>"), unreadable},
        // Mislabelled: of another kind than its name says.
        {Fixture("workbook-named.doc"),
         "An error was encountered analyzing your file: The file is not a Word document"},
        {WriteFile("text.xlsx", "Email,First Name\r\nzoe@example.com,Zoë\r\n"),
         invalid("The file " + Path("text.xlsx") + " is damaged or is not an Excel workbook")},
        {WriteFile("page.mdb", ReadFile(Fixture("members.html"))),
         invalid("The file \"" + Path("page.mdb") + "\" is not an Access database")},
        // Huge: more columns than the import's table holds.
        {WriteFile("wide.html", wide),
         "An error was encountered analyzing your file: The file has 2500 columns; at most 1999 can be imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        // The wizard tells the reason when the user goes on from the file page.
        {
            ImportSession session{TestExchangeHost::Use()};
            Open(session, c.File);
            EXPECT_FALSE(session.Loaded());
            prompts.Expect(c.Reason);
            EXPECT_FALSE(session.ValidateFileStep());
        }
        // Unattended, nothing is imported either.
        EXPECT_FALSE(ImportMailingList(TestExchangeHost::Use(), TestExchangeWindows::Use(),
                                       {.FileName = c.File, .Silent = true}));
        EXPECT_EQ(List(), before);
    }
}

}  // namespace
