#include "foundation/memory_table.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

namespace {

/// The identifier, and "~" and the section when there is one, in upper case.
QString CompositeKey(const QString& identifier, const QString& section)
{
    return UpperAZ(section.isEmpty() ? identifier : identifier + u'~' + section);
}

/// The entries are found ignoring case, as the composite key is upper-cased only for a to z.
QString EntryKey(const QString& compositeKey)
{
    return compositeKey.toCaseFolded();
}

QString FileSection(const QString& section)
{
    return section.isEmpty() ? QStringLiteral("VtData") : section;
}

}  // namespace

TVtCustomMemoryData::TVtCustomMemoryData() = default;

TVtCustomMemoryData::~TVtCustomMemoryData()
{
    Clear();
    CloseFile();
}

QString TVtCustomMemoryData::GetValue(const QString& identifier, const QString& section)
{
    const QString key = CompositeKey(identifier, section);
    if (!key.isEmpty() && key == m_lastKey)
        return m_lastValue;

    const auto entry = m_entries.find(EntryKey(key));
    // A value read from the mirror file is not kept as an entry.
    const QString value = entry != m_entries.end() ? entry->second : ReadFromFile(identifier, section);
    m_lastKey = key;
    m_lastValue = value;
    return value;
}

int TVtCustomMemoryData::GetIntegerValue(const QString& identifier, const QString& section, int fallback)
{
    return TextToIntDef(GetValue(identifier, section), fallback);
}

DateTime TVtCustomMemoryData::GetDateTimeValue(const QString& identifier, const QString& section, DateTime fallback)
{
    const QString value = GetValue(identifier, section);
    return value.isEmpty() ? fallback : FileTextToDateTime(value, fallback);
}

void TVtCustomMemoryData::SetValue(const QString& identifier, const QString& section, const QString& value)
{
    if (identifier.isEmpty())
        return;
    const QString key = CompositeKey(identifier, section);
    if (value.isEmpty())
        m_entries.erase(EntryKey(key));
    else
        m_entries[EntryKey(key)] = value;
    WriteToFile(identifier, section, value);
    m_lastKey = key;
    m_lastValue = value;
}

void TVtCustomMemoryData::SetIntegerValue(const QString& identifier, const QString& section, int value)
{
    SetValue(identifier, section, QString::number(value));
}

void TVtCustomMemoryData::SetDateTimeValue(const QString& identifier, const QString& section, DateTime value)
{
    SetValue(identifier, section,
             value.StartOfDay() == value ? value.Date().toString(u"yyyy-MM-dd") : DateTimeToFileText(value));
}

void TVtCustomMemoryData::ClearCache()
{
    m_lastKey.clear();
    m_lastValue.clear();
}

void TVtCustomMemoryData::Clear()
{
    ClearCache();
    m_entries.clear();
}

void TVtCustomMemoryData::ClearAll()
{
    Clear();
    ResetFile();
}

void TVtCustomMemoryData::SetFileName(const QString& fileName)
{
    CloseFile();
    m_fileName = fileName;
}

bool TVtCustomMemoryData::HasFile() const
{
    return !m_fileName.isEmpty() && m_file;
}

void TVtCustomMemoryData::OpenFile()
{
    if (!m_fileName.isEmpty())
        m_file = std::make_unique<IniFile>(m_fileName);
}

void TVtCustomMemoryData::CloseFile()
{
    if (!m_file)
        return;
    m_file->UpdateFile();
    m_file.reset();
}

void TVtCustomMemoryData::ResetFile()
{
    if (m_fileName.isEmpty())
        return;
    CloseFile();
    DeleteFileSafe(m_fileName);
    OpenFile();
}

QString TVtCustomMemoryData::ReadFromFile(const QString& identifier, const QString& section) const
{
    if (identifier.isEmpty() || !HasFile())
        return {};
    return m_file->ReadString(FileSection(section), identifier);
}

void TVtCustomMemoryData::WriteToFile(const QString& identifier, const QString& section, const QString& value)
{
    if (identifier.isEmpty() || !HasFile())
        return;
    if (value.isEmpty())
        DeleteFromFile(identifier, section);
    else
        m_file->WriteString(FileSection(section), identifier, value);
}

void TVtCustomMemoryData::DeleteFromFile(const QString& identifier, const QString& section)
{
    if (!identifier.isEmpty() && HasFile())
        m_file->DeleteKey(FileSection(section), identifier);
}
