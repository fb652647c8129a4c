/*
 * Builds a context menu for files and folders and carries out the entry chosen from it. The
 * constructor enables entries by the number of items and by write permission; Run then recognises
 * the chosen action by its object name, so the names in the entry table tie the two together.
 * Renaming is not done here but handed back to the caller through a flag.
 */
#include "ui/controls/shell_item_menu.h"

#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/shell.h"
#include "platform/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include <algorithm>

namespace {

struct Entry {
    const char* Name;
    const char* Text;
    const char* Help;  ///< Shown in the status bar while the entry is highlighted.
    const char* Icon;
};

const Entry kOpen{"actOpen", "&Open", "Opens the item with the program that the desktop chose for it", "document-open"};
const Entry kOpenFolder{"actOpenFolder", "Open Containing &Folder", "Shows the folder that holds the item",
                        "folder-open"};
const Entry kNewFolder{"actNewFolder", "&New Folder", "Makes a new folder inside this folder", "folder-new"};
const Entry kRename{"actRename", "Rena&me", "Renames the item", "edit-rename"};
const Entry kTrash{"actTrash", "Move to &Trash", "Moves the item to the trash, from where it can be restored",
                   "user-trash"};

QString FolderOf(const QString& path)
{
    // cleanPath drops a trailing slash first; without it "/a/b/" would give "/a/b" instead of
    // "/a".
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

bool CanWriteFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

/// A folder that holds the items may be written, so that they may be renamed or removed; the root never is.
bool CanChangeItems(const QStringList& paths)
{
    // Renaming and removing change the folder that holds an item, so its permission is tested and
    // not that of the item.
    return std::all_of(paths.begin(), paths.end(), [](const QString& path) {
        return QDir::cleanPath(path) != "/" && CanWriteFolder(FolderOf(path));
    });
}

bool MakeNewFolder(const QString& parent)
{
    const QString folder = UniqueFolderName(QDir(parent).filePath("New Folder"), " ");
    return QDir().mkdir(folder);
}

}  // namespace

ShellItemMenu::ShellItemMenu(const QStringList& paths, QWidget* owner)
    : m_paths(paths), m_menu(std::make_unique<QMenu>(owner))
{
    m_menu->setObjectName("mnuShellItem");
    const auto add = [&](const Entry& entry, bool enabled) {
        QAction* action = m_menu->addAction(QIcon::fromTheme(entry.Icon), entry.Text);
        action->setObjectName(entry.Name);
        action->setStatusTip(entry.Help);
        action->setEnabled(enabled);
        return action;
    };
    // The menu stays without entries, and this also keeps paths.first() from being called on an
    // empty list.
    if (paths.isEmpty())
        return;
    const bool one = paths.size() == 1;
    const bool changeable = CanChangeItems(paths);
    m_menu->setDefaultAction(add(kOpen, true));
    add(kOpenFolder, one && QDir::cleanPath(paths.first()) != "/");
    m_menu->addSeparator();
    // This entry is left out for files and for several items, while the others are only disabled
    // when they do not apply.
    if (one && QFileInfo(paths.first()).isDir())
        add(kNewFolder, CanWriteFolder(paths.first()));
    add(kRename, one && changeable);
    m_menu->addSeparator();
    add(kTrash, changeable);
}

ShellItemMenu::~ShellItemMenu() = default;

bool ShellItemMenu::Run(const QAction* chosen, bool& renameChosen) const
{
    // Cleared before any return, so the caller can read it whatever the result.
    renameChosen = false;
    if (!chosen || !chosen->isEnabled() || m_paths.isEmpty())
        return false;
    const QString name = chosen->objectName();
    if (name == kRename.Name) {
        // True here means only that renaming was chosen; nothing has been changed yet.
        renameChosen = true;
        return true;
    }
    // Held in a variable so that it lasts until the function returns, through whichever action
    // follows.
    const auto hourglass = ShowHourglass();
    // Stops at the first item that fails to open; those after it are not tried.
    if (name == kOpen.Name)
        return std::all_of(m_paths.begin(), m_paths.end(), OpenWithDesktop);
    if (name == kOpenFolder.Name)
        return OpenWithDesktop(FolderOf(m_paths.first()));
    if (name == kNewFolder.Name)
        return MakeNewFolder(m_paths.first());
    if (name == kTrash.Name)
        return ShellDeleteFiles(m_paths, {.ToRecycleBin = true, .Confirm = true, .ShowErrors = true});
    return false;
}

bool ShowShellItemMenu(const QStringList& paths, const QPoint& screenPos, QWidget* owner, bool& renameChosen)
{
    renameChosen = false;
    const ShellItemMenu menu(paths, owner);
    // The chosen action belongs to the menu, so the menu must live until Run is done. Dismissing
    // the menu gives a null action, for which Run returns false.
    return menu.Run(menu.Menu().exec(screenPos), renameChosen);
}
