// The desktop mail store on a Maildir as a sync tool keeps it: the walk of a folder's items that the address
// collection and the retrieval make (each message read for its subject, sender, recipients and state), the marking of
// every message as read, and the look-up of messages by EntryID after another program renamed them. The references
// do the same work on the same files without the store: a listing and the MIME reader, bare renames, a bare listing.
// Last, the walk of every folder of a large Maildir++ tree, against one listing of its root and a look at each folder.
//
//     bench_mail_store [COUNT [FOLDERS]]   5000 messages and 3000 folders unless counts are given

#include "mailstore/mail_store.h"

#include "bench/support/bench.h"
#include "foundation/settings/mail_program_settings.h"
#include "net/mime_message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kMessages = 5000;
constexpr int kFolders = 3000;

QByteArray Message(int number)
{
    QByteArray body = "Please add me to the list.\n\n";
    while (body.size() < 1500)
        body += "Kind regards from a reader who has followed the club's letters for a long while.\n";
    const QByteArray address = "member" + QByteArray::number(number) + "@example.com";
    return "Return-Path: <" + address + ">\nFrom: Member " + QByteArray::number(number) + " <" + address +
           ">\nTo: list@example.org\nCc: owner@example.org\nSubject: subscribe\n"
           "Date: Wed, 12 Mar 2025 10:00:00 +0000\nContent-Type: text/plain; charset=utf-8\n\n" +
           body;
}

QString FileName(int number, const char* flags)
{
    return QString("%1.%2_1.bench,U=%2:2,%3").arg(1741770000 + number).arg(number).arg(flags);
}

bool Fill(const QString& root, int count)
{
    for (const char* folder : {"", "/.Lists.Club", "/.Sent", "/.Trash", "/.Archive"})
        for (const char* part : {"/cur", "/new", "/tmp"})
            if (!QDir().mkpath(root + folder + part))
                return false;
    for (int i = 1; i <= count; ++i) {
        QFile file(root + "/.Lists.Club/cur/" + FileName(i, ""));
        if (!file.open(QIODevice::WriteOnly) || file.write(Message(i)) < 0)
            return false;
    }
    return true;
}

/// Lists of three folders each: the list, its held and its done messages.
bool FillTree(const QString& root, int folders)
{
    for (const char* part : {"/cur", "/new", "/tmp"})
        if (!QDir().mkpath(root + part))
            return false;
    for (int list = 1; list <= std::max(1, folders / 3); ++list) {
        const QString name = QString("/.List %1").arg(list);
        for (const QString& folder : {name, name + ".Held", name + ".Done"})
            for (const char* part : {"/cur", "/new", "/tmp"})
                if (!QDir().mkpath(root + folder + part))
                    return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kMessages;
    BenchHome home;
    const QString root = home.Path("Mail");
    if (!Fill(root, count)) {
        std::printf("The Maildir could not be written\n");
        return 1;
    }
    TOutlookSettings settings;
    settings.MailStoreRoot = root;
    MailStore store(settings);
    const MailFolder club = store.GetFolderFromPath("Lists//Club");
    const QString cur = club.DiskPath() + "/cur";

    qsizetype read = 0;
    const double walkReference = Seconds([&] {
        const QStringList names = QDir(cur).entryList(QDir::Files, QDir::Name);
        for (qsizetype i = names.size() - 1; i >= 0; --i) {
            QFile file(cur + '/' + names[i]);
            if (file.open(QIODevice::ReadOnly)) {
                const MimeMessage message = ReadMimeMessage(file.readAll());
                read += message.Subject.size() + message.From.Address.size() + message.To.size();
            }
        }
    });
    qsizetype walked = 0;
    const double walk = Seconds([&] {
        const MailItems items = club.Items();
        for (int i = items.Count(); i >= 1; --i) {
            const MailItem item = items.Item(i);
            walked += item.Subject().size() + item.SenderEmailAddress().size() + item.Recipients().size() +
                      (item.UnRead() ? 1 : 0);
        }
    });
    Report({.Name = QString("%1 messages walked and read, store vs listing and MIME reader").arg(count),
            .Seconds = walk,
            .ReferenceSeconds = walkReference,
            .AtMost = 1.5});

    const double markReference = Seconds([&] {
        for (int i = 1; i <= count; ++i)
            QFile::rename(cur + '/' + FileName(i, ""), cur + '/' + FileName(i, "F"));
    });
    const double mark = Seconds([&] {
        const MailItems items = club.Items();
        for (int i = 1; i <= items.Count(); ++i)
            items.Item(i).SetUnRead(false);
    });
    Report({.Name = QString("%1 messages marked as read, store vs bare renames").arg(count),
            .Seconds = mark,
            .ReferenceSeconds = markReference,
            .AtMost = 3});

    // Another program takes the flag off again: the first look-up misses, and the index is made anew once.
    for (int i = 1; i <= count; ++i)
        QFile::rename(cur + '/' + FileName(i, "FS"), cur + '/' + FileName(i, "S"));
    const double listReference = Seconds([&] {
        for (const MailFolder& folder : store.AllFolders())
            for (const char* part : {"/cur", "/new"})
                read += QDir(folder.DiskPath() + part).entryList(QDir::Files).size();
    });
    int found = 0;
    const double lookUp = Seconds([&] {
        for (int i = 1; i <= count; i += std::max(1, count / 200))
            found += store.GetItemFromID(QString("M%1.%2_1.bench").arg(1741770000 + i).arg(i)).UnRead() ? 0 : 1;
    });
    Report({.Name = QString("200 messages by EntryID after a rename, store vs one listing of every folder"),
            .Seconds = lookUp,
            .ReferenceSeconds = listReference,
            .AtMost = 4});

    const int folders = argc > 2 ? std::max(3, QByteArray(argv[2]).toInt()) : kFolders;
    const QString treeRoot = home.Path("Tree");
    if (!FillTree(treeRoot, folders)) {
        std::printf("The folder tree could not be written\n");
        return 1;
    }
    TOutlookSettings treeSettings;
    treeSettings.MailStoreRoot = treeRoot;
    const MailStore tree(treeSettings);
    qsizetype seen = 0;
    const double treeReference = BestSeconds(3, [&] {
        seen = 0;
        for (const QString& entry : QDir(treeRoot).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            seen += QFileInfo(treeRoot + '/' + entry + "/cur").isDir() ? 1 : 0;
    });
    qsizetype all = 0;
    const double treeWalk = BestSeconds(3, [&] { all = tree.AllFolders().size(); });
    Report({.Name = QString("%1 folders walked, store vs one listing of the root and a look at each").arg(all),
            .Seconds = treeWalk,
            .ReferenceSeconds = treeReference,
            .AtMost = 10});

    std::printf("%lld read, %lld walked, %d found, %lld folders (%lld on disk)\n", static_cast<long long>(read),
                static_cast<long long>(walked), found, static_cast<long long>(all), static_cast<long long>(seen));
    return walked > 0 && found > 0 && all > 0 ? 0 : 1;
}
