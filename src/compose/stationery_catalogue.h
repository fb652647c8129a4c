#pragma once

#include <QString>
#include <QStringList>

// Where stationery, templates and themes are found, and the user's own list of stationery files. The picker lists one
// place at a time: a folder, or one of the special places below; the stationery folders that the program knows are
// shown together as the top level. The shipped stationery, templates and themes load nothing from outside. A stationery
// styles the body and keeps its decoration above the text, since the editor types and inserts at the end of the body.

inline constexpr auto kNoStationeryEntry = "< None >";
inline constexpr auto kMyStationeryPlace = "My Stationery";
inline constexpr auto kTemplatesPlace = "Templates";
inline constexpr auto kThemesPlace = "Themes";
inline constexpr auto kParentFolderEntry = "Parent Folder";

enum class StationeryEntryKind { None, SpecialPlace, ParentFolder, Folder, File };

struct StationeryEntry {
    StationeryEntryKind Kind = StationeryEntryKind::None;
    QString Text;     ///< a full path, a special place's name, or "< None >"
    QString Caption;  ///< what the list shows

    bool IsFile() const { return Kind == StationeryEntryKind::File; }
    bool IsPlace() const { return Kind != StationeryEntryKind::None && Kind != StationeryEntryKind::File; }
};

/// The folders that the picker reads, each with "/"; an empty one is left out.
struct StationeryFolderSet {
    QString Effective;  ///< the stationery folder in effect
    QString Shared;     ///< the one the system shares between mail programs
    QString Own;        ///< the program's own "Stationery" folder
    QString Templates;  ///< the program's HTML templates
    QString Styles;     ///< the program's themes

    /// The folders of the running program and its settings.
    static StationeryFolderSet Current();
};

/// The user's own stationery files: full paths, sorted, without duplicates.
class UserStationeryList {
public:
    /// Stationery.ddt in the per-user data folder.
    static QString ListFileName();

    /// An unreadable file leaves the list empty.
    void Load(const QString& fileName = ListFileName());
    /// False when the file cannot be written.
    bool Save(const QString& fileName = ListFileName()) const;

    const QStringList& Files() const { return m_files; }
    bool IsEmpty() const { return m_files.isEmpty(); }
    void Add(const QString& fileName);
    void Remove(const QString& fileName);

private:
    QStringList m_files;
};

/// Appends a file that the user saved as stationery to the list file, as one line.
bool AppendToUserStationeryList(const QString& fileName);

/// The folder that the user's own stationery is saved to: "UserStationery" in the per-user data folder, with "/".
QString UserStationeryFolder();
/// Where stationery of the given name is saved: its name without folder and extension, as ".html".
QString GetStationeryFileName(const QString& name);

/// The place is the top of the stationery folders: one of the known stationery folders.
bool IsTopStationeryPlace(const QString& place, const StationeryFolderSet& folders);

/// The entries of a place in the order the picker shows them: "< None >", the special places or "Parent Folder",
/// then the folders and files. Files of the same name in several folders are listed once, from the first folder.
QList<StationeryEntry> ListStationeryPlace(const QString& place, const StationeryFolderSet& folders,
                                           const UserStationeryList& userList);

/// The place that "Parent Folder" leads to from the place.
QString ParentStationeryPlace(const QString& place, const StationeryFolderSet& folders);

/// The document that previews a theme: the theme's style sheet in its head and the preview template as its body,
/// with every "%FILENAME%" of the template replaced by the theme's name. Raises EError for an empty style sheet or an
/// unreadable file.
QString MakeCssPreviewDocument(const QString& cssFile, const QString& templateFile);
/// The preview template shipped with the program.
QString CssPreviewTemplateFile();
