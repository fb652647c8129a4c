#include "exchange/import_engine.h"
#include "exchange/import_readers.h"
#include "exchange/import_session.h"
#include "exchange/member_export.h"
#include "exchange/paged_output.h"
#include "exchange/table_files.h"
#include "foundation/compound_file_reader.h"
#include "foundation/errors.h"
#include "foundation/last_error.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/workbook_reader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

// The result is a set of bits, so the order in which a test names the fields has no effect: a test
// that lists FullName before Email still gets the e-mail column first.
constexpr ExportFieldSet Fields(std::initializer_list<ExportField> fields)
{
    ExportFieldSet set = 0;
    for (const ExportField field : fields)
        set |= ExportFieldBit(field);
    return set;
}

/// A printer that keeps what the export gave it to draw.
class RecordingPrinter : public MemberListPrinter {
public:
    // Stands in for the paged output and lives as long as the export keeps it. Its constructor and
    // destructor switch Painting on and off, which lets the printer tell whether a document is
    // given up before or after its output is gone. It holds a reference, so the printer must
    // outlive it.
    struct Output : PagedOutput {
        RecordingPrinter& Printer;
        explicit Output(RecordingPrinter& printer) : Printer(printer) { Printer.Painting = true; }
        ~Output() override { Printer.Painting = false; }
        void BeginTable(const QStringList& captions) override { Printer.Captions = captions; }
        void AddRow(const QStringList& fields) override
        {
            // Compared before the row is kept, so FailAtRow = 1 lets one row through and throws on
            // the second. The default of -1 equals no size and never throws.
            if (Printer.FailAtRow == Printer.Rows.size())
                throw EError("The page cannot be drawn");
            Printer.Rows << fields;
        }
        void AddCard(const QStringList& lines) override { Printer.Cards << lines; }
        bool Finish() override { return true; }
    };

    QPagedPaintDevice* BeginDocument(const QString& title) override
    {
        Title = title;
        return &m_device;
    }
    bool EndDocument() override
    {
        Ended = true;
        return true;
    }
    // Painting is copied at this moment because it is false again by the time a test can look at
    // it.
    void AbortDocument() override
    {
        Aborted = true;
        AbortedWhilePainting = Painting;
    }
    std::unique_ptr<PagedOutput> MakeOutput(QPagedPaintDevice&, const PagedOutputOptions& options) override
    {
        Options = options;
        return std::make_unique<Output>(*this);
    }

    QString Title;
    PagedOutputOptions Options;
    QStringList Captions;
    QList<QStringList> Rows;
    QList<QStringList> Cards;
    // Number of rows to accept before AddRow throws; -1 for no failure.
    qsizetype FailAtRow = -1;
    bool Ended = false;
    bool Aborted = false;
    bool Painting = false;              ///< The paged output is there.
    bool AbortedWhilePainting = false;  ///< Before the paged output went, which would have sent its pages.

private:
    // Declared before the device, which is given its address, so that the buffer is built first
    // and destroyed last.
    QBuffer m_pages;  ///< Nothing is drawn: the recorded output takes everything.
    QPdfWriter m_device{&m_pages};
};

/// A printer that prints into a PDF file through the paged output.
class PdfPrinter : public MemberListPrinter {
public:
    explicit PdfPrinter(const QString& file) : m_pdf(file) { m_pdf.setPageSize(QPageSize(QPageSize::A5)); }
    QPagedPaintDevice* BeginDocument(const QString& title) override
    {
        m_pdf.setTitle(title);
        return &m_pdf;
    }
    bool EndDocument() override { return true; }

private:
    QPdfWriter m_pdf;
};

class MemberExportTest : public ImportTest {
protected:
    // Tests fill in just the fields that they need by name. Designated initialisers must follow
    // the order of declaration, so moving a field here means changing the tests that name it.
    struct Person {
        QString Email;
        QString FullName;
        QString FirstName;
        QString LastName;
        QString Title;
        QString Company;
        QString Address;
        QString City;
        QString State;
        QString Zip;
        QString Country;
        QString Phone;
        QString Mobile;
        QString Fax;
        QString Sex;
        QString Language;
        QString Notes;
        QString Birthday;  ///< yyyy-mm-dd
        QList<int> Groups;
        QList<std::pair<QString, QString>> Custom;
    };

    // Writes a member by SQL, past the program's own functions for adding members, so whatever
    // those would keep in step is set by hand here. Custom fields must exist before the call, as
    // they are looked up by name. Returns the new member's ID.
    int Add(const Person& p)
    {
        // The 21 values stand in the order of the columns in the statement below; Notes goes into
        // the Comments column. The last two are derived from Groups: {news, club} gives a
        // membership count of 2 and club as the group joined last, and no groups give 0 and 0.
        const QList<Value> values = {p.Email,
                                     p.FullName,
                                     p.FirstName,
                                     p.LastName,
                                     p.Title,
                                     p.Company,
                                     p.Address,
                                     p.City,
                                     p.State,
                                     p.Zip,
                                     p.Country,
                                     p.Phone,
                                     p.Mobile,
                                     p.Fax,
                                     p.Sex,
                                     p.Language,
                                     p.Notes,
                                     p.Birthday,
                                     Value(kTestTime),
                                     static_cast<int>(p.Groups.size()),
                                     p.Groups.isEmpty() ? 0 : p.Groups.last()};
        dm.DBQV.Execute(R"(INSERT INTO qvn_main (Email, FullName, FirstName, LastName, Title, Company, Address, City,
                           State, ZIP, Country, Phone, Mobile, Fax, Sex, Language, Comments, Birthday, RecordDate,
                           GroupMembership, LastGroupJoined) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,
                           ?, ?, ?, ?, ?))",
                        values);
        // The ID is read back as the highest Index, which holds as long as new rows are numbered
        // upwards.
        const int id = static_cast<int>(dm.DBQV.QueryValue("SELECT max(\"Index\") FROM qvn_main").AsInteger());
        for (const int group : p.Groups)
            dm.DBQV.Execute("INSERT INTO qvn_link (UserID, GroupID) VALUES (?, ?)", {id, group});
        // The values go in by the order of the list, which the test of HTML cards relies on.
        for (const auto& [name, value] : p.Custom)
            dm.DBQV.Execute("INSERT INTO qvn_clnk (UserID, FieldID, Value) VALUES (?, ?, ?)",
                            {id, GetCustomFieldID(name, false, false, false), value});
        return id;
    }

    /// The lines of a text file, after its byte order mark.
    QStringList Lines(const QString& file)
    {
        QByteArray bytes = ReadFile(file);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << file;
        bytes.remove(0, 3);
        // Splitting at the full line end alone keeps a bare line feed inside its line, where a
        // comparison will show it. The empty piece after the last line end is dropped, and so is
        // any blank line, so blank lines go unnoticed here.
        return QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts);
    }

    /// The page's lines between its body tags.
    QStringList Body(const QString& file)
    {
        const QString page = QString::fromUtf8(ReadFile(file));
        // The 8 is the length of the tag and its line end: six characters for <BODY> and two for
        // the carriage return and line feed.
        const qsizetype start = page.indexOf("<BODY>\r\n") + 8;
        return page.mid(start, page.indexOf("</BODY>") - start).split("\r\n", Qt::SkipEmptyParts);
    }

    /// Ann in News and Club, Bob in News, Cy in no group.
    void AddThree()
    {
        club = NewGroup("Club");
        ann = Add({.Email = "ann@example.org",
                   .FullName = "Ann \"Nan\" Lee",
                   .Address = "1 High St\r\nFlat 2",
                   .City = "Lyon",
                   .Groups = {news, club}});
        bob = Add({.Email = "bob@example.org", .FullName = "Lee, Bob", .City = "Metz", .Groups = {news}});
        cy = Add({.Email = "cy@example.org", .FullName = "\"Cy\" Ray", .City = "Lyon"});
    }

    int club = -1, ann = -1, bob = -1, cy = -1;
};

TEST_F(MemberExportTest, DelimitedTextQuotesByTheFieldsAndTheDelimiter)
{
    AddThree();
    const ExportFieldSet both = Fields({ExportField::Email, ExportField::FullName});
    // With tabs or semicolons a value is quoted only when it needs it. Ann's inner quotes do not
    // need it, but Cy's leading quote would be read as the start of a quoted value. Doubling the
    // quotes of "Cy" Ray gives ""Cy"" Ray, and the outer pair makes it """Cy"" Ray". An empty
    // delimiter means a comma, and both "Tab" and "t" mean the tab.
    const struct {
        const char* file;
        ExportFieldSet fields;
        const char* delimiter;
        QStringList lines;
    } cases[] = {
        // One field: only a value that would break the line is quoted.
        {"names.csv",
         Fields({ExportField::FullName}),
         ",",
         {"Full Name", R"(Ann "Nan" Lee)", R"("Lee, Bob")", R"("""Cy"" Ray")"}},
        // Several fields with commas: every value quoted, a quote inside doubled.
        {"both.csv",
         both,
         ",",
         {R"("E-mail","Full Name")", R"("ann@example.org","Ann ""Nan"" Lee")", R"("bob@example.org","Lee, Bob")",
          R"("cy@example.org","""Cy"" Ray")"}},
        {"both.txt",
         both,
         "",
         {R"("E-mail","Full Name")", R"("ann@example.org","Ann ""Nan"" Lee")", R"("bob@example.org","Lee, Bob")",
          R"("cy@example.org","""Cy"" Ray")"}},
        {"tab.txt",
         both,
         "Tab",
         {"E-mail\tFull Name", "ann@example.org\tAnn \"Nan\" Lee", "bob@example.org\tLee, Bob",
          "cy@example.org\t\"\"\"Cy\"\" Ray\""}},
        {"t.txt",
         both,
         "t",
         {"E-mail\tFull Name", "ann@example.org\tAnn \"Nan\" Lee", "bob@example.org\tLee, Bob",
          "cy@example.org\t\"\"\"Cy\"\" Ray\""}},
        {"semicolon.txt",
         both,
         ";",
         {"E-mail;Full Name", "ann@example.org;Ann \"Nan\" Lee", "bob@example.org;Lee, Bob",
          "cy@example.org;\"\"\"Cy\"\" Ray\""}},
        // The lines of an address stand in one cell.
        {"address.csv",
         Fields({ExportField::Email, ExportField::Address}),
         ",",
         {R"("E-mail","Address")", R"("ann@example.org","1 High St|Flat 2")", R"("bob@example.org","")",
          R"("cy@example.org","")"}},
        {"address.txt",
         Fields({ExportField::Email, ExportField::Address}),
         "Tab",
         {"E-mail\tAddress", "ann@example.org\t1 High St|Flat 2", "bob@example.org\t", "cy@example.org\t"}},
    };
    for (const auto& c : cases) {
        const QString file = Path(c.file);
        ASSERT_TRUE(ExportMemberList({.FileName = file, .FieldSet = c.fields, .Delimiter = c.delimiter})) << c.file;
        EXPECT_EQ(Lines(file), c.lines) << c.file << " " << c.delimiter;
    }

    // A member without a join date has an empty cell, not the zero day.
    dm.DBQV.Execute("UPDATE qvn_main SET RecordDate = NULL WHERE \"Index\" = ?", {cy});
    const QString joined = Path("joined.txt");
    ASSERT_TRUE(ExportMemberList({.FileName = joined,
                                  .FieldSet = Fields({ExportField::Email, ExportField::InsertionDate}),
                                  .Delimiter = "Tab"}));
    const QStringList lines = Lines(joined);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "cy@example.org\t");
    EXPECT_NE(lines[1], "ann@example.org\t");
}

TEST_F(MemberExportTest, EveryFieldHasItsColumnInOrderAndTheCustomFieldsFollowByName)
{
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    CreateCustomField("Allergies", CustomFieldType::Text, {});
    CreateCustomField("Old", CustomFieldType::Text, {});
    // The field is only marked as deleted and Ann still has a value for it below, yet neither its
    // name nor "gone" may appear in the export.
    dm.DBQV.Execute("UPDATE qvn_cust SET Deleted = 1 WHERE Name = 'Old'");
    const int id = Add({.Email = "ann@example.org",
                        .FullName = "Ann Lee",
                        .FirstName = "Ann",
                        .LastName = "Lee",
                        .Title = "Dr.",
                        .Company = "Lee & Co",
                        .Address = "1 High St\nFlat 2",
                        .City = "Lyon",
                        .State = "Rhone",
                        .Zip = "69001",
                        .Country = "France",
                        .Phone = "+33 4 1",
                        .Mobile = " 06 12 ",
                        .Fax = "+33 4 2",
                        .Sex = "F",
                        .Language = "fr",
                        .Notes = "Met at the fair\r\nLikes walks",
                        .Birthday = "1990-05-17",
                        .Groups = {news},
                        .Custom = {{"Shoe size", "38"}, {"Old", "gone"}}});
    const QString file = Path("all.csv");
    // Without a field set, every field is exported. Cards has no effect on the layout of a
    // delimited file: it still has one line for each member.
    ASSERT_TRUE(ExportMemberList({.FileName = file, .Cards = true}));
    const QStringList lines = Lines(file);
    ASSERT_EQ(lines.size(), 2);
    // Allergies comes before Shoe size although it was created later, as the custom fields are
    // sorted by name.
    EXPECT_EQ(lines[0], R"("Member ID","E-mail","Group","Full Name","Title","First Name","Last Name","Company",)"
                        R"("Address","City","State","ZIP","Country","Phone","Mobile Phone","Fax","Birthday","Sex",)"
                        R"("Language","Insertion Date","Notes","Allergies","Shoe size")");
    // The expected dates are formatted with DateTimeText instead of being written out, so that the
    // test follows whatever date format is in force.
    const QString birthday = DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(1990, 5, 17), false);
    const QString inserted = DateTimeText(DateTextKind::ShortDateTime, 0, u" ", kTestTime, true);
    // Stored codes appear as words, F as Female and fr as French, the spaces around the mobile
    // number are gone, and line breaks became bars. The unfilled Allergies field keeps its place
    // as an empty cell. The first arg call fills %1 with the ID, the second fills %2 and %3 with
    // the two dates.
    EXPECT_EQ(lines[1], QString(R"("UID%1","ann@example.org","News","Ann Lee","Dr.","Ann","Lee","Lee & Co",)"
                                R"("1 High St|Flat 2","Lyon","Rhone","69001","France","+33 4 1","06 12","+33 4 2",)"
                                R"("%2","Female","French","%3","Met at the fair|Likes walks","","38")")
                            .arg(id)
                            .arg(birthday, inserted));
}

TEST_F(MemberExportTest, HtmlTablesAndCardsEscapeWhatMembersTyped)
{
    CreateCustomField("<i>Size</i>", CustomFieldType::Text, {});
    CreateCustomField("Width", CustomFieldType::Text, {});
    // The table's columns go by the fields' names, a card's lines by the order in which the values came.
    Add({.Email = "ann@example.org",
         .FullName = "Ann <b>Lee</b> & Co",
         .Groups = {news},
         .Custom = {{"Width", "9"}, {"<i>Size</i>", "<38>"}}});
    Add({.Email = "bob@example.org", .FullName = "Bob"});
    // The all-custom-fields bit stands for both fields created above, so the table gets four
    // columns.
    const ExportFieldSet fields = Fields({ExportField::FullName, ExportField::Email, ExportField::AllCustomFields});

    // The same in the order of IDs, and in another order, whose values come by a join.
    for (const char* order : {"", "ByEmail"}) {
        // Ann comes before Bob both by ID and by address, so one expected text serves for both
        // orders and any difference is due to how the values were fetched.
        dm.tblMain.SetIndexName(order);
        const QString table = Path("table.html");
        ASSERT_TRUE(ExportMemberList({.FileName = table, .Title = "Members & Friends", .FieldSet = fields}));
        // An empty cell is written as a non-breaking space, as in Bob's two custom columns. The
        // title and the captions are escaped as well as the values, since a custom field's name is
        // typed by a user too.
        EXPECT_EQ(Body(table),
                  QStringList({"<H2>Members &amp; Friends</H2>",
                               R"(<TABLE Border="1" CellPadding="2" BorderColor="#C0C0C0">)", "<TR>",
                               "<TD><B>E-mail</B></TD><TD><B>Full Name</B></TD><TD><B>&lt;i&gt;Size&lt;/i&gt;</B></TD>"
                               "<TD><B>Width</B></TD>",
                               "</TR>", "<TR>",
                               "<TD>ann@example.org</TD><TD>Ann &lt;b&gt;Lee&lt;/b&gt; &amp; Co</TD><TD>&lt;38&gt;</TD>"
                               "<TD>9</TD>",
                               "</TR>", "<TR>", "<TD>bob@example.org</TD><TD>Bob</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>",
                               "</TR>", "</TABLE>"}))
            << order;
        const QString page = QString::fromUtf8(ReadFile(table));
        EXPECT_TRUE(page.startsWith("<HTML>\r\n<HEAD>\r\n")) << page;
        EXPECT_TRUE(page.contains("<TITLE>Members &amp; Friends</TITLE>\r\n<STYLE")) << "the shipped style sheet";
        EXPECT_TRUE(page.endsWith("</BODY></HTML>\r\n"));

        const QString cards = Path("cards.htm");
        ASSERT_TRUE(ExportMemberList({.FileName = cards, .Title = "Members", .FieldSet = fields, .Cards = true}));
        // A card leaves out what a member does not have, so Bob's has no lines for the custom
        // fields. The rule after each card also closes the last one.
        EXPECT_EQ(Body(cards),
                  QStringList({"<H2>Members</H2><BR>", "<HR>", "<B>Ann &lt;b&gt;Lee&lt;/b&gt; &amp; Co</B><BR>",
                               "Email: ann@example.org<BR>", "Width: 9<BR>", "&lt;i&gt;Size&lt;/i&gt;: &lt;38&gt;<BR>",
                               "<HR>", "<B>Bob</B><BR>", "Email: bob@example.org<BR>", "<HR>"}))
            << order;
    }
}

TEST_F(MemberExportTest, TheContactCardShowsTheCurrentMemberInBlocks)
{
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    const int id = Add({.Email = "ann@example.org",
                        .FirstName = "Ann",
                        .LastName = "Lee",
                        .Title = "Dr.",
                        .Company = "Lee <Ltd>",
                        .Address = "1 High St\r\n\r\nFlat 2",
                        .City = "Portland",
                        .State = "OR",
                        .Zip = "97201",
                        .Phone = "555 1",
                        .Sex = "F",
                        .Notes = "Met at the <i>fair</i>\r\nLikes walks",
                        .Groups = {news},
                        .Custom = {{"Shoe size", "38"}}});
    // Add wrote past this table, so it has to be refreshed before the new row can be found. FindId
    // then makes Ann the current member, whose card is asked for below.
    dm.tblMain.Refresh();
    ASSERT_TRUE(dm.tblMain.FindId(id));
    const QString html = GetCurrentMemberCardHtml();
    EXPECT_TRUE(html.contains("<TITLE>Contact Card</TITLE>"));
    // This page ends its lines with a bare line feed, so the tag and its line end are 7
    // characters, not 8 as in the exported files.
    const qsizetype start = html.indexOf("<BODY>\n") + 7;
    // No full name was given, so the heading is put together from title, first and last name. The
    // blank line inside the address disappears, the state and ZIP code share a line, and each line
    // of the notes gets its own break.
    EXPECT_EQ(html.mid(start, html.indexOf("</BODY>") - start).split('\n', Qt::SkipEmptyParts),
              QStringList({"<B>Dr. Ann Lee</B><BR>", "Lee &lt;Ltd&gt;<BR>", "1 High St<BR>", "Flat 2<BR>",
                           "Portland<BR>", "OR 97201<BR>", "Email: ann@example.org<BR>", "Phone: 555 1<BR>",
                           "Gender: Female<BR>", "Notes: Met at the &lt;i&gt;fair&lt;/i&gt;<BR>", "Likes walks<BR>",
                           QString("Member ID: UID%1<BR>").arg(id), "Membership: News<BR>",
                           "Date: " + DateTimeText(DateTextKind::ShortDateTime, 0, u" ", kTestTime, true) + "<BR>",
                           "Shoe size: 38<BR>"}));
}

TEST_F(MemberExportTest, TheBackupWritesItsHeadingOnlyBeforeTheFirstMemberThatItWrites)
{
    club = NewGroup("Club");
    Add({.Email = "sales@vendor.example.com", .Groups = {news}});
    Add({.Email = "help@vendor.example.com", .Groups = {club}});
    // An address for which this hook answers true is left out of the export, though the member
    // still counts as being on the list.
    TestFoundationHost::Use().RestrictedAddress = [](const QString& address) {
        return address.endsWith("@vendor.example.com");
    };
    // ShowErrors is off, so a failure raises no prompt and leaves its reason in LastErrorText.
    const auto backup = [&](const QString& name, const QString& group) {
        return ExportMemberList({.FileName = Path(name),
                                 .GroupFilter = group,
                                 .ShowErrors = false,
                                 .Backup = true,
                                 .Cards = true,
                                 .Delimiter = ","});
    };

    // Everybody is of the excluded domain: an empty file, and that is a backup.
    ASSERT_TRUE(backup("excluded.csv", {}));
    // Nothing but the three bytes of the byte order mark: no heading is written, and the backup
    // still reports success.
    EXPECT_EQ(ReadFile(Path("excluded.csv")), "\xEF\xBB\xBF");
    EXPECT_TRUE(progress.Messages.contains("Backing up record for sales@vendor.example.com"))
        << progress.Messages.join(", ");

    // A group without a member that may be written gives the heading alone.
    Add({.Email = "ann@example.org", .Groups = {news}});
    // Ann may be written but is in News only, and the one member of Club is excluded, so the
    // heading has no row below it. Writing "club" here and "NEWS" below shows that the case of a
    // group's name does not matter.
    ASSERT_TRUE(backup("club.csv", "club"));
    ASSERT_EQ(Lines(Path("club.csv")).size(), 1);
    EXPECT_TRUE(Lines(Path("club.csv"))[0].startsWith(R"("Member ID","E-mail",)"));
    ASSERT_TRUE(backup("news.csv", "NEWS"));
    const QStringList news = Lines(Path("news.csv"));
    ASSERT_EQ(news.size(), 2);
    EXPECT_TRUE(news[1].contains(R"(,"ann@example.org","News",)")) << news[1];

    // A list without members is no backup.
    dm.DBQV.Execute("DELETE FROM qvn_main");
    // Unlike a list whose members are all excluded, a list with no members fails, and no file is
    // created. The reason names the group when one was asked for. With errors shown, the same case
    // raises a prompt instead.
    EXPECT_FALSE(backup("none.csv", {}));
    EXPECT_EQ(LastErrorText(), "No recipients to export");
    EXPECT_FALSE(backup("none.csv", "Club"));
    EXPECT_EQ(LastErrorText(), "No recipients in group: Club");
    EXPECT_FALSE(QFileInfo::exists(Path("none.csv")));
    prompts.Expect("There are no members to export.");
    EXPECT_FALSE(ExportMemberList({.FileName = Path("none.csv")}));
}

TEST_F(MemberExportTest, DisplayedMembersKeepTheWindowsFilterAndOrderAndAllMeansAll)
{
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    AddThree();
    dm.DBQV.Execute("INSERT INTO qvn_clnk (UserID, FieldID, Value) VALUES (?, ?, '38'), (?, ?, '41')",
                    {ann, GetCustomFieldID("Shoe size", false, false, false), cy,
                     GetCustomFieldID("Shoe size", false, false, false)});
    // The window shows the members of Lyon by address, the one that was Ann's now last.
    dm.DBQV.Execute("UPDATE qvn_main SET Email = 'zoe@example.org' WHERE \"Index\" = ?", {ann});
    Table& members = dm.tblMain;
    members.SetIndexName("ByEmail");
    // Only the filter hides Bob, who lives in Metz. A case that lists him therefore proves that
    // the export went past the window's filter.
    members.SetFilter("City = 'Lyon'");
    members.SetFiltered(true);
    members.Refresh();
    const ExportFieldSet fields =
        Fields({ExportField::Email, ExportField::GroupMembership, ExportField::AllCustomFields});
    // All the cases come out by address, the window's order, also when the filter is not applied.
    // A member's groups are joined by commas and sorted by name: Ann was put into News first, yet
    // the cell reads "Club,News".
    const struct {
        bool displayed;
        QString group;
        QStringList selection;
        QStringList lines;
    } cases[] = {
        {true, {}, {}, {"E-mail;Group;Shoe size", "cy@example.org;;41", "zoe@example.org;Club,News;38"}},
        {false,
         {},
         {},
         {"E-mail;Group;Shoe size", "bob@example.org;News;", "cy@example.org;;41", "zoe@example.org;Club,News;38"}},
        // A group export takes the whole list; a selection holds displayed members.
        {true, "News", {}, {"E-mail;Group;Shoe size", "bob@example.org;News;", "zoe@example.org;Club,News;38"}},
        {true, {}, {QString::number(ann)}, {"E-mail;Group;Shoe size", "zoe@example.org;Club,News;38"}},
    };
    for (const auto& c : cases) {
        // Progress messages are limited by time. Moving the clock on before each export lets each
        // one report once, for the first member that it visits.
        clock.Advance(std::chrono::seconds(2));
        const QString file = Path("members.txt");
        ASSERT_TRUE(ExportMemberList({.FileName = file,
                                      .DisplayedOnly = c.displayed,
                                      .GroupFilter = c.group,
                                      .FieldSet = fields,
                                      .Delimiter = ";",
                                      .SelectedIds = c.selection}));
        EXPECT_EQ(Lines(file), c.lines) << c.displayed << " " << c.group;
    }
    // One message for each of the four cases. The last two say "Checking" because a group or a
    // selection may still rule the visited member out: Cy is reported in the selection case
    // although only Ann was selected.
    EXPECT_EQ(progress.Messages,
              QStringList({"Exporting record for cy@example.org", "Exporting record for bob@example.org",
                           "Checking record for bob@example.org", "Checking record for cy@example.org"}));
    // The export has to give the table back as it found it, with the filter on and the two members
    // from Lyon showing.
    EXPECT_TRUE(members.Filtered());
    EXPECT_EQ(members.Filter(), "City = 'Lyon'");
    EXPECT_EQ(members.RecordCount(), 2);
}

TEST_F(MemberExportTest, AnErrorAmongTheMembersIsReportedAndLeavesNoFileBehind)
{
    AddThree();
    // Bob is the second member, so Ann has already been handled when the error comes and the
    // export has to clear away a file that it had begun.
    TestFoundationHost::Use().RestrictedAddress = [](const QString& address) {
        if (address.startsWith("bob@"))
            throw EError("The domain list cannot be read");
        return false;
    };
    const QString fresh = Path("fresh.csv");
    const QString old = WriteFile("old.html", "the last export");
    prompts.Expect(QString("An error was encountered exporting your mailing list to the file, %1.  Check that you "
                           "have sufficient disk space and try again.")
                       .arg(fresh));
    EXPECT_FALSE(ExportMemberList({.FileName = fresh}));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // With ShowErrors off no second prompt is expected; only the last error tells of the failure.
    EXPECT_FALSE(ExportMemberList({.FileName = old, .ShowErrors = false, .Cards = true}));
    EXPECT_EQ(LastErrorText(), "Error encountered exporting your mailing list");
    EXPECT_EQ(ReadFile(old), "the last export") << "the earlier file stays as it was";
    // The one file that remains is old.html. A leftover temporary file with one of these two
    // endings would raise the count.
    EXPECT_EQ(QDir(Path()).entryList({"*.csv", "*.html"}, QDir::Files).size(), 1) << "no temporary file stays";

    // A file that cannot be opened is named before anything is read.
    const QString missing = Path("no/such/folder/list.csv");
    prompts.Expect(QString("An error was encountered writing your mailing list to the file, %1.  Check that the "
                           "folder exists and try again.")
                       .arg(missing));
    EXPECT_FALSE(ExportMemberList({.FileName = missing}));
    EXPECT_FALSE(ExportMemberList({.FileName = missing, .ShowErrors = false}));
    EXPECT_EQ(LastErrorText(), "Error encountered exporting your mailing list");
}

TEST_F(MemberExportTest, ACancelStopsTheExportAndStaysSetForTheCaller)
{
    AddThree();
    // Cancels on the first progress update, while the first of the members is being exported.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    const QString file = Path("members.csv");
    EXPECT_FALSE(ExportMemberList({.FileName = file}));
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_FALSE(QFileInfo::exists(file));
    // Without this step the second export would come too soon after the first for a progress
    // update, and nothing would cancel it.
    clock.Advance(std::chrono::seconds(2));
    EXPECT_FALSE(ExportMemberList({.FileName = Path("members.xlsx")}));
    EXPECT_TRUE(ProcessingCancelled());
    EXPECT_FALSE(QFileInfo::exists(Path("members.xlsx")));
    // A print is given up before its painting ends, which would send the pages drawn so far.
    int updates = 0;
    // The clock moves on inside each update so that the next member is reported too. The flag is
    // set on the third update only, when two cards have already been drawn.
    progress.OnUpdate = [&] {
        clock.Advance(std::chrono::seconds(2));
        SetProcessingCancelled(++updates == 3);
    };
    RecordingPrinter printer;
    clock.Advance(std::chrono::seconds(2));
    EXPECT_FALSE(ExportMemberList({.Printer = &printer, .Cards = true}));
    EXPECT_EQ(printer.Cards.size(), 2);
    EXPECT_TRUE(printer.AbortedWhilePainting);
    EXPECT_FALSE(printer.Ended);

    progress.OnUpdate = nullptr;
    // The cancel of the print does not carry over: this export runs to its end and leaves the flag
    // cleared.
    EXPECT_TRUE(ExportMemberList({.FileName = file}));
    EXPECT_FALSE(ProcessingCancelled());
}

TEST_F(MemberExportTest, LongExportsBeepAtTheEndWhenTheUserWantsIt)
{
    Instance<TDatabaseSettings>().BeepOnCompletingSlowOperation = true;
    // 101 members are the smallest list that beeps. After one is deleted, the second export has
    // exactly 100 and the count of beeps stays at 1.
    for (int i = 0; i < 101; ++i)
        Add({.Email = QString("m%1@example.org").arg(i)});
    ASSERT_TRUE(ExportMemberList({.FileName = Path("a.csv")}));
    EXPECT_EQ(prompts.Beeps, 1);
    dm.DBQV.Execute("DELETE FROM qvn_main WHERE Email = 'm0@example.org'");
    ASSERT_TRUE(ExportMemberList({.FileName = Path("b.csv")}));
    EXPECT_EQ(prompts.Beeps, 1) << "a hundred members are no long export";
}

TEST_F(MemberExportTest, PrintingDrawsTheTableOrTheCards)
{
    AddThree();
    const ExportFieldSet fields = Fields({ExportField::Email, ExportField::City});

    RecordingPrinter table;
    ASSERT_TRUE(
        ExportMemberList({.Title = "Members", .Printer = &table, .FieldSet = fields, .Delimiter = "\t", .Indent = 2}));
    EXPECT_EQ(table.Title, "Members");
    EXPECT_EQ(table.Options.Title, "Members");
    EXPECT_EQ(table.Options.Indent, 2);
    // The captions go to BeginTable and are not part of the rows, so the rows below hold members
    // only.
    EXPECT_EQ(table.Captions, QStringList({"E-mail", "City"}));
    EXPECT_EQ(table.Rows, QList<QStringList>(
                              {{"ann@example.org", "Lyon"}, {"bob@example.org", "Metz"}, {"cy@example.org", "Lyon"}}));
    EXPECT_TRUE(table.Ended);
    EXPECT_TRUE(progress.Messages.contains("Printing record for ann@example.org")) << progress.Messages.join(", ");

    RecordingPrinter cards;
    ASSERT_TRUE(ExportMemberList({.Title = "Members", .Printer = &cards, .FieldSet = fields, .Cards = true}));
    EXPECT_EQ(cards.Options.Title, "") << "the cards carry the heading themselves";
    // The heading is a card of its own at the front, and the lines still carry their markup here;
    // the paged output is what has to interpret it.
    EXPECT_EQ(cards.Cards, QList<QStringList>({{"<H2>Members</H2>", "<HR>"},
                                               {"<B>ann@example.org</B>", "Lyon", "Email: ann@example.org", "<HR>"},
                                               {"<B>bob@example.org</B>", "Metz", "Email: bob@example.org", "<HR>"},
                                               {"<B>cy@example.org</B>", "Lyon", "Email: cy@example.org", "<HR>"}}))
        << "without the name's fields, the address names the card";

    RecordingPrinter failing;
    // The first row is accepted and the second throws. The document must then be aborted while the
    // output still exists, and EndDocument must not be called.
    failing.FailAtRow = 1;
    prompts.Expect("An error was encountered printing your mailing list");
    EXPECT_FALSE(ExportMemberList({.Printer = &failing, .FieldSet = fields}));
    EXPECT_TRUE(failing.AbortedWhilePainting);
    EXPECT_FALSE(failing.Ended);

    EXPECT_THROW(ExportMemberList({.FieldSet = fields}), EError) << "no printer: Incompatible backup format";
}

TEST_F(MemberExportTest, PrintedPagesAndPdfFilesShowTheMembers)
{
    AddThree();
    const ExportFieldSet fields = Fields({ExportField::Email, ExportField::FullName, ExportField::City});
    // Joins the text of all the pages, so a word is found on whichever page it was drawn.
    const auto text = [](const QList<PdfPage>& pages) {
        QStringList words;
        for (const PdfPage& page : pages)
            words << page.Text();
        return words.join(' ');
    };
    {
        // The scope ends the printer, and with it the PDF file, before the file is read.
        PdfPrinter printer(Path("table.pdf"));
        ASSERT_TRUE(ExportMemberList({.Title = "Club members", .Printer = &printer, .FieldSet = fields}));
    }
    const QString table = text(ReadPdf(Path("table.pdf")));
    for (const char* word : {"Club members", "E-mail", "Full Name", "ann@example.org", "Lee, Bob", "Metz"})
        EXPECT_TRUE(table.contains(word)) << word << " in " << table;
    {
        PdfPrinter printer(Path("cards.pdf"));
        ASSERT_TRUE(
            ExportMemberList({.Title = "Club members", .Printer = &printer, .FieldSet = fields, .Cards = true}));
    }
    const QString cards = text(ReadPdf(Path("cards.pdf")));
    for (const char* word : {"Club members", R"(Ann "Nan" Lee)", "Email: bob@example.org", "Lyon"})
        EXPECT_TRUE(cards.contains(word)) << word << " in " << cards;
    // The cards reach the paged output with tags such as <B> in their lines. Finding one in the
    // page's text would mean that it was drawn as it stands and not turned into bold type.
    EXPECT_FALSE(cards.contains("<B>")) << cards;

    // Here there is no printer: the ending of the file name alone selects the PDF format.
    ASSERT_TRUE(ExportMemberList({.FileName = Path("members.pdf"), .FieldSet = fields}));
    const QString file = text(ReadPdf(Path("members.pdf")));
    for (const char* word : {"E-mail", "Full Name", "City", "cy@example.org", R"("Cy" Ray)"})
        EXPECT_TRUE(file.contains(word)) << word << " in " << file;
}

TEST_F(MemberExportTest, XmlHasNoTitleRecordAndWritesDatesInItsFixedForm)
{
    Add({.Email = "ann@example.org", .Birthday = "1990-05-07"});
    const QString file = Path("members.xml");
    ASSERT_TRUE(ExportMemberList(
        {.FileName = file,
         .FieldSet = Fields({ExportField::Email, ExportField::Birthday, ExportField::InsertionDate})}));
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    QList<QStringList> records;
    // Each PARAMS or RECORD element begins a new list, and each ROW inside it adds its text. This
    // relies on a ROW never coming before the first of those elements, as last() needs a list to
    // add to. A parse error also ends the loop, which is why hasError is checked afterwards.
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement() && (reader.name() == u"RECORD" || reader.name() == u"PARAMS"))
            records.append({reader.name().toString()});
        else if (reader.isStartElement() && reader.name() == u"ROW")
            records.last() << reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString();
    // The captions come as PARAMS and not as a RECORD. A plain date is written as 19900507, while
    // a date with a time adds a T and the time down to milliseconds: 103000000 is 10:30:00.000.
    EXPECT_EQ(records, QList<QStringList>({{"PARAMS", "E-mail", "Birthday", "Insertion Date"},
                                           {"RECORD", "ann@example.org", "19900507", "20250312T103000000"}}));
}

TEST_F(MemberExportTest, AWorkbookShowsTheStoredValuesInTheirReadableForm)
{
    AddThree();
    dm.DBQV.Execute("UPDATE qvn_main SET Sex = 'F', Language = 'de', Birthday = '1990-05-07' WHERE \"Index\" = ?",
                    {ann});
    TestFoundationHost::Use().RestrictedAddress = [](const QString& address) { return address.startsWith("cy@"); };
    // An older file stands in the way on purpose: the export has to replace it, and its text would
    // not be readable as a workbook.
    const QString file = WriteFile("members.xlsx", "an older export");
    const ExportFieldSet fields =
        Fields({ExportField::MemberId, ExportField::Email, ExportField::GroupMembership, ExportField::Address,
                ExportField::Birthday, ExportField::Sex, ExportField::Language});
    ASSERT_TRUE(ExportMemberList({.FileName = file, .FieldSet = fields}));
    const QList<WorkbookSheet> sheets = ReadWorkbook(file);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].Name, "Export");
    // Unlike in delimited text, the ID has no "UID" before it and the address keeps its line break
    // as a line feed. The birthday 1990-05-07 shows as 7/5/1990, with the day first. Bob's row
    // ends after his group because the cells behind it are empty, and Cy is excluded by the hook.
    EXPECT_EQ(sheets[0].Rows,
              QList<QStringList>({{"Member ID", "E-mail", "Group", "Address", "Birthday", "Sex", "Language"},
                                  {QString::number(ann), "ann@example.org", "Club,News", "1 High St\nFlat 2",
                                   "7/5/1990", "Female", "German"},
                                  {QString::number(bob), "bob@example.org", "News"}}));

    // No library here writes Access databases: the reason is told like any failure of a writer.
    const QString access = Path("members.mdb");
    prompts.Expect(QString("An error was encountered exporting your mailing list to the file, %1.").arg(access));
    // Both ways of reporting are tried: first the prompt, then the last error, which also carries
    // the writer's own reason. Neither may leave a file.
    EXPECT_FALSE(ExportMemberList({.FileName = access}));
    EXPECT_FALSE(ExportMemberList({.FileName = access, .ShowErrors = false}));
    EXPECT_TRUE(LastErrorText().startsWith("Error encountered exporting your mailing list: Access")) << LastErrorText();
    EXPECT_FALSE(QFileInfo::exists(access));

    // An older file that cannot be removed.
    QDir().mkpath(Path("folder.xlsx"));
    EXPECT_FALSE(ExportMemberList({.FileName = Path("folder.xlsx"), .ShowErrors = false}));
    EXPECT_EQ(LastErrorText(), "Error encountered exporting your mailing list: Delete Error");
}

/// The rows of a workbook that are not empty, as its reader gives them.
QList<QStringList> WorkbookRows(const QString& fileName)
{
    struct Rows : ImportReaderEvents {
        QList<QStringList> Read;
        void CreateStructure(const QList<ImportColumn>&) override {}
        bool Record(const QList<Value>& values, qint64, qint64) override
        {
            QStringList row;
            for (const Value& value : values)
                row << value.AsString();
            Read << row;
            return true;
        }
        // A cell that cannot be read fails the test at once instead of quietly missing from the
        // rows.
        void RecordError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    } rows;
    // HeaderRow is false so that a heading comes back as an ordinary row and the tests can see
    // which files have one.
    MakeImportReader(ImportSourceType::Excel, fileName)->Read({.Source = fileName, .HeaderRow = false}, rows);
    return rows.Read;
}

/// The texts of an older workbook's cells that are written in a bold font, found through their cell formats.
QStringList BoldTexts(const QString& fileName)
{
    const CompoundFileReader container(fileName);
    const std::unique_ptr<ByteSource> stream = container.Stream("Workbook");
    const QByteArray bytes = stream->Read(0, stream->Size());
    const auto u16 = [](const QByteArray& data, qsizetype at) {
        return qFromLittleEndian<quint16>(data.constData() + at);
    };
    QList<bool> boldFonts, boldFormats;
    QStringList texts;
    // The stream is a chain of records: two bytes of type, two bytes of length, then the data. A
    // record with 10 bytes of data moves the position on by 14. The condition makes sure that the
    // four bytes of the next header are there before they are read.
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4 + u16(bytes, at + 2)) {
        const QByteArray data = bytes.mid(at + 4, u16(bytes, at + 2));
        switch (u16(bytes, at)) {
        case 0x0031:  // a font; the fifth has no number of its own
            // Formats refer to fonts by number, and number 4 is never used. A placeholder is put
            // in that place when the fifth font arrives, so that this font gets number 5 and the
            // list index stays equal to the font's number.
            if (boldFonts.size() == 4)
                boldFonts << false;
            // The weight stands at byte 6; normal text has 400 and bold has 700.
            boldFonts << (u16(data, 6) >= 700);
            break;
        // A cell format begins with the number of its font. Fonts come before formats in the
        // stream and formats before cells, so a single pass finds each reference already filled
        // in.
        case 0x00E0: boldFormats << boldFonts.value(u16(data, 0)); break;
        case 0x0204:  // a text in its cell
            // The cell's data holds row, column and format, two bytes each, then the number of
            // characters at byte 6, a flag byte at 8 and the characters from byte 9.
            if (boldFormats.value(u16(data, 4))) {
                // The text begins at an odd offset. Copying it into an array of its own puts it at
                // the start of a buffer, from where it can be read in units of 16 bits.
                const QByteArray characters = data.mid(9);
                // The lowest bit of the flag byte tells two-byte characters from one-byte ones.
                // The count is in characters, so it suits both branches without being doubled.
                texts << (data[8] & 1 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(characters.constData()),
                                                           u16(data, 6))
                                      : QString::fromLatin1(characters.left(u16(data, 6))));
            }
            break;
        }
    }
    return texts;
}

TEST_F(MemberExportTest, OlderWorkbooksGoOnInFurtherFilesWithoutAHeading)
{
    if (!MakeTableFileWriter(TableFileFormat::Excel97))
        GTEST_SKIP() << "older workbooks are not written yet";
    QList<QStringList> expected = {{"E-mail"}};
    for (int i = 0; i < 5; ++i) {
        Add({.Email = QString("m%1@example.org").arg(i)});
        expected << QStringList{QString("m%1@example.org").arg(i)};
    }
    // The workbook of the export's own, and the writer's: the same continuation.
    for (const bool ownSpreadsheet : {false, true}) {
        Instance<TDebugSettings>().UseAlternativeExcelExport = ownSpreadsheet;
        const QString folder = Path(ownSpreadsheet ? "own/" : "writer/");
        QDir().mkpath(folder);
        ASSERT_TRUE(ExportMemberList(
            {.FileName = folder + "members.xls", .FieldSet = Fields({ExportField::Email}), .RowsPerFile = 3}));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Only a lower limit is set, so where each way breaks the list is left open. What counts
        // is that the rows of all the files, joined in order, give the heading once and the five
        // members once each.
        ASSERT_GE(files.size(), 3) << ownSpreadsheet;
        QList<QStringList> rows;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // The first file has the plain name and the numbering goes on from 2: for i = 1 the
            // name is members_2.xls. Building the names here, instead of using the folder's
            // listing, fixes the order in which the rows are joined.
            const QString name = i == 0 ? QString("members.xls") : QString("members_%1.xls").arg(i + 1);
            ASSERT_TRUE(files.contains(name)) << name << " " << files.join(", ");
            rows << WorkbookRows(folder + name);
        }
        EXPECT_EQ(rows, expected) << "every member once, and the heading only in the first file";
        EXPECT_EQ(BoldTexts(folder + "members.xls"), QStringList{"E-mail"}) << "the heading is the captions";
        EXPECT_EQ(BoldTexts(folder + "members_2.xls"), QStringList());
    }

    // The export's own workbook has its heading only before a member that it writes.
    TestFoundationHost::Use().RestrictedAddress = [](const QString&) { return true; };
    const QString old = WriteFile("old.xls", "an older export");
    ASSERT_TRUE(ExportMemberList({.FileName = old, .FieldSet = Fields({ExportField::Email})}));
    // The older file was replaced by a readable workbook with no rows, not even a heading.
    EXPECT_TRUE(WorkbookRows(old).isEmpty());
    // The file that it cannot make is named before anything is read.
    const QString missing = Path("no/such/folder/list.xls");
    prompts.Expect(QString("An error was encountered writing your mailing list to the file, %1.").arg(missing));
    EXPECT_FALSE(ExportMemberList({.FileName = missing}));
}

TEST_F(MemberExportTest, ABackupImportedIntoANewListGivesTheSameMembers)
{
    club = NewGroup("Club");
    // A Cyrillic group, and members with Cyrillic and Chinese names below, check that text beyond
    // Latin letters survives both directions.
    const int rabota = NewGroup("Работа");
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    CreateCustomField("Motto", CustomFieldType::Text, {});
    // Quotes, commas and line breaks are put into the same values, since the import has to undo
    // the quoting of all three together. The city with a line break makes one record run over
    // several lines of the file.
    Add({.Email = "ann@example.org",
         .FullName = "Ann \"Nan\" Lee",
         .FirstName = "Ann",
         .LastName = "Lee",
         .Company = "Lee, Lee & Co",
         .Address = "1 High St\r\nFlat 2",
         // Line breaks in the backup's quoted values, which go on over the lines of the file.
         .City = "Saint-Étienne\r\nLoire",
         .Sex = "F",
         .Notes = "Says \"hi\", often\r\nand more",
         .Birthday = "1990-05-17",
         .Groups = {news, club},
         .Custom = {{"Shoe size", "38"}, {"Motto", "\"Carpe\",\r\n\"diem\""}}});
    Add({.Email = "ivan@example.ru",
         .FullName = "Иван Петров",
         .FirstName = "Иван",
         .LastName = "Петров",
         .City = "Москва",
         .Groups = {rabota},
         .Custom = {{"Motto", "Вперёд"}}});
    Add({.Email = "li@example.cn", .FullName = "李小龍", .Groups = {news}});

    // Describes the list without any IDs, because the imported members and custom fields may be
    // numbered differently. Groups and custom fields appear by name, each sorted in an inner query
    // so that the joined text does not depend on the order of insertion: Ann's custom part begins
    // with Motto and ends with Shoe size=38.
    const auto snapshot = [&] {
        QStringList rows;
        dm.DBQV.QueryRows(
            R"(SELECT m.Email, m.FullName, m.FirstName, m.LastName, m.Company, m.Address, m.City, m.Sex, m.Comments,
                      m.Birthday,
                      (SELECT group_concat(n, ',') FROM (SELECT g."Group" AS n FROM qvn_link l JOIN qvn_grps g
                          ON g."Index" = l.GroupID WHERE l.UserID = m."Index" ORDER BY g."Group")),
                      (SELECT group_concat(n, ';') FROM (SELECT f.Name || '=' || c.Value AS n FROM qvn_clnk c
                          JOIN qvn_cust f ON f."Index" = c.FieldID WHERE c.UserID = m."Index" ORDER BY f.Name))
               FROM qvn_main m ORDER BY m.Email)",
            {}, [&](const QList<Value>& row) {
                QStringList fields;
                for (const Value& value : row)
                    fields << value.AsString();
                rows << fields.join(" | ");
            });
        return rows;
    };
    const QStringList before = snapshot();
    const QString file = Path("backup.csv");
    ASSERT_TRUE(ExportMemberList({.FileName = file, .Backup = true, .Cards = true, .Delimiter = ","}));
    {
        // The import engine, which the recipients of a message read the file through, takes the same records.
        TdmImportWithSM engine;
        QString error;
        ASSERT_TRUE(engine.LoadContentFromFile({.FileName = file, .ShowProgress = false}, error)) << error;
        // Three records although the file has more lines than that: quoted line breaks must not
        // begin a new record.
        EXPECT_EQ(engine.GetRowCount(), 3);
        engine.First();
        EXPECT_EQ(engine.GetCellText(engine.FindFieldIndex("City")), "Saint-Étienne\r\nLoire");
    }

    // A new list, empty but for its groups.
    dm.DBQV.Execute("DELETE FROM qvn_link");
    dm.DBQV.Execute("DELETE FROM qvn_clnk");
    dm.DBQV.Execute("DELETE FROM qvn_cust");
    dm.DBQV.Execute("DELETE FROM qvn_main");
    // The custom fields were deleted by SQL, past the cache. Names left in it would point to
    // fields that no longer exist.
    ClearCustomFieldCache();
    ImportSession session{TestExchangeHost::Use()};
    session.Silent = true;
    session.SetFileName(file, true);
    ASSERT_TRUE(session.Loaded());
    ASSERT_TRUE(session.MultipleColumns());
    // The user makes the custom fields' columns new custom fields, which a new list lacks.
    QStringList ignored;
    // The custom columns arrive as ignored because their fields are gone. Each is changed to a new
    // custom field, which takes its name from the column's heading in the backup.
    for (int row = 0; row < session.Mapping().size(); ++row)
        if (session.Mapping()[row].CodeValue() == kImportIgnore) {
            ignored << session.Mapping()[row].Name;
            // The guess knows "MemberID" but not "Member ID", so this column is ignored as well.
            // It stays that way: the old IDs are not brought into the new list.
            if (session.Mapping()[row].Name != "Member ID") {
                ASSERT_TRUE(session.SetDestination(row, kImportNewCustomField));
            }
        }
    EXPECT_EQ(ignored, QStringList({"Member ID", "Motto", "Shoe size"}));
    ASSERT_TRUE(session.DoImport());
    // Equal text means that members, groups and custom values all came back, including the line
    // breaks within them.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
