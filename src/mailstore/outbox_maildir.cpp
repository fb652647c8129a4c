/*
 * Works out where a Maildir folder lies and moves message files between folders by renaming alone.
 * The layout is read from the directories under the root at each look-up, and finding and making a
 * folder both build their paths from that answer. File names are split into a unique part and
 * flags, which the listing uses to skip trashed messages and the filing uses to add the seen flag.
 */
#include "mailstore/outbox_maildir.h"

#include "foundation/format.h"
#include "mailstore/maildir_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool IsMaildir(const QString& path)
{
    // Either directory is enough, so a folder that lacks one of them is still found; MakeFolder
    // then adds the missing parts.
    return QFileInfo(path + "/cur").isDir() || QFileInfo(path + "/new").isDir();
}

enum class Layout { MaildirPlusPlus, Nested };

Layout LayoutOf(const QString& root)
{
    bool nested = false;
    // QDir::Hidden is needed to see the dot folders of Maildir++ at all.
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!IsMaildir(root + '/' + entry))
            continue;
        // One dot folder settles it, even when nested folders were seen before it.
        if (entry.startsWith(u'.'))
            return Layout::MaildirPlusPlus;
        nested = true;
    }
    return nested ? Layout::Nested : Layout::MaildirPlusPlus;
}

QString PathIn(Layout layout, const QString& root, const QString& name)
{
    if (name.isEmpty())
        return root;
    if (layout == Layout::Nested)
        return root + '/' + name;
    return root + "/." + QString(name).replace(u'/', u'.');
}

/// The unique part of a message file's name and its flags: "unique:2,FLAGS".
struct MessageName {
    QString Unique;
    QString Flags;
};

MessageName SplitMessageName(const QString& fileName)
{
    const qsizetype info = fileName.indexOf(":2,");
    if (info < 0)
        return {fileName, {}};
    // "17.a:2,RS" gives "17.a" and "RS"; the 3 skips ":2," itself.
    return {fileName.left(info), fileName.mid(info + 3)};
}

}  // namespace

namespace OutboxMaildir {

QString FolderPath(const QString& root, const QString& name)
{
    // The layout in use is tried first, then both, so in a root that mixes them a folder of the
    // other layout is found too.
    for (const Layout layout : {LayoutOf(root), Layout::Nested, Layout::MaildirPlusPlus}) {
        const QString path = PathIn(layout, root, name);
        if (IsMaildir(path))
            return path;
    }
    return {};
}

QString MakeFolder(const QString& root, const QString& name)
{
    QString path = FolderPath(root, name);
    if (path.isEmpty())
        path = PathIn(LayoutOf(root), root, name);
    for (const char* part : {"cur", "new", "tmp"})
        if (!QDir().mkpath(path + '/' + part))
            return {};
    return path;
}

QStringList MessageFiles(const QString& folder)
{
    QStringList files;
    for (const char* part : {"new", "cur"}) {
        const QDir dir(folder + '/' + part);
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (SplitMessageName(name).Flags.contains(u'T'))
                continue;
            files.append(dir.filePath(name));
        }
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return MaildirArrivalOrderLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    return files;
}

QString FileAsSeen(const QString& file, const QString& folder, QString* error)
{
    MessageName name = SplitMessageName(QFileInfo(file).fileName());
    // The flags are kept in ASCII order, as Maildir asks: "RT" becomes "RST". A file already
    // flagged S keeps its flags as they are.
    if (!name.Flags.contains(u'S')) {
        name.Flags.append(u'S');
        std::sort(name.Flags.begin(), name.Flags.end());
    }
    const QString target = folder + "/cur/" + name.Unique + ":2," + name.Flags;
    if (QFileInfo::exists(target)) {
        if (error)
            *error = Format("%s already holds a message of that name.", target);
        return {};
    }
    QFile message(file);
    if (!message.rename(target)) {
        if (error)
            *error = Format("%s cannot be moved to %s: %s", file, target, message.errorString());
        return {};
    }
    return target;
}

}  // namespace OutboxMaildir
