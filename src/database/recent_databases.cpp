#include "database/recent_databases.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/list_host.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QFileInfo>

TRecentDatabases& RecentDatabases()
{
    return Instance<TRecentDatabases>();
}

QString RecentDatabasesFileName()
{
    return VendorDataFolder() + "Recent.txt";
}

void LoadRecentDatabases(const QString& fileName)
{
    QStringList& paths = RecentDatabases().Paths;
    paths.clear();
    if (!QFileInfo(fileName).isFile())
        return;
    try {
        for (const QString& line : LoadFileText(fileName).split('\n')) {
            const QString path = TrimCharsRight(line, u"\r");
            if (!path.trimmed().isEmpty())
                paths << path;
        }
    } catch (const EError&) {  // NOLINT(bugprone-empty-catch): an unreadable file leaves an empty list.
    }
}

bool SaveRecentDatabases(const QString& fileName)
{
    const QStringList& paths = RecentDatabases().Paths;
    return SaveFileText(fileName, paths.isEmpty() ? QString() : paths.join('\n') + '\n');
}

void AddPathToRecentDatabasesList(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QStringList& paths = RecentDatabases().Paths;
    for (qsizetype i = paths.size() - 1; i >= 0; --i)
        if (paths[i].compare(folder, Qt::CaseInsensitive) == 0)
            paths.removeAt(i);
    if (paths.size() > TRecentDatabases::kMaxEntries - 1)
        paths.removeLast();
    paths.prepend(folder);
    UpdateRecentDatabasesList(false);
}

void UpdateRecentDatabasesList(bool prune)
{
    if (prune) {
        QStringList& paths = RecentDatabases().Paths;
        for (qsizetype i = paths.size() - 1; i >= 0; --i)
            if (paths[i].trimmed().isEmpty() || !DatabaseExistsInFolder(paths[i]))
                paths.removeAt(i);
    }
    try {
        dmQV().Host().RecentDatabasesChanged();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the menu is only a convenience.
    }
}

QList<RecentDatabaseItem> RecentDatabaseItems()
{
    QList<RecentDatabaseItem> items;
    for (const QString& path : RecentDatabases().Paths) {
        QString title = GetDatabaseNameOfFolder(path);
        if (title.isEmpty())
            title = LastFolderName(RemoveSlash(TrimCharsRight(path.trimmed(), u"\\")));
        items.append({title, path});
    }
    return items;
}
