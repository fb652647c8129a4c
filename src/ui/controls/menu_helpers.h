#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

// Building menus at run time: items, separators, a menu shown under a button, and the recent-files list.

using MenuHandler = std::function<void(QAction* item)>;

struct MenuItem {
    QString Caption;
    QString Hint;  ///< Empty takes the caption.
    bool Visible = true;
    MenuHandler OnClick;
    int Tag = 0;  ///< The item's data.
    int ImageIndex = -1;
    bool Checked = false;
    bool Enabled = true;
};

/// Adds an item to a menu. Any other parent shows "control is not supported", and the item, added nowhere,
/// belongs to the caller.
QAction* AddMenuItemEx(QObject* parent, const MenuItem& item);
QAction* AddMenuItem(QObject* parent, const QString& caption, int imageIndex, int tag, const QString& hint,
                     MenuHandler onClick);
QAction* AddMenuSeparator(QObject* parent);
QAction* AddPopupMenuSeparator(QMenu& menu);
/// One item for each line, caption and hint the line, tag -1.
void FillPopupMenu(QMenu& menu, const QStringList& lines, int imageIndex, bool clearFirst, MenuHandler onClick);
void ClearPopupMenu(QMenu& menu);
/// Where a menu shown under a control opens: the control's bottom-left corner on the screen.
QPoint PointBelowControl(const QWidget& control);
void PopupMenuBelowControl(QMenu& menu, const QWidget& control);

struct PreviewMenuItem {
    QString Title;
    QString Notes;  ///< Shown after the title.
    int Tag = 0;
    MenuHandler OnClick;
    int ImageIndex = -1;
    QString HintNotes;
};
/// An entry of the application menu's recent-files list.
QAction* AddPreviewMenuItem(QMenu& menu, const PreviewMenuItem& item);
/// The file's name as the title, and its path, shortened to the menu's width in the window's font, as notes.
QAction* AddRecentFileItem(const QWidget& window, QMenu& menu, const QString& fileName, int tag, MenuHandler onClick,
                           int imageIndex);

struct RecentFilesMenu {
    QStringList Files;
    int Tag = 0;
    QString Extensions;  ///< Such as "*.htm;*.html"; empty takes every file.
    bool ClearFirst = true;
    MenuHandler OnClick;
    int ImageIndex = -1;
};
/// Adds the files that exist (and have one of the extensions); a menu that is not emptied first gets a separator
/// before them.
void FillRecentFilesMenu(const QWidget& window, QMenu& menu, const RecentFilesMenu& files);
