// A contact file as a phone, a server or another program left it in the contacts folder: every card read, every
// property of it asked for, and the card changed and written back.
#include "foundation/errors.h"
#include "fuzz/fuzz_program.h"
#include "mailstore/contact_folder.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    const QByteArray bytes = FuzzBytes(data, size);
    for (const VCard& card : ReadVCards(bytes))
        ReadVCards(WriteVCard(card));

    QDir folder(program.Home() + "/contacts");
    folder.removeRecursively();
    folder.mkpath(".");
    QFile file(folder.filePath("card.vcf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 0;
    file.close();

    const ContactFolder contacts(folder.path());
    for (ContactFolderItem& item : contacts.Items()) {
        contacts.ItemByEntryID(EntryIDOf(item));
        if (auto* contact = std::get_if<ContactItem>(&item)) {
            for (int property = 0; property <= int(ContactProperty::Language); ++property)
                contact->Get(ContactProperty(property));
            contact->LastModificationTime();
            contact->Set(ContactProperty::Email1Address, "new@example.org");
            contact->Set(ContactProperty::MailingAddressCity, "Town; of, the\nplace");
            contact->Set(ContactProperty::MobileTelephoneNumber, "");
            contact->SetBirthday(QDate(1999, 12, 31));
            contact->SetCategories("One;Two");
        } else if (auto* list = std::get_if<DistributionListItem>(&item)) {
            list->Members();
            list->AddMember(MakeSmtpAddress("member@example.org"));
        }
        try {
            std::visit([](ContactCard& card) { card.Save(); }, item);
        } catch (const EError&) {
            // An earlier card of the same file may have moved this one; that is reported, not a fault.
        }
    }
    contacts.Items();
    return 0;
}
