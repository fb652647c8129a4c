#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

/// A sorted list of texts that ignores case and duplicates: adding an entry that is already there does nothing.
class WordList {
public:
    WordList() = default;
    WordList(std::initializer_list<QString> entries);

    /// False when the entry was already there.
    bool Add(const QString& entry);
    bool Contains(QStringView entry) const { return IndexOf(entry) >= 0; }
    /// The place of the entry, ignoring case, or -1.
    qsizetype IndexOf(QStringView entry) const;
    bool Remove(QStringView entry);
    void Clear() { m_entries.clear(); }

    qsizetype Count() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const QStringList& Entries() const { return m_entries; }
    /// Replaces the entries: the first of texts that differ only in case is kept.
    void SetEntries(const QStringList& entries);

    QStringList::const_iterator begin() const { return m_entries.cbegin(); }
    QStringList::const_iterator end() const { return m_entries.cend(); }

private:
    /// Where the entry is or would go.
    qsizetype LowerBound(QStringView entry) const;

    QStringList m_entries;
};
