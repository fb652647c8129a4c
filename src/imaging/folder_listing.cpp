/*
 * Decides which entries of a folder are shown and reads what the file system says of them.
 * ListFolderEntries marks the folder as visited, reads its names, fills an entry for each through
 * ReadFolderEntry and keeps those that AdmitsEntry lets through. Those two also work on a single
 * path, so one changed name can be judged by the same rules without a new listing. The other
 * functions deal with folder texts and paths, and with gathering reported names.
 */
#include "imaging/folder_listing.h"

#include "imaging/file_formats.h"
#include "imaging/file_names_and_times.h"
#include "imaging/shell_files.h"
#include "platform/file_locks.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace {

QString WithTrailingDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString WithoutTrailingDelimiter(QString folder)
{
    // A lone "/" is kept, so that the root does not turn into an empty text: "/a//" gives "/a" and
    // "//" gives "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString LowerAscii(const QString& text)
{
    QString lower = text;
    // Only A to Z are folded, so the result does not depend on Unicode case rules.
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return lower;
}

}  // namespace

QString ResolveSpecialFolder(const QString& value)
{
    const QString name = value.toUpper();
    if (name == QLatin1String(kDesktopFolderName))
        return GetDesktopFolder();
    if (name == QLatin1String(kRootDirectoryName))
        return QStringLiteral("/");
    if (name == QLatin1String(kMyDocumentsFolderName))
        return GetMyDocumentsFolder();
    if (name == QLatin1String(kMyPicturesFolderName))
        return GetMyPicturesFolder();
    if (name == QLatin1String(kMyVideosFolderName))
        return GetMyVideosFolder();
    // The upper-case copy serves the comparison only; a real path comes back with its own case.
    return value;
}

QString DefaultFolderName(TPVDefaultFolder value, const QString& folder)
{
    switch (value) {
    case pvdfNone: return {};
    case pvdfDesktop: return QLatin1String(kDesktopFolderName);
    case pvdfRootDir: return QLatin1String(kRootDirectoryName);
    case pvdfMyDocuments: return QLatin1String(kMyDocumentsFolderName);
    case pvdfMyPictures: return QLatin1String(kMyPicturesFolderName);
    case pvdfMyVideos: return QLatin1String(kMyVideosFolderName);
    case pvdfSpecified: return folder;
    }
    // Reached by a number that is none of the enumeration's values.
    return {};
}

QStringList FolderParts(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    if (folder.contains(u'|') && QFileInfo(folder).isDir())
        return {folder};
    return folder.split(u'|', Qt::SkipEmptyParts);
}

QString ParentFolderOf(const QString& folder)
{
    const QString self = WithoutTrailingDelimiter(folder);
    const qsizetype slash = self.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    const QString parent = self.left(slash + 1);
    // Cutting the root at its last slash gives the root again, which is how it is recognised.
    // "/a/b/" gives "/a/", and "/a" gives "/".
    if (WithoutTrailingDelimiter(parent) == self)
        return {};
    return parent;
}

QString FileTargetInFolder(const QString& folder, const QString& file)
{
    const QString name = ExtractFileNameW(WithoutTrailingDelimiter(file));
    // With such a name the result would be the folder itself or the one above it, not a file in
    // it.
    if (folder.isEmpty() || name.isEmpty() || name == u'/' || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return WithTrailingDelimiter(folder) + name;
}

TPVFileTypeFilter GetFileTypeFilter(TPVFolderFileTypes types, const QString& fileTypesMask)
{
    switch (types) {
    case pvfAllImages: return {};
    case pvfAllImagesAndVideos: return {.Videos = true};
    case pvfAllFiles: return {.AllFiles = true, .Videos = true};
    // An empty custom mask sets no limit, so the choice then lists the same as pvfAllFiles.
    case pvfCustom: return {.AllFiles = true, .Videos = true, .IncludeMask = fileTypesMask};
    }
    return {};
}

bool FolderFileTypes::ExtensionInList(const QString& extension, const QString& list)
{
    if (extension.isEmpty() || list.isEmpty())
        return false;
    const QString wanted = LowerAscii(extension);
    for (const QString& item : list.split(u','))
        if (LowerAscii(item.trimmed()) == wanted)
            return true;
    return false;
}

// Folders pass or fail on the switches alone; the extension lists apply to files. A file must
// first be of an admitted type, then not be excluded, then be included, so an extension in both
// lists is refused. Content that is not recognised does not refuse a file: its name is still
// tried.
bool AdmitsEntry(const TPVFolderFilter& filter, const QString& path, bool isFolder, bool isHidden)
{
    if (isHidden && !filter.ShowHiddenFiles)
        return false;
    if (isFolder)
        return filter.ShowFolders;
    if (!filter.Types.AllFiles) {
        // Reading the content of a file that this process holds open would drop the engine's locks on it.
        const bool byContent =
            filter.CheckFileContent && !ProcessHasFileOpen(path) && DetectFileFormat(path, false) != 0;
        if (!byContent && !IsKnownFileFormat(path, filter.Types.Videos))
            return false;
    }
    const QString extension = ExtractFileExtW(ExtractFileNameW(path), false);
    if (FolderFileTypes::ExtensionInList(extension, filter.ExclusionMask))
        return false;
    return filter.Types.IncludeMask.isEmpty() || FolderFileTypes::ExtensionInList(extension, filter.Types.IncludeMask);
}

bool ReadFolderEntry(const QString& path, TPVFolderEntry& entry)
{
    const QString name = WithoutTrailingDelimiter(path);
    const QByteArray encoded = QFile::encodeName(name);
    struct stat status {};
    if (name.isEmpty() || ::stat(encoded.constData(), &status) != 0) {
        // A link that points nowhere is still an entry, a file.
        if (name.isEmpty() || ::lstat(encoded.constData(), &status) != 0)
            return false;
    }
    // The entry is reset only once something was found, so a failed call leaves the caller's entry
    // as it was.
    entry = {};
    entry.Path = name;
    entry.Folder = S_ISDIR(status.st_mode);
    entry.Hidden = ExtractFileNameW(name).startsWith(u'.');
    GetFileSizeAndDates(encoded, entry.Size, entry.Created, entry.Modified);
    if (entry.Folder)
        entry.Size = 0;
    return true;
}

bool TPVVisitedFolders::Visit(const QString& folder)
{
    struct stat status {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // stat follows links, so a folder and a link to it give the same pair, and the second one is
    // not inserted again.
    return m_seen.emplace(std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)).second;
}

std::vector<TPVFolderEntry> ListFolderEntries(const QString& folder, const TPVFolderFilter& filter, int maxCount,
                                              TPVVisitedFolders* visited)
{
    std::vector<TPVFolderEntry> entries;
    // Visit comes last because it records the folder: a call with a maxCount of 0 must not mark it
    // as seen. A folder that then fails to open stays marked.
    if (folder.isEmpty() || maxCount == 0 || (visited && !visited->Visit(folder)))
        return entries;
    const QString base = WithTrailingDelimiter(folder);
    DIR* directory = ::opendir(QFile::encodeName(base).constData());
    if (!directory)
        return entries;
    while (const dirent* found = ::readdir(directory)) {
        const QString name = QFile::decodeName(found->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // Dropping hidden names here saves the stat call in ReadFolderEntry. AdmitsEntry tests for
        // them too, for callers that come with a single path.
        if (name.startsWith(u'.') && !filter.ShowHiddenFiles)
            continue;
        TPVFolderEntry entry;
        if (!ReadFolderEntry(base + name, entry) || !AdmitsEntry(filter, entry.Path, entry.Folder, entry.Hidden))
            continue;
        entries.push_back(std::move(entry));
        // Only admitted entries count towards the limit, and a negative maxCount never reaches it.
        if (maxCount > 0 && int(entries.size()) >= maxCount)
            break;
    }
    ::closedir(directory);
    return entries;
}

void TPVFolderChanges::Note(const QString& fileName)
{
    // The set tells whether the name is new, and the vector keeps the order: "b", "a", "b" gives
    // "b", "a".
    if (!fileName.isEmpty() && m_noted.insert(fileName).second)
        m_names.push_back(fileName);
}

void TPVFolderChanges::Clear()
{
    // The list and the set must be emptied together; a name left in m_noted would not be listed
    // when it is reported again.
    m_names.clear();
    m_noted.clear();
    m_lost = false;
}
