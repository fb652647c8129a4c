#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// An INI file held in memory: the settings files, message files and ".ddt" side files are all of this kind.
///
/// Section and key names ignore case. The order of sections and keys, and every section and key that the program
/// does not know, survive a load and a save. Values are stored as they stand: nothing is escaped or quoted, and a
/// value ends at the end of its line. Comment lines (";" or "#") and blank lines are kept in place.
///
/// Reading accepts LF and CR LF and a byte-order mark; the file is UTF-8. Saving replaces the file whole, so a
/// failed save leaves the old file as it was.
class IniFile {
public:
    IniFile();
    /// Reads the file when it exists; a missing file gives an empty object that saves to that name.
    explicit IniFile(const QString& fileName);
    ~IniFile();
    IniFile(const IniFile& other);
    IniFile& operator=(const IniFile& other);
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    QString FileName() const;
    void SetFileName(const QString& fileName);

    /// Reads the file anew. False when it exists but cannot be read; the object is then empty.
    bool Reload();
    /// Writes the whole file. False when it cannot be written.
    bool UpdateFile() const;
    /// Whether anything was written since the last load or save.
    bool Modified() const;

    /// The text of the whole file as UpdateFile writes it, and its reverse.
    QByteArray ToText() const;
    void SetText(QByteArrayView text);

    QString ReadString(const QString& section, const QString& ident, const QString& fallback = {}) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    /// The section names, in file order.
    QStringList ReadSections() const;
    /// The key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    /// "Key=Value" for every key of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

private:
    struct Data;
    std::unique_ptr<Data> d;
};
