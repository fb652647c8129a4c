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
#include "incoming/retrieval_run.h"
#include "members/group_editing.h"
#include "net/pop3_client.h"
#include "platform/program_state.h"
#include "tests/support/mail_servers.h"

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

    if (!Fill(servers, count))
        return 1;
    int fetched = 0;
    const double reference = Seconds([&] { fetched = BareFetchAndDelete(servers.Pop3Port); });
    if (fetched != count) {
        std::printf("The bare client fetched %d of %d messages\n", fetched, count);
        return 1;
    }

    ConnectLayers();
    const QString folder = home.Path("list/");
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    for (Table* table : dm.ListCursors())
        table->Open();
    if (CreateGroup({.Name = "General"}) <= 0)
        return 1;

    if (!Fill(servers, count))
        return 1;
    TRetrievalAccount account;
    account.AccountType = int(RetrievalMethod::Pop);
    account.Pop = {.Host = "127.0.0.1", .Username = "list", .Password = "secret", .Port = servers.Pop3Port};
    const double ours = Seconds([&] { ProcessAccount(account, {.ProcessListMessages = true}, 1, 1); });

    const int members = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_main").AsInt();
    const int memberships = dm.DBQV.QueryValue("SELECT count(*) FROM qvn_link").AsInt();
    const qsizetype left = servers.MailboxMessages().size();
    std::printf("%d members, %d memberships, %lld messages left on the server\n", members, memberships,
                static_cast<long long>(left));
    Report({.Name = QString("%1 subscribe mails, retrieval vs bare fetch and delete").arg(count),
            .Seconds = ours,
            .ReferenceSeconds = reference,
            .AtMost = 6});
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return members == count && left == 0 ? 0 : 1;
}
