#pragma once

#include "foundation/member_address.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The contact files of the other desktop contacts program: one XML file a contact, ending in ".contact", in which
// each kind of value sits in a collection ("NameCollection/Name", "EmailAddressCollection/EmailAddress") and a
// property is named by its path from the root, an element of a collection counted from 1:
// "PhysicalAddressCollection/PhysicalAddress[1]/Locality". A step without a count means its first element.
//
// The program reaches the contacts as the contacts program's interface offers them: a manager, opened on the folder
// that the user chose, lists every contact through its collection, and a contact answers a property by its path. A
// contact's file is read when its first property is asked for; a property that cannot be read is empty.

/// The properties of one contact file, read once.
class ContactProperties {
public:
    /// Reads the XML of a contact. False, with the reason in error, for a text that is no well-formed contact.
    bool Read(const QByteArray& xml, QString* error = nullptr);
    /// The text of the property; empty when the contact has none.
    QString String(QStringView path) const;

private:
    QHash<QString, QString> m_values;  ///< By path, every step counted: "NameCollection[1]/Name[1]/GivenName[1]".
};

/// A contact as the address collection takes it.
struct ContactFileEntry {
    QString FileName;
    QString Email;  ///< May be empty.
    QString Name;
    TQVNAddress Details;  ///< Names, company, the prefix as title, the postal address and the sex.
};

/// The contact of the properties.
ContactFileEntry ContactFromProperties(const ContactProperties& properties);
/// The contact of the property texts that value gives by path.
ContactFileEntry ContactFromStrings(const std::function<QString(QStringView path)>& value);
/// The contact of a file. Raises EError when the file cannot be read or holds no contact.
ContactFileEntry ReadContactFile(const QString& fileName);
/// The ".contact" files of a folder and its sub-folders, sorted by path.
QStringList ContactFiles(const QString& folder);

/// One contact as the manager lists it: a contact file.
class WindowsContact {
public:
    explicit WindowsContact(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString& FileName() const { return m_fileName; }
    /// Reads the file once. Raises EError when it cannot be read or holds no contact.
    const ContactProperties& Load() const;
    /// The text of the property; raises as Load.
    QString GetString(QStringView path) const { return Load().String(path); }

private:
    QString m_fileName;
    mutable std::shared_ptr<const ContactProperties> m_properties;
};

/// The contacts of the manager, walked one at a time.
class ContactCollection {
public:
    /// The answers of Next.
    static constexpr int kOk = 0;
    static constexpr int kNoMore = 1;

    explicit ContactCollection(QStringList files) : m_files(std::move(files)) {}
    /// Moves to the next contact: kOk, or kNoMore after the last.
    int Next();
    /// The contact moved to; raises EError before the first Next and after the last.
    WindowsContact GetCurrent() const;

private:
    QStringList m_files;
    qsizetype m_position = -1;
};

/// The contacts program's manager: the contact files of one folder and its sub-folders.
class ContactManager {
public:
    /// Opens the manager for the application on the folder. Raises EError when the folder is not there.
    void Initialize(const QString& appName, const QString& appVersion, const QString& folder);
    /// Raises EError before Initialize.
    ContactCollection GetContactCollection() const;

private:
    std::optional<QString> m_folder;
};

std::unique_ptr<ContactManager> CreateContactManager();
/// Every contact of the manager, in the order of its collection.
QList<WindowsContact> GetAllContacts(const ContactManager& manager);
/// The text of a property of the contact; empty on any error.
QString GetContactString(const WindowsContact& contact, QStringView propertyPath);
