/*
 * Gives delivery tests an open recipient table, an SMTP or test-engine profile and a prepared
 * engine. The usual order is StartServers, then SmtpProfile, because the profile takes its port
 * from the running servers; AddRecipients, then Prepare, then a send; and last Rows or Statuses to
 * see what the send left in the table. The constructor opens a table and the destructor closes the
 * one open at that time, so a test may close and reopen tables in between.
 */
#pragma once

#include "database/data_module.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "net/mail_network.h"
#include "sending/mail_send.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "store/table_sql.h"
#include "tests/support/list_test.h"
#include "tests/support/mail_servers.h"

#include <QMap>

/// A list with an open recipient table, and the sending engine ready for it. The servers start on demand.
class DeliveryTest : public ListTest {
protected:
    TdmMailSend& engine = dmMailSend();

    DeliveryTest()
    {
        // Nobody watches: errors are logged, not shown, and the machine's network state does not matter.
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        tableFile = CreateOrLoadSendMailTable({});
    }

    ~DeliveryTest() override { CloseSendMailTable(false); }

    // Needed before any send over TLS: the certificate variable and the StartTLS port list are
    // process-wide settings, so a child process must set its own. A failed ASSERT leaves only this
    // method, and the calling test goes on.
    void StartServers(MailServerSet which)
    {
        servers = std::make_unique<MailServers>(Path("servers"), which);
        ASSERT_EQ(servers->Error(), "");
        qputenv("SSL_CERT_FILE", servers->CaFile().toLocal8Bit());
        Instance<MailNetwork>().StartTlsPorts.append(servers->SmtpPort);
    }

    TSendingProfile SmtpProfile() const
    {
        // Without started servers the port falls back to 25, so a caller that knows its port by
        // other means must overwrite it.
        TSendingProfile profile;
        profile.ID = 9001;
        profile.SendingMethod = MethodNumber(SendingMethod::Smtp);
        profile.Sender = MakeSmtpAddress("list@example.org", "The List");
        profile.SmtpSettings = MakeSmtpSettings({.Host = "localhost",
                                                 .Authenticate = true,
                                                 .Username = "list",
                                                 .Password = "secret",
                                                 .UseSSL = true,
                                                 .Port = servers ? servers->SmtpPort : 25,
                                                 .TimeOut = 10});
        return profile;
    }

    TSendingProfile TestEngineProfile() const
    {
        TSendingProfile profile;
        profile.ID = 9002;
        profile.SendingMethod = MethodNumber(SendingMethod::TestSender);
        profile.Sender = MakeSmtpAddress("list@example.org");
        return profile;
    }

    // Appends every address as a pending row, with status 0 and batch 0. It opens no transaction;
    // a caller with many rows wraps the call in one.
    void AddRecipients(const QStringList& addresses, const QString& name = {})
    {
        Table& rows = *dm.tblSendList;
        for (const QString& address : addresses) {
            rows.Append();
            rows.Set(SendList::Email, address);
            rows.Set(SendList::FullName, name);
            rows.Set(SendList::SendStatus, 0);
            rows.Set(SendList::BatchID, 0);
            rows.Post();
        }
    }

    /// Each address with its status and batch, read from the file through SQL, not through a cursor.
    QMap<QString, QPair<int, int>> Rows() const
    {
        // Keyed by address: two rows with the same address show up as one entry, with the values
        // of the row read last.
        QMap<QString, QPair<int, int>> rows;
        Table cursor(dmQV().SendListDB, SendListTableName());
        cursor.Open();
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            rows[cursor.Get(SendList::Email)] = {cursor.Get(SendList::SendStatus), cursor.Get(SendList::BatchID)};
        return rows;
    }

    QMap<QString, int> Statuses() const
    {
        QMap<QString, int> statuses;
        // Held in a local so that begin and end belong to the same map; each call of Rows builds a
        // new one.
        const auto rows = Rows();
        for (auto it = rows.begin(); it != rows.end(); ++it)
            statuses[it.key()] = it.value().first;
        return statuses;
    }

    // The count is passed on as given and not compared with the table.
    bool Prepare(int count, const TVtMessage& message = MakePlainVtMessage("Hello", "A short note."))
    {
        return engine.PrepareDelivery({.RecipientCount = count,
                                       .Message = message,
                                       .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                       .LogFile = Path("list/SendLogs/Mail_Sent_1.txt"),
                                       .ProfileName = "Test",
                                       .Method = 4});
    }

    QString tableFile;
    // Null until StartServers. The destructor body runs first, so the table closes before the
    // servers go.
    std::unique_ptr<MailServers> servers;
};

/// A view that answers the pacing countdown from a script: the n-th countdown gives the n-th result.
class ScriptedPacing : public SendingRunAlone {
public:
    QList<PacingResult> Results;
    int Countdowns = 0;

    bool MainWindowHidden() override { return false; }
    PacingResult RunCountdown(int /*seconds*/, bool /*allowSkip*/) override
    {
        // The counter rises on both branches, so it equals the number of calls. With one scripted
        // result, the first call returns it and the second returns SendNow, leaving Countdowns at
        // 2.
        return Countdowns < Results.size() ? Results[Countdowns++] : (++Countdowns, PacingResult::SendNow);
    }
};
