#pragma once

#include <QPoint>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// The context menu of files and folders, as a file manager shows it: open, open the folder that holds it, make a
// folder inside it, rename, and move to the trash. Renaming is left to the caller, which edits the name in place.

class ShellItemMenu {
public:
    /// The entries that suit the items; a folder that cannot be written offers no new folder, an item whose folder
    /// cannot be written no rename and no trash.
    explicit ShellItemMenu(const QStringList& paths, QWidget* owner = nullptr);
    ~ShellItemMenu();
    Q_DISABLE_COPY_MOVE(ShellItemMenu)

    QMenu& Menu() const { return *m_menu; }
    /// Carries out the chosen entry, and tells whether that succeeded. Rename is not carried out: it sets
    /// renameChosen and counts as done. No entry gives false.
    bool Run(const QAction* chosen, bool& renameChosen) const;

private:
    QStringList m_paths;
    std::unique_ptr<QMenu> m_menu;
};

/// Shows the menu of the items at the point, and carries out what the user chooses there. False when the menu was
/// closed without a choice, or the choice failed.
bool ShowShellItemMenu(const QStringList& paths, const QPoint& screenPos, QWidget* owner, bool& renameChosen);
