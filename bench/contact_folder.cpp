// A contacts folder of the size a busy address book reaches, kept as one vCard file for each contact: reading every
// contact, and finding contacts by EntryID as a synchronisation does for each of its rows. The reference is reading
// the same files' bytes, with no parsing, in the same run.
//
//     bench_contact_folder [COUNT]   2000 contacts unless a count is given

#include "mailstore/contact_folder.h"

#include "bench/support/bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kContacts = 2000;

// Joins the bytes of the files directly in the folder, in name order, which is the reading that a
// parser of the same contacts cannot avoid. A file that does not open adds nothing. The timed
// caller drops the result, as only the time counts.
QByteArray ReadAllFiles(const QString& folder)
{
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder + '/' + name);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Text that is not a number converts to 0, and the lower bound turns that or a negative count
    // into 1, so the divisions by lookups further down never divide by zero.
    const int count = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : kContacts;
    BenchHome home;
    const QString path = home.Path("contacts");
    QDir().mkpath(path);
    const ContactFolder folder(path);

    QStringList entryIDs;
    const double writing = Seconds([&] {
        for (int i = 0; i < count; ++i) {
            ContactItem contact = folder.AddContact();
            contact.Set(ContactProperty::FullName, QString("Member Number %1").arg(i));
            contact.Set(ContactProperty::FirstName, "Member");
            contact.Set(ContactProperty::LastName, QString("Number %1").arg(i));
            contact.Set(ContactProperty::Email1Address, QString("member%1@example.org").arg(i));
            contact.Set(ContactProperty::CompanyName, "Rowing Club, Harbour Branch");
            // The line break here and the comma in the company name are characters that vCard text
            // has to escape, so the reading has to undo that too.
            contact.Set(ContactProperty::MailingAddressStreet, "1 Quay Street\r\nBoathouse");
            contact.Set(ContactProperty::MailingAddressCity, "Porthaven");
            contact.Set(ContactProperty::BusinessTelephoneNumber, "+44 1632 960000");
            contact.Set(ContactProperty::Categories, "Members, Rowers");
            contact.Save();
            // The ID is taken after the save. Place i in the list belongs to member i, and the
            // look-ups below count on one entry for each contact.
            entryIDs.append(contact.EntryID());
        }
    });
    std::printf("%d contacts written in %.2f s\n", count, writing);

    qsizetype read = 0;
    const double items = BestSeconds(3, [&] { read = folder.Items().size(); });
    const double bytes = BestSeconds(3, [&] { ReadAllFiles(path); });
    // A reading that missed contacts would seem quick, so the count is checked before a ratio is
    // reported.
    if (read != count) {
        std::printf("Read %lld of %d contacts\n", static_cast<long long>(read), count);
        return 1;
    }
    Report({.Name = QString("%1 contacts, reading the folder vs reading its bytes").arg(count),
            .Seconds = items,
            .ReferenceSeconds = bytes,
            .AtMost = 30});

    // The look-ups are spread evenly over the list: with 2000 contacts and 200 look-ups, i * count
    // / lookups gives 0, 10, 20 up to 1990. With fewer than 200 contacts each is looked up once.
    const int lookups = std::min<int>(200, count);
    int found = 0;
    const double byEntryID = Seconds([&] {
        for (int i = 0; i < lookups; ++i)
            found += folder.ItemByEntryID(entryIDs[i * count / lookups]).has_value();
    });
    const double oneFile = Seconds([&] {
        for (int i = 0; i < lookups; ++i) {
            // The reference opens the file directly, taking the EntryID without its first
            // character as the file's base name, so this line must follow any change in how
            // contacts' files are named.
            QFile file(path + '/' + entryIDs[i * count / lookups].sliced(1) + ".vcf");
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        }
    });
    if (found != lookups) {
        std::printf("Found %d of %d contacts by EntryID\n", found, lookups);
        return 1;
    }
    Report({.Name = QString("%1 look-ups by EntryID vs reading one file each").arg(lookups),
            .Seconds = byEntryID,
            .ReferenceSeconds = oneFile,
            .AtMost = 30});
    return 0;
}
