#include "app/automated_sending.h"
#include "app/retrieval_host.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/email_commands.h"
#include "incoming/remote_admin.h"
#include "members/group_editing.h"
#include "requests/automated_messages.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/request_member_host.h"
#include "tests/support/test_member_host.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class RemoteAdminReply : public TimersTest {
protected:
    RemoteAdminReply()
    {
        UseRequestMemberHost();
        Provide<EmailCommandServices, ListCommandServices>(Provide<RetrievalHost, ProgramRetrievalHost>());
        // The history names the remote command of its rows by the command's keyword.
        TestMemberHost::Use().CommandName = [](int command) { return RemoteAdminCommandToName(command); };
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        CreateGroup({.Name = "Sales"});
        TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
        settings.AllowRemoteAdminCommands = true;
        settings.RemoteAdminCommandsPassword = "Secret";
        settings.RemoteAdminCommandsCcAddress = "owner@example.org";
        settings.AuthorizedAddresses = {"boss@example.org"};
    }

    void Mail(const QString& line)
    {
        bool handled = false;
        ProcessCommandLineEx({.Line = line,
                              .Sender = MakeSmtpAddress("boss@example.org"),
                              .MessageSender = MakeSmtpAddress("boss@example.org")},
                             handled);
    }

    /// Each message that the server kept: its subject, To, Cc and text, joined by "|".
    QStringList Received()
    {
        QStringList received;
        for (const QString& file : servers->StoredMessages()) {
            const QJsonObject message = QJsonDocument::fromJson(ParseWithPython(file).toUtf8()).object();
            received << QStringList{message["subject"].toString(), message["to"].toString(), message["cc"].toString(),
                                    message["parts"].toArray().first().toObject()["text"].toString()}
                            .join('|');
        }
        return received;
    }
};

}  // namespace

TEST_F(RemoteAdminReply, TheRightAndTheWrongPasswordAreAnsweredByMail)
{
    StartServers({.Smtp = true});
    const int profile = SaveProfile(SmtpProfile("list@example.org"));
    Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Automated, profile);

    Mail("LockGroup Sales PW:Secret");
    Mail("UnlockGroup Sales PW:secret");
    SendAutomatedMessages(false);

    EXPECT_EQ(servers->Envelopes(), (QStringList{"list@example.org boss@example.org,owner@example.org",
                                                 "list@example.org boss@example.org,owner@example.org"}));
    EXPECT_EQ(Received(),
              (QStringList{"Quorvane Processing Success: LockGroup Sales|boss@example.org|owner@example.org|Processed "
                           "remote admin command: \"LockGroup Sales\"\n\nSuccess: Locked the group, Sales\n",
                           "Quorvane Processing ERROR: UnlockGroup Sales|boss@example.org|owner@example.org|Processed "
                           "remote admin command: \"UnlockGroup Sales\"\n\nERROR: secret is not the correct password "
                           "for Remote Admin Commands \n"}));
    EXPECT_EQ(HistoryCount(1006), 1);
    EXPECT_EQ(HistoryCount(-117), 1);
}

TEST_F(RemoteAdminReply, TheBackupCommandBacksUpToAFile)
{
    Instance<TDatabaseBackup>().BackUpFolder = Path("backups/");
    QDir().mkpath(Path("backups"));
    WriteFile(GetSettingsFolder() + "Settings.ini", "[Settings]\n");
    WriteFile(GetSettingsFolder() + "Accounts.ini", "[Settings]\n");
    AddMember("ann@example.org");
    Mail("BackupMailingList PW:Secret");
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "Body" FROM "qvn_task")").AsString(),
              "Processed remote admin command: \"BackupMailingList\"\r\n\r\nSuccess: Backed up the database to file");
    EXPECT_FALSE(QDir(Path("backups/")).entryList(QDir::Files).isEmpty());
}
