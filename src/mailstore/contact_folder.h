#pragma once

#include "foundation/smtp_address.h"
#include "mailstore/vcard.h"
#include "platform/date_time.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The contacts folder of the desktop mail store: a folder of vCard files, as the common sync tools keep it in step
// with an address-book server and so with the user's phone. Each contact answers to the properties by which the
// synchronisation and the address collection know a desktop contact, and a vCard group is a distribution list.
//
// Where the properties live in a card:
// - Email1Address to Email3Address: the EMAIL lines, the preferred first (PREF, or TYPE=pref), then in file order. A
//   card keeps no display name of its own for an address, so Email2DisplayName and Email3DisplayName read empty and
//   every address goes under the card's name.
// - FullName: FN, or the given and family names of N when a card has no FN. FirstName, LastName and Title (the
//   honorific, "Dr.") are the given, family and prefix parts of N. CompanyName is the first part of ORG.
// - The mailing address: the preferred ADR, else the first. BusinessTelephoneNumber is the TEL of type work that is
//   no fax, cell or pager; BusinessFaxNumber the TEL of type fax that is not of type home; MobileTelephoneNumber the
//   TEL of type cell.
// - Birthday: BDAY; a card without one answers 4501-01-01, the "none" date that the callers already know, and that
//   date written removes BDAY. Gender: GENDER (4.0) or X-GENDER (the older versions), as 0 none, 1 female, 2 male.
// - Categories: every CATEGORIES value, joined by ", "; written as one CATEGORIES line. FileAs: SORT-STRING, or the
//   SORT-AS of N in 4.0, else FN. Language: LANG, as the language's name where the program knows its code.
//
// A property written with the value that it already has leaves its line untouched, so that saving a contact that
// did not change rewrites nothing of it but REV. A card that had no UID is given one on reading, made from its file
// name, so that its EntryID stays the same before and after the program first writes it.
//
// New contacts are vCard 3.0, which every tool reads; new distribution lists are 4.0, the version that defines
// KIND:group and MEMBER. Each new item is a file of its own named after its UID. Every write goes to a temporary
// file in the same folder that is then renamed over the old one, so that a sync tool never sees half a card.

class ContactFolder;

/// The item classes of the desktop store, as callers test them.
inline constexpr int kContactItemClass = 40;
inline constexpr int kDistributionListItemClass = 69;

/// The contact properties by the names that the callers use.
enum class ContactProperty {
    Email1Address,
    Email2Address,
    Email3Address,
    Email2DisplayName,
    Email3DisplayName,
    FullName,
    FirstName,
    LastName,
    CompanyName,
    MailingAddressStreet,
    MailingAddressCity,
    MailingAddressState,
    MailingAddressPostalCode,
    MailingAddressCountry,
    BusinessTelephoneNumber,
    BusinessFaxNumber,
    MobileTelephoneNumber,
    Title,
    Birthday,  ///< As text "yyyy-MM-dd"; another text raises EError when set.
    Gender,    ///< As text "0", "1" or "2".
    Categories,
    FileAs,
    Language,
};

/// The property of that name (case ignored), if there is one.
std::optional<ContactProperty> ContactPropertyByName(QStringView name);
QString ContactPropertyName(ContactProperty property);

/// The EntryID of a card with this UID: "C" and the UID when it is printable ASCII of at most 100 characters, else
/// "C" and the SHA-1 of the UID in hexadecimal.
QString ContactEntryID(const QString& uid);

/// What contacts and distribution lists share: a card in a file of the folder.
class ContactCard {
public:
    QString EntryID() const { return ContactEntryID(Uid()); }
    QString Uid() const;
    /// The file that holds the card (or will, for a new one).
    QString FileName() const { return m_fileName; }
    bool IsNew() const { return m_isNew; }
    const VCard& Card() const { return m_card; }

    /// The categories joined by ", ".
    QString Categories() const;
    /// Takes a list separated by commas or semicolons; an empty text removes the categories.
    void SetCategories(const QString& categories);
    /// REV as local time; without REV, the time of the file.
    DateTime LastModificationTime() const;

    /// Writes the card, with REV set to now, into its file (a new file for a new card), keeping every other card of
    /// the file as it is. Raises EError when the file cannot be written, when the card is no longer in its file, and
    /// when the card changed in its file since it was read (a sync tool brought a newer one), which stays.
    void Save();
    /// Removes the card, and its file when it was the only card there. Raises EError like Save.
    void Delete();

protected:
    ContactCard(QString folder, QString fileName, VCard card, qsizetype indexInFile, bool uidAssigned, bool isNew);

    VCard m_card;
    QString m_folder;

private:
    QString m_fileName;
    qsizetype m_indexInFile = 0;
    bool m_uidAssigned = false;  ///< The UID was made on reading; the file does not hold it yet.
    QByteArray m_asRead;         ///< The card as its file held it when it was read (or last written).

    /// The cards of the file, once it is sure that this card is still there as it was read.
    QList<VCard> CardsOfOwnFile() const;
    bool m_isNew = false;

    friend class ContactFolder;
};

class ContactItem : public ContactCard {
public:
    int Class() const { return kContactItemClass; }

    QString Get(ContactProperty property) const;
    /// Sets a property; Email2DisplayName and Email3DisplayName cannot be set and raise EError.
    void Set(ContactProperty property, const QString& value);

    /// The birthday, or 4501-01-01 when there is none.
    QDate Birthday() const;
    void SetBirthday(QDate date);
    /// 0 none, 1 female, 2 male.
    int Gender() const;
    void SetGender(int gender);

private:
    using ContactCard::ContactCard;
    friend class ContactFolder;
};

class DistributionListItem : public ContactCard {
public:
    int Class() const { return kDistributionListItemClass; }

    QString DLName() const;
    void SetDLName(const QString& name);
    /// The members in the card's order. A member given as a contact's UID is that contact's first address and full
    /// name, looked up in the folder; one that is no longer there is left out.
    QList<TSmtpAddress> Members() const;
    /// Adds a member unless the list already has its address (case ignored); an empty address is not added.
    void AddMember(const TSmtpAddress& member);
    void AddMembers(const QList<TSmtpAddress>& members);

private:
    using ContactCard::ContactCard;
    friend class ContactFolder;
};

using ContactFolderItem = std::variant<ContactItem, DistributionListItem>;

/// The vCard files (".vcf" and ".vcard") directly in one folder.
class ContactFolder {
public:
    explicit ContactFolder(QString path);

    QString Path() const { return m_path; }
    /// The folder's own name.
    QString Name() const;

    /// Every card of every file, the files in the order of their names. A file that cannot be read is passed over.
    QList<ContactFolderItem> Items() const;
    qsizetype Count() const { return Items().size(); }

    /// A new, unsaved contact of vCard 3.0 with a fresh UID.
    ContactItem AddContact() const;
    /// A new, unsaved distribution list of vCard 4.0 with a fresh UID.
    DistributionListItem AddDistributionList() const;

    /// The first contact whose property holds this value, both trimmed and ignoring case. The value is compared as
    /// data: no character in it widens or changes the search, and an empty value finds nothing.
    std::optional<ContactItem> FindContact(ContactProperty property, const QString& value) const;
    std::optional<ContactItem> FindByEmail1Address(const QString& address) const
    {
        return FindContact(ContactProperty::Email1Address, address);
    }
    /// The contact or distribution list of that EntryID.
    std::optional<ContactFolderItem> ItemByEntryID(const QString& entryID) const;

private:
    QList<ContactFolderItem> ItemsOfFile(const QString& name) const;

    QString m_path;
};

/// The EntryID of either kind of item.
QString EntryIDOf(const ContactFolderItem& item);
