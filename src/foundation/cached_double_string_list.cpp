/*
 * Keeps texts in two parallel lists searched by upper-cased key and, with a folder set, also
 * writes each value to an INI file, which a lookup consults only when the lists yield an empty
 * text.
 */
#include "foundation/cached_double_string_list.h"

#include "foundation/ini_file.h"
#include "foundation/text.h"

void TCachedDoubleStringList::SetCacheDirectory(const QString& folder)
{
    m_cacheDirectory = AddSlash(folder);
}

QString TCachedDoubleStringList::GetCachedValue(const QString& key) const
{
    const QString value = GetMemoryValue(key);
    return value.isEmpty() ? GetFileValue(key) : value;
}

QString TCachedDoubleStringList::GetMemoryValue(const QString& key) const
{
    const qsizetype at = IndexOf(key);
    return at >= 0 ? m_values[at] : QString();
}

QString TCachedDoubleStringList::GetFileValue(const QString& key) const
{
    if (m_cacheDirectory.isEmpty())
        return {};
    return IniFile(CachePath()).ReadString(kSection, key);
}

void TCachedDoubleStringList::SetCachedValue(const QString& key, const QString& value)
{
    const qsizetype at = IndexOf(key);
    if (at >= 0 && value.isEmpty()) {
        m_keys.removeAt(at);
        m_values.removeAt(at);
    } else if (at >= 0) {
        // The entry keeps its place, so its age counts from when the key was added, not from its
        // last change.
        m_values[at] = value;
    } else if (!value.isEmpty()) {
        m_keys.append(UpperAZ(key));
        m_values.append(value);
    }
    if (m_cacheDirectory.isEmpty())
        return;
    // With a count of 2, adding C after A and B drops A, from both lists so that their indexes
    // still match.
    if (MemoryCacheCount > 0)
        while (m_keys.size() > MemoryCacheCount) {
            m_keys.removeFirst();
            m_values.removeFirst();
        }
    IniFile file(CachePath());
    file.WriteString(kSection, key, value);
    file.UpdateFile();
}

qsizetype TCachedDoubleStringList::IndexOf(const QString& key) const
{
    return m_keys.indexOf(UpperAZ(key));
}
