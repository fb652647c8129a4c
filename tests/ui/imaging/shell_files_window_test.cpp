/*
 * Drives file drops, the files' context menu and the delete confirmation on real widgets, then
 * checks the files on disk, the clipboard and the trash. Drops are sent as Qt events to a window
 * whose handler really copies or moves, and the answered action is compared with what happened.
 * Menu commands are chosen by key from a timer, since showing the menu blocks until it closes.
 * Expected prompts have to be announced before the action that raises them.
 */
#include "foundation/errors.h"
#include "imaging/shell_files.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/common_dialogs.h"
#include "ui/imaging/file_drag_drop.h"
#include "ui/imaging/shell_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ShellFilesWindow : public ProgramTest {
protected:
    // The trash lies below the test's own folder; its files part holds the deleted items and its
    // info part one record for each.
    QString Trash(const QString& part) const { return Path(".local/share/Trash/" + part); }
    static QStringList Entries(const QString& folder)
    {
        // Hidden entries are listed too, so a folder counts as empty only if nothing at all was
        // left behind.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    /// Named for the scale it is taken at, beside the others.
    QString Screenshot(const QString& name) const
    {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name +
               (scale.isEmpty() || scale == "1" ? QString() : "@" + scale + "x") + ".png";
    }

    /// Shows the files' menu on the window and presses the key on it once it is open, as the user does.
    TPVShellCommand ChooseFromMenu(QWidget& window, const QStringList& files, Qt::Key key,
                                   const QString& screenshot = {})
    {
        bool pressed = false;
        // Tries again every 10 ms until the menu is the active popup and visible, because a key
        // sent earlier would reach nothing.
        std::function<void()> press = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                QTimer::singleShot(10, press);
                return;
            }
            if (!screenshot.isEmpty()) {
                EXPECT_TRUE(SaveScreenshot(*menu, Screenshot(screenshot)));
            }
            pressed = true;
            QTest::keyClick(menu, key);
        };
        // Queued before the menu is shown: the next call returns only after a choice, so the key
        // has to come from inside the menu's own event loop. The locals captured by reference are
        // still alive then.
        QTimer::singleShot(0, press);
        const TPVShellCommand command = ShowShellContextMenu(&window, files, 20, 20);
        // Guards against a command that was answered without any menu having appeared.
        EXPECT_TRUE(pressed);
        return command;
    }
};

// What a folder view does with a drop: moves or copies the files into its folder.
class FolderDropHandler : public TPVFilesDropHandler {
public:
    QString Folder;
    QStringList Files;
    Qt::DropAction Effect = Qt::IgnoreAction;
    bool Throw = false;

    bool FilesDropped(TPVFileDragDrop&, const QStringList& files, Qt::DropAction effect) override
    {
        // Recorded before anything can fail, so a test can tell that the handler was reached even
        // when it threw or moved nothing.
        Files = files;
        Effect = effect;
        if (Throw)
            throw EError("The pictures cannot be taken here.");
        if (effect == Qt::MoveAction)
            return ShellMoveFileList(files, Folder, true, false, false, false);
        // An effect other than move or copy touches no file and answers false.
        return effect == Qt::CopyAction && ShellCopyFileList(files, Folder, true, false, false, false);
    }
};

struct DropResult {
    bool EnterAccepted;
    Qt::DropAction EnterAction;
    bool DropAccepted;
    Qt::DropAction DropAction;
};

// Plays a drag without a real pointer by sending the enter and drop events itself. The drop is
// sent even if the enter was refused, which a real drag would not do, so the refusal of the drop
// is tested on its own.
DropResult DragOnto(QWidget& target, const QStringList& files, Qt::KeyboardModifiers modifiers)
{
    // The events only point to this data and do not own it, so it has to outlive both of them.
    const std::unique_ptr<QMimeData> data(CreateFilesMimeData(files, false));
    const QPoint at(10, 10);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, data.get(), Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(at), offered, data.get(), Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&target, &drop);
    return {enter.isAccepted(), enter.dropAction(), drop.isAccepted(), drop.dropAction()};
}

TEST_F(ShellFilesWindow, ADropAnswersItsEffectOnlyWhenTheHandlerDidIt)
{
    const QString photo = WriteFile("source/photo.jpg", "p");
    ASSERT_TRUE(QDir().mkpath(Path("target")));
    QWidget window;
    window.resize(200, 200);
    FolderDropHandler handler;
    handler.Folder = Path("target");
    TPVFileDragDrop dragDrop(window, &handler);
    dragDrop.SetActive(true);
    WindowDriver driver(window);

    // Copy without Shift, move with it.
    DropResult result = DragOnto(window, {photo}, Qt::NoModifier);
    EXPECT_TRUE(result.EnterAccepted);
    EXPECT_EQ(result.EnterAction, Qt::CopyAction);
    EXPECT_TRUE(result.DropAccepted);
    EXPECT_EQ(result.DropAction, Qt::CopyAction);
    EXPECT_EQ(handler.Files, QStringList{photo});
    EXPECT_EQ(ReadFile(Path("target/photo.jpg")), "p");

    result = DragOnto(window, {photo}, Qt::ShiftModifier);
    EXPECT_EQ(result.EnterAction, Qt::MoveAction);
    EXPECT_EQ(result.DropAction, Qt::MoveAction);
    // The copy before left the source in place, so it was there to be moved. The target already
    // holds a photo.jpg, and the moved file takes the name "photo (2).jpg" instead of replacing
    // it.
    EXPECT_FALSE(QFileInfo::exists(photo));
    EXPECT_EQ(ReadFile(Path("target/photo (2).jpg")), "p");

    // A handler that moved nothing, or failed, answers no effect: the source that would delete after a move keeps
    // its files.
    const QString second = WriteFile("source/second.jpg", "s");
    // This folder was never created, so the move fails and the handler answers false.
    handler.Folder = Path("gone");
    result = DragOnto(window, {second}, Qt::ShiftModifier);
    EXPECT_EQ(handler.Effect, Qt::MoveAction);
    EXPECT_FALSE(result.DropAccepted);
    EXPECT_EQ(result.DropAction, Qt::IgnoreAction);
    EXPECT_TRUE(QFileInfo::exists(second));

    handler.Throw = true;
    // The handler's exception must not escape the event: it is shown as a prompt, and the drop
    // then counts as not done.
    prompts.Expect("cannot be taken here");
    result = DragOnto(window, {second}, Qt::NoModifier);
    EXPECT_FALSE(result.DropAccepted);
    EXPECT_EQ(result.DropAction, Qt::IgnoreAction);
    handler.Throw = false;

    // No drop actions: the drag shows no drop, and the drop reaches nobody and reports none.
    dragDrop.SetDropActions(0);
    // The failed drop left its file in the list, which would hide whether the handler is called
    // again.
    handler.Files.clear();
    result = DragOnto(window, {second}, Qt::ShiftModifier);
    EXPECT_FALSE(result.EnterAccepted);
    EXPECT_EQ(result.EnterAction, Qt::IgnoreAction);
    EXPECT_FALSE(result.DropAccepted);
    EXPECT_THAT(handler.Files, IsEmpty());
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(ShellFilesWindow, MenuCommandsActOnEachFilesOwnPathAcrossFolders)
{
    const QString first = WriteFile("one/same.jpg", "1");
    const QString second = WriteFile("two/same.jpg", "2");
    QWidget window;
    window.resize(300, 200);
    WindowDriver driver(window);

    // Both files have the same name, so the clipboard must hold full paths, in the order given,
    // for the later steps to tell them apart.
    EXPECT_EQ(ChooseFromMenu(window, {first, second}, Qt::Key_T, "file-menu"), TPVShellCommand::Cut);
    QStringList files;
    bool cut = false;
    ASSERT_TRUE(GetClipboardFiles(&files, cut));
    EXPECT_EQ(files, QStringList({first, second}));
    EXPECT_TRUE(cut);

    prompts.Expect("move these 2 items to the trash", Answer::Yes);
    EXPECT_EQ(ChooseFromMenu(window, {first, second}, Qt::Key_D), TPVShellCommand::Delete);
    EXPECT_THAT(Entries(Path("one")), IsEmpty());
    EXPECT_THAT(Entries(Path("two")), IsEmpty());
    // Two items called same.jpg must both survive in the trash, each with its own record, rather
    // than one overwriting the other.
    EXPECT_EQ(Entries(Trash("files")).size(), 2);
    EXPECT_EQ(Entries(Trash("info")).size(), 2);

    // Rename: the one file's own folder.
    const QString third = WriteFile("two/third.jpg", "3");
    prompts.ExpectChoice("New name", QString("renamed.jpg"));
    EXPECT_EQ(ChooseFromMenu(window, {third}, Qt::Key_M), TPVShellCommand::Rename);
    EXPECT_EQ(ReadFile(Path("two/renamed.jpg")), "3");
}

TEST_F(ShellFilesWindow, PastingCutFilesMovesThemAndAFailedMoveKeepsTheCutList)
{
    const QString kept = WriteFile("from/kept.png", "k");
    ASSERT_TRUE(QDir().mkpath(Path("into")));
    QWidget window;
    window.resize(300, 200);
    WindowDriver driver(window);

    // One of the two files does not exist, so the paste moves kept.png, reports the other and
    // counts as failed as a whole. The cut list then keeps both paths, including the one already
    // moved.
    ASSERT_TRUE(CutFilesToClipboard({kept, Path("from/missing.png")}));
    prompts.Expect("Cannot find");
    EXPECT_EQ(ChooseFromMenu(window, {Path("into")}, Qt::Key_P), TPVShellCommand::Paste);
    QStringList files;
    bool cut = false;
    ASSERT_TRUE(GetClipboardFiles(&files, cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(files.size(), 2);

    // The first paste did move this file, so it is cut again from its new place, this time with
    // nothing missing.
    ASSERT_TRUE(CutFilesToClipboard({Path("into/kept.png")}));
    ASSERT_TRUE(QDir().mkpath(Path("last")));
    EXPECT_EQ(ChooseFromMenu(window, {Path("last")}, Qt::Key_P), TPVShellCommand::Paste);
    EXPECT_EQ(ReadFile(Path("last/kept.png")), "k");
    // A complete move empties the cut list, as its paths no longer lead anywhere. No list is
    // passed, because only the answer matters.
    EXPECT_FALSE(GetClipboardFiles(nullptr, cut));

    // Copies stay on the clipboard.
    ASSERT_TRUE(CopyFilesToClipboard({Path("last/kept.png")}));
    EXPECT_EQ(ChooseFromMenu(window, {Path("into")}, Qt::Key_P), TPVShellCommand::Paste);
    EXPECT_EQ(ReadFile(Path("into/kept.png")), "k");
    EXPECT_TRUE(GetClipboardFiles(nullptr, cut));
}

TEST_F(ShellFilesWindow, TheDeleteConfirmationAsTheUserSeesIt)
{
    const QString file = WriteFile("pics/holiday.jpg", "h");
    // Replaces the scripted prompts with real dialogs for this test, so the box can be
    // photographed and cancelled. The expected dialog is set up before the delete call, which
    // waits for the user's answer.
    Provide<Prompts, DialogPrompts>();
    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_TRUE(SaveScreenshot(box.Window(), Screenshot("delete-confirmation")));
        box.Cancel();
    });
    // Cancelling must answer false and leave the file where it was.
    EXPECT_FALSE(ShellDeleteFileList({file}, true, false, false, true));
    EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace
