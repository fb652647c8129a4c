/*
 * Stores a list of recently used folders as UTF-8 text and rearranges it around a folder just
 * chosen. Lines from ReadRecentFolderFile can go through ArrangeRecentFolders and back to
 * WriteRecentFolderFile. Stored lines may include the closing "Other Folder..." entry, since
 * arranging strips it and adds it again.
 */
#include "mailstore/recent_folder_list.h"

#include "foundation/settings_folder.h"

#include <QFile>
#include <QSaveFile>

std::optional<QStringList> ReadRecentFolderFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The line end of the last entry leaves an empty string after the split: "A\nB\n" gives A, B
    // and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteRecentFolderFile(const QString& fileName, const QStringList& entries)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& entry : entries)
        file.write(entry.toUtf8() + "\r\n");
    // The old file stays as it was until commit succeeds; an earlier failed write makes commit
    // return false.
    return file.commit();
}

RecentFolderList ArrangeRecentFolders(QStringList entries, const TOutlookFolder& folder, const QString& defaultText,
                                      bool contactsList)
{
    entries.removeIf([](const QString& entry) { return entry.isEmpty() || entry == kOtherFolderEntry; });
    if (entries.isEmpty())
        entries.append(contactsList ? kContactsFolderName : kInboxFolderName);

    const TOutlookFolder current = IsDefaultOutlookFolder(folder) ? ParseOutlookFolderString(defaultText) : folder;
    const bool specified = IsOutlookFolderSpecified(current);
    if (specified) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (SameOutlookFolder(ParseOutlookFolderString(entries[i]), current)) {
                entries.removeAt(i);
                break;
            }
    }
    // Trimming after the duplicate is gone and before the folder goes on top lets a full list
    // reach 10 + 1 + 1 = 12 entries.
    while (entries.size() > kRecentFoldersKept)
        entries.removeLast();

    RecentFolderList list;
    if (specified) {
        entries.prepend(OutlookFolderToString(current));
        list.Current = 0;
    }
    entries.append(kOtherFolderEntry);
    list.Entries = entries;
    return list;
}

QString RecentFolderListFile(bool contactsList)
{
    return GetSettingsFilePath(contactsList ? kContactFoldersListFile : kOutlookFoldersListFile);
}
