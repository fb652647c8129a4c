#pragma once

#include "platform/date_time.h"

#include <QString>

#include <map>
#include <memory>

class IniFile;

/// A table of texts in memory: a value is addressed by an identifier (the row, such as one group of one list) and a
/// section (the column, such as "MemberCount"). Identifier and section ignore the case of the letters a to z, and an
/// identifier "a~b" with no section is the same entry as identifier "a" in section "b".
///
/// An empty value is no entry: setting one deletes the entry. The last key that was read or written is remembered,
/// so that reading one row's values one after another costs a comparison each.
///
/// With a file name the table can mirror its entries in an INI file (one INI section per table section, "VtData" for
/// an empty one, and one key per identifier as the caller wrote it). The file is opened only by ClearAll, which starts
/// it afresh, and written back when the table is destroyed. Nothing here raises; file errors are ignored.
class TVtCustomMemoryData {
public:
    TVtCustomMemoryData();
    ~TVtCustomMemoryData();
    TVtCustomMemoryData(const TVtCustomMemoryData&) = delete;
    TVtCustomMemoryData& operator=(const TVtCustomMemoryData&) = delete;

    /// The value, or empty. A value that only the mirror file holds is read from there.
    QString GetValue(const QString& identifier, const QString& section = {});
    /// The default when the value is empty or not a whole number.
    int GetIntegerValue(const QString& identifier, const QString& section, int fallback);
    /// The default when the value is empty or no date.
    DateTime GetDateTimeValue(const QString& identifier, const QString& section, DateTime fallback);

    /// Stores the value, or deletes the entry for an empty value. An empty identifier stores nothing.
    void SetValue(const QString& identifier, const QString& section, const QString& value);
    void SetIntegerValue(const QString& identifier, const QString& section, int value);
    /// Kept to the second, in the fixed form of files.
    void SetDateTimeValue(const QString& identifier, const QString& section, DateTime value);

    /// Forgets the last key.
    void ClearCache();
    /// Deletes every entry; the mirror file stays as it is.
    void Clear();
    /// Deletes every entry and starts the mirror file afresh.
    void ClearAll();

    QString FileName() const { return m_fileName; }
    /// Writes back and closes a mirror file that is open, and takes the new name for the next ClearAll.
    void SetFileName(const QString& fileName);

protected:
    bool HasFile() const;
    void OpenFile();
    void CloseFile();
    /// Deletes the mirror file and opens it again empty.
    void ResetFile();
    QString ReadFromFile(const QString& identifier, const QString& section) const;
    void WriteToFile(const QString& identifier, const QString& section, const QString& value);
    void DeleteFromFile(const QString& identifier, const QString& section);

private:
    /// The entries by their composite key, case-folded.
    std::map<QString, QString> m_entries;
    QString m_lastKey;
    QString m_lastValue;
    QString m_fileName;
    std::unique_ptr<IniFile> m_file;
};
