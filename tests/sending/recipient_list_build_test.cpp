#include "foundation/progress.h"
#include "foundation/settings/database_settings.h"
#include "sending/mail_send.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "tests/sending/sending_fixture.h"

#include <QMap>

namespace {

class RecipientListBuild : public SendingTest {
protected:
    RecipientListBuild() { OpenNewRecipientTable(); }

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
    dm.tblMain.SetFilter("\"Email\" <> 'ann@example.org'");
    dm.tblMain.SetFiltered(true);
    links.GetMemberValues = [this](QStringList& values, const QStringList& tokens, const QString&, bool) {
        values << "FULLNAME=" + dm.tblMain.Get(Member::FullName) << "TOKENS=" + tokens.join('+');
        return true;
    };

    ASSERT_TRUE(BuildRecipientList(
        MemberRecipientBuild{.HistoryDetailId = 12, .Tokens = {"%FullName%"}, .Personalized = true}));
    EXPECT_EQ(RecipientAddresses(), (QStringList{"bob@example.org", "cy@example.org"}));
    // Nobody is stamped before a server took the message; the stamp waits with the engine.
    EXPECT_EQ(HistoryRowCount(), 0);
    const SentStamp stamp = dmMailSend().TableStamps.value(SendListFileName());
    EXPECT_EQ(stamp.MessageId, 12);
    EXPECT_EQ(stamp.HistoryCode, 6005);
    StampMembersSentTo({"bob@example.org", "Cy <cy@example.org>", "stranger@example.org"}, stamp.MessageId,
                       stamp.HistoryCode);
    EXPECT_EQ(NotedMembers(), (QList<int>{bob, cy}));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT DISTINCT HistoryCode FROM qvn_hist").AsInt(), 6005);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main WHERE AdminSentCount = 1").AsInt(), 2);
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='bob@example.org'")
                  .AsString(),
              "FULLNAME=Bob\r\nTOKENS=%FullName%");
    EXPECT_TRUE(dm.tblMain.Filtered()) << "the members' view stays as it was";

    // Letters need a postal address; the validation list takes everybody and notes nothing.
    dm.tblMain.SetFiltered(false);
    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{.Kind = ContactKind::Postal, .RequirePostal = true}));
    EXPECT_EQ(RecipientAddresses(), QStringList{"ann@example.org"});
    const int notes = HistoryRowCount();
    ASSERT_TRUE(BuildRecipientList(MemberRecipientBuild{.ValidationList = true}));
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
    StampMembersSentTo(RecipientAddresses(), 0, 6005);
    EXPECT_EQ(Notes(), 5);
    EXPECT_TRUE(dm.tblMain.Filtered());
}

TEST_F(RecipientListBuild, ACancelKeepsTheRowsSoFarAndRollsTheMembersNotesBack)
{
    for (int i = 1; i <= 6; ++i)
        AddMember({.Email = Format("m%d@example.org", i)});
    int taken = 0;
    links.GetMemberValues = [&](QStringList&, const QStringList&, const QString&, bool) {
        if (++taken == 3)
            SetProcessingCancelled(true);
        return true;
    };

    EXPECT_FALSE(BuildRecipientList(MemberRecipientBuild{.Personalized = true}));
    EXPECT_EQ(RecipientAddresses().size(), 3);
    EXPECT_EQ(HistoryRowCount(), 0);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main WHERE AdminSentDate IS NOT NULL").AsInt(), 0);
    EXPECT_FALSE(dm.DBQV.InTransaction());
}

TEST_F(RecipientListBuild, AnAddressIsTakenOnceUnlessBothDuplicateSettingsAllowIt)
{
    TDatabaseSettings& settings = Instance<TDatabaseSettings>();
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
    links.GetAddressValues = [](QStringList& values, const QString& address, const QString& name, const QStringList&) {
        values << "EMAIL=" + address << "NAME=" + name;
    };
    links.GetMemberValues = [](QStringList& values, const QStringList&, const QString&, bool) {
        values << "MEMBER=yes";
        return true;
    };
    dm.tblMain.SetFilter("\"Email\" = 'nobody'");
    dm.tblMain.SetFiltered(true);

    ASSERT_TRUE(BuildRecipientList(LineRecipientBuild{
        .Lines = {"Ann Lee <ANN@example.org>", "Bob Hill <bob@example.org>", "skip@example.org", "bob@example.org"},
        .Personalized = true,
        .Excluded = {"Skip@Example.org"},
        .HistoryDetailId = 3}));
    EXPECT_EQ(RecipientAddresses(), (QStringList{"ANN@example.org", "bob@example.org"}));
    EXPECT_TRUE(NotedMembers().isEmpty());
    StampMembersSentTo(RecipientAddresses(), 3, 6005);
    EXPECT_EQ(NotedMembers(), QList<int>{ann});
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='bob@example.org'")
                  .AsString(),
              "EMAIL=bob@example.org\r\nNAME=Bob Hill");
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT PersonalizedFields FROM qvn_send_task WHERE Email='ANN@example.org'")
                  .AsString(),
              "MEMBER=yes");
    EXPECT_TRUE(dm.tblMain.Filtered());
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
    QString Address() const override { return Rows[At].first; }
    QString Name() const override { return Rows[At].second; }
    QString Mobile() const override { return Rows[At].first; }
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
    links.ShowAddressFailures = [&](const QStringList& refused) {
        shown = refused;
        return answer;
    };

    EXPECT_FALSE(BuildRecipientList(FileRecipientBuild{.Rows = &file}));
    EXPECT_EQ(shown, QStringList{"X <not an address>"});
    EXPECT_EQ(RecipientAddresses(), (QStringList{"ann@example.org", "cy@example.org"}));
    answer = true;
    EXPECT_TRUE(BuildRecipientList(FileRecipientBuild{.Rows = &file}));
    EXPECT_EQ(RecipientAddresses().size(), 2) << "a build starts from an empty table";
}

TEST_F(RecipientListBuild, EachRowOfAFileIsPersonalizedFromItsOwnColumns)
{
    ListedRows file;
    file.Rows = {{"ann@example.org", "Ann"}, {"bob@example.org", "Bob"}};
    file.Columns = {{{"TOWN", "Leeds"}, {"POST CODE", "LS1"}}, {{"TOWN", "York"}, {"POST CODE", "YO1"}}};

    ASSERT_TRUE(BuildRecipientList(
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

    dm.tblMain.SetFilter("\"Email\" <> 'bob@example.org'");
    dm.tblMain.SetFiltered(true);
    EXPECT_EQ(CountMembersWithContact(ContactKind::Email, false), 1);
    EXPECT_EQ(CountMembersWithContact(ContactKind::Mobile, false), 2);
}

}  // namespace
