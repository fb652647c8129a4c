#include "ui/controls/menu_helpers.h"

#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "ui/controls/icons.h"
#include "ui/controls/text_elision.h"

#include <QFileInfo>
#include <QMenu>

namespace {

/// The menu's own width for the notes, less a little room; a menu without a set width takes 240 pixels.
int NotesWidth(const QMenu& menu)
{
    return menu.minimumWidth() > 0 ? menu.minimumWidth() - 10 : 240;
}

QString WithoutMnemonics(QString text)
{
    return text.replace('&', "&&");
}

}  // namespace

QAction* AddMenuItemEx(QObject* parent, const MenuItem& item)
{
    auto* menu = qobject_cast<QMenu*>(parent);
    if (!menu)
        ShowWarning("control is not supported");
    auto* action = new QAction(item.Caption, menu);
    const QString hint = item.Hint.isEmpty() ? item.Caption : item.Hint;
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (item.ImageIndex >= 0)
        action->setIcon(PictureIcon(item.ImageIndex));
    action->setEnabled(item.Enabled);
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    action->setData(item.Tag);
    if (item.OnClick)
        QObject::connect(action, &QAction::triggered, action, [action, click = item.OnClick] { click(action); });
    action->setVisible(item.Visible);
    if (menu)
        menu->addAction(action);
    return action;
}

QAction* AddMenuItem(QObject* parent, const QString& caption, int imageIndex, int tag, const QString& hint,
                     MenuHandler onClick)
{
    return AddMenuItemEx(
        parent,
        {.Caption = caption, .Hint = hint, .OnClick = std::move(onClick), .Tag = tag, .ImageIndex = imageIndex});
}

QAction* AddMenuSeparator(QObject* parent)
{
    QAction* separator = AddMenuItemEx(parent, {.Caption = "-"});
    separator->setSeparator(true);
    return separator;
}

QAction* AddPopupMenuSeparator(QMenu& menu)
{
    return AddMenuSeparator(&menu);
}

void FillPopupMenu(QMenu& menu, const QStringList& lines, int imageIndex, bool clearFirst, MenuHandler onClick)
{
    if (clearFirst)
        ClearPopupMenu(menu);
    for (const QString& line : lines)
        AddMenuItemEx(&menu, {.Caption = line, .Hint = line, .OnClick = onClick, .Tag = -1, .ImageIndex = imageIndex});
}

void ClearPopupMenu(QMenu& menu)
{
    menu.clear();  // deletes the items that the menu owns
}

QPoint PointBelowControl(const QWidget& control)
{
    return control.mapToGlobal(QPoint(0, control.height()));
}

void PopupMenuBelowControl(QMenu& menu, const QWidget& control)
{
    menu.popup(PointBelowControl(control));
}

QAction* AddPreviewMenuItem(QMenu& menu, const PreviewMenuItem& item)
{
    // The text after the tab stands in the menu's second column, where the notes read best.
    QAction* action = AddMenuItemEx(&menu, {.Caption = WithoutMnemonics(item.Title) + '\t' + item.Notes,
                                            .Hint = item.HintNotes.isEmpty() ? item.Title : item.HintNotes,
                                            .OnClick = item.OnClick,
                                            .Tag = item.Tag,
                                            .ImageIndex = item.ImageIndex});
    return action;
}

QAction* AddRecentFileItem(const QWidget& window, QMenu& menu, const QString& fileName, int tag, MenuHandler onClick,
                           int imageIndex)
{
    const QString notes = ElidePath(fileName, window.fontMetrics(), NotesWidth(menu));
    return AddPreviewMenuItem(menu, {.Title = QFileInfo(fileName).fileName(),
                                     .Notes = notes,
                                     .Tag = tag,
                                     .OnClick = std::move(onClick),
                                     .ImageIndex = imageIndex,
                                     .HintNotes = fileName});
}

void FillRecentFilesMenu(const QWidget& window, QMenu& menu, const RecentFilesMenu& files)
{
    if (files.ClearFirst)
        ClearPopupMenu(menu);
    else if (!menu.actions().isEmpty())
        menu.addSeparator();
    for (const QString& file : files.Files) {
        if (!files.Extensions.isEmpty() && !FileMatchesExtList(file, files.Extensions))
            continue;
        if (FileExistsQuiet(file))
            AddRecentFileItem(window, menu, file, files.Tag, files.OnClick, files.ImageIndex);
    }
}
