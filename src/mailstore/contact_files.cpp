#include "mailstore/contact_files.h"

#include "foundation/errors.h"
#include "foundation/format.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

/// Deeper than any property of a contact: its paths have three steps at most.
constexpr qsizetype kDeepestProperty = 16;

/// The path with a count on every step.
QString CountedPath(QStringView path)
{
    QStringList steps;
    for (const QStringView step : path.split(u'/', Qt::SkipEmptyParts))
        steps.append(step.endsWith(u']') ? step.toString() : step.toString() + "[1]");
    return steps.join(u'/');
}

}  // namespace

bool ContactProperties::Read(const QByteArray& xml, QString* error)
{
    m_values.clear();
    QXmlStreamReader reader(xml);
    // One frame for each open element: its path, its text so far, and how often each name occurred among its
    // children. Below the depth of any property an element gets no path: a file nested deeper could otherwise make
    // the paths of its open elements grow with the square of its size.
    struct Frame {
        QString Path;
        QString Text;
        QHash<QString, int> ChildCounts;
        bool Named = true;
    };
    QList<Frame> open;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (open.isEmpty()) {
                if (reader.name() != u"contact") {
                    reader.raiseError("The file holds no contact.");
                    break;
                }
                sawRoot = true;
                open.append(Frame{});
            } else if (Frame& parent = open.last(); !parent.Named || open.size() > kDeepestProperty) {
                parent.ChildCounts.insert({}, 0);
                open.append(Frame{{}, {}, {}, false});
            } else {
                const QString name = reader.name().toString();
                const QString step = Format("%s[%d]", name, ++parent.ChildCounts[name]);
                open.append(Frame{parent.Path.isEmpty() ? step : parent.Path + u'/' + step, {}, {}, true});
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty() && open.last().Named)
                open.last().Text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (open.isEmpty())
                break;
            const Frame frame = open.takeLast();
            if (frame.Named && !frame.Path.isEmpty() && frame.ChildCounts.isEmpty())
                m_values.insert(frame.Path, frame.Text.trimmed());
            break;
        }
        default: break;
        }
    }
    if (!reader.hasError() && !sawRoot)
        reader.raiseError("The file holds no contact.");
    if (reader.hasError()) {
        m_values.clear();
        if (error)
            *error =
                Format("%s (line %d, column %d)", reader.errorString(), reader.lineNumber(), reader.columnNumber());
        return false;
    }
    return true;
}

QString ContactProperties::String(QStringView path) const
{
    return m_values.value(CountedPath(path));
}

ContactFileEntry ContactFromProperties(const ContactProperties& properties)
{
    return ContactFromStrings([&](QStringView path) { return properties.String(path); });
}

ContactFileEntry ContactFromStrings(const std::function<QString(QStringView path)>& value)
{
    ContactFileEntry entry;
    entry.Email = value(u"EmailAddressCollection/EmailAddress[1]/Address");
    entry.Name = value(u"NameCollection/Name[1]/FormattedName");
    entry.Details = MakeQVNAddress({.FirstName = value(u"NameCollection/Name[1]/GivenName"),
                                    .LastName = value(u"NameCollection/Name[1]/FamilyName"),
                                    .Company = value(u"PositionCollection/Position[1]/Company"),
                                    .Address = value(u"PhysicalAddressCollection/PhysicalAddress[1]/Street"),
                                    .City = value(u"PhysicalAddressCollection/PhysicalAddress[1]/Locality"),
                                    .State = value(u"PhysicalAddressCollection/PhysicalAddress[1]/Region"),
                                    .ZIP = value(u"PhysicalAddressCollection/PhysicalAddress[1]/PostalCode"),
                                    .Country = value(u"PhysicalAddressCollection/PhysicalAddress[1]/Country"),
                                    .Title = value(u"NameCollection/Name[1]/Prefix")});
    // The XML reader gives line breaks as LF; the record keeps CR LF.
    entry.Details.Address.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    entry.Details.SetSexText(value(u"Gender"));
    return entry;
}

namespace {

ContactProperties ReadContactProperties(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(Format("Cannot open file \"%s\". %s", fileName, file.errorString()));
    const QByteArray xml = file.readAll();
    ContactProperties properties;
    QString error;
    if (file.error() != QFileDevice::NoError)
        throw EError(Format("Cannot read file \"%s\". %s", fileName, file.errorString()));
    if (!properties.Read(xml, &error))
        throw EError(Format("The file \"%s\" is no contact: %s", fileName, error));
    return properties;
}

}  // namespace

ContactFileEntry ReadContactFile(const QString& fileName)
{
    ContactFileEntry entry = ContactFromProperties(ReadContactProperties(fileName));
    entry.FileName = fileName;
    return entry;
}

const ContactProperties& WindowsContact::Load() const
{
    if (!m_properties)
        m_properties = std::make_shared<const ContactProperties>(ReadContactProperties(m_fileName));
    return *m_properties;
}

int ContactCollection::Next()
{
    if (m_position < m_files.size())
        ++m_position;
    return m_position < m_files.size() ? kOk : kNoMore;
}

WindowsContact ContactCollection::GetCurrent() const
{
    if (m_position < 0 || m_position >= m_files.size())
        throw EError("There is no current contact.");
    return WindowsContact(m_files[m_position]);
}

void ContactManager::Initialize(const QString& /*appName*/, const QString& /*appVersion*/, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw EError(Format("The contacts folder \"%s\" does not exist.", folder));
    m_folder = folder;
}

ContactCollection ContactManager::GetContactCollection() const
{
    if (!m_folder)
        throw EError("The contact manager has not been initialized.");
    return ContactCollection(ContactFiles(*m_folder));
}

std::unique_ptr<ContactManager> CreateContactManager()
{
    return std::make_unique<ContactManager>();
}

QList<WindowsContact> GetAllContacts(const ContactManager& manager)
{
    QList<WindowsContact> contacts;
    ContactCollection collection = manager.GetContactCollection();
    while (collection.Next() != ContactCollection::kNoMore)
        contacts.append(collection.GetCurrent());
    return contacts;
}

QString GetContactString(const WindowsContact& contact, QStringView propertyPath)
{
    try {
        return contact.GetString(propertyPath);
    } catch (const std::exception&) {
        return {};
    }
}

QStringList ContactFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {"*.contact"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    return files;
}
