#pragma once

#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>

class NameOnlyIconProvider;
class QFileSystemModel;
class QMenu;
class ShellTreeFilter;

/// The folders that a tree may start at. The values are stored; those without a place on this desktop start at the
/// top of the file system, as Desktop does.
enum class ShellRoot {
    Programs = 0,
    ControlPanel = 1,
    Printers = 2,
    Personal = 3,  ///< The documents folder.
    Favorites = 4,
    Startup = 5,
    Recent = 6,
    SendTo = 7,
    RecycleBin = 8,
    StartMenu = 9,
    DesktopDirectory = 10,  ///< The desktop folder in the home.
    Drives = 11,
    Network = 12,
    NetworkNeighbourhood = 13,
    Fonts = 14,
    Templates = 15,
    Desktop = 16,      ///< The top of the file system.
    UserDefined = 17,  ///< SetUserDefinedRoot.
};

/// What the tree lists. The values are bits.
namespace ShellTreeOption {
inline constexpr int Folders = 1;
inline constexpr int NonFolders = 2;
inline constexpr int Hidden = 4;
}  // namespace ShellTreeOption

enum class ShellSortType { Name = 0, Size = 1, Type = 2, Date = 3 };
enum class ShellSortOrder { Ascending = 0, Descending = 1 };
enum class ShellPopupMode { System = 0, PopupMenu = 1 };

/// The folders of the file system as a tree, filled as the user opens its branches, with the desktop's icons, its
/// own context menu, renaming in place and check boxes when asked. A folder that appears or goes shows at once.
///
///     tree->SetOptions(ShellTreeOption::Folders | ShellTreeOption::Hidden);
///     tree->SetPath(lastFolder);            // before the tree is shown, too
///     connect(tree, &ShellTree::pathChanged, this, [this](const QString& folder) { ... });
class ShellTree : public QTreeView {
    Q_OBJECT

public:
    explicit ShellTree(QWidget* parent = nullptr);
    ~ShellTree() override;

    // Where the tree starts

    QString RootDir() const { return m_rootDir; }
    /// A folder to start at when RootUsePIDL is off; a missing one gives its nearest existing folder, "/" at worst.
    void SetRootDir(const QString& folder);
    ShellRoot RootPIDL() const { return m_rootPidl; }
    void SetRootPIDL(ShellRoot root);
    bool RootUsePIDL() const { return m_rootUsePidl; }
    void SetRootUsePIDL(bool usePidl);
    void SetUserDefinedRoot(const QString& folder);
    /// The folder at the top of the tree, with "/".
    QString RootFolder() const;

    // What the tree lists

    int Options() const { return m_options; }
    void SetOptions(int options);
    QString FileMask() const { return m_masks.join(';'); }
    /// Masks separated by ";", such as "*.txt;*.csv"; empty gives "*.*".
    void SetFileMask(const QString& masks);
    bool FileMaskUse() const { return m_maskUse; }
    void SetFileMaskUse(bool use);
    ShellSortType FileSortType() const { return m_sortType; }
    void SetFileSortType(ShellSortType type);
    ShellSortOrder FileSortOrder() const { return m_sortOrder; }
    void SetFileSortOrder(ShellSortOrder order);
    bool ShowIcons() const { return m_showIcons; }
    void SetShowIcons(bool show);
    /// A link's icon carries the link emblem.
    bool ShowLinkOverlay() const;
    void SetShowLinkOverlay(bool show);
    /// Every folder of this desktop is a file-system folder, and sharing is no property of a folder here; the
    /// settings are kept for the forms that set them.
    bool ShowVirtualFolders = true;
    bool ShowSharedOverlay = true;
    /// The file system tells the tree of changes itself; these are kept for the forms that set them.
    bool UpdAuto = true;
    bool UpdAutoRec = false;
    bool UpdAutoThread = true;
    bool UseShellCache = false;
    bool ShowMessages = true;

    /// The veto of a folder or file before it is listed: its full path; false leaves it out.
    std::function<bool(const QString& path)> OnDirAdd;
    std::function<bool(const QString& path)> OnFileAdd;

    // The selected folder

    /// The path of the selected item, a folder with "/"; empty when none is selected.
    QString Path() const;
    /// Selects the folder, or the nearest one above it that exists; before the tree is shown, once it is.
    void SetPath(const QString& path);
    /// Opens the branches down to the folder, and selects it, opened one level, in view. False when it is not in
    /// the tree.
    bool GoToPath(const QString& path);
    /// The tree's item of a path; invalid when the path is not below the root.
    QModelIndex FindNodeByPath(const QString& path) const;
    QString PathOf(const QModelIndex& index) const;
    /// Lists every folder anew.
    void RefreshAll();

    /// Renames the item; nothing when the name is its name already. False when the file system refuses.
    bool Rename(const QModelIndex& index, const QString& newName);

    // Context menu and check boxes

    ShellPopupMode PopupMenuMode = ShellPopupMode::System;
    /// The menu of ShellPopupMode::PopupMenu; the tree does not own it.
    QMenu* PopupMenu = nullptr;
    /// The veto of the context menu of an item.
    std::function<bool(const QModelIndex& index)> OnPopupMenu;

    bool CheckBoxes() const;
    void SetCheckBoxes(bool show);
    bool IsChecked(const QString& path) const;
    void SetChecked(const QString& path, bool checked);
    std::function<void(const QString& path, bool checked)> OnCheckBoxChanged;

Q_SIGNALS:
    /// The selection moved to another item.
    void pathChanged(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void Rebuild(bool keepPath);
    bool DoPopupMenu(const QModelIndex& index) const;
    void ShowMenuAt(const QModelIndex& index, const QPoint& globalPos);
    void ApplyFilter();

    /// Icons and types by name alone: the model must not open the files it lists (ui/controls/file_chooser.h).
    std::unique_ptr<NameOnlyIconProvider> m_icons;
    QFileSystemModel* m_model;
    ShellTreeFilter* m_filter;
    QString m_rootDir = "/";
    ShellRoot m_rootPidl = ShellRoot::Desktop;
    bool m_rootUsePidl = true;
    QString m_userRoot = "/";
    int m_options = ShellTreeOption::Folders;
    QStringList m_masks{"*.*"};
    bool m_maskUse = false;
    ShellSortType m_sortType = ShellSortType::Name;
    ShellSortOrder m_sortOrder = ShellSortOrder::Ascending;
    bool m_showIcons = true;
    QString m_pendingPath;
    bool m_revealCurrent = false;  ///< Keeps the selected item in view while the folders above it are listed.
};
