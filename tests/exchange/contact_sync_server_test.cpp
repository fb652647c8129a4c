#include "database/database_info.h"
#include "exchange/contact_sync.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "members/history_codes.h"
#include "platform/clock.h"
#include "requests/subscribe.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

/// The cards of the folder as an independent vCard reader reads them, by UID.
QMap<QString, QJsonObject> ReadIndependently(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.vcf"}, QDir::Files))
        files << file.filePath();
    QProcess process;
    process.start("/usr/bin/python3", QStringList{SourcePath("tests/support/read_vcards.py")} + files);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "read_vcards.py failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QMap<QString, QJsonObject> cards;
    for (const QJsonValue& card : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
        cards[card["lines"]["UID"][0]["value"].toString()] = card["lines"].toObject();
    return cards;
}

/// The members and a vCard folder that the sync tool keeps in step with an address-book server on loopback.
class ContactSyncServerTest : public ImportTest {
protected:
    TestMailProgram mail;

    ContactSyncServerTest()
    {
        SetDatabasePath(gDatabaseProperties(), ListFolder());
        TOutlookSettings& outlook = Instance<TOutlookSettings>();
        outlook.MailStoreRoot = Path("Mail");
        outlook.MailStoreContacts = Path("Contacts");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
    }

    void Sync(const Vdirsyncer& tool)
    {
        const DesktopToolRun run = tool.Sync();
        ASSERT_TRUE(run.Ok()) << run.Output.toStdString();
    }

    QString Name(const QString& address)
    {
        return dm.DBQV.QueryValue("SELECT FullName FROM qvn_main WHERE Email = ? COLLATE NOCASE", {address}).AsString();
    }

    QString Field(const QString& field, const QString& address)
    {
        return dm.DBQV
            .QueryValue(QString(R"(SELECT "%1" FROM qvn_main WHERE Email = ? COLLATE NOCASE)").arg(field), {address})
            .AsString();
    }

    /// What the last run did: "OL: added/updated/deleted, QVN: ...", or "in step" when it found nothing to do.
    QString LastRun()
    {
        return dm.DBQV
            .QueryValue("SELECT CASE WHEN HistoryCode = ? THEN 'in step' ELSE Detail END FROM qvn_hist WHERE "
                        "HistoryCode IN (?, ?) ORDER BY \"Index\" DESC LIMIT 1",
                        {HistoryCode::SyncCompletedWithoutAction, HistoryCode::SyncCompleted,
                         HistoryCode::SyncCompletedWithoutAction})
            .AsString();
    }

    /// A card of vCard 3.0 as another address-book program writes it, changed now.
    static QByteArray CardNow(const QString& uid, const QString& name, const QString& email, const QString& extra = {})
    {
        return QString("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEMAIL:%3\r\n%4REV:%5\r\n"
                       "END:VCARD\r\n")
            .arg(uid, name, email, extra, Now().ToQDateTime().toUTC().toString("yyyyMMdd'T'HHmmss'Z'"))
            .toUtf8();
    }

    void Rename(const QString& address, const QString& name)
    {
        dm.DBQV.Execute("UPDATE qvn_main SET FullName = ?, ModifyDate = ? WHERE Email = ?", {name, Now(), address});
    }

    CardDavServerContact ServerContact(const MailServers& servers, const QString& uid)
    {
        for (const CardDavServerContact& contact : servers.CardDavContacts())
            if (contact.Uid == uid)
                return contact;
        return {};
    }

    DateTime lastSync;
};

TEST_F(ContactSyncServerTest, MembersAndTheServersContactsStayInStepBothWays)
{
    MailServers servers(Path("servers"), {.CardDav = true});
    ASSERT_EQ(servers.Error(), "");
    const QByteArray ann = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                           "EMAIL;TYPE=INTERNET:ann@example.test\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"
                           "X-SHOE-SIZE:38\r\nREV:20250101T100000Z\r\nEND:VCARD\r\n";
    ASSERT_TRUE(servers.CardDavPut("ann.vcf", ann));
    ASSERT_TRUE(servers.CardDavPut("bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob\r\nFN:Bob Ray\r\n"
                                              "EMAIL:bob@example.test\r\nREV:20250101T100000Z\r\nEND:VCARD\r\n"));
    const Vdirsyncer tool(servers, Path("Contacts"));
    Sync(tool);

    // The first synchronisation imports.
    TOutlookSyncSettings first{.SyncAction = 2, .FirstSync = true};
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, first, false,
                                   true, lastSync));
    EXPECT_EQ(Name("ann@example.test"), "Ann Lee");
    EXPECT_EQ(Name("bob@example.test"), "Bob Ray");

    // A first export, its first-synchronisation box still ticked, leaves the members and sends the new one out.
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("carol@example.test", "Carol Day"),
                                  .Group = "News",
                                  .Source = RequestSource::Administrator}));
    TOutlookSyncSettings exportRun{.SyncAction = 1, .FirstSync = true};
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, exportRun, false,
                                   true, lastSync));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 3);
    EXPECT_EQ(Name("ann@example.test"), "Ann Lee");
    Sync(tool);
    EXPECT_EQ(
        ServerContact(servers, ContactFolder(Path("Contacts")).FindByEmail1Address("carol@example.test")->Uid()).Name,
        "Carol Day");

    // Changes on both sides: Ann's member in the list, Bob's card on the server.
    dm.DBQV.Execute("UPDATE qvn_main SET FullName = 'Ann Lee-Smith', ModifyDate = ? WHERE Email = ?",
                    {Now().AddDays(1), "ann@example.test"});
    ASSERT_TRUE(servers.CardDavPut(
        "bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob\r\nFN:Robert Ray\r\n"
                   "EMAIL:bob@example.test\r\nREV:" +
                       Now().AddDays(1).ToQDateTime().toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toUtf8() +
                       "\r\nEND:VCARD\r\n"));
    Sync(tool);
    TOutlookSyncSettings twoWay{.SyncAction = 2, .FirstSync = false};
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, twoWay, false,
                                   true, lastSync));
    EXPECT_EQ(Name("bob@example.test"), "Robert Ray");
    Sync(tool);
    EXPECT_EQ(ServerContact(servers, "ann").Name, "Ann Lee-Smith");

    // The card that the program updated, as the sync tool left it, keeps what the program does not know.
    const QMap<QString, QJsonObject> before = [&] {
        WriteFile(Path("Original/ann.vcf"), ann);
        return ReadIndependently(Path("Original"));
    }();
    const QMap<QString, QJsonObject> after = ReadIndependently(Path("Contacts"));
    ASSERT_TRUE(after.contains("ann"));
    EXPECT_EQ(after["ann"]["FN"][0]["value"].toString(), "Ann Lee-Smith");
    EXPECT_EQ(after["ann"]["PHOTO"], before["ann"]["PHOTO"]);
    EXPECT_EQ(after["ann"]["X-SHOE-SIZE"], before["ann"]["X-SHOE-SIZE"]);
}

// Contacts that were on both sides before the first run, changed on both sides in the runs that follow, one change
// made within a minute of the run before: each change reaches the other side once, and nothing else moves.
TEST_F(ContactSyncServerTest, ChangesOnBothSidesAfterEachRunReachTheOtherSideAtTheNext)
{
    MailServers servers(Path("servers"), {.CardDav = true});
    ASSERT_EQ(servers.Error(), "");
    for (const auto& [address, name] : {std::pair{"ann@example.test", "Ann Lee"}, {"bob@example.test", "Bob Ray"}}) {
        ASSERT_TRUE(ProcessSubscribe(
            {.Address = MakeSmtpAddress(address, name), .Group = "News", .Source = RequestSource::Administrator}));
        ASSERT_TRUE(servers.CardDavPut(QString(address).section('@', 0, 0) + ".vcf",
                                       CardNow(QString(address).section('@', 0, 0), name, address)));
    }
    const Vdirsyncer tool(servers, Path("Contacts"));
    Sync(tool);

    TOutlookSyncSettings first{.SyncAction = 2, .FirstSync = true};
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, first, false,
                                   true, lastSync));
    EXPECT_EQ(LastRun(), "in step");
    EXPECT_FALSE(Field("LastSyncDate", "ann@example.test").isEmpty()) << "a member matched with a contact is stamped";
    EXPECT_EQ(lastSync, Now());

    // Half a minute later: Ann's company and telephone change on the server, Bob is renamed in the list.
    clock.Advance(std::chrono::seconds(30));
    ASSERT_TRUE(servers.CardDavPut("ann.vcf", CardNow("ann", "Ann Lee", "ann@example.test",
                                                      "ORG:Harbour Ltd\r\nTEL;TYPE=WORK:+44 20 7946 0000\r\n")));
    Rename("bob@example.test", "Robert Ray");
    Sync(tool);
    TOutlookSyncSettings twoWay{.SyncAction = 2, .FirstSync = false};
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, twoWay, false,
                                   true, lastSync));
    EXPECT_EQ(LastRun(), "OL: 0/1/0, QVN: 0/1/0");
    EXPECT_EQ(Field("Company", "ann@example.test"), "Harbour Ltd");
    EXPECT_EQ(Field("Phone", "ann@example.test"), "+44 20 7946 0000");
    Sync(tool);
    EXPECT_EQ(ServerContact(servers, "bob").Name, "Robert Ray");

    // An hour later the other way round: Ann renamed in the list, Bob's card changed on the server.
    clock.Advance(std::chrono::hours(1));
    Rename("ann@example.test", "Ann Lee-Smith");
    ASSERT_TRUE(servers.CardDavPut("bob.vcf", CardNow("bob", "Robert Ray", "bob@example.test", "ORG:Ray & Sons\r\n")));
    Sync(tool);
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, twoWay, false,
                                   true, lastSync));
    EXPECT_EQ(LastRun(), "OL: 0/1/0, QVN: 0/1/0") << "what the last run wrote itself does not count as a change";
    EXPECT_EQ(Field("Company", "bob@example.test"), "Ray & Sons");
    EXPECT_EQ(Field("Company", "ann@example.test"), "Harbour Ltd");
    Sync(tool);
    EXPECT_EQ(ServerContact(servers, "ann").Name, "Ann Lee-Smith");

    // Nothing changed since: the next run finds both in step.
    clock.Advance(std::chrono::minutes(10));
    Sync(tool);
    ASSERT_TRUE(PerformOutlookSync(TestExchangeHost::Use(), TestExchangeWindows::Use(), mail.Program, twoWay, false,
                                   true, lastSync));
    EXPECT_EQ(LastRun(), "in step");
}

}  // namespace
