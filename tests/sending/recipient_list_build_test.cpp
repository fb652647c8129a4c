/*
 * Builds recipient lists from members, typed lines and files, and compares the rows that end up in
 * the send list table. A build writes to that table alone and leaves a stamp for the sending
 * engine; members get their history rows and sent counts later, when StampMembersSentTo is called
 * with the addresses that were sent. The tests look at both sides, the send list and the members
 * database, and at the members cursor, whose filter must survive. The last fixture stamps two
 * copies of one list, in groups and one by one, and requires the same contents from both.
 */
#include "compose/compose_services.h"
#include "compose/personalization.h"
#include "compose/personalization_sources.h"
#include "database/current_member.h"
#include "database/member_lookup.h"
#include "foundation/email_address.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/history_codes.h"
#include "members/member_fields.h"
#include "members/member_records.h"
#include "platform/clock.h"
#include "sending/mail_send.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "tests/sending/sending_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <functional>

namespace {

class RecipientListBuild : public SendingTest {
protected:
    RecipientListBuild()
    {
        // The members' values of personalization come from the list.
        ConnectComposeServices();
        // The builds write into the recipient table that is open at the moment, so one has to be
        // there before a test body starts.
        OpenNewRecipientTable();
    }

    // Reads the history through a cursor of its own, so the shared history cursor does not move. A
    // member noted twice appears twice.
    QList<int> NotedMembers()
    {
        QList<int> ids;
        Table history(dm.DBQV, "qvn_hist");
        history.Open();
        for (history.First(); !history.Eof(); history.Next())
            ids << history.Get(History::UserID);
        return ids;
    }
};

TEST_F(RecipientListBuild, TakesTheMembersThatTheFilterShowsAndStampsThemOnlyWhenSent)
{
    AddMember({.Email = "ann@example.org", .Name = "Ann", .Address = "1 Main St", .City = "Leeds"});
    const int bob = AddMember({.Email = "bob@example.org", .Name = "Bob"});
    AddMember({.Email = "away@example.org", .Vacation = true});
    const int cy = AddMember({.Email = "cy@example.org", .Name = "Cy"});
    // Hides ann, and the member on vacation is left out by the build itself, so bob and cy remain.
    dm.tblMain.SetFilter("\"Email\" <> 'ann@example.org'");
    dm.tblMain.SetFiltered(true);
    ASSERT_TRUE(BuildRecipientList(
        MemberRecipientBuild{.HistoryDetailId = 12, .Tokens = {"%FullName%"}, .Personalized = true}));
    EXPECT_EQ(RecipientAddresses(), (QStringList{"bob@example.org", "cy@example.org"}));
    // Nobody is stamped before a server took the message; the stamp waits with the engine.
    EXPECT_EQ(HistoryRowCount(), 0);
    // The stamp is filed under the send list's name. It carries the message ID from
    // HistoryDetailId and the history code, which is what the stamping needs later.
    const SentStamp stamp = dmMailSend().TableStamps.value(SendListFileName());
    EXPECT_EQ(stamp.MessageId, 12);
    EXPECT_EQ(stamp.HistoryCode, 6005);
    // Plain addresses and the form with a name both find their member. An address that belongs to
    // nobody leaves no history row and is not an error.
    StampMembersSentTo({"bob@example.org", "Cy <cy@example.org>", "stranger@example.org"}, stamp.MessageId,
                       stamp.HistoryCode);
    EXPECT_EQ(NotedMembers(), (QList<int>{bob, cy}));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT DISTINCT HistoryCode FROM qvn_hist").AsInt(), 6005);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main WHERE AdminSentCount = 1").AsInt(), 2);
    // A row holds the values of the tokens asked for and no others, under the upper-case token
    // name.
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='bob@example.org'")
                  .AsString(),
              "FULLNAME=Bob");
    EXPECT_TRUE(dm.tblMain.Filtered()) << "the members' view stays as it was";

    // Letters need a postal address; the validation list takes everybody and notes nothing.
    dm.tblMain.SetFiltered(false);
    // The filter was switched off just before because it would have hidden ann, the one member
    // with street and city.
    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{.Kind = ContactKind::Postal, .RequirePostal = true}));
    EXPECT_EQ(RecipientAddresses(), QStringList{"ann@example.org"});
    const int notes = HistoryRowCount();
    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{.ValidationList = true}));
    // All four members, including the one on vacation whom the ordinary build leaves out.
    EXPECT_EQ(RecipientAddresses().size(), 4);
    EXPECT_EQ(HistoryRowCount(), notes);
}

TEST_F(RecipientListBuild, MembersWhomTheNoteTakesOutOfTheViewAreNotSkipped)
{
    // "Not mailed yet": every note takes its member out of the filter, and the cursor moves on by itself.
    for (int i = 1; i <= 5; ++i)
        AddMember({.Email = Format("m%d@example.org", i)});
    dm.tblMain.SetFilter("\"AdminSentDate\" IS NULL");
    dm.tblMain.SetFiltered(true);

    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{}));
    EXPECT_EQ(RecipientAddresses().size(), 5);
    EXPECT_EQ(Notes(), 0);
    // If the stamping walked the filtered view, noting m1 would remove it and put the cursor on
    // m2, and a step forward would then skip to m3. Of five members some would stay unstamped; the
    // count of 5 below rules that out.
    StampMembersSentTo(RecipientAddresses(), 0, 6005);
    EXPECT_EQ(Notes(), 5);
    EXPECT_TRUE(dm.tblMain.Filtered());
}

TEST_F(RecipientListBuild, ACancelKeepsTheRowsSoFarAndRollsTheMembersNotesBack)
{
    for (int i = 1; i <= 6; ++i)
        AddMember({.Email = Format("m%d@example.org", i)});
    // The user cancels while the third member's values are read.
    class CancellingSources : public PersonalizationSources {
    public:
        // Counts the reads and passes each on to the global function of the same name. The leading
        // :: matters, as without it the call would refer to this method.
        MemberFieldRead GetCurrentMemberFieldValue(const QString& field, bool forCondition, bool interactive) override
        {
            // One token is asked for, so there is one read per member and the third read belongs
            // to the third member. That member's row is still finished before the cancel takes
            // effect, which makes three rows.
            if (++taken == 3)
                SetProcessingCancelled(true);
            MemberFieldRead read;
            read.Ok = ::GetCurrentMemberFieldValue(field, forCondition, read.Value, interactive);
            return read;
        }
        int taken = 0;
    };
    // Takes the place of the source connected in the fixture's constructor, so it has to come
    // after that and before the build.
    Provide<PersonalizationSources, CancellingSources>();

    EXPECT_FALSE(BuildRecipientList(MemberRecipientBuild{.Tokens = {"%FullName%"}, .Personalized = true}));
    EXPECT_EQ(RecipientAddresses().size(), 3);
    EXPECT_EQ(HistoryRowCount(), 0);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main WHERE AdminSentDate IS NOT NULL").AsInt(), 0);
    // A cancelled build must not leave a transaction open on the members database, or later
    // changes would silently become part of it.
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(RecipientListBuild, AnAddressIsTakenOnceUnlessBothDuplicateSettingsAllowIt)
{
    TDatabaseSettings& settings = Instance<TDatabaseSettings>();
    // This setting lets two members share an address but does not mail it twice; the build still
    // compares addresses without regard to case and keeps the first. Both rows appear once the
    // second setting is on as well.
    settings.AllowDuplicateEmailAddresses = true;
    AddMember({.Email = "same@example.org", .Name = "One"});
    AddMember({.Email = "SAME@example.org", .Name = "Two"});

    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{}));
    EXPECT_EQ(RecipientAddresses(), QStringList{"same@example.org"});

    settings.SendToDuplicateEmailAddresses = true;
    CloseSendMailTable(true);
    OpenNewRecipientTable();
    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{}));
    EXPECT_EQ(RecipientAddresses().size(), 2);
}

TEST_F(RecipientListBuild, TypedLinesFindTheirMembersAndLeaveOutTheExcluded)
{
    const int ann = AddMember({.Email = "ann@example.org", .Name = "Ann Lee"});
    // A filter that matches nobody. Typed lines must find their members in the whole list and not
    // just in the view, and the filter must still be on afterwards.
    dm.tblMain.SetFilter("\"Email\" = 'nobody'");
    dm.tblMain.SetFiltered(true);

    // Four lines give two rows. The exclusion ignores case, the second bob is a repeat, so the
    // first one's name counts, and ANN keeps the spelling that was typed although the member is
    // stored in lower case.
    ASSERT_TRUE(BuildRecipientList(LineRecipientBuild{
        .Lines = {"Ann Lee <ANN@example.org>", "Bob Hill <bob@example.org>", "skip@example.org", "bob@example.org"},
        .Personalized = true,
        .Excluded = {"Skip@Example.org"},
        .HistoryDetailId = 3,
        .Tokens = {"%FullName%"}}));
    EXPECT_EQ(RecipientAddresses(), (QStringList{"ANN@example.org", "bob@example.org"}));
    EXPECT_TRUE(NotedMembers().isEmpty());
    StampMembersSentTo(RecipientAddresses(), 3, 6005);
    EXPECT_EQ(NotedMembers(), QList<int>{ann});
    // Bob is no member, so his values come from the typed line: the name is split into first and
    // last, and four fields are stored although one token was asked for.
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='bob@example.org'")
                  .AsString(),
              "EMAIL=bob@example.org\r\nFULLNAME=Bob Hill\r\nFIRSTNAME=Bob\r\nLASTNAME=Hill");
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='ANN@example.org'")
                  .AsString(),
              "FULLNAME=Ann Lee")
        << "a member's values come from the list";
    EXPECT_TRUE(dm.tblMain.Filtered());
}

TEST_F(RecipientListBuild, WritesTheRowsThatPostingThroughACursorWrites)
{
    // The rows, cut to their columns' sizes, a second of an address refused, and the table's change count: as the
    // cursor's append and post wrote them.
    const QString longName = QString(70, 'n');
    // Covers a name longer than its column and an address repeated in other case, so five lines
    // must leave four rows.
    const QStringList lines = {longName + " <ann@example.org>", "bob@example.org", "Bob <BOB@example.org>",
                               "cy@example.org", "Dee <dee@example.org>"};
    // Describes the table as text: first its change count and last ID, which would reveal a write
    // that left no row behind, then the rows in the order they were written. NULL is spelled out
    // so that it differs from an empty string.
    const auto contents = [this] {
        const QString table = SendListTableName();
        QStringList rows = {
            Format("changes %d, last ID %d", dm.SendListDB.ChangeCount(table), dm.SendListDB.LastAutoInc(table))};
        dm.SendListDB.QueryRows(Format("SELECT * FROM \"%s\" ORDER BY rowid", table), {}, [&](const QList<Value>& row) {
            QStringList cells;
            for (const Value& cell : row)
                cells << (cell.IsNull() ? "NULL" : cell.AsString());
            rows << cells.join('|');
        });
        return rows;
    };

    ASSERT_TRUE(BuildRecipientList(LineRecipientBuild{.Lines = lines, .Personalized = true}));
    const QStringList written = contents();

    CloseSendMailTable(true);
    // Starts over with a new table, so that the counters of the second way begin where those of
    // the first began.
    OpenNewRecipientTable();
    {
        // The block ends the cursor's life before the table is read again below.
        Table rows(dm.SendListDB, SendListTableName());
        rows.Open();
        dm.SendListDB.StartTransaction();
        for (const QString& line : lines) {
            QString address = line.trimmed(), name;
            // Changes the address in place to the bare one and fills in the name, so both must be
            // taken from these variables afterwards and not from the line.
            SplitAddressAndName(address, name, false);
            QStringList values;
            GetPersonalizationFieldsForAddress(values, address, name, {}, false);
            try {
                rows.Append();
                rows.Set(SendList::Email, address);
                rows.Set(SendList::FullName, name);
                rows.Set(SendList::PersonalizedFields, values.join("\r\n"));
                rows.Set(SendList::SendStatus, static_cast<int>(SendStatus::Pending));
                rows.Set(SendList::BatchID, 0);
                rows.Post();
            } catch (const EDatabaseError& error) {
                // Drops the refused row so that the next line can be appended. A duplicate is the
                // one error expected here; another code fails the test.
                rows.Cancel();
                ASSERT_EQ(error.Code(), EngineError::DuplicateKey);
            }
        }
        dm.SendListDB.Commit();
    }
    const QStringList posted = contents();
    EXPECT_EQ(written, posted);
    // One line of counters and four rows.
    EXPECT_EQ(written.size(), 1 + 4);
    EXPECT_TRUE(written[1].contains("|" + longName.left(50) + "|")) << written[1].toStdString();
}

class ListedRows : public RecipientsFileRows {
public:
    QList<std::pair<QString, QString>> Rows;
    QList<QMap<QString, QString>> Columns;  ///< For each row, by upper-case column name.
    qsizetype At = 0;
    void First() override { At = 0; }
    bool Eof() const override { return At >= Rows.size(); }
    void Next() override { ++At; }
    qint64 RowCount() const override { return Rows.size(); }
    // Indexes without a check, so a caller has to ask Eof before reading a row.
    QString Address() const override { return Rows[At].first; }
    QString Name() const override { return Rows[At].second; }
    QString Mobile() const override { return Rows[At].first; }
    // Tells a column that does not exist, which gives nullopt, from one that is there but empty,
    // which gives an empty string. Names are compared in upper case, so the keys of Columns must
    // be upper case.
    std::optional<QString> FieldValue(const QString& name) const override
    {
        const QMap<QString, QString> row = Columns.value(At);
        if (!row.contains(name.toUpper()))
            return std::nullopt;
        return row.value(name.toUpper());
    }
};

TEST_F(RecipientListBuild, AFileListsTheEntriesItCannotMailAndTheAnswerDecides)
{
    ListedRows file;
    file.Rows = {{"ann@example.org", "Ann"}, {"not an address", "X"}, {"", "Nobody"}, {"cy@example.org", "Cy"}};
    QStringList shown;
    bool answer = false;
    // Stands in for the dialog that shows the refused entries. It captures by reference, so the
    // test can change the answer between builds, and what it returns becomes the result of the
    // build.
    host.AddressFailures = [&](const QStringList& refused) {
        shown = refused;
        return answer;
    };

    EXPECT_FALSE(BuildRecipientList(TestSendingHost::Use(), FileRecipientBuild{.Rows = &file}));
    // The malformed address is listed with its name, while the row without an address is passed
    // over silently. The good rows are in the table even though the answer was no.
    EXPECT_EQ(shown, QStringList{"X <not an address>"});
    EXPECT_EQ(RecipientAddresses(), (QStringList{"ann@example.org", "cy@example.org"}));
    answer = true;
    EXPECT_TRUE(BuildRecipientList(TestSendingHost::Use(), FileRecipientBuild{.Rows = &file}));
    EXPECT_EQ(RecipientAddresses().size(), 2) << "a build starts from an empty table";
}

TEST_F(RecipientListBuild, EachRowOfAFileIsPersonalizedFromItsOwnColumns)
{
    ListedRows file;
    file.Rows = {{"ann@example.org", "Ann"}, {"bob@example.org", "Bob"}};
    file.Columns = {{{"TOWN", "Leeds"}, {"POST CODE", "LS1"}}, {{"TOWN", "York"}, {"POST CODE", "YO1"}}};

    // An underscore in a token matches a blank in the column name: %Post_Code% reads POST CODE,
    // and the value is stored under the column's name.
    ASSERT_TRUE(BuildRecipientList(
        TestSendingHost::Use(),
        FileRecipientBuild{.Rows = &file, .Personalized = true, .Tokens = {"%Town%", "%Post_Code%"}}));
    const auto fields = [this](const char* email) {
        return dm.SendListDB.QueryValue(Format("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='%s'", email))
            .AsString();
    };
    EXPECT_EQ(fields("ann@example.org"), "TOWN=Leeds\r\nPOST CODE=LS1");
    EXPECT_EQ(fields("bob@example.org"), "TOWN=York\r\nPOST CODE=YO1");
    EXPECT_EQ(ActiveRecipientsFile::Current(), nullptr) << "the file is in use only while it is walked";
}

TEST_F(RecipientListBuild, CountsMembersWithTheContactWithAndWithoutAFilter)
{
    AddMember({.Email = "ann@example.org", .Mobile = "07700900001", .Address = "1 Main St", .City = "Leeds"});
    AddMember({.Email = "bob@example.org", .Address = "2 Main St"});
    AddMember({.Mobile = "07700900003"});
    // Ann and bob have an e-mail address, ann and the third member a mobile number. With the
    // postal check ann alone passes, since bob has a street but no city; without it nobody is left
    // out and the count is 3.
    const struct {
        ContactKind kind;
        bool checkPostal;
        int expected;
    } cases[] = {{ContactKind::Email, false, 2},
                 {ContactKind::Mobile, false, 2},
                 {ContactKind::Postal, true, 1},
                 {ContactKind::Postal, false, 3}};
    for (const auto& [kind, checkPostal, expected] : cases)
        EXPECT_EQ(CountMembersWithContact(kind, checkPostal), expected) << static_cast<int>(kind);

    // Hides bob. That lowers the e-mail count to 1 but not the mobile count: he has no number, and
    // the member without an address still passes the filter.
    dm.tblMain.SetFilter("\"Email\" <> 'bob@example.org'");
    dm.tblMain.SetFiltered(true);
    EXPECT_EQ(CountMembersWithContact(ContactKind::Email, false), 1);
    EXPECT_EQ(CountMembersWithContact(ContactKind::Mobile, false), 2);
}

}  // namespace

/// Stamping many members at once against stamping them one by one, the way each member was stamped before: on two
/// copies of one list, every row of every table must come out the same, and so must what the cursors show.
class GroupedStamping : public SendingTest {
protected:
    // Much smaller than the list of 37 addresses, so these spread over six calls, five of 7 and
    // one of 2, and what one call leaves behind can affect the next.
    static constexpr int kGroupSize = 7;

    /// The one-by-one stamp: each member found and posted through the members' cursor.
    void StampOneByOne(const QStringList& addresses, int messageId, int historyCode)
    {
        // Looking up a member moves the cursor and may widen the view, so filter and place are
        // remembered. They are put back after the whole group, not after each address, which
        // decides which of two duplicates a later address finds.
        const bool filtered = dm.tblMain.Filtered();
        const Bookmark place = dm.tblMain.GetBookmark();
        // Begins and commits a transaction of its own only if the caller has none open, so that
        // the caller keeps control of one it started.
        const bool own = !dm.DBQV.InTransaction();
        if (own)
            dm.DBQV.StartTransaction();
        for (const QString& address : addresses) {
            // Text messages go to phone numbers, so that history code looks members up by the
            // digits of the mobile number; other codes look them up by e-mail address.
            const bool found = historyCode == HistoryCode::AdminSentSmsToMember
                                   ? LocateMobilePhone(MobileDigits(address), true)
                                   : LocateMemberByAddress(TextToSmtpAddress(address), AddressMatch::EmailOnly, true);
            // Works on the member the lookup left the cursor on, so nothing may move it in
            // between. An address without a member is skipped.
            if (found)
                RecordAdminSentToCurrentMember(messageId, historyCode, Now());
        }
        if (own)
            dm.DBQV.Commit();
        // The filter comes back first, so that the bookmark is looked for in the same view it was
        // taken from.
        dm.tblMain.SetFiltered(filtered);
        dm.tblMain.GotoBookmark(place);
    }

    /// Every row of every table, the tables' change counts and last IDs, and what the members' and the history's
    /// cursors stand on.
    QStringList Contents()
    {
        QStringList lines;
        // Takes the table names from the database, so a change in a table the stamping should not
        // touch shows up as well.
        for (const QString& table : dm.DBQV.TableNames()) {
            lines << Format("%s: changes %d, last ID %d", table, dm.DBQV.ChangeCount(table),
                            dm.DBQV.LastAutoInc(table));
            dm.DBQV.QueryRows(Format("SELECT * FROM \"%s\" ORDER BY rowid", table), {}, [&](const QList<Value>& row) {
                QStringList cells;
                for (const Value& cell : row)
                    cells << (cell.IsNull() ? "NULL" : cell.AsString());
                lines << table + ": " + cells.join('|');
            });
        }
        // Read through the cursor and not with a query, so a cursor still showing old values after
        // the grouped stamping makes a difference here.
        lines << Format("members: filtered %s, %d rows, on %d sent %d times", dm.tblMain.Filtered() ? "yes" : "no",
                        dm.tblMain.RecordCount(), dm.tblMain.Get(Member::Index),
                        dm.tblMain.Get(Member::AdminSentCount));
        lines << Format("history: %d rows", dm.tblHistory.RecordCount());
        return lines;
    }

    void OpenList(const QString& folder)
    {
        // The cursors are closed before their database and opened after the other folder is, since
        // they belong to the database that is open.
        for (Table* table : Cursors())
            table->Close();
        dm.DBQV.Close();
        dm.DBQV.Open({.Folder = folder});
        for (Table* table : Cursors())
            table->Open();
        // Puts the members named Outside out of view, which the duplicates in the test rely on.
        dm.tblMain.SetFilter("\"FullName\" <> 'Outside'");
        dm.tblMain.SetFiltered(true);
        dm.tblMain.First();
    }
};

TEST_F(GroupedStamping, WritesWhatStampingOneByOneWrites)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    // These switches make a stamp change more than the sent count and date, so that the comparison
    // also covers the new-member mark, the bounces and the reminder date.
    Instance<TDatabaseSettings>().ClearNewUserWhenSending = true;
    Instance<TBounceOptions>().ResetBounceMonths = 3;
    Instance<TAutomatedMessages>().UpdateReminderDateOnAnySend = true;

    // The domain part has 12 characters, so the whole address comes to 80.
    const QString longAddress = QString(80 - 12, 'x') + "@example.org";
    QStringList addresses;
    for (int i = 1; i <= 30; ++i) {
        const QString address = Format("m%d@example.org", i);
        AddMember({.Email = address, .Name = Format("Member %d", i), .Mobile = "770090" + QString::number(1000 + i)});
        dm.tblMain.Edit();
        // The remainders by 3, 4 and 5 mix the members' states. For example, m2 has two bounces,
        // the last 400 days ago and so beyond the three months set above; m3 has three, the last
        // 10 days ago; m4 has none and no bounce date.
        dm.tblMain.Set(Member::NewUser, i % 3 == 0);
        dm.tblMain.Set(Member::BounceCount, i % 4);
        if (i % 4 != 0)
            dm.tblMain.Set(Member::LastBounce, kTestTime.AddDays(i % 2 == 0 ? -400 : -10));
        dm.tblMain.Set(Member::AdminSentCount, i % 5);
        dm.tblMain.Post();
        // Every sixth address is written with the member's name, so both ways also have to take
        // the address out of such text.
        addresses << (i % 6 == 0 ? Format("Member %d <%s>", i, address) : address);
    }
    // Duplicates: the first in the view, and once the view was widened for a member outside it, the first of all.
    AddMember({.Email = "dup@example.org", .Name = "Outside"});
    AddMember({.Email = "DUP@example.org", .Name = "Inside"});
    AddMember({.Email = "away@example.org", .Name = "Outside"});
    AddMember({.Email = longAddress, .Name = QString(200, 'n')});
    // Already carries a sent date one day ahead of the test's time, so both ways must treat a
    // later date alike.
    AddMember({.Email = "later@example.org", .AdminSentDate = kTestTime.AddDays(1)});
    addresses.insert(3, "dup@example.org");
    addresses.insert(9, "away@example.org");
    addresses.insert(12, "dup@example.org");
    addresses << longAddress << "later@example.org"
              << "stranger@example.org"
              << "m2@example.org";
    // Numbers 25 to 30 belong to members, 31 and 32 to nobody, so eight numbers make six text
    // message notes.
    QStringList numbers;
    for (int i = 25; i <= 32; ++i)
        numbers << "770090" + QString::number(1000 + i);

    // The list is closed before its files are copied so that nothing is left unwritten. The copy
    // is made before any stamping, so both runs start from the same state.
    for (Table* table : Cursors())
        table->Close();
    dm.DBQV.Close();
    const QString copy = Path("copy/");
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const QString& name : QDir(ListFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(ListFolder() + name, copy + name));

    // Runs the same four steps with whichever stamping it is given and returns the contents
    // afterwards. The clock moves five minutes between steps, so a date taken from the wrong step
    // would show.
    const auto run = [&](const std::function<void(const QStringList&, int, int)>& stamp) {
        // In groups as the sending engine stamps, one inside the caller's transaction, and a text message's.
        for (qsizetype at = 0; at < addresses.size(); at += kGroupSize)
            stamp(addresses.mid(at, kGroupSize), 12, HistoryCode::AdminSentToMember);
        Instance<Clock>().Advance(std::chrono::minutes(5));
        // Here the caller owns the transaction: the stamping has to join it and leave the commit
        // to the caller.
        dm.DBQV.StartTransaction();
        stamp({"m1@example.org", "m3@example.org"}, 13, HistoryCode::MemberSentToMember);
        dm.DBQV.Commit();
        Instance<Clock>().Advance(std::chrono::minutes(5));
        stamp(numbers, 14, HistoryCode::AdminSentSmsToMember);
        Instance<Clock>().Advance(std::chrono::minutes(5));
        stamp({"m4@example.org"}, -1, HistoryCode::AdminSentToMember);
        return Contents();
    };
    OpenList(ListFolder());
    const QStringList oneByOne = run([this](const QStringList& group, int messageId, int historyCode) {
        StampOneByOne(group, messageId, historyCode);
    });
    OpenList(copy);
    // The first run moved the clock on by 15 minutes. Without setting it back, the dates of the
    // second run would differ for that reason alone.
    Instance<Clock>().Set(kTestTime);
    const QStringList grouped = run(StampMembersSentTo);

    // Checked first so that the loop cannot index past the shorter list. Comparing line by line
    // then names the row that differs instead of printing both lists.
    ASSERT_EQ(grouped.size(), oneByOne.size());
    for (qsizetype i = 0; i < grouped.size(); ++i)
        EXPECT_EQ(grouped[i], oneByOne[i]);
    // Two runs that stamped nobody would also be equal, so the number of notes is checked on its
    // own. The added 1 is the line with the table's counters, which starts with the same text.
    EXPECT_EQ(oneByOne.filter("qvn_hist: ").size(), 1 + 34 + 2 + 6)
        << "the table line, the mailing, the second message, the text messages";
}
