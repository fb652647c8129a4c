/*
 * Emulates the per-user registry with one INI file, in which each key is a section. A RegistryKey
 * loads the file when it is opened and reads from that copy; each change takes a lock file, loads
 * the file again, alters one value and saves. The free functions convert types and open a key for
 * a single read or write, so a caller with several values to read does better to hold one key.
 */
#include "foundation/registry.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "platform/folders.h"

#include <QLockFile>

namespace {

// Another process holds the lock only for one read and one write of a small file.
constexpr int kLockTimeoutMs = 5000;

/// The name under which a key's default value is kept: an INI key cannot be empty.
QString StoredName(const QString& name)
{
    // The default value and a value named "@" are therefore the same entry.
    return name.isEmpty() ? QStringLiteral("@") : name;
}

/// "SOFTWARE\\Vantorel\\Quorvane\\" and "software/vantorel/quorvane" name the same key.
QString SectionOf(const QString& keyPath)
{
    // Skipping empty parts drops leading, closing and doubled separators. Letter case is left as
    // it is.
    QStringList parts;
    for (const QString& part : QString(keyPath).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts))
        parts += part;
    return parts.join(u'\\');
}

[[noreturn]] void RaiseCannotOpen()
{
    // Stands for several causes: a root that cannot be written, no file, no section, a lock not
    // obtained or a failed load.
    throw EError("Error encountered saving registry");
}

}  // namespace

QString RegistryFileName()
{
    const QString folder = UserConfigFolder();
    // Without a configuration folder the name is empty; keys then load nothing, and writing raises
    // EError.
    return folder.isEmpty() ? QString() : folder + "Registry.ini";
}

QString VendorKeyPath(const QString& product, const QString& subKey)
{
    // An empty subKey leaves a closing backslash, which SectionOf removes.
    return "SOFTWARE\\Vantorel\\" + product + u'\\' + subKey;
}

RegistryKey::RegistryKey(const QString& keyPath, RegistryRoot root) : m_root(root), m_section(SectionOf(keyPath))
{
    if (m_root == RegistryRoot::CurrentUser) {
        m_file.SetFileName(RegistryFileName());
        // The result of the load is not checked here; Change does check it before it writes.
        if (!m_file.FileName().isEmpty())
            m_file.Reload();
    }
}

bool RegistryKey::Exists() const
{
    return m_file.SectionExists(m_section);
}

bool RegistryKey::ValueExists(const QString& name) const
{
    return m_file.ValueExists(m_section, StoredName(name));
}

QString RegistryKey::ReadString(const QString& name) const
{
    // Answers from the copy loaded at opening or at this key's last change, so later writes by
    // other processes are not seen.
    return m_file.ReadString(m_section, StoredName(name));
}

void RegistryKey::WriteString(const QString& name, const QString& value)
{
    Change(name, &value);
}

void RegistryKey::DeleteValue(const QString& name)
{
    Change(name, nullptr);
}

// A null value deletes the entry; a pointer to an empty text still writes one. The whole sequence
// from load to save runs under the lock.
void RegistryKey::Change(const QString& name, const QString* value)
{
    if (m_root != RegistryRoot::CurrentUser || m_file.FileName().isEmpty() || m_section.isEmpty())
        RaiseCannotOpen();
    // The lock lives until the function ends, so it covers UpdateFile and is released when an
    // exception leaves.
    QLockFile lock(m_file.FileName() + ".lock");
    if (!lock.tryLock(kLockTimeoutMs))
        RaiseCannotOpen();
    // What another process wrote since this key was opened must survive.
    if (!m_file.Reload())
        RaiseCannotOpen();
    // Must follow the reload, which would otherwise replace the change with the file's old
    // content.
    if (value)
        m_file.WriteString(m_section, StoredName(name), *value);
    else
        m_file.DeleteKey(m_section, StoredName(name));
    // A key whose last value is gone is gone too, as an empty section says nothing.
    if (m_file.ReadSection(m_section).isEmpty())
        m_file.EraseSection(m_section);
    // An unmodified file is not written. On failure the copy in memory already holds the change
    // although the file does not.
    if (m_file.Modified() && !m_file.UpdateFile())
        throw EError(Format("Failed to set data for '%s'", name));
}

bool RegReadBoolDef(const RegistryKey& key, const QString& name, bool fallback)
{
    return TextToBoolDef(key.ReadString(name), fallback);
}

DateTime RegReadTimeDef(const RegistryKey& key, const QString& name, DateTime fallback)
{
    return FileTextToDateTime(key.ReadString(name), fallback);
}

int RegReadIntDef(const RegistryKey& key, const QString& name, int fallback)
{
    bool ok = false;
    const int value = key.ReadString(name).trimmed().toInt(&ok);
    // " 42 " gives 42; an empty text, "4x" or 3000000000, which does not fit an int, gives the
    // fallback.
    return ok ? value : fallback;
}

void RegWriteBool(RegistryKey& key, const QString& name, bool value)
{
    key.WriteString(name, BoolToText(value));
}

void RegWriteDateTime(RegistryKey& key, const QString& name, DateTime value)
{
    // RegReadTimeDef reads this text back, so the two formats must change together.
    key.WriteString(name, DateTimeToFileText(value));
}

void RegWriteInt(RegistryKey& key, const QString& name, int value)
{
    key.WriteString(name, QString::number(value));
}

void RegWriteValue(const QString& keyPath, const QString& name, const QString& value, RegistryRoot root)
{
    RegistryKey key(keyPath, root);
    // Here an empty value means deletion, unlike RegistryKey::WriteString, which passes an empty
    // text on to be stored.
    if (value.isEmpty())
        key.DeleteValue(name);
    else
        key.WriteString(name, value);
}

QString RegReadValue(const QString& keyPath, const QString& name, RegistryRoot root)
{
    // Opens the key anew, so each call reads the file as it is now.
    return RegistryKey(keyPath, root).ReadString(name);
}

void VendorRegWrite(const QString& product, const QString& subKey, const QString& name, const QString& value)
{
    RegWriteValue(VendorKeyPath(product, subKey), name, value);
}

QString VendorRegRead(const QString& product, const QString& subKey, const QString& name)
{
    // Leaves the root to RegReadValue's default, as VendorRegWrite does with RegWriteValue.
    return RegReadValue(VendorKeyPath(product, subKey), name);
}
