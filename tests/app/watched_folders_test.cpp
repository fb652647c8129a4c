#include "app/exchange_host.h"
#include "app/watched_folders.h"
#include "compose/message_files.h"
#include "database/tables/send_task_table.h"
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "sending/sending_profiles.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_exchange_host.h"

#include <QDir>
#include <QFile>

namespace {

class WatchedFolderTest : public ListTest {
protected:
    WatchedFolderTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
        Provide<ExchangeHost, ProgramExchangeHost>();
        TestExchangeWindows::Use();
        CreateGroup({.Name = "News"});
        Instance<TDatabaseSettings>().DefaultGroup = "News";
        Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("office@list.example.org", "List Office");
    }

    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    qint64 Members(const QString& address)
    {
        return Count("SELECT COUNT(*) FROM qvn_main WHERE lower(Email) = lower(?)", {address});
    }
    /// The names of the files directly in a folder below the home.
    QStringList FilesIn(const QString& folder) const { return QDir(Path(folder)).entryList(QDir::Files, QDir::Name); }
};

}  // namespace

TEST_F(WatchedFolderTest, ACsvFileAndAPlainListAreImportedAndEndInDone)
{
    WriteFile("inbox/members.csv", "\xEF\xBB\xBF"
                                   "Email,Name,City\r\n"
                                   "\"ann@example.com\",\"Lee, Ann\",Leeds\r\n"
                                   "not an address,Bob,York\r\n"
                                   "\r\n"
                                   "carl@example.org,Carl,\"Hull\"\r\n");
    WriteFile("inbox/list.txt", "\xEF\xBB\xBF"
                                "dora@example.net\r\n"
                                "\"eve@example.net\"\r\n"
                                "\"Fay Lin\" <fay@example.net>\r\n"
                                "no at sign here\r\n"
                                "\r\n");
    WriteFile("inbox/notes.doc", "not a kind that is watched");

    ProcessWatchedFolder(Path("inbox"), false);

    for (const char* address :
         {"ann@example.com", "carl@example.org", "dora@example.net", "eve@example.net", "fay@example.net"})
        EXPECT_EQ(Members(address), 1) << address;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main"), 5) << "the bad rows add nobody";
    // The quoted comma stays in the name, which the request handling puts in order.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE City = 'Leeds' AND FullName = 'Ann Lee'"), 1);
    EXPECT_EQ(FilesIn("inbox/Done"), (QStringList{"list.txt", "members.csv"}));
    EXPECT_EQ(FilesIn("inbox"), QStringList{"notes.doc"});
    EXPECT_TRUE(FilesIn("inbox/Failed").isEmpty());
}

TEST_F(WatchedFolderTest, AFileThatCannotBeImportedEndsInFailed)
{
    // A column of unknown name needs a decision that nobody is there to make; an office file has no reader yet.
    WriteFile("inbox/odd.csv", "Email,Favourite colour\r\nann@example.com,red\r\n");
    WriteFile("inbox/sheet.xls", "binary");
    ProcessWatchedFolder(Path("inbox"), false);
    EXPECT_EQ(Members("ann@example.com"), 0);
    EXPECT_EQ(FilesIn("inbox/Failed"), (QStringList{"odd.csv", "sheet.xls"}));
    EXPECT_TRUE(FilesIn("inbox/Done").isEmpty());
}

TEST_F(WatchedFolderTest, MessagesGoToTheGroupInTheirNameAndOthersFail)
{
    WriteFile("outbox/Done/Agenda [News].txt", "an older agenda");
    WriteFile("outbox/Failed/Old [News].txt", "left alone");
    WriteFile("outbox/Agenda [News].txt", "1. Budget");
    const QString attachment = WriteFile("files/report.pdf", "%PDF");
    ASSERT_TRUE(SaveQVNMessageFile(
        Path("outbox/Report [News].qvn"),
        {.Message = MakePlainVtMessage("Monthly report", "Attached."), .Attachments = QStringList{attachment}}));
    WriteFile("outbox/No group.txt", "text");
    WriteFile("outbox/later/Minutes [News].txt", "in a sub-folder");

    ProcessWatchedFolder(Path("outbox"), true);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_task"), 2);
    dm.tblSendTasks.Last();
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::Attachments), attachment);
    EXPECT_FALSE(dm.tblSendTasks.Get(SendTask::DeleteAttachments)) << "the user's own files stay after the sending";
    EXPECT_EQ(ReadFile("outbox/Done/Agenda [News].txt"), "1. Budget") << "the older file is replaced";
    EXPECT_TRUE(QFile::exists(Path("outbox/Done/Report [News].qvn")));
    EXPECT_EQ(FilesIn("outbox/Failed"), (QStringList{"No group.txt", "Old [News].txt"}));
    EXPECT_TRUE(FilesIn("outbox").isEmpty());
    EXPECT_TRUE(QFile::exists(attachment));
    EXPECT_EQ(FilesIn("outbox/later"), QStringList{"Minutes [News].txt"});
}

TEST_F(WatchedFolderTest, AMissingFolderIsToldAndAnEmptyNameDoesNothing)
{
    ProcessWatchedFolder("", true);
    prompts.Expect("Unable to change to the folder, " + Path("nowhere") + ".");
    ProcessWatchedFolder(Path("nowhere"), false);
    EXPECT_FALSE(QDir(Path("nowhere/Done")).exists());
}
