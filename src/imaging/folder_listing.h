#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Which entries of a folder the folder thumbnail view shows, and how it names its folders.
//
// A view's folder text names one folder, or several separated by "|"; since "|" may stand in a name here, a text that
// names an existing folder as a whole is that one folder. A few special names stand for the user's folders; each is
// recognised without regard to case, and only as the whole text. Extension lists are comma lists whose items compare
// whole, so "peg" is not in "jpeg,png": the listing and the watch's additions admit the same files.
//
// The listing reads names, kinds, sizes and times from the file system and opens no file, so that it never touches a
// file that the database engine holds (closing another descriptor of it would drop the engine's locks). A folder is
// listed once for each set of visited folders, known by device and inode, so that a folder reached again through a
// link is not listed twice.

/// The folder a view takes when its window is first made, in the stored order.
enum TPVDefaultFolder {
    pvdfNone,
    pvdfDesktop,
    pvdfRootDir,
    pvdfMyDocuments,
    pvdfMyPictures,
    pvdfMyVideos,
    pvdfSpecified,
};

/// Which files are listed, in the stored order.
enum TPVFolderFileTypes {
    pvfAllImages,
    pvfAllImagesAndVideos,
    pvfAllFiles,
    pvfCustom,
};

inline constexpr const char* kDesktopFolderName = "PVF_DESKTOP_FOLDER";
inline constexpr const char* kRootDirectoryName = "PVF_ROOT_DIRECTORY";
inline constexpr const char* kMyDocumentsFolderName = "PVF_MYDOCUMENTS_FOLDER";
inline constexpr const char* kMyPicturesFolderName = "PVF_MYPICTURES_FOLDER";
inline constexpr const char* kMyVideosFolderName = "PVF_MYVIDEOS_FOLDER";

/// The path a special name stands for, with a trailing "/"; any other text unchanged.
QString ResolveSpecialFolder(const QString& value);
/// The folder text that a default stands for: empty, one of the special names, or the folder itself.
QString DefaultFolderName(TPVDefaultFolder value, const QString& folder);

/// The folders of a folder text, in order, empty parts left out.
QStringList FolderParts(const QString& folder);
/// The folder above this one, with a trailing "/"; empty for the root or an empty text.
QString ParentFolderOf(const QString& folder);

/// Where a file given by another folder or program lands in this folder: the folder, "/" and the file's name. Empty
/// when the name is empty, "." or "..", which would name no file of the folder.
QString FileTargetInFolder(const QString& folder, const QString& file);

/// The filter that a choice of file types gives.
struct TPVFileTypeFilter {
    bool AllFiles = false;
    bool Videos = false;
    QString IncludeMask;  ///< Comma list of extensions; empty admits every extension.
    bool operator==(const TPVFileTypeFilter&) const = default;
};
TPVFileTypeFilter GetFileTypeFilter(TPVFolderFileTypes types, const QString& fileTypesMask);

namespace FolderFileTypes {
/// Whether the comma list holds the extension (without its point) as one of its items; ASCII letters compare without
/// case and blanks around an item do not count. False when either is empty.
bool ExtensionInList(const QString& extension, const QString& list);
}  // namespace FolderFileTypes

/// What a view admits.
struct TPVFolderFilter {
    bool ShowFolders = true;
    bool ShowHiddenFiles = false;
    TPVFileTypeFilter Types;
    QString ExclusionMask;  ///< Comma list of extensions never listed.
    /// A file is judged by its content (else by its extension); a file that this process holds open is judged by its
    /// extension all the same.
    bool CheckFileContent = false;
};

/// Whether the filter admits an entry of that kind. Hidden means a name that begins with a point.
bool AdmitsEntry(const TPVFolderFilter& filter, const QString& path, bool isFolder, bool isHidden);

/// One entry of a folder as the file system shows it; a link counts as what it points to.
struct TPVFolderEntry {
    QString Path;  ///< The folder, "/" and the name.
    bool Folder = false;
    bool Hidden = false;
    std::int64_t Size = 0;
    DateTime Created;
    DateTime Modified;
};

/// The entry at a path, without listing its folder; false when nothing is there.
bool ReadFolderEntry(const QString& path, TPVFolderEntry& entry);

/// The folders already listed, by device and inode.
class TPVVisitedFolders {
public:
    /// True the first time a folder is given; false when it was given before, under any name, or does not exist.
    bool Visit(const QString& folder);
    void Clear() { m_seen.clear(); }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
};

/// The names that a folder watch reported since the view last caught up with its folder, each once in the order first
/// reported, or that changes were lost and the whole folder must be read again. A view then asks the file system what
/// each name is now, so that a rename over an existing file, which the watch reports as an addition alone, does not
/// list a name twice, and a burst of changes costs one pass.
class TPVFolderChanges {
public:
    void Note(const QString& fileName);
    void NoteLost() { m_lost = true; }
    bool Empty() const { return m_names.empty() && !m_lost; }
    bool Lost() const { return m_lost; }
    const std::vector<QString>& Names() const { return m_names; }
    void Clear();

private:
    std::vector<QString> m_names;
    std::set<QString> m_noted;
    bool m_lost = false;
};

/// The admitted entries of one folder in the order the file system keeps them, at most maxCount of them (-1 for no
/// limit). Nothing for a folder that is missing or that visited has seen; visited may be null.
std::vector<TPVFolderEntry> ListFolderEntries(const QString& folder, const TPVFolderFilter& filter, int maxCount,
                                              TPVVisitedFolders* visited);
