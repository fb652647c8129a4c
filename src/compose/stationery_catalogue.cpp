/*
 * Builds the list that the stationery picker shows for one place, and keeps the user's own list of
 * stationery files. ListStationeryPlace puts the fixed entries first, gathers files and folders
 * through a FolderCollector or from the UserStationeryList, sorts that content and appends it. A
 * StationeryFolderSet carries the folders, so the listing functions depend on their arguments and
 * the disk rather than on the settings. ParentStationeryPlace gives the way back up.
 */
#include "compose/stationery_catalogue.h"

#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/stationery_folders.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QCollator>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

constexpr auto kHtmlMask = "*.htm;*.html;";
constexpr auto kCssMask = "*.css;";

// An empty folder stays empty, because callers test for that to leave out a folder that is not
// set.
QString WithSlash(const QString& folder)
{
    return folder.isEmpty() ? folder : AddSlash(folder);
}

bool IsStationeryFileName(const QString& name)
{
    return FileMatchesExtList(name, u"*.html;*.htm;*.css");
}

/// Collects the files and sub-folders of folders, keeping only the first file of each name.
class FolderCollector {
public:
    explicit FolderCollector(QList<StationeryEntry>& entries) : m_entries(entries) {}

    void Collect(const QString& folder, const QString& mask, bool withFolders)
    {
        if (folder.isEmpty() || !FolderExists(folder))
            return;
        QStringList names;
        ListFiles(names, folder, {.Mask = "*", .ExtList = mask});
        for (const QString& name : std::as_const(names)) {
            // The key is the upper-case name with its extension: after "Leaves.htm", a
            // "LEAVES.HTM" from a later folder is dropped, but "Leaves.html" is kept.
            const QString key = name.toUpper();
            // Names that begin with a tilde are the working copies of editors.
            if (m_taken.contains(key) || key == u"BLANK.HTM" || name.startsWith(u'~'))
                continue;
            m_taken.insert(key);
            m_entries.append({StationeryEntryKind::File, WithSlash(folder) + name, FileNameNoExt(name)});
        }
        if (!withFolders)
            return;
        // Folders are not checked against the taken names, so folders of the same name from two
        // places both appear.
        QStringList folders;
        ListFolders(folders, folder, true);
        for (const QString& sub : std::as_const(folders))
            m_entries.append({StationeryEntryKind::Folder, WithSlash(sub), LastFolderName(sub)});
    }

private:
    QList<StationeryEntry>& m_entries;
    QSet<QString> m_taken;
};

/// What the entries sort by: the last folder name, or the file name with its extension.
QString SortText(const StationeryEntry& entry)
{
    if (entry.Kind == StationeryEntryKind::Folder)
        return LastFolderName(entry.Text);
    return entry.Text.section(u'/', -1);
}

void SortEntries(QList<StationeryEntry>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Names without a stationery extension, as folders usually have, go first, then each group
    // sorts by name. The test reads the text and not the kind of the entry. Being stable, the sort
    // leaves entries with equal names in the order they were collected.
    std::stable_sort(entries.begin(), entries.end(), [&](const StationeryEntry& a, const StationeryEntry& b) {
        const bool aFile = IsStationeryFileName(a.Text), bFile = IsStationeryFileName(b.Text);
        if (aFile != bFile)
            return bFile;
        return collator.compare(SortText(a), SortText(b)) < 0;
    });
}

}  // namespace

StationeryFolderSet StationeryFolderSet::Current()
{
    return {.Effective = WithSlash(Instance<TMessageEditorSettings>().GetStationeryFolder()),
            .Shared = WithSlash(SharedStationeryFolder()),
            .Own = WithSlash(OwnStationeryFolder()),
            .Templates = SharedDataFolder() + "Templates/",
            .Styles = SharedDataFolder() + "Styles/"};
}

// UserStationeryList

QString UserStationeryList::ListFileName()
{
    return VendorDataFolder() + "Stationery.ddt";
}

void UserStationeryList::Load(const QString& fileName)
{
    QStringList lines;
    LoadListFromFile(lines, fileName);
    m_files.clear();
    // Going through Add trims each line, drops blank ones and restores order and uniqueness,
    // whatever order the lines have in the file.
    for (const QString& line : std::as_const(lines))
        Add(line);
}

bool UserStationeryList::Save(const QString& fileName) const
{
    return SaveListToFile(m_files, fileName);
}

void UserStationeryList::Add(const QString& fileName)
{
    const QString file = fileName.trimmed();
    if (file.isEmpty())
        return;
    // The binary search needs m_files sorted. That holds because Add is the only place that
    // inserts, always at the position found here. The comparison is case-sensitive, so paths that
    // differ only in case are two entries.
    const auto at = std::lower_bound(m_files.begin(), m_files.end(), file);
    if (at == m_files.end() || *at != file)
        m_files.insert(at, file);
}

void UserStationeryList::Remove(const QString& fileName)
{
    // Compares the exact text, without the trimming that Add does.
    m_files.removeAll(fileName);
}

// Does not load the list or look for duplicates; the next Load sorts the line in and drops a
// repeated one. A UserStationeryList already in memory does not see the new file until then.
bool AppendToUserStationeryList(const QString& fileName)
{
    QFile file(UserStationeryList::ListFileName());
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    return file.write((fileName + '\n').toUtf8()) > 0;
}

QString UserStationeryFolder()
{
    return VendorDataFolder() + "UserStationery/";
}

// Names that differ only in folder or extension lead to the same file: "Leaves.htm" and
// "Leaves.css" both give "Leaves.html".
QString GetStationeryFileName(const QString& name)
{
    return UserStationeryFolder() + FileNameNoExt(name) + ".html";
}

bool IsTopStationeryPlace(const QString& place, const StationeryFolderSet& folders)
{
    for (const QString& folder : {folders.Effective, folders.Shared, folders.Own}) {
        // Unset folders are skipped, so an empty place is not compared with an empty folder.
        if (!folder.isEmpty() && SameFolder(place, folder))
            return true;
    }
    return false;
}

QString ParentStationeryPlace(const QString& place, const StationeryFolderSet& folders)
{
    // Special places are names and not paths, so they have no parent folder to compute; they lead
    // back to the folder in effect.
    if (place == kMyStationeryPlace || place == kTemplatesPlace || place == kThemesPlace)
        return folders.Effective;
    return WithSlash(ParentFolder(place));
}

QList<StationeryEntry> ListStationeryPlace(const QString& place, const StationeryFolderSet& folders,
                                           const UserStationeryList& userList)
{
    QList<StationeryEntry> entries{{StationeryEntryKind::None, {}, kNoStationeryEntry}};
    const bool top = IsTopStationeryPlace(place, folders);
    if (top) {
        if (!userList.IsEmpty())
            entries.append({StationeryEntryKind::SpecialPlace, kMyStationeryPlace, kMyStationeryPlace});
        entries.append({StationeryEntryKind::SpecialPlace, kTemplatesPlace, kTemplatesPlace});
        entries.append({StationeryEntryKind::SpecialPlace, kThemesPlace, kThemesPlace});
    } else {
        // Its text is only the caption and not a path; the target comes from
        // ParentStationeryPlace.
        entries.append({StationeryEntryKind::ParentFolder, kParentFolderEntry, kParentFolderEntry});
    }

    // Kept apart from the fixed entries so that sorting cannot move those from the top.
    QList<StationeryEntry> content;
    FolderCollector collector(content);
    if (place == kMyStationeryPlace) {
        // Bypasses the collector: files of the same name in different folders are all listed, and
        // none is checked for existence.
        for (const QString& file : userList.Files())
            content.append({StationeryEntryKind::File, file, FileNameNoExt(file)});
    } else if (place == kTemplatesPlace) {
        collector.Collect(folders.Templates, kHtmlMask, false);
    } else if (place == kThemesPlace) {
        collector.Collect(folders.Styles, kCssMask, false);
    } else {
        // The place itself is collected first, so its files win over files of the same name in the
        // shared and own folders.
        collector.Collect(WithSlash(place), kHtmlMask, true);
        if (top) {
            for (const QString& folder : {folders.Shared, folders.Own}) {
                if (!folder.isEmpty() && !SameFolder(folder, place))
                    collector.Collect(folder, kHtmlMask, true);
            }
        }
    }
    SortEntries(content);
    return entries + content;
}

QString CssPreviewTemplateFile()
{
    return SharedDataFolder() + "CssPreview.html";
}

QString MakeCssPreviewDocument(const QString& cssFile, const QString& templateFile)
{
    const QString css = LoadFileText(cssFile);
    // A style sheet of blanks alone counts as empty, and the error is raised before the template
    // is read.
    if (css.trimmed().isEmpty())
        throw EError("File does not contain CSS");
    QString body = LoadFileText(templateFile);
    body.replace("%FILENAME%", FileNameNoExt(cssFile), Qt::CaseInsensitive);
    return MakeHtmlDocument(body, css);
}
