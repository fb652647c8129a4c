/*
 * Builds the context menu for a list of files and carries out the command picked from it.
 * ShowShellContextMenu has FillShellContextMenu add the actions, waits in the menu for a choice,
 * reads the command back from the chosen action and hands it to RunShellCommand. Conditions that
 * enable an entry are judged while filling, so RunShellCommand tests the file count and clipboard
 * again before it pastes or renames.
 */
#include "ui/imaging/shell_context_menu.h"

#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "imaging/shell_files.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace {

void AddCommand(QMenu& menu, TPVShellCommand command, const QString& text, const QString& icon,
                const QKeySequence& keys, bool enabled)
{
    QAction* action = menu.addAction(QIcon::fromTheme(icon), text);
    // ShowShellContextMenu casts this number back to the command, so both sides must keep to the
    // same enum.
    action->setData(static_cast<int>(command));
    action->setShortcut(keys);
    action->setShortcutVisibleInContextMenu(true);
    action->setEnabled(enabled);
}

bool OneFolder(const QStringList& files)
{
    return files.size() == 1 && QFileInfo(files.front()).isDir();
}

bool ClipboardHoldsFiles()
{
    bool cut = false;
    // Only the answer counts here; the cut flag is needed for the call and then dropped.
    return GetClipboardFiles(nullptr, cut);
}

}  // namespace

void FillShellContextMenu(QMenu& menu, const QStringList& files)
{
    AddCommand(menu, TPVShellCommand::Open, QStringLiteral("&Open"), QStringLiteral("document-open"), {}, true);
    // Open has to be the first action added, since the default is taken from the front of the
    // list.
    menu.setDefaultAction(menu.actions().front());
    menu.addSeparator();
    AddCommand(menu, TPVShellCommand::Cut, QStringLiteral("Cu&t"), QStringLiteral("edit-cut"), QKeySequence::Cut, true);
    AddCommand(menu, TPVShellCommand::Copy, QStringLiteral("&Copy"), QStringLiteral("edit-copy"), QKeySequence::Copy,
               true);
    AddCommand(menu, TPVShellCommand::Paste, QStringLiteral("&Paste"), QStringLiteral("edit-paste"),
               QKeySequence::Paste, OneFolder(files) && ClipboardHoldsFiles());
    menu.addSeparator();
    AddCommand(menu, TPVShellCommand::Rename, QStringLiteral("Rena&me"), QStringLiteral("edit-rename"),
               QKeySequence(Qt::Key_F2), files.size() == 1);
    AddCommand(menu, TPVShellCommand::Delete, QStringLiteral("&Delete"), QStringLiteral("edit-delete"),
               QKeySequence::Delete, true);
}

bool RunShellCommand(TPVShellCommand command, const QStringList& files)
{
    if (files.isEmpty())
        return false;
    switch (command) {
    case TPVShellCommand::None: return false;
    case TPVShellCommand::Open: {
        // One failure does not stop the rest: if the second of three files throws, the first and
        // third are still launched, one error is shown and the result is false.
        bool all = true;
        for (const QString& file : files) {
            try {
                ShellLaunchFile(file);
            } catch (const EError& error) {
                ShowError(error.Message());
                all = false;
            }
        }
        return all;
    }
    case TPVShellCommand::Cut: return CutFilesToClipboard(files);
    case TPVShellCommand::Copy: try { return CopyFilesToClipboard(files);
        } catch (const EError& error) {
            ShowError(error.Message());
            return false;
        }
    case TPVShellCommand::Paste: {
        if (!OneFolder(files))
            return false;
        QStringList pasted;
        bool cut = false;
        if (!GetClipboardFiles(&pasted, cut))
            return false;
        // Copied files leave the clipboard as it is, so they can be pasted again elsewhere.
        if (!cut)
            return ShellCopyFileList(pasted, files.front(), true, true, true, true);
        // The cut list stays on the clipboard until the move has succeeded.
        if (!ShellMoveFileList(pasted, files.front(), true, true, true, true))
            return false;
        // The moved files are no longer at the paths on the clipboard, so a second paste would
        // look for them in vain.
        QGuiApplication::clipboard()->clear();
        return true;
    }
    case TPVShellCommand::Rename: {
        if (files.size() != 1)
            return false;
        const QFileInfo file(files.front());
        const std::optional<QString> name = PromptForText(
            {.Caption = QStringLiteral("Rename"), .Label = QStringLiteral("New name:"), .Text = file.fileName()});
        // A cancelled prompt, a blank name or an unchanged one ends quietly with false. Trimming
        // serves only the blank test; the name is passed on as typed.
        if (!name || name->trimmed().isEmpty() || *name == file.fileName())
            return false;
        const QString failure = ShellRenameFile(files.front(), *name);
        if (!failure.isEmpty())
            ShowError(failure);
        return failure.isEmpty();
    }
    case TPVShellCommand::Delete: return ShellDeleteFileList(files, true, true, true, true);
    }
    return false;
}

TPVShellCommand ShowShellContextMenu(QWidget* window, const QStringList& files, int x, int y)
{
    if (files.isEmpty())
        return TPVShellCommand::None;
    QMenu menu(window);
    FillShellContextMenu(menu, files);
    // QMenu::exec expects screen coordinates, so a point in the window is mapped first; without a
    // window, x and y are taken as screen coordinates already.
    const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    const QAction* chosen = menu.exec(at);
    if (!chosen)
        return TPVShellCommand::None;
    const auto command = static_cast<TPVShellCommand>(chosen->data().toInt());
    RunShellCommand(command, files);
    // The result says what was chosen, not whether it succeeded: a failed Paste still returns
    // Paste.
    return command;
}
