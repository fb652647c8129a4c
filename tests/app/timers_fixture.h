#pragma once

#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "database/tables.h"
#include "foundation/settings/auto_checking_settings.h"
#include "net/mail_network.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"
#include "tests/support/sending_member_host.h"

#include <memory>

/// An open list, as the program has it once the list is loaded, with the layers below the timers connected.
class TimersTest : public ListTest {
protected:
    TAutoCheckingSettings& checking = Instance<TAutoCheckingSettings>();
    TProgramSettings& program = Instance<TProgramSettings>();
    RetrievalTimer& retrieval = Instance<RetrievalTimer>();
    SendingTimer& sending = Instance<SendingTimer>();
    std::unique_ptr<MailServers> servers;

    TimersTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
        dm.DatabaseOpen = true;
        // Today's daily tasks are done, so that a test sees only what it arranges.
        checking.LastDailyTaskProcessing = kTestTime.DayNumber();
    }

    ~TimersTest() override { dm.DatabaseOpen = false; }

    void StartServers(MailServerSet which)
    {
        servers = std::make_unique<MailServers>(Path("servers"), which);
        ASSERT_EQ(servers->Error(), "");
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
    }

    int AddMember(const QString& email, const QString& name = {})
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    void Join(int member, int group)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (?, ?))", {member, group});
    }

    struct NewTask {
        QString Name = "Spring news";
        int Type = 0;
        int Status = static_cast<int>(TaskStatus::Active);
        DateTime NextSend = kTestTime;
        int Profile = 0;  ///< 0: the role's profile.
        QString To;
        int Frequency = 0;
        bool TimeSensitive = false;
        int CheckUser = 0;
        int CheckGroup = 0;
        QString StopGroup;
        QString StopCondition;
        int StopDays = 0;
    };

    int AddTask(const NewTask& t)
    {
        Table& task = dm.tblSendTasks;
        task.Append();
        task.Set(SendTask::TaskName, t.Name);
        task.Set(SendTask::Subject, t.Name);
        task.Set(SendTask::Body, "Hello");
        task.Set(SendTask::Status, t.Status);
        task.Set(SendTask::MessageType, t.Type);
        task.Set(SendTask::SendMethod, t.Profile);
        task.Set(SendTask::NextSend, t.NextSend);
        task.Set(SendTask::SendCustomToRecip, t.To);
        task.Set(SendTask::Frequency, t.Frequency);
        task.Set(SendTask::TimeSensitive, t.TimeSensitive);
        task.Set(SendTask::CheckUserID, t.CheckUser);
        task.Set(SendTask::CheckUserGroup, t.CheckGroup);
        task.Set(SendTask::PersonalizedFields, t.StopGroup);
        task.Set(SendTask::PersonalizedFieldsDefaults, t.StopCondition);
        task.Set(SendTask::DupeCheck, t.StopDays);
        task.Set(SendTask::RecipientTotal, 1);
        task.Set(SendTask::RecipientSent, 0);
        task.Post();
        return static_cast<int>(task.LastInsertId());
    }

    /// The task's status, or -1 once it is gone.
    int TaskStatusOf(int index)
    {
        const Value value = dm.DBQV.QueryValue(R"(SELECT "Status" FROM "qvn_task" WHERE "Index"=?)", {index});
        return value.IsNull() ? -1 : value.AsInt();
    }

    /// A profile saved in the settings folder's Accounts.ini, as the options would save it.
    int SaveProfile(TSendingProfile profile)
    {
        EXPECT_TRUE(Instance<TSendingProfiles>().SaveChangesToProfile(profile));
        return profile.ID;
    }

    TSendingProfile SmtpProfile(const QString& sender)
    {
        TSendingProfile profile;
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress(sender);
        profile.SmtpSettings = MakeSmtpSettings({.Host = "localhost",
                                                 .Authenticate = true,
                                                 .Username = "list",
                                                 .Password = "secret",
                                                 .UseSSL = true,
                                                 .Port = servers ? servers->SmtpPort : 25,
                                                 .TimeOut = 10});
        return profile;
    }

    TSendingProfile TestEngineProfile()
    {
        TSendingProfile profile;
        profile.SendingMethod = MethodNumber(SendingMethod::TestSender);
        profile.Sender = MakeSmtpAddress("list@example.org");
        return profile;
    }

    int HistoryCount(int code)
    {
        return dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_hist" WHERE "HistoryCode"=?)", {code}).AsInt();
    }
};
