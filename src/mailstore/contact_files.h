#pragma once

#include "foundation/member_address.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The contact files of the other desktop contacts program: one XML file a contact, ending in ".contact", in which
// each kind of value sits in a collection ("NameCollection/Name", "EmailAddressCollection/EmailAddress") and a
// property is named by its path from the root, an element of a collection counted from 1:
// "PhysicalAddressCollection/PhysicalAddress[1]/Locality". A step without a count means its first element.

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
/// The contact of a file. Raises EError when the file cannot be read or holds no contact.
ContactFileEntry ReadContactFile(const QString& fileName);
/// The ".contact" files of a folder and its sub-folders, sorted by path.
QStringList ContactFiles(const QString& folder);
