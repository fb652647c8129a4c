#include "members/lookup_table.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "store/table.h"

namespace {

// Country names carry letters beyond a to z ("ÖSTERREICH" is "Österreich"), so keys fold by Unicode.
QString KeyOf(const QString& key)
{
    return key.toCaseFolded();
}

LookupTable& TheTable()
{
    return Instance<LookupTable>();
}

}  // namespace

LookupTable::LookupTable() : m_fileName(SharedDataFolder() + "Lookup.dat") {}

void LookupTable::SetFileName(const QString& fileName)
{
    Close();
    m_fileName = fileName;
}

void LookupTable::Open()
{
    if (m_open)
        return;
    Database database;
    database.OpenFile(m_fileName, true);
    Table table(database, "Lookup");
    table.Open();
    const Field type = table.FieldByName("Type");
    const Field key = table.FieldByName("Lookup");
    const Field value = table.FieldByName("Value");

    std::array<QHash<QString, QString>, 5> values;
    QStringList knownTlds;
    for (table.First(); !table.Eof(); table.Next()) {
        const qint64 kind = type.AsInteger();
        if (kind < 1 || kind >= static_cast<qint64>(values.size()))
            continue;
        const QString text = key.AsString();
        // The first row of a key answers, as a search of the table in its order would find it.
        auto& ofKind = values[kind];
        if (!ofKind.contains(KeyOf(text)))
            ofKind.insert(KeyOf(text), value.AsString());
        if (kind == static_cast<int>(LookupType::KnownTld))
            knownTlds << text;
    }
    m_values = std::move(values);
    m_knownTlds = std::move(knownTlds);
    m_open = true;
}

void LookupTable::Close()
{
    m_open = false;
    m_values = {};
    m_knownTlds.clear();
    LastComparison = {};
}

QString LookupTable::Value(LookupType type, const QString& key) const
{
    return m_values[static_cast<int>(type)].value(KeyOf(key));
}

bool CheckOpenLookupTable()
{
    LookupTable& table = TheTable();
    if (table.IsOpen())
        return true;
    try {
        table.Open();
    } catch (const std::exception& error) {
        AddToDebugLog(u"CheckOpenLookupTable", u"Error: %s", ErrorText(error));
        ShowWarning("An error was encountered opening your lookup table: " + ErrorText(error));
    }
    return table.IsOpen();
}

void CheckCloseLookupTable()
{
    TheTable().Close();
}

QString GetValueFromLookupTable(LookupType type, const QString& key)
{
    if (!CheckOpenLookupTable())
        return {};
    return TheTable().Value(type, key);
}

QString GetCountryOfTLD(const QString& tld)
{
    if (tld == "COM")
        return "USA";
    return GetValueFromLookupTable(LookupType::CountryOfTld, tld);
}

QString GetLanguageOfCountry(const QString& country)
{
    if (country == "USA")
        return "English";
    return GetValueFromLookupTable(LookupType::LanguageOfCountry, country);
}

QString GetCountryAliases(const QString& country)
{
    return GetValueFromLookupTable(LookupType::CountryAliases, country);
}

bool IsSameCountry(const QString& a, const QString& b)
{
    LookupTable::SameCountryAnswer& last = TheTable().LastComparison;
    if (last.Valid && last.A == a && last.B == b)
        return last.Same;

    bool same = KeyOf(a) == KeyOf(b);
    if (!same) {
        const QString aliases = GetCountryAliases(a);
        const QString wanted = KeyOf(b.trimmed());
        for (const QString& alias : aliases.split(u',', Qt::SkipEmptyParts))
            if (KeyOf(alias.trimmed()) == wanted) {
                same = true;
                break;
            }
    }
    last = {.A = a, .B = b, .Same = same, .Valid = true};
    return same;
}

QStringList GetTLDList(bool omitInternational)
{
    if (!CheckOpenLookupTable())
        return {};
    QStringList list;
    for (const QString& key : TheTable().KnownTlds())
        if (!omitInternational || key.size() <= 6 || !key.startsWith(u"XN-"))
            list << key;
    return list;
}

bool EmailAddressHasKnownTLD(const QString& address)
{
    const qsizetype dot = address.lastIndexOf(u'.');
    if (dot < 0)
        return true;
    const QString tld = address.mid(dot + 1);
    if (tld.isEmpty() || !CheckOpenLookupTable())
        return true;
    if (!GetValueFromLookupTable(LookupType::KnownTld, tld).isEmpty())
        return true;
    AddToDebugLog(u"GuessCountry", u"TLD (%s) of %s is Invalid: ", tld, address);
    return false;
}
