#include "foundation/outlook_folder.h"

#include "foundation/text.h"

namespace {

/// A path as it was shown, its names apart by "\\" (as older versions wrote it) or by "/", in the stored form. No
/// name of a folder holds either.
QString BackslashesToPath(const QString& text)
{
    QString path = QString(text).replace(u'\\', u'/');
    if (!path.contains(QStringLiteral("//")))
        path.replace(u'/', QStringLiteral("//"));
    return path;
}

}  // namespace

TOutlookFolder InitOutlookFolder(const QString& name)
{
    return {.Kind = -1, .Path = name, .EntryID = {}};
}

void ClearOutlookFolder(TOutlookFolder& folder)
{
    folder = TOutlookFolder();
}

bool IsDefaultOutlookFolder(const TOutlookFolder& folder)
{
    return folder.Path.isEmpty() && folder.EntryID.isEmpty();
}

bool IsOutlookFolderSpecified(const TOutlookFolder& folder)
{
    return !IsDefaultOutlookFolder(folder);
}

bool IsInboxFolder(const TOutlookFolder& folder)
{
    return folder.Path == kInboxFolderName;
}

bool SameOutlookFolder(const TOutlookFolder& a, const TOutlookFolder& b)
{
    if (IsInboxFolder(a) && IsInboxFolder(b))
        return true;
    if (!a.EntryID.isEmpty())
        return a.EntryID == b.EntryID;
    return a.Path == b.Path;
}

bool IsContactsDefaultFolder(const TOutlookFolder& folder)
{
    return folder.Path == kContactsFolderName;
}

int GetOutlookFolderKind(const TOutlookFolder& folder)
{
    if (folder.Kind >= 0)
        return folder.Kind;
    if (IsInboxFolder(folder))
        return 8;
    if (ContainsNoCase(u"Contacts", folder.Path))
        return 2;
    return 11;
}

QString GetOutlookFolderDisplayName(const TOutlookFolder& folder)
{
    if (folder.Path.isEmpty())
        return folder.EntryID;
    return QString(folder.Path).replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString OutlookFolderToString(const TOutlookFolder& folder)
{
    if (IsDefaultOutlookFolder(folder))
        return {};
    return "OL:" + folder.EntryID + '~' + QString::number(GetOutlookFolderKind(folder)) + '~' + folder.Path;
}

TOutlookFolder ParseOutlookFolderString(const QString& text)
{
    const QString trimmed = TrimCharsBoth(text, u" \r\n");
    if (trimmed.isEmpty() || trimmed == kInboxFolderName || trimmed == kContactsFolderName)
        return InitOutlookFolder(trimmed);
    if (trimmed.startsWith(QStringLiteral("OL:"))) {
        const QString rest = trimmed.mid(3);
        const qsizetype first = rest.indexOf(u'~');
        const qsizetype second = first < 0 ? -1 : rest.indexOf(u'~', first + 1);
        TOutlookFolder folder;
        if (first < 0) {
            folder.EntryID = rest;
            return folder;
        }
        folder.EntryID = rest.left(first);
        const QString kind = second < 0 ? rest.mid(first + 1) : rest.mid(first + 1, second - first - 1);
        folder.Kind = TextToIntDef(kind, -1);
        if (second >= 0)
            folder.Path = rest.mid(second + 1);
        return folder;
    }
    const qsizetype marker = trimmed.indexOf(QStringLiteral("(EID: "));
    if (marker >= 0) {
        QString entryId = trimmed.mid(marker + 6).trimmed();
        if (entryId.endsWith(u')'))
            entryId = entryId.chopped(1).trimmed();
        return {.Kind = -1, .Path = BackslashesToPath(trimmed.left(marker)).trimmed(), .EntryID = entryId};
    }
    return InitOutlookFolder(BackslashesToPath(trimmed));
}
