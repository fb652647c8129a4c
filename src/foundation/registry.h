#pragma once

#include "foundation/ini_file.h"
#include "platform/date_time.h"

#include <QString>

// The registry of this program: one INI file, Registry.ini in the per-user configuration folder, in which each key
// path is a section. Two processes of the program may write it at once, so every write re-reads the file under a
// lock, changes one value and replaces the file whole. Only the current user's root is kept; the other roots hold
// values of other programs, which do not exist here, so reading them gives nothing and writing them fails.
//
// Every value is a string. The empty name stands for a key's default value.

/// The roots, by the handle values under which they are passed and stored.
enum class RegistryRoot : quint32 { ClassesRoot = 0x80000000, CurrentUser = 0x80000001, LocalMachine = 0x80000002 };

/// The file that holds the registry; empty when the configuration folder cannot be made.
QString RegistryFileName();

/// The program's key path: "SOFTWARE\Vantorel\" + product + "\" + subKey.
QString VendorKeyPath(const QString& product, const QString& subKey = {});

/// A key opened by the caller. Opening reads the file once and creates nothing; the key comes into being with its
/// first value.
class RegistryKey {
public:
    explicit RegistryKey(const QString& keyPath, RegistryRoot root = RegistryRoot::CurrentUser);

    bool Exists() const;
    bool ValueExists(const QString& name) const;
    /// Empty for a missing value.
    QString ReadString(const QString& name) const;
    /// Raises EError "Error encountered saving registry" when the key cannot be opened for writing, and EError when
    /// the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    /// Raises as WriteString. A missing value is no error.
    void DeleteValue(const QString& name);

private:
    void Change(const QString& name, const QString* value);

    RegistryRoot m_root;
    QString m_section;
    IniFile m_file;  ///< As read at opening and after each write of this key.
};

bool RegReadBoolDef(const RegistryKey& key, const QString& name, bool fallback);
DateTime RegReadTimeDef(const RegistryKey& key, const QString& name, DateTime fallback);
int RegReadIntDef(const RegistryKey& key, const QString& name, int fallback);
void RegWriteBool(RegistryKey& key, const QString& name, bool value);
void RegWriteDateTime(RegistryKey& key, const QString& name, DateTime value);
void RegWriteInt(RegistryKey& key, const QString& name, int value);

/// Writes a value, creating the key when missing; an empty value deletes the value. Raises as RegistryKey does.
void RegWriteValue(const QString& keyPath, const QString& name, const QString& value,
                   RegistryRoot root = RegistryRoot::CurrentUser);
/// The value, or empty when the key or the value is missing. Creates nothing.
QString RegReadValue(const QString& keyPath, const QString& name, RegistryRoot root = RegistryRoot::CurrentUser);

void VendorRegWrite(const QString& product, const QString& subKey, const QString& name, const QString& value);
QString VendorRegRead(const QString& product, const QString& subKey, const QString& name);
