#include "foundation/word_list.h"

#include <algorithm>

namespace {

int Compare(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace

WordList::WordList(std::initializer_list<QString> entries)
{
    for (const QString& entry : entries)
        Add(entry);
}

qsizetype WordList::LowerBound(QStringView entry) const
{
    const auto place = std::lower_bound(m_entries.cbegin(), m_entries.cend(), entry,
                                        [](const QString& a, QStringView b) { return Compare(a, b) < 0; });
    return place - m_entries.cbegin();
}

qsizetype WordList::IndexOf(QStringView entry) const
{
    const qsizetype place = LowerBound(entry);
    return place < m_entries.size() && Compare(m_entries[place], entry) == 0 ? place : -1;
}

bool WordList::Add(const QString& entry)
{
    const qsizetype place = LowerBound(entry);
    if (place < m_entries.size() && Compare(m_entries[place], entry) == 0)
        return false;
    m_entries.insert(place, entry);
    return true;
}

bool WordList::Remove(QStringView entry)
{
    const qsizetype place = IndexOf(entry);
    if (place < 0)
        return false;
    m_entries.removeAt(place);
    return true;
}

void WordList::SetEntries(const QStringList& entries)
{
    m_entries.clear();
    for (const QString& entry : entries)
        Add(entry);
}
