#include "foundation/address_history.h"

#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"

#include <QDir>

QString AddressHistoryPath(const QString& historyFile)
{
    return QDir::isAbsolutePath(historyFile) ? historyFile : GetSettingsFolder() + historyFile;
}

bool IsAddressEntry(const QString& entry)
{
    return !entry.trimmed().isEmpty() && entry != AddressHistory::NoneEntry && entry != AddressHistory::EditEntry;
}

QStringList AddressEntries(const QStringList& entries)
{
    QStringList addresses;
    for (const QString& entry : entries)
        if (IsAddressEntry(entry))
            addresses.append(entry);
    return addresses;
}

TSmtpAddress AddressOfEntry(const QString& entry)
{
    return IsAddressEntry(entry) ? TextToSmtpAddress(entry) : TSmtpAddress();
}

bool ReadAddressHistory(const QString& historyFile, QStringList& entries)
{
    QStringList lines;
    if (historyFile.isEmpty() || !LoadListFromFile(lines, AddressHistoryPath(historyFile)))
        return false;
    entries = AddressEntries(lines);
    return true;
}

bool WriteAddressHistory(const QString& historyFile, const QStringList& entries)
{
    return !historyFile.isEmpty() && SaveListToFile(AddressEntries(entries), AddressHistoryPath(historyFile));
}

int PutAddressOnTop(QStringList& entries, const TSmtpAddress& address)
{
    if (address.IsEmpty()) {
        const int none = int(entries.indexOf(AddressHistory::NoneEntry));
        if (none < 0)
            return -1;
        entries.move(none, 0);
        return 0;
    }
    const auto indexOf = [&](const QString& text) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].compare(text, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    qsizetype previous = indexOf(address.GetAddress());
    if (previous < 0)
        previous = indexOf(address.GetDisplayText());
    if (previous >= 0)
        entries.removeAt(previous);
    // The oldest addresses go; the entries that stand for no address and for editing keep their places.
    auto kept = AddressEntries(entries).size();
    for (auto i = entries.size() - 1; i >= 0 && kept > AddressHistory::MaxKept; --i)
        if (IsAddressEntry(entries[i])) {
            entries.removeAt(i);
            --kept;
        }
    entries.prepend(address.GetDisplayText());
    return 0;
}
