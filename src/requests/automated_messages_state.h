#pragma once

#include "compose/message_files.h"
#include "foundation/ini_file.h"
#include "foundation/settings/request_settings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

/// A file read once while it stays as it was: the same size and modification time.
template <class Content>
struct FileCacheEntry {
    QDateTime Modified;
    qint64 Size = -1;
    Content Value;
};

/// What the automated messages keep for the run: the HTML template and the result texts, read at their first use,
/// the last text looked up in each language, and whether the user accepted the warning before the delayed messages.
struct AutomatedMessageState {
    /// Where the program's own Localize.txt and Template.html lie; empty for the shipped files.
    QString ShippedFolder;
    QString ShippedFile(const char* name) const;
    std::optional<QString> TemplateText;
    std::unique_ptr<IniFile> Localize;
    bool LocalizeFailureShown = false;
    TAckStringCache LanguageCache;
    TAckStringCache EnglishCache;
    bool AdvancedOptionAccepted = false;
    /// The messages and schedules that are sent to one recipient after another, by path.
    QHash<QString, FileCacheEntry<MessageToSend>> MessageFiles;
    QHash<QString, FileCacheEntry<IniFile>> ScheduleFiles;
};

/// The cached content of the file while it has not changed; else reads it with the reader, which gives false when
/// it cannot, and keeps what it read.
template <class Content, class Reader>
bool ReadCachedFile(QHash<QString, FileCacheEntry<Content>>& cache, const QString& path, Content& content, Reader read)
{
    const QFileInfo info(path);
    const auto found = cache.constFind(path);
    if (found != cache.constEnd() && found->Size == info.size() && found->Modified == info.lastModified()) {
        content = found->Value;
        return true;
    }
    if (!read(path, content)) {
        cache.remove(path);
        return false;
    }
    cache.insert(path, {.Modified = info.lastModified(), .Size = info.size(), .Value = content});
    return true;
}
