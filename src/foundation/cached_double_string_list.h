#pragma once

#include <QString>
#include <QStringList>

/// Texts by key in memory, optionally written through to an INI file from which a value can be read back later.
/// Keys ignore the case of a to z. With a folder, the memory keeps at most MemoryCacheCount entries, dropping the
/// oldest; without one it is unbounded, since nothing could be read back.
class TCachedDoubleStringList {
public:
    static constexpr const char* kSection = "Dimensions_Cache";

    /// Most entries kept in memory when a folder is set; 0 for no bound.
    int MemoryCacheCount = 0;
    QString CacheFilename = QStringLiteral("~Lookups.che");

    QString CacheDirectory() const { return m_cacheDirectory; }
    /// Empty keeps everything in memory only.
    void SetCacheDirectory(const QString& folder);

    /// From memory, or else from the file; a value from the file is not taken into memory.
    QString GetCachedValue(const QString& key) const;
    QString GetMemoryValue(const QString& key) const;
    /// Empty without a folder.
    QString GetFileValue(const QString& key) const;
    /// An empty value removes the key from memory, and is written to the file like any other.
    void SetCachedValue(const QString& key, const QString& value);

private:
    QString CachePath() const { return m_cacheDirectory + CacheFilename; }
    qsizetype IndexOf(const QString& key) const;

    QStringList m_keys;  ///< Upper-cased, oldest first.
    QStringList m_values;
    QString m_cacheDirectory;
};
