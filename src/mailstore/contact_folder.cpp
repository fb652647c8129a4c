/*
 * Presents the vCard files of one folder as contacts and distribution lists, and reads and changes
 * each card through a fixed set of named properties. The folder object parses the files and hands
 * out items that hold their own copy of a card, together with its file name and its position in
 * that file. Getters and setters work on this copy alone, and the disk changes only on Save or
 * Delete. For a card already on disk, these two read the file again and throw unless the card
 * there still has the text it had when it was read. Lookup by entry ID goes from the card's UID to
 * a file name first and reads the whole folder only when that fails.
 */
#include "mailstore/contact_folder.h"

#include "foundation/errors.h"
#include "foundation/languages.h"
#include "platform/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

/// The names by which the callers know the properties, in the order of the enumeration.
constexpr const char* kPropertyNames[] = {
    "Email1Address",
    "Email2Address",
    "Email3Address",
    "Email2DisplayName",
    "Email3DisplayName",
    "FullName",
    "FirstName",
    "LastName",
    "CompanyName",
    "MailingAddressStreet",
    "MailingAddressCity",
    "MailingAddressState",
    "MailingAddressPostalCode",
    "MailingAddressCountry",
    "BusinessTelephoneNumber",
    "BusinessFaxNumber",
    "MobileTelephoneNumber",
    "Title",
    "Birthday",
    "Gender",
    "Categories",
    "FileAs",
    "Language",
};
// ContactPropertyName indexes the table by the enumeration's value and ContactPropertyByName casts
// an index back, so both need equal length and order. Only the length is checked here; the order
// has to be kept by hand.
static_assert(std::size(kPropertyNames) == int(ContactProperty::Language) + 1);

// Stands for "no birthday" in both directions: Birthday() returns it when BDAY is missing or
// unreadable, and SetBirthday() removes the line when given it.
const QDate kNoBirthday(4501, 1, 1);
// Shared by ContactEntryID, which hashes a longer UID, and IsPlainFileStem, which refuses a longer
// name.
constexpr qsizetype kMaxPlainUidLength = 100;

// The parts of N and ADR.
enum NamePart { FamilyName = 0, GivenName = 1, Prefix = 3 };
// Positions count from zero. The two parts before Street belong to no property here and are
// carried along unchanged when SetPartOf rewrites the value.
enum AddressPart { Street = 2, Locality = 3, Region = 4, PostalCode = 5, CountryName = 6 };

/// Namespace of the UIDs made from the file names of cards that have none.
const QUuid kFileUidNamespace("6f1f7a52-52a3-4c1e-9d0e-8c1b1d2a9e33");

// Cards that are neither 4.0 nor 2.1 get the 3.0 forms wherever the code below chooses a way of
// writing.
bool IsVersion4(const VCard& card)
{
    return card.Version.trimmed() == u"4.0";
}

bool IsVersion21(const VCard& card)
{
    return card.Version.trimmed() == u"2.1";
}

bool IsVCardFile(const QString& name)
{
    // A leading dot rules a file out whatever its extension, so hidden files never show up as
    // contacts.
    return !name.startsWith('.') &&
           (name.endsWith(".vcf", Qt::CaseInsensitive) || name.endsWith(".vcard", Qt::CaseInsensitive));
}

/// How strongly a line is preferred: PREF=1 to 100 in 4.0, TYPE=pref before; lines without come last.
int Preference(const VCardProperty& property)
{
    // The first PREF that is a number decides; one that is not is passed over, and the TYPE test
    // below then counts. PREF=0 is taken as 1 and PREF=250 as 100.
    for (const QString& value : property.ParameterValues(u"PREF")) {
        bool ok = false;
        const int rank = value.toInt(&ok);
        if (ok)
            return std::clamp(rank, 1, 100);
    }
    // 101 lies one past the largest clamped rank, so a line without any preference sorts behind
    // even PREF=100.
    return property.HasType(u"pref") ? 1 : 101;
}

/// The positions of the lines of that name, the preferred first, otherwise in file order.
QList<qsizetype> ByPreference(const VCard& card, QStringView name)
{
    QList<qsizetype> indexes = card.IndexesOf(name);
    // The sort must be stable, or lines of equal rank could swap and Email1Address and
    // Email2Address with them. Three EMAIL lines of which only the second is preferred have ranks
    // 101, 1, 101 and come out as positions 1, 0, 2.
    std::stable_sort(indexes.begin(), indexes.end(), [&](qsizetype a, qsizetype b) {
        return Preference(card.Properties[a]) < Preference(card.Properties[b]);
    });
    return indexes;
}

QString TextOf(const VCardProperty& property)
{
    return SplitValue(property.Value, QChar()).first();
}

/// Part of a structured value, empty when the value has fewer parts.
QString PartOf(const VCardProperty* property, int part)
{
    // Callers pass the result of Find straight in, so a card without the line reads as empty text.
    if (!property)
        return {};
    const QStringList parts = SplitValue(property->Value, ';');
    return part < parts.size() ? parts[part] : QString();
}

/// Sets one part of a structured value, keeping the others; the line is untouched when the part already holds it.
void SetPartOf(VCardProperty& property, int part, int partCount, const QString& text)
{
    QStringList parts = SplitValue(property.Value, ';');
    if (part < parts.size() && parts[part] == text)
        return;
    // Padding only lengthens the list, so parts beyond partCount survive. Setting GivenName to
    // "Ann" in the value "Doe" with partCount 5 gives "Doe;Ann;;;". The part must be below
    // partCount, or the index on the next step could run past the end.
    while (parts.size() < partCount)
        parts.append(QString());
    parts[part] = text;
    property.SetValue(JoinValue(parts, ';'));
}

QString LineBreaksAsCrLf(QString text)
{
    // Existing CRLF pairs are first reduced to LF; replacing LF directly would turn "\r\n" into
    // "\r\r\n".
    return text.replace("\r\n", "\n").replace('\n', "\r\n");
}

QString CardValueOfTelephone(const VCardProperty& property)
{
    // Only the four characters of the scheme are dropped; whatever follows the number stays part
    // of the text.
    QString text = TextOf(property);
    if (text.startsWith(u"tel:", Qt::CaseInsensitive))
        text = text.sliced(4);
    return text;
}

enum class Telephone { Business, Fax, Mobile };

// A work line that is also a fax, cell or pager line is not the business number, so TYPE=work,cell
// answers to Mobile only. A fax line needs no work type, it only must not be a home fax. A line
// without types matches no kind.
bool IsTelephone(const VCardProperty& property, Telephone kind)
{
    switch (kind) {
    case Telephone::Business:
        return property.HasType(u"work") && !property.HasType(u"fax") && !property.HasType(u"cell") &&
               !property.HasType(u"pager");
    case Telephone::Fax: return property.HasType(u"fax") && !property.HasType(u"home");
    case Telephone::Mobile: return property.HasType(u"cell");
    }
    return false;
}

// Each list must satisfy IsTelephone for the same kind. Otherwise a number just set could not be
// read back, and every further Set would add another line.
QStringList TelephoneTypes(Telephone kind)
{
    switch (kind) {
    case Telephone::Business: return {"WORK", "VOICE"};
    case Telephone::Fax: return {"WORK", "FAX"};
    case Telephone::Mobile: return {"CELL"};
    }
    return {};
}

/// A new line with these types, written as 2.1 writes types when the card is 2.1.
VCardProperty NewTypedProperty(const VCard& card, const QString& name, const QStringList& types)
{
    VCardProperty property{.Group = {}, .Name = name, .Parameters = {}, .Value = {}, .Original = {}};
    if (types.isEmpty())
        return property;
    // In 2.1 each type is a bare parameter of its own, as in TEL;WORK;VOICE. Later versions gather
    // them in one parameter, TYPE=WORK,VOICE, which 4.0 cards get in lower case.
    if (IsVersion21(card)) {
        for (const QString& type : types)
            property.Parameters.append({.Name = "TYPE", .Values = {type}, .Bare = true});
    } else {
        QStringList values;
        for (const QString& type : types)
            values.append(IsVersion4(card) ? type.toLower() : type);
        property.Parameters.append({.Name = "TYPE", .Values = values, .Bare = false});
    }
    return property;
}

/// Puts a new line after the last line of the same name, or at the end.
void InsertBesideItsKind(VCard& card, const VCardProperty& property)
{
    // Coming after its kind, a new line without preference also ranks behind the present ones in
    // ByPreference. The insertion shifts the positions of all later lines, so indexes taken before
    // it must be looked up again.
    const QList<qsizetype> same = card.IndexesOf(property.Name);
    card.Properties.insert(same.isEmpty() ? card.Properties.size() : same.last() + 1, property);
}

QDate ReadDate(QString text)
{
    text = text.trimmed();
    const qsizetype time = text.indexOf('T');
    if (time >= 0)
        text.truncate(time);
    if (text.startsWith(u"--"))
        return {};  // A date without its year.
    // "1985-04-12" and "19850412" both end up as eight digits here. A shorter form such as
    // "1985-04" leaves six and gives an invalid date.
    text.remove('-');
    return text.size() == 8 ? QDate::fromString(text, u"yyyyMMdd") : QDate();
}

/// REV as a moment: "2026-12-29T16:02:32Z", "20261229T160232Z", with fractions or an offset, or a date alone.
QDateTime ReadTimestamp(QString text)
{
    // Without separators the fields have fixed places: in "20261229T160232Z" the date takes
    // positions 0 to 7, the T position 8, the time 9 to 14, and the zone starts at 15.
    text = text.trimmed().remove('-').remove(':');
    const QDate date = ReadDate(text.left(8));
    if (!date.isValid())
        return {};
    // Too short a text, or one without the T, counts as a date alone and means midnight UTC. Past
    // this test there are at least 15 characters, which the slicing at 15 below relies on.
    if (text.size() < 15 || text[8] != 'T')
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    const QTime time = QTime::fromString(text.mid(9, 6), u"HHmmss");
    // An unreadable time makes the whole stamp invalid, and LastModificationTime then falls back
    // to the file's time.
    if (!time.isValid())
        return {};
    QString zone = text.sliced(15);
    if (zone.startsWith('.'))
        zone.remove(0, std::min<qsizetype>(zone.size(), 1 + std::count_if(zone.begin() + 1, zone.end(),
                                                                          [](QChar c) { return c.isDigit(); })));
    // Both "Z" and a missing zone leave this at zero, so a time without a zone is read as UTC.
    // "+0530" gives (5 * 60 + 30) * 60 = 19800 seconds.
    int offsetSeconds = 0;
    if ((zone.startsWith('+') || zone.startsWith('-')) && zone.size() >= 3) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.size() >= 5 ? zone.mid(3, 2).toInt() : 0;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith('-') ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

// Both separators are accepted and empty items dropped: "Work; Home,," becomes Work and Home.
QStringList CategoryList(const QString& text)
{
    QStringList list;
    for (const QString& item : QString(text).replace(';', ',').split(','))
        if (!item.trimmed().isEmpty())
            list.append(item.trimmed());
    return list;
}

QString MailtoAddress(const QString& value)
{
    if (!value.startsWith(u"mailto:", Qt::CaseInsensitive))
        return {};
    QString address = QUrl::fromPercentEncoding(value.sliced(7).toUtf8());
    const qsizetype query = address.indexOf('?');
    if (query >= 0)
        address.truncate(query);
    return address.trimmed();
}

/// Letters, digits and "@._+-", not starting with a dot: a name that stays inside the folder.
bool IsPlainFileStem(const QString& stem)
{
    return !stem.isEmpty() && stem.size() <= kMaxPlainUidLength && !stem.startsWith('.') &&
           std::all_of(stem.begin(), stem.end(), [](QChar c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
                      c == '.' || c == '_' || c == '+' || c == '-';
           });
}

QString NewUid()
{
    // The text also becomes a file name, and IsPlainFileStem accepts no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Read tells a file that could not be opened from one that holds no cards. CardsOfOwnFile treats
// the former as an error, while a listing just gets no items from it.
struct CardFile {
    QList<VCard> Cards;
    bool Read = false;
};

CardFile ReadCardFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {.Cards = ReadVCards(file.readAll()), .Read = true};
}

void WriteCardFile(const QString& path, const QList<VCard>& cards)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. When opening or
    // writing fails, commit is never reached and the previous file stays as it was.
    QSaveFile file(path);
    QByteArray data;
    for (const VCard& card : cards)
        data += WriteVCard(card);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EError(QString("The contact file %1 could not be written: %2").arg(path, file.errorString()));
}

/// A card's UID as it stands in the card, or the one made from its place when it has none.
QString UidOf(const VCard& card, const QString& fileName, qsizetype index, bool& assigned)
{
    const QString uid = card.Text(u"UID").trimmed();
    assigned = uid.isEmpty();
    if (!assigned)
        return uid;
    // A version 5 UUID is a hash of its input, so the same card gets the same UID at every
    // reading: the second card of "team.vcf" is always made from "team.vcf#1". Renaming the file
    // or removing an earlier card changes it, until Save has written the UID into the card.
    return QUuid::createUuidV5(kFileUidNamespace, fileName + '#' + QString::number(index))
        .toString(QUuid::WithoutBraces);
}

// Either line is enough. A card with another kind, or with none, is read as a contact.
bool IsGroup(const VCard& card)
{
    return card.Text(u"KIND").trimmed().compare(u"group", Qt::CaseInsensitive) == 0 ||
           card.Text(u"X-ADDRESSBOOKSERVER-KIND").trimmed().compare(u"group", Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<ContactProperty> ContactPropertyByName(QStringView name)
{
    for (int i = 0; i < int(std::size(kPropertyNames)); ++i)
        if (name.compare(QLatin1StringView(kPropertyNames[i]), Qt::CaseInsensitive) == 0)
            return ContactProperty(i);
    return std::nullopt;
}

QString ContactPropertyName(ContactProperty property)
{
    return kPropertyNames[int(property)];
}

QString ContactEntryID(const QString& uid)
{
    // Text of up to 100 printable ASCII characters stays readable behind the C; anything else
    // becomes the 40 hex digits of its SHA-1. The UID cannot be recovered from a hashed ID, so
    // ItemByEntryID must compare IDs rather than UIDs.
    const bool plain = uid.size() <= kMaxPlainUidLength &&
                       std::all_of(uid.begin(), uid.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
    // The test for printable characters is true for an empty text as well, so emptiness is checked
    // separately; otherwise the ID would be a lone C.
    if (plain && !uid.isEmpty())
        return 'C' + uid;
    return 'C' + QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The card

ContactCard::ContactCard(QString folder, QString fileName, VCard card, qsizetype indexInFile, bool uidAssigned,
                         bool isNew)
    : m_card(std::move(card)), m_folder(std::move(folder)), m_fileName(std::move(fileName)), m_indexInFile(indexInFile),
      m_uidAssigned(uidAssigned), m_isNew(isNew)
{
}

QString ContactCard::Uid() const
{
    // The text is given as it stands in the card, including a "urn:uuid:" prefix, so it need not
    // equal the file name.
    return m_card.Text(u"UID").trimmed();
}

QString ContactCard::Categories() const
{
    // A card may spread its categories over several lines; they are joined in file order, with
    // blank items left out.
    QStringList all;
    for (const qsizetype index : m_card.IndexesOf(u"CATEGORIES"))
        for (const QString& item : SplitValue(m_card.Properties[index].Value, ','))
            if (!item.trimmed().isEmpty())
                all.append(item.trimmed());
    return all.join(", ");
}

void ContactCard::SetCategories(const QString& categories)
{
    const QStringList wanted = CategoryList(categories);
    // Comparing lists rather than texts means that a mere change of spacing or separator leaves
    // the card's lines alone.
    if (CategoryList(Categories()) == wanted)
        return;
    // These positions are taken before anything is removed. The loop below therefore runs from the
    // last to the first, as each removal shifts only the lines behind it.
    const QList<qsizetype> lines = m_card.IndexesOf(u"CATEGORIES");
    if (wanted.isEmpty()) {
        m_card.RemoveAll(u"CATEGORIES");
        return;
    }
    // The first line takes the whole list, so the categories keep their place among the lines.
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        m_card.Properties.removeAt(lines[i]);
    m_card.Ensure("CATEGORIES").SetValue(JoinValue(wanted, ','));
}

DateTime ContactCard::LastModificationTime() const
{
    // The card's own REV goes first, since the file's time is shared by all cards in the file. A
    // new card has neither before its first Save and yields a default DateTime.
    const QDateTime revision = ReadTimestamp(m_card.Text(u"REV"));
    if (revision.isValid())
        return DateTime(revision.toLocalTime());
    const QFileInfo file(m_folder + '/' + m_fileName);
    return file.exists() ? DateTime(file.lastModified()) : DateTime();
}

void ContactCard::Save()
{
    // All additions go to a copy. If writing throws, the item keeps its card, its new state and
    // its remembered text, and Save can be called again.
    VCard card = m_card;
    // 3.0 and 4.0 require FN, 2.1 and 3.0 also N: a card that lacks them is named by its names or its address.
    if (!card.Find(u"FN")) {
        // A temporary contact lends its Get to any kind of card, a distribution list included. Its
        // index and flags play no part, because Get looks only at the card.
        const ContactItem named(m_folder, m_fileName, card, 0, false, true);
        QString name = named.Get(ContactProperty::FullName);
        if (name.isEmpty())
            name = named.Get(ContactProperty::Email1Address);
        card.Ensure("FN").SetValue(EscapeValue(name));
    }
    // Four semicolons make the five empty parts of N.
    if (!IsVersion4(card) && !card.Find(u"N"))
        card.Ensure("N").SetValue(";;;;");
    // REV is written in UTC: 20261229T160232Z in a 4.0 card, 2026-12-29T16:02:32Z in the others.
    // ReadTimestamp reads both.
    const QDateTime now = Now().ToQDateTime().toUTC();
    card.SetText("REV", now.toString(IsVersion4(card) ? u"yyyyMMdd'T'HHmmss'Z'" : u"yyyy-MM-dd'T'HH:mm:ss'Z'"));

    const QString path = m_folder + '/' + m_fileName;
    if (m_isNew) {
        // A new card must not replace a file that is already there; that file could belong to
        // another card.
        if (QFile::exists(path))
            throw EError(QString("The contact file %1 exists already.").arg(path));
        WriteCardFile(path, {card});
    } else {
        // The file is read anew, so the other cards in it are written back as they are now, not as
        // they were when this item was read. CardsOfOwnFile throws before anything is written if
        // this card moved or changed.
        QList<VCard> cards = CardsOfOwnFile();
        cards[m_indexInFile] = card;
        WriteCardFile(path, cards);
    }
    // This becomes the text that the next Save or Delete compares with the file. Leaving the old
    // text here would make a second Save of the same item look like a foreign change.
    m_asRead = WriteVCard(card);
    m_card = card;
    m_isNew = false;
    m_uidAssigned = false;
}

void ContactCard::Delete()
{
    const QString path = m_folder + '/' + m_fileName;
    if (m_isNew)
        throw EError(QString("The contact %1 has not been saved.").arg(Uid()));
    QList<VCard> cards = CardsOfOwnFile();
    // The cards behind this one move up by one, while items read earlier still hold their old
    // index. Those have to be read again before they are saved or deleted.
    cards.removeAt(m_indexInFile);
    // The file goes with its last card; otherwise it is rewritten with the cards that remain.
    if (cards.isEmpty()) {
        if (!QFile::remove(path))
            throw EError(QString("The contact file %1 could not be removed.").arg(path));
    } else {
        WriteCardFile(path, cards);
    }
}

QList<VCard> ContactCard::CardsOfOwnFile() const
{
    const QString path = m_folder + '/' + m_fileName;
    const CardFile file = ReadCardFile(path);
    bool assigned = false;
    // The index is checked before it is used. For a card without a UID, UidOf makes the same UID
    // again from file name and index, so it matches the one that ItemsOfFile gave the item.
    if (!file.Read || m_indexInFile >= file.Cards.size() ||
        UidOf(file.Cards[m_indexInFile], m_fileName, m_indexInFile, assigned) != Uid())
        throw EError(QString("The contact %1 is no longer in its file %2.").arg(Uid(), path));
    // Only this card's text is compared, so changes to other cards in the same file do not stand
    // in the way.
    if (WriteVCard(file.Cards[m_indexInFile]) != m_asRead)
        throw EError(QString("The contact %1 changed in its file %2 since it was read.").arg(Uid(), path));
    return file.Cards;
}

// The contact

QString ContactItem::Get(ContactProperty property) const
{
    const VCard& card = m_card;
    // Slots are ranks in order of preference, not fixed lines: when the first address is removed,
    // the second moves up to Email1Address.
    const auto emailAt = [&](int slot) {
        const QList<qsizetype> emails = ByPreference(card, u"EMAIL");
        return slot < emails.size() ? TextOf(card.Properties[emails[slot]]).trimmed() : QString();
    };
    // All address properties read the same line, the preferred one, so street and city never come
    // from different addresses.
    const auto address = [&](int part) {
        const QList<qsizetype> lines = ByPreference(card, u"ADR");
        return lines.isEmpty() ? QString() : PartOf(&card.Properties[lines.first()], part);
    };
    // The first matching line in file order counts here; preference is not considered.
    const auto telephone = [&](Telephone kind) {
        for (const VCardProperty& line : card.Properties)
            if (line.Name == u"TEL" && IsTelephone(line, kind))
                return CardValueOfTelephone(line);
        return QString();
    };
    switch (property) {
    case ContactProperty::Email1Address: return emailAt(0);
    case ContactProperty::Email2Address: return emailAt(1);
    case ContactProperty::Email3Address: return emailAt(2);
    case ContactProperty::Email2DisplayName:
    case ContactProperty::Email3DisplayName: return {};
    case ContactProperty::FullName: {
        const QString name = card.Text(u"FN").trimmed();
        if (!name.isEmpty())
            return name;
        // Without FN the name is put together from N. Trimming removes the space that is left when
        // only one of the two parts is filled.
        const VCardProperty* n = card.Find(u"N");
        return QStringList{PartOf(n, GivenName), PartOf(n, FamilyName)}.join(' ').trimmed();
    }
    case ContactProperty::FirstName: return PartOf(card.Find(u"N"), GivenName);
    case ContactProperty::LastName: return PartOf(card.Find(u"N"), FamilyName);
    case ContactProperty::Title: return PartOf(card.Find(u"N"), Prefix);
    case ContactProperty::CompanyName: return PartOf(card.Find(u"ORG"), 0);
    case ContactProperty::MailingAddressStreet: return LineBreaksAsCrLf(address(Street));
    case ContactProperty::MailingAddressCity: return address(Locality);
    case ContactProperty::MailingAddressState: return address(Region);
    case ContactProperty::MailingAddressPostalCode: return address(PostalCode);
    case ContactProperty::MailingAddressCountry: return address(CountryName);
    case ContactProperty::BusinessTelephoneNumber: return telephone(Telephone::Business);
    case ContactProperty::BusinessFaxNumber: return telephone(Telephone::Fax);
    case ContactProperty::MobileTelephoneNumber: return telephone(Telephone::Mobile);
    // A card without a birthday gives "4501-01-01", not an empty text.
    case ContactProperty::Birthday: return Birthday().toString(u"yyyy-MM-dd");
    case ContactProperty::Gender: return QString::number(Gender());
    case ContactProperty::Categories: return Categories();
    case ContactProperty::FileAs: {
        // Tried in turn: the SORT-STRING line, the SORT-AS parameter of N, and at last the full
        // name.
        QString fileAs = card.Text(u"SORT-STRING").trimmed();
        if (fileAs.isEmpty())
            if (const VCardProperty* n = card.Find(u"N"))
                fileAs = n->ParameterValues(u"SORT-AS").join(',').trimmed();
        return fileAs.isEmpty() ? Get(ContactProperty::FullName) : fileAs;
    }
    case ContactProperty::Language: {
        const QString tag = card.Text(u"LANG").trimmed();
        // Only the part before the first hyphen is looked up, so "de-AT" is named by "de". A tag
        // without a known name is returned whole.
        const QString name =
            LanguageCodeToName(QStringView(tag).left(tag.indexOf('-') < 0 ? tag.size() : tag.indexOf('-')));
        return name.isEmpty() ? tag : name;
    }
    }
    return {};
}

void ContactItem::Set(ContactProperty property, const QString& value)
{
    // Writing back a value just read changes nothing. This also keeps values that Get merely
    // derives out of the card: setting FileAs to the full name it fell back on adds no line.
    if (Get(property) == value)
        return;
    VCard& card = m_card;
    const auto setEmail = [&](int slot) {
        const QList<qsizetype> emails = ByPreference(card, u"EMAIL");
        if (slot < emails.size()) {
            if (value.trimmed().isEmpty())
                card.Properties.removeAt(emails[slot]);
            else
                card.Properties[emails[slot]].SetValue(EscapeValue(value.trimmed()));
        } else if (!value.trimmed().isEmpty()) {
            // A line is added only when the slot has none yet, and it goes behind the existing
            // addresses.
            VCardProperty line =
                NewTypedProperty(card, "EMAIL", IsVersion4(card) ? QStringList() : QStringList{"INTERNET"});
            line.Value = EscapeValue(value.trimmed());
            InsertBesideItsKind(card, line);
        }
    };
    const auto setNamePart = [&](int part) { SetPartOf(card.Ensure("N"), part, 5, value); };
    const auto setAddress = [&](int part) {
        const QList<qsizetype> lines = ByPreference(card, u"ADR");
        if (lines.isEmpty()) {
            if (value.isEmpty())
                return;
            VCardProperty line = NewTypedProperty(card, "ADR", {});
            // Six semicolons make the seven empty parts of ADR, of which SetPartOf then fills one.
            line.Value = ";;;;;;";
            InsertBesideItsKind(card, line);
        }
        // Looked up again because the line may only just have been inserted, in which case the
        // list above is still empty.
        const qsizetype index = ByPreference(card, u"ADR").first();
        // The card keeps plain line feeds in a street; Get turns them back into CRLF.
        SetPartOf(card.Properties[index], part, 7, part == Street ? QString(value).replace("\r\n", "\n") : value);
        // Clearing the last filled part removes the whole line instead of leaving an address of
        // bare semicolons.
        if (SplitValue(card.Properties[index].Value, ';').join(QString()).trimmed().isEmpty())
            card.Properties.removeAt(index);
    };
    const auto setTelephone = [&](Telephone kind) {
        for (qsizetype i = 0; i < card.Properties.size(); ++i) {
            VCardProperty& line = card.Properties[i];
            if (line.Name != u"TEL" || !IsTelephone(line, kind))
                continue;
            // Removing the line invalidates both the reference and the loop's position, so the
            // function returns right after. Only the line that Get reads is touched; other lines
            // of the same kind stay.
            if (value.isEmpty())
                card.Properties.removeAt(i);
            else
                line.SetValue(TextOf(line).startsWith(u"tel:", Qt::CaseInsensitive) ? "tel:" + value
                                                                                    : EscapeValue(value));
            return;
        }
        if (value.isEmpty())
            return;
        VCardProperty line = NewTypedProperty(card, "TEL", TelephoneTypes(kind));
        line.Value = EscapeValue(value);
        InsertBesideItsKind(card, line);
    };

    switch (property) {
    case ContactProperty::Email1Address: setEmail(0); break;
    case ContactProperty::Email2Address: setEmail(1); break;
    case ContactProperty::Email3Address: setEmail(2); break;
    case ContactProperty::Email2DisplayName:
    case ContactProperty::Email3DisplayName:
        // An empty text never arrives here: Get returns empty for both names, so the comparison at
        // the top has already returned.
        throw EError(QString("A contact's %1 cannot be set: its addresses go under its name.")
                         .arg(ContactPropertyName(property)));
    case ContactProperty::FullName: card.SetText("FN", value); break;
    case ContactProperty::FirstName: setNamePart(GivenName); break;
    case ContactProperty::LastName: setNamePart(FamilyName); break;
    case ContactProperty::Title: setNamePart(Prefix); break;
    case ContactProperty::CompanyName:
        // The line goes only if no second part depends on it. Clearing the company in "Acme;Sales"
        // leaves ";Sales".
        if (value.isEmpty() && PartOf(card.Find(u"ORG"), 1).isEmpty())
            card.RemoveAll(u"ORG");
        else
            SetPartOf(card.Ensure("ORG"), 0, 1, value);
        break;
    case ContactProperty::MailingAddressStreet: setAddress(Street); break;
    case ContactProperty::MailingAddressCity: setAddress(Locality); break;
    case ContactProperty::MailingAddressState: setAddress(Region); break;
    case ContactProperty::MailingAddressPostalCode: setAddress(PostalCode); break;
    case ContactProperty::MailingAddressCountry: setAddress(CountryName); break;
    case ContactProperty::BusinessTelephoneNumber: setTelephone(Telephone::Business); break;
    case ContactProperty::BusinessFaxNumber: setTelephone(Telephone::Fax); break;
    case ContactProperty::MobileTelephoneNumber: setTelephone(Telephone::Mobile); break;
    case ContactProperty::Birthday: {
        // A text that is no date must not pass for "no birthday", which would remove the one the card has.
        const QDate date = QDate::fromString(value.trimmed(), Qt::ISODate);
        if (!date.isValid())
            throw EError(QString("The birthday %1 is not a date of the form yyyy-mm-dd.").arg(value));
        // "4501-01-01", the text Get gives for a missing birthday, is a valid date and removes the
        // line. Empty text is refused above.
        SetBirthday(date);
        break;
    }
    case ContactProperty::Gender: SetGender(value.trimmed().toInt()); break;
    case ContactProperty::Categories: SetCategories(value); break;
    case ContactProperty::FileAs:
        // Version 4.0 has no SORT-STRING and carries the sort key as a parameter of N.
        if (IsVersion4(card)) {
            VCardProperty& n = card.Ensure("N");
            n.SetParameter("SORT-AS", value.isEmpty() ? QStringList() : QStringList{value});
        } else {
            card.SetText("SORT-STRING", value);
        }
        break;
    case ContactProperty::Language: {
        // A value for which no code comes back is stored as it was given.
        QString code = LanguageToCode(value.trimmed(), u"");
        card.SetText("LANG", code.isEmpty() ? value.trimmed() : code);
        break;
    }
    }
}

QDate ContactItem::Birthday() const
{
    const QDate date = ReadDate(m_card.Text(u"BDAY"));
    return date.isValid() ? date : kNoBirthday;
}

void ContactItem::SetBirthday(QDate date)
{
    if (!date.isValid())
        date = kNoBirthday;
    // A BDAY that cannot be read as a full date, such as one without its year, also counts as
    // kNoBirthday. Setting "no birthday" then returns here and leaves that line in the card.
    if (date == Birthday())
        return;
    if (date == kNoBirthday) {
        m_card.RemoveAll(u"BDAY");
        return;
    }
    m_card.Ensure("BDAY").SetValue(date.toString(IsVersion4(m_card) ? u"yyyyMMdd" : u"yyyy-MM-dd"));
}

int ContactItem::Gender() const
{
    // GENDER may carry a free text behind the sex, as in "M;Fellow"; only the first part counts.
    // X-GENDER is consulted when this yields nothing.
    QString sex =
        IsVersion4(m_card) || m_card.Find(u"GENDER") ? SplitValue(m_card.Text(u"GENDER"), ';').first() : QString();
    if (sex.isEmpty())
        sex = m_card.Text(u"X-GENDER");
    sex = sex.trimmed().toUpper();
    // The first letter decides, so "F" and "Female" both give 1, "M" and "Male" both give 2, and
    // everything else gives 0.
    if (sex.startsWith('F'))
        return 1;
    if (sex.startsWith('M'))
        return 2;
    return 0;
}

void ContactItem::SetGender(int gender)
{
    // Any other number counts as 0, which stands for an unstated gender and removes the line
    // below.
    if (gender != 1 && gender != 2)
        gender = 0;
    if (gender == Gender())
        return;
    const bool version4 = IsVersion4(m_card);
    // A GENDER line already present is reused even in an older card, because Gender() reads it
    // before X-GENDER.
    const QString name = version4 || m_card.Find(u"GENDER") ? "GENDER" : "X-GENDER";
    if (gender == 0) {
        m_card.RemoveAll(name);
        return;
    }
    const QString text = name == u"GENDER" ? (gender == 1 ? "F" : "M") : (gender == 1 ? "Female" : "Male");
    m_card.Ensure(name).SetValue(text);
}

// The distribution list

QString DistributionListItem::DLName() const
{
    return m_card.Text(u"FN").trimmed();
}

void DistributionListItem::SetDLName(const QString& name)
{
    if (name != DLName())
        m_card.Ensure("FN").SetValue(EscapeValue(name));
}

QList<TSmtpAddress> DistributionListItem::Members() const
{
    QList<TSmtpAddress> members;
    // Filled at the first member given by UID and kept for the rest, so a list made only of mail
    // addresses never reads the folder.
    std::optional<QList<ContactFolderItem>> folderItems;
    for (const VCardProperty& line : m_card.Properties) {
        if (line.Name != u"MEMBER" && line.Name != u"X-ADDRESSBOOKSERVER-MEMBER")
            continue;
        const QString value = TextOf(line).trimmed();
        const QString address = MailtoAddress(value);
        if (!address.isEmpty()) {
            members.append(MakeSmtpAddress(address));
            continue;
        }
        // Anything else names a card: "urn:uuid:" and the UID, or the UID alone.
        const QString uid = value.startsWith(u"urn:uuid:", Qt::CaseInsensitive) ? value.sliced(9) : value;
        if (!folderItems)
            folderItems = ContactFolder(m_folder).Items();
        for (const ContactFolderItem& item : *folderItems) {
            // Only contacts are matched: a member that names another distribution list is not
            // expanded, and a UID that no contact has adds nothing.
            const auto* contact = std::get_if<ContactItem>(&item);
            // Both forms are compared because a contact's own UID may carry the prefix too:
            // "urn:uuid:1234" finds a card with the UID "1234" as well as one with
            // "urn:uuid:1234".
            if (contact && (contact->Uid() == uid || contact->Uid() == value)) {
                members.append(MakeSmtpAddress(contact->Get(ContactProperty::Email1Address),
                                               contact->Get(ContactProperty::FullName)));
                break;
            }
        }
    }
    return members;
}

void DistributionListItem::AddMember(const TSmtpAddress& member)
{
    AddMembers({member});
}

void DistributionListItem::AddMembers(const QList<TSmtpAddress>& members)
{
    // The present members are looked up once: a member given by UID costs a reading of the folder.
    QSet<QString> present;
    for (const TSmtpAddress& one : Members())
        present.insert(one.GetAddress().toLower());
    // MEMBER goes with KIND:group; a card marked as a group in the other way gets the matching X-
    // line.
    const bool kindLine = m_card.Text(u"KIND").trimmed().compare(u"group", Qt::CaseInsensitive) == 0;
    for (const TSmtpAddress& member : members) {
        const QString address = member.GetAddress();
        if (address.isEmpty() || present.contains(address.toLower()))
            continue;
        // Recorded at once, so an address that occurs twice among the new members, even in
        // different case, is added once.
        present.insert(address.toLower());
        VCardProperty line{.Group = {},
                           .Name = kindLine ? "MEMBER" : "X-ADDRESSBOOKSERVER-MEMBER",
                           .Parameters = {},
                           .Value =
                               "mailto:" + QString::fromUtf8(QUrl::toPercentEncoding(address, "@!$&'*+=^_`{|}~.-")),
                           .Original = {}};
        InsertBesideItsKind(m_card, line);
    }
}

// The folder

ContactFolder::ContactFolder(QString path) : m_path(std::move(path))
{
    // QFileInfo gives an empty file name for a path that ends in a slash, which would leave Name()
    // empty. The length test keeps the root "/" intact.
    while (m_path.size() > 1 && m_path.endsWith('/'))
        m_path.chop(1);
}

QString ContactFolder::Name() const
{
    return QFileInfo(m_path).fileName();
}

QList<ContactFolderItem> ContactFolder::Items() const
{
    QList<ContactFolderItem> items;
    // Sorting by name fixes the order of the items, and with it which of several matches
    // FindContact returns. Subfolders are not entered.
    for (const QString& name : QDir(m_path).entryList(QDir::Files | QDir::Readable, QDir::Name))
        if (IsVCardFile(name))
            items += ItemsOfFile(name);
    return items;
}

QList<ContactFolderItem> ContactFolder::ItemsOfFile(const QString& name) const
{
    QList<ContactFolderItem> items;
    const CardFile file = ReadCardFile(m_path + '/' + name);
    for (qsizetype i = 0; i < file.Cards.size(); ++i) {
        // A copy, since a UID may be added to it while the card in the file's list must stay as it
        // was read.
        VCard card = file.Cards[i];
        bool assigned = false;
        const QString uid = UidOf(card, name, i, assigned);
        if (assigned) {
            // A UID line that is present but blank also counts as missing and must make way for
            // the made one.
            card.RemoveAll(u"UID");
            VCardProperty line{.Group = {}, .Name = "UID", .Parameters = {}, .Value = EscapeValue(uid), .Original = {}};
            card.Properties.append(line);
        }
        ContactFolderItem item = IsGroup(card)
                                     ? ContactFolderItem(DistributionListItem(m_path, name, card, i, assigned, false))
                                     : ContactFolderItem(ContactItem(m_path, name, card, i, assigned, false));
        // The remembered text comes from the untouched card. If it included a made UID, it would
        // never equal what CardsOfOwnFile reads from the file, and every Save would fail.
        std::visit([&](ContactCard& read) { read.m_asRead = WriteVCard(file.Cards[i]); }, item);
        items.append(std::move(item));
    }
    return items;
}

ContactItem ContactFolder::AddContact() const
{
    VCard card;
    // The field and the VERSION line are set together: the version tests here look at the field,
    // not at the line.
    card.Version = "3.0";
    const QString uid = NewUid();
    card.SetText("VERSION", "3.0");
    card.SetText("UID", uid);
    // Nothing is on disk yet. The file is named after the UID, which lets ItemByEntryID find it
    // without reading the folder; index 0 holds because Save writes the card as the only one in
    // its file.
    return ContactItem(m_path, uid + ".vcf", card, 0, false, true);
}

DistributionListItem ContactFolder::AddDistributionList() const
{
    VCard card;
    card.Version = "4.0";
    const QString uid = NewUid();
    card.SetText("VERSION", "4.0");
    // The UID carries the prefix but the file name does not, as IsPlainFileStem allows no colon.
    // ItemByEntryID strips the prefix to get from one to the other.
    card.SetText("UID", "urn:uuid:" + uid);
    card.SetText("KIND", "group");
    return DistributionListItem(m_path, uid + ".vcf", card, 0, false, true);
}

std::optional<ContactItem> ContactFolder::FindContact(ContactProperty property, const QString& value) const
{
    const QString wanted = value.trimmed();
    // An empty search text would otherwise match the first contact that lacks the property.
    if (wanted.isEmpty())
        return std::nullopt;
    for (ContactFolderItem& item : Items())
        if (auto* contact = std::get_if<ContactItem>(&item))
            if (contact->Get(property).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return std::move(*contact);
    return std::nullopt;
}

std::optional<ContactFolderItem> ContactFolder::ItemByEntryID(const QString& entryID) const
{
    // ContactEntryID starts every ID with this letter, so other texts cannot match and cost no
    // reading.
    if (!entryID.startsWith('C'))
        return std::nullopt;
    // The sync tools and the program name a file after its card's UID, so that file is read first; the name is
    // only tried when it can be nothing but a file directly in the folder.
    const QString uid = entryID.sliced(1);
    const QString bare = uid.startsWith(u"urn:uuid:", Qt::CaseInsensitive) ? uid.sliced(9) : QString();
    // Without the prefix the second stem is empty, and IsPlainFileStem turns it away.
    for (const QString& stem : {uid, bare}) {
        if (!IsPlainFileStem(stem))
            continue;
        // A file's name does not prove which cards it holds, so each card's own entry ID is still
        // compared.
        for (const char* extension : {".vcf", ".vcard"})
            if (QFileInfo(m_path + '/' + stem + extension).isFile())
                for (ContactFolderItem& item : ItemsOfFile(stem + extension))
                    if (EntryIDOf(item) == entryID)
                        return std::move(item);
    }
    // Reached for hashed IDs, for files named otherwise and for UIDs that cannot serve as a file
    // name.
    for (ContactFolderItem& item : Items())
        if (EntryIDOf(item) == entryID)
            return std::move(item);
    return std::nullopt;
}

QString EntryIDOf(const ContactFolderItem& item)
{
    // One function serves both alternatives, since contacts and distribution lists alike convert
    // to ContactCard.
    return std::visit([](const ContactCard& card) { return card.EntryID(); }, item);
}
