/*
 * Walks one folder through a directory stream, staying one entry ahead: the constructor already
 * reads up to the first name the mask matches, and the first FindNext judges that entry before
 * reading on. FindMatching applies the mask alone, while FindNext skips "." and ".." and applies
 * the choices of the current call.
 */
#include "imaging/folder_content.h"

#include "imaging/file_names_and_times.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

struct DirectoryStream {
    explicit DirectoryStream(DIR* directory) : Directory(directory) {}
    ~DirectoryStream() { ::closedir(Directory); }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    DIR* Directory;
};

namespace {

// "*" and "?" against the name, folded to lower case, with the usual backtracking to the last star.
bool MatchWildcards(QStringView name, QStringView mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++m;
        } else if (star >= 0) {
            // The last star takes one more character and the match resumes behind it. For "aab"
            // against "*ab", the "b" fails on the second "a", so resume becomes 1 and "ab" then
            // matches.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool IsDirectory(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool MatchesFolderMask(const QString& name, const QString& mask)
{
    if (mask == QLatin1String("*.*"))
        return true;
    return !mask.isEmpty() && MatchWildcards(name, mask);
}

TPVDirContent::TPVDirContent(const QString& pattern)
{
    const qsizetype slash = pattern.lastIndexOf(u'/');
    // The folder keeps its "/" so that names can be appended directly. Without a slash, slash + 1
    // is 0 and the whole pattern is the mask, applied to the current folder.
    folder_ = slash >= 0 ? pattern.left(slash + 1) : QString();
    mask_ = pattern.mid(slash + 1);
    const QByteArray folder = QFile::encodeName(folder_.isEmpty() ? QStringLiteral(".") : folder_);
    if (DIR* directory = ::opendir(folder.constData()))
        FindHandle = std::make_unique<DirectoryStream>(directory);
    // Without a match the handle must go: the first FindNext takes FindData as it stands and would
    // return a blank entry.
    if (FindHandle && !FindMatching())
        FindHandle.reset();
}

TPVDirContent::~TPVDirContent() = default;

bool TPVDirContent::FindMatching()
{
    while (const dirent* entry = ::readdir(FindHandle->Directory)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!MatchesFolderMask(name, mask_))
            continue;
        FindData.Name = name;
        FindData.Hidden = name.startsWith(u'.');
        // The type from readdir saves a stat call for ordinary entries. Links, and file systems
        // that give no type, need stat, which follows the link.
        if (entry->d_type == DT_DIR)
            FindData.Directory = true;
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            FindData.Directory = IsDirectory(QFile::encodeName(folder_ + name));
        else
            FindData.Directory = false;
        return true;
    }
    return false;
}

bool TPVDirContent::FindNext(QString& name, bool includeFiles, bool includeFolders, bool includeHidden)
{
    name.clear();
    Size = 0;
    CreationTime = {};
    LastWriteTime = {};
    if (!FindHandle)
        return false;
    for (;;) {
        // The first call skips the read, because the constructor has already placed the walk on an
        // entry.
        if (Started && !FindMatching())
            return false;
        Started = true;
        const TPVFindData& entry = FindData;
        if (entry.Name == QLatin1String(".") || entry.Name == QLatin1String(".."))
            continue;
        const bool wanted = (includeFiles && !entry.Directory) || (includeFolders && entry.Directory);
        if (wanted && (includeHidden || !entry.Hidden))
            break;
    }
    IsFolder = FindData.Directory;
    IsHidden = FindData.Hidden;
    name = FindData.Name;
    GetFileSizeAndDates(QFile::encodeName(folder_ + name), Size, CreationTime, LastWriteTime);
    if (IsFolder)
        Size = 0;
    return true;
}
