#include "database/database_info.h"
#include "exchange/contact_sync.h"
#include "exchange/contact_sync_actions.h"
#include "foundation/debug_logger.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "members/history_codes.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "requests/subscribe.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

/// A list with the group News and the store's contacts folder "Contacts" below the test's home.
class ContactSyncTest : public ImportTest {
protected:
    TestMailProgram mail;

    ContactSyncTest()
    {
        SetDatabasePath(gDatabaseProperties(), ListFolder());
        settings.MailStoreRoot = Path("Mail");
        settings.MailStoreContacts = Path("Contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("Contacts"));
    }

    ~ContactSyncTest() override
    {
        for (const QString& file : m_unwritable)
            MakeWritable(file);
    }

    /// A card of vCard 3.0 in a file of its own; rev is its REV in UTC, "yyyyMMddThhmmssZ".
    QString Card(const QString& file, const QString& uid, const QString& name, const QString& email,
                 const QString& rev = "20250101T100000Z", const QString& extra = {})
    {
        return WriteFile(Path("Contacts/" + file),
                         QString("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEMAIL:%3\r\n%4"
                                 "REV:%5\r\nEND:VCARD\r\n")
                             .arg(uid, name, email, extra, rev)
                             .toUtf8());
    }

    /// A member of News, last changed at modified and last synchronised at synced (zero: never).
    int Member(const QString& address, const QString& name, DateTime modified = {}, DateTime synced = {})
    {
        EXPECT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress(address, name),
                                      .Group = "News",
                                      .IgnoreBlocking = true,
                                      .Source = RequestSource::Administrator}))
            << address.toStdString();
        const int id = int(Count("SELECT \"Index\" FROM qvn_main WHERE Email = ?", {address}));
        dm.DBQV.Execute(R"(UPDATE qvn_main SET ModifyDate = ?, LastSyncDate = ? WHERE "Index" = ?)",
                        {modified.IsZero() ? Value() : Value(modified), synced.IsZero() ? Value() : Value(synced), id});
        return id;
    }

    QString Field(const QString& field, const QString& address)
    {
        return dm.DBQV
            .QueryValue(QString(R"(SELECT "%1" FROM qvn_main WHERE Email = ? COLLATE NOCASE)").arg(field), {address})
            .AsString();
    }

    std::optional<ContactItem> Contact(const QString& address)
    {
        return ContactFolder(Path("Contacts")).FindByEmail1Address(address);
    }

    /// The statuses of the working table, by address in lower case.
    QMap<QString, int> Statuses(TdmOutlookSyncData& data)
    {
        QMap<QString, int> statuses;
        dm.DBQV.QueryRows(R"(SELECT lower("Email"), "Status" FROM )" + data.SyncTable(), {},
                          [&](const QList<Value>& row) { statuses[row[0].AsString()] = int(row[1].AsInteger()); });
        return statuses;
    }

    /// A daily run; when it fails, what it recorded goes with the failure.
    bool Run(TOutlookSyncSettings run, bool allowDeletion = true)
    {
        const bool done = PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, run,
                                             false, allowDeletion, lastSync);
        if (!done)
            ADD_FAILURE() << dm.DBQV
                                 .QueryValue("SELECT group_concat(Detail, ' / ') FROM qvn_hist WHERE HistoryCode = ?",
                                             {HistoryCode::SyncFailed})
                                 .AsString()
                                 .toStdString();
        return done;
    }

    /// Makes the file one that nobody can write, not even the superuser.
    void MakeUnwritable(const QString& file)
    {
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (geteuid() == 0) {
            ASSERT_EQ(QProcess::execute("chattr", {"+i", file}), 0);
        }
        m_unwritable << file;
    }
    void MakeWritable(const QString& file)
    {
        if (geteuid() == 0)
            QProcess::execute("chattr", {"-i", file});
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        m_unwritable.removeAll(file);
    }

    TOutlookSettings& settings = Instance<TOutlookSettings>();
    DateTime lastSync;
    // The tests' clock stands in March 2025.
    const DateTime synced{2025, 2, 1};
    const DateTime before{2025, 1, 15};
    const DateTime after{2025, 3, 1};

private:
    QStringList m_unwritable;
};

TEST_F(ContactSyncTest, EachAddressTakesTheStatusOfTheFirstComparisonThatSelectsIt)
{
    Member("list@example.org", "List Only", before, synced);
    Card("a.vcf", "a", "Card Only", "card@example.org");
    Member("cl@example.org", "Changed List", after, synced);
    Card("cl.vcf", "cl", "Changed List", "cl@example.org", "20250115T100000Z");
    Member("co@example.org", "Changed Card", before, synced);
    Card("co.vcf", "co", "Changed Card", "co@example.org", "20250301T100000Z");
    Member("both@example.org", "Both", after, synced);
    Card("both.vcf", "both", "Both", "both@example.org", "20250301T100000Z");
    Member("Mixed@Example.org", "Mixed", before, synced);
    Card("mixed.vcf", "mixed", "Mixed", "mixed@EXAMPLE.ORG", "20250115T100000Z");
    // Two cards of one address in different case: the first one read takes part.
    Card("dup1.vcf", "dup1", "First", "dup@example.org");
    Card("dup2.vcf", "dup2", "Second", "DUP@example.org");
    Card("noaddress.vcf", "none", "Nobody", "");

    TdmOutlookSyncData data(dm.DBQV, mail.Program);
    ASSERT_TRUE(data.GetOutlookContacts({}, false));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM " + data.ContactsTable()).AsInteger(), 6)
        << "a contact without an address is not read, a second card of one address is passed over";
    EXPECT_EQ(dm.DBQV
                  .QueryValue("SELECT FullName FROM " + data.ContactsTable() + " WHERE Email1Address = ?",
                              {"dup@example.org"})
                  .AsString(),
              "First");
    ASSERT_TRUE(data.CompareContacts(true, {1, 2, 3, 4, 5, 0}, false));
    const QMap<QString, int> expected{{"list@example.org", 1}, {"card@example.org", 2}, {"dup@example.org", 2},
                                      {"cl@example.org", 3},   {"co@example.org", 4},   {"both@example.org", 5},
                                      {"mixed@example.org", 9}};
    EXPECT_EQ(Statuses(data), expected);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Action FROM " + data.SyncTable() + " WHERE Status = 5").AsInteger(), 5);
}

TEST_F(ContactSyncTest, TheWorkingTablesStayInMemoryAndGoWithTheRun)
{
    const QStringList before = QDir(ListFolder()).entryList(QDir::Files);
    QString table;
    {
        TdmOutlookSyncData data(dm.DBQV, mail.Program);
        table = data.SyncTable();
        EXPECT_TRUE(table.startsWith("mem.")) << table.toStdString();
        EXPECT_EQ(QDir(ListFolder()).entryList(QDir::Files), before);
    }
    EXPECT_FALSE(dm.DBQV.TableExists("\\Memory\\OutlookSyncTable"));
    EXPECT_FALSE(dm.DBQV.TableExists("\\Memory\\OutlookContactsTable"));
}

TEST_F(ContactSyncTest, TheActionsOfARunFollowItsKind)
{
    // The stored actions for the rows on one side only and for changes on both sides.
    struct Stored {
        int QvnOnly, OutlookOnly, ChangedInBoth;
    };
    constexpr Stored kDeleting{9, 10, 6}, kAdding{2, 1, 5};
    const auto actions = [](int kind, bool first, bool interactive, bool deletion, Stored stored) {
        const SyncStatusActions a = SyncActionsFor({.SyncAction = kind,
                                                    .FirstSync = first,
                                                    .OutlookOnlyContactAction = stored.OutlookOnly,
                                                    .QvnOnlyContactAction = stored.QvnOnly,
                                                    .ContactChangedInBothAction = stored.ChangedInBoth},
                                                   interactive, deletion);
        return QList<int>{a.QvnOnly, a.OutlookOnly, a.ChangedInQvn, a.ChangedInOutlook, a.ChangedInBoth};
    };
    const struct {
        int kind;
        bool first, interactive, deletion;
        Stored stored;
        QList<int> expected;
    } cases[] = {
        {0, false, true, true, kDeleting, {0, 1, 0, 5, 5}},
        // A first export stays an export: it never overwrites the members.
        {1, true, true, true, kDeleting, {2, 0, 6, 0, 6}},
        {2, true, true, true, kDeleting, {0, 1, 0, 5, 5}},
        {2, false, true, true, kDeleting, {9, 10, 6, 5, 6}},
        // The daily run without leave to delete deletes nothing and leaves changes on both sides alone; it still
        // adds on both sides.
        {2, false, false, false, kDeleting, {0, 0, 6, 5, 0}},
        {2, false, false, false, kAdding, {2, 1, 6, 5, 0}},
        {2, false, false, true, kDeleting, {9, 10, 6, 5, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actions(c.kind, c.first, c.interactive, c.deletion, c.stored), c.expected)
            << c.kind << c.first << c.interactive << c.deletion << c.stored.OutlookOnly;
    EXPECT_THROW(SyncActionsFor({.SyncAction = 3}, true, true), EError);
}

TEST_F(ContactSyncTest, BlockedAddressesAreDataAndStayProtected)
{
    Card("q.vcf", "q", "Quote", "o'brien@example.org");
    Card("k.vcf", "k", "Kept", "kept@example.org");
    QStringList lines = BlockedContactsHeader();
    while (lines.size() < 21)
        lines << ";  ";
    lines << "O'Brien@example.org"
          << ";semi@example.org"
          << "x') OR 1=1 OR ('";
    WriteFile(ListFolder() + "OutlookSyncBlockedEmails.txt", lines.join("\r\n").toUtf8());
    EXPECT_EQ(BlockedContactAddresses(lines),
              QStringList({"O'Brien@example.org", ";semi@example.org", "x') OR 1=1 OR ('"}))
        << "a line that begins with ';' after the 21st is an address";

    TdmOutlookSyncData data(dm.DBQV, mail.Program);
    ASSERT_TRUE(data.GetOutlookContacts({}, false));
    ASSERT_TRUE(data.CompareContacts(false, {0, 10, 0, 0, 0, 0}, true));
    const QMap<QString, int> expected{{"o'brien@example.org", 7}, {"kept@example.org", 2}};
    EXPECT_EQ(Statuses(data), expected);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT SUM(Action) FROM " + data.SyncTable() + " WHERE Status = 7").AsInteger(), 0);
}

TEST_F(ContactSyncTest, ADailyRunThatMayDeleteStillKeepsTheBlockedContacts)
{
    Card("q.vcf", "q", "Quote", "o'brien@example.org");
    Card("k.vcf", "k", "Gone", "gone@example.org");
    WriteFile(ListFolder() + "OutlookSyncBlockedEmails.txt", "o'brien@example.org\r\n");
    ASSERT_TRUE(Run({.SyncAction = 2, .FirstSync = false, .OutlookOnlyContactAction = 10}, true));
    EXPECT_TRUE(Contact("o'brien@example.org"));
    EXPECT_FALSE(Contact("gone@example.org"));
}

// Nobody watches a daily run: when the contacts cannot be read it shows and asks nothing, leaves only its debug line,
// and the last run's time stands, so that the next daily tasks try again.
TEST_F(ContactSyncTest, ADailyRunThatCannotReadTheContactsEndsWithItsDebugLineOnly)
{
    SetCommandLineParameters({"/DIRECTDEBUG"});
    StartDebugLog();
    Member("ann@example.org", "Ann Lee", before);
    settings.MailStoreRoot = Path("Gone");
    TOutlookSyncSettings run{.SyncAction = 2, .FirstSync = false};
    EXPECT_FALSE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, run, false,
                                    false, lastSync));
    EXPECT_EQ(lastSync, DateTime());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode IN (?, ?, ?)",
                    {HistoryCode::SyncCompleted, HistoryCode::SyncCompletedWithoutAction, HistoryCode::SyncFailed}),
              0);
    EXPECT_FALSE(QFile::exists(ListFolder() + "Synchronize.txt"));
    QFile log(VendorDataFolder() + "Debug/BetaDebugLog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("[PerformOutlookSync] Error accessing Outlook Contacts: "));
}

TEST_F(ContactSyncTest, AFirstImportAddsTheContactsWithTheirCategoriesAsGroups)
{
    Card("a.vcf", "a", "Ann Lee", "ann@example.org", "20250101T100000Z", "CATEGORIES:Friends,Golf Club\r\n");
    Card("b.vcf", "b", "Bob Ray", "bob@example.org");
    const int golf = NewGroup("Golf_Club");
    ASSERT_TRUE(Run({.SyncAction = 0, .FirstSync = true}));
    EXPECT_EQ(Memberships("ann@example.org", golf), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_grps WHERE \"Group\" = 'Friends'"), 1) << "a missing group is made";
    EXPECT_EQ(Members("bob@example.org"), 1);
    EXPECT_FALSE(Field("LastSyncDate", "ann@example.org").isEmpty());
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Detail FROM qvn_hist WHERE HistoryCode = ?", {HistoryCode::SyncCompleted})
                  .AsString(),
              "OL: 0/0/0, QVN: 2/0/0");
    EXPECT_GT(lastSync, DateTime());

    // Nothing changed: a second run finds everything in step, and still counts as a run.
    lastSync = {};
    ASSERT_TRUE(Run({.SyncAction = 2, .FirstSync = false}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = ?", {HistoryCode::SyncCompletedWithoutAction}),
              1);
    EXPECT_GT(lastSync, DateTime());
}

TEST_F(ContactSyncTest, AFirstExportLeavesTheMembersAndWritesTheContacts)
{
    Member("ann@example.org", "Ann Lee", before);
    Card("c.vcf", "c", "Carol", "carol@example.org");
    ASSERT_TRUE(Run({.SyncAction = 1, .FirstSync = true}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 1) << "the contact only in the folder is not imported";
    ASSERT_TRUE(Contact("ann@example.org"));
    EXPECT_EQ(Contact("ann@example.org")->Get(ContactProperty::FullName), "Ann Lee");
    EXPECT_EQ(Contact("ann@example.org")->Get(ContactProperty::Categories), "News");
}

TEST_F(ContactSyncTest, AContactThatCannotBeWrittenIsTriedAgainAtTheNextRun)
{
    Member("ann@example.org", "Ann Newname", after, synced);
    Member("bob@example.org", "Bob Newname", after, synced);
    const QString ann = Card("ann.vcf", "ann", "Ann Lee", "ann@example.org", "20250115T100000Z",
                             "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\nX-SHOE-SIZE:38\r\n");
    const QString bob = Card("bob.vcf", "bob", "Bob Ray", "bob@example.org", "20250115T100000Z");
    MakeUnwritable(bob);
    const QString bobStamp = Field("LastSyncDate", "bob@example.org");

    ASSERT_TRUE(Run({.SyncAction = 2, .FirstSync = false}));
    EXPECT_EQ(Contact("ann@example.org")->Get(ContactProperty::FullName), "Ann Newname");
    const QByteArray card = [&] {
        QFile file(ann);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(card.contains("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ")) << card.toStdString();
    EXPECT_TRUE(card.contains("X-SHOE-SIZE:38")) << card.toStdString();
    EXPECT_EQ(Contact("bob@example.org")->Get(ContactProperty::FullName), "Bob Ray");
    EXPECT_EQ(Field("LastSyncDate", "bob@example.org"), bobStamp) << "a failed row is not stamped";
    EXPECT_NE(Field("LastSyncDate", "ann@example.org"), bobStamp);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Detail FROM qvn_hist WHERE HistoryCode = ?", {HistoryCode::SyncCompleted})
                  .AsString(),
              "OL: 0/1/0, QVN: 0/0/0")
        << "a failed row is not counted";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = ?", {HistoryCode::SyncErrorUpdatingContact}), 1);

    MakeWritable(bob);
    StartAfresh();
    ASSERT_TRUE(Run({.SyncAction = 2, .FirstSync = false}));
    EXPECT_EQ(Contact("bob@example.org")->Get(ContactProperty::FullName), "Bob Newname");
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Detail FROM qvn_hist WHERE HistoryCode = ?", {HistoryCode::SyncCompleted})
                  .AsString(),
              "OL: 0/1/0, QVN: 0/0/0");
}

TEST_F(ContactSyncTest, CategoriesAndGroupsGoBothWays)
{
    const struct {
        const char* categories;
        const char* groups;
    } cases[] = {{"Friends, Golf Club", "Friends,Golf_Club"}, {" Golf Club ", "Golf_Club"}, {"a,,b", "a,b"}};
    for (const auto& [categories, groups] : cases)
        EXPECT_EQ(CategoriesToGroups(categories), groups) << categories;
    EXPECT_EQ(GroupNamesToCategories("My_Friends,Golf_Club"), "My Friends,Golf Club");
}

}  // namespace
