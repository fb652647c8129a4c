// Subscribe mails read from a real mailbox server on loopback by the list's own retrieval: each message fetched,
// classified, carried out as a subscription with its history and acknowledgement, deleted, and the session ended
// only once the work is on disk. The reference is a bare POP3 client that fetches and deletes the same number of
// messages of the same size from the same server in the same run.
//
//     bench_pop3_retrieval [COUNT]   5000 messages unless a count is given

#include "app/connect_layers.h"
#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "foundation/settings/request_settings.h"
#include "incoming/retrieval_host.h"
#include "incoming/retrieval_run.h"
#include "members/group_editing.h"
#include "net/pop3_client.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "tests/support/mail_servers.h"
#include "tests/support/test_request_host.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kMessages = 5000;

QByteArray SubscribeMail(int number)
{
    const QByteArray address = "member" + QByteArray::number(number) + "@example.com";
    QByteArray body = "Please add me to the list.\r\n\r\n";
    while (body.size() < 1500)
        body += "Kind regards from a reader who has followed the club's letters for a long while.\r\n";
    return "Return-Path: <" + address + ">\r\nFrom: Member " + QByteArray::number(number) + " <" + address +
           ">\r\nTo: list@example.org\r\nSubject: subscribe\r\nDate: Wed, 12 Mar 2025 10:00:00 +0000\r\n"
           "Message-ID: <" +
           QByteArray::number(number) +
           "@example.com>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
           body;
}

bool Fill(MailServers& servers, int count)
{
    for (int i = 1; i <= count; ++i)
        if (!servers.DropMessage(SubscribeMail(i)))
            return false;
    return true;
}

/// Fetches every message and deletes it, as plainly as the protocol allows; the number fetched.
int BareFetchAndDelete(quint16 port)
{
    Pop3Client client;
    client.Server = {.Host = "127.0.0.1", .Port = port, .UserName = "list", .Password = "secret"};
    int count = 0;
    qint64 size = 0;
    if (!client.Connect() || !client.Login() || !client.Stat(count, size))
        return -1;
    QByteArray message;
    for (int n = 1; n <= count; ++n) {
        if (n < count)
            client.Prefetch(n + 1);
        if (!client.Retrieve(n, message) || !client.Delete(n))
            return -1;
    }
    return client.Quit() ? count : -1;
}

struct RetrievalResult {
    double Seconds = 0;
    int Members = 0;
    int Queued = 0;
    qsizetype Left = 0;
};

/// The messages through the program's own retrieval, into a new list of its own.
RetrievalResult RunRetrieval(const QString& folder, MailServers& servers, int count)
{
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : dm.ListCursors())
        table->Open();
    RetrievalResult result;
    if (CreateGroup({.Name = "General"}) > 0 && Fill(servers, count)) {
        TRetrievalAccount account;
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers.Pop3Port};
        result.Seconds =
            Seconds([&] { ProcessAccount(RetrievalLayerHost(), account, {.ProcessListMessages = true}, 1, 1); });
        result.Members = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInt();
        result.Queued = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_task").AsInt();
        result.Left = servers.MailboxMessages().size();
    }
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kMessages;
    BenchHome home;
    MailServers servers(home.Path("servers"), {.Pop3 = true});
    if (!servers.Error().isEmpty()) {
        std::printf("The mailbox server did not start: %s\n", qUtf8Printable(servers.Error()));
        return 1;
    }
    ConnectLayers();
    // The requests layer's host comes with the windows, which a benchmark does not show.
    TestRequestHost::Use();
    CreateDefaultAckMessageFile(GetSubscribeAckFile(), "Welcome to the club", "Welcome",
                                "You are on the list now, %FirstName%. %RESULT%", true);

    // With the settings of a new program, and with each new member told so, as most lists do.
    bool ok = true;
    for (const bool acknowledge : {false, true}) {
        if (!Fill(servers, count))
            return 1;
        int fetched = 0;
        const double reference = Seconds([&] { fetched = BareFetchAndDelete(servers.Pop3Port); });
        if (fetched != count) {
            std::printf("The bare client fetched %d of %d messages\n", fetched, count);
            return 1;
        }
        Instance<TAutomatedMessages>().SubAcknowledgement = acknowledge;
        const RetrievalResult ours = RunRetrieval(home.Path(acknowledge ? "acknowledging/" : "plain/"), servers, count);
        std::printf("%d members, %d queued messages, %lld messages left on the server\n", ours.Members, ours.Queued,
                    static_cast<long long>(ours.Left));
        Report({.Name = QString("%1 subscribe mails%2, retrieval vs bare fetch and delete")
                            .arg(count)
                            .arg(acknowledge ? " acknowledged" : ""),
                .Seconds = ours.Seconds,
                .ReferenceSeconds = reference,
                .AtMost = 6});
        ok = ok && ours.Members == count && ours.Left == 0 && ours.Queued == (acknowledge ? count : 0);
    }
    return ok ? 0 : 1;
}
