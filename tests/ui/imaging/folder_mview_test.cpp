/*
 * Drives the folder view over real folders in the test's own directory and compares what it lists
 * with what is on disk. FolderViewTest holds the view and the helpers that make files, read the
 * shown names and run the event loop until a condition holds. The tests go from listing and
 * sorting through keys, menus, file operations and drops to the watch thread and the locks of an
 * open database. The last part starts this program twice more as child processes on a virtual
 * screen, where a file is dragged from one to the other. Those two children meet through
 * environment variables, a marker file and the file that the receiver writes.
 */
#include "database/engine_locks.h"
#include "imaging/folder_listing.h"
#include "imaging/shell_files.h"
#include "imaging/stream.h"
#include "platform/file_locks.h"
#include "tests/support/list_test.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/support/window_test.h"
#include "ui/imaging/folder_mview.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

// The folder view on real folders, shown offscreen and driven by real mouse and key events.

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FolderViewTest : public ProgramTest {
protected:
    FolderViewTest()
    {
        // A fixed size keeps the first few cells inside the viewport, where the mouse events aimed
        // at CellCentre can reach them.
        view.resize(640, 420);
        view.SetModernStyling(true, 100, 80);
    }

    /// A picture of the colour, written as the file's extension says.
    QString Picture(const QString& relative, Qt::GlobalColor colour = Qt::darkCyan) const
    {
        const QString path = Path(relative);
        // Creates the parent folders first, so a test can name "photos/2024/x.png" without making
        // "photos" itself.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(colour);
        // The suffix "jpg" selects JPEG and any other is written as PNG. A failed save is reported
        // but the path is still returned, so the test goes on.
        EXPECT_TRUE(image.save(path, QFileInfo(path).suffix() == "jpg" ? "JPG" : "PNG")) << relative.toStdString();
        return path;
    }
    QString Folder(const QString& relative) const
    {
        QDir().mkpath(Path(relative));
        return Path(relative);
    }
    /// The names shown, in the view's order, folders with a "/".
    QStringList Shown() const
    {
        // Item kind 2 is a folder, so a sub-folder "sub" appears as "sub/" and cannot be mistaken
        // for a file of that name.
        QStringList names;
        for (int index = 0; index < view.GetImageCount(); ++index)
            names.push_back(QFileInfo(view.GetImageFileName(index)).fileName() +
                            (view.GetItemKind(index) == 2 ? "/" : ""));
        return names;
    }
    QStringList ShownSorted() const
    {
        // For tests where the order comes from the file system and is not fixed. The sort is by
        // character code, which puts "Photo.png" before "loop/" and that before "photo.png".
        QStringList names = Shown();
        names.sort();
        return names;
    }
    void ShowView()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    bool WaitFor(const std::function<bool()>& condition, const char* what)
    {
        // Thumbnails and watch notices arrive through the event loop, so waiting has to run it and
        // not just sleep. The condition is tested before the deadline, so one that came true
        // during the last pass still counts.
        const QDeadlineTimer deadline(10'000 * kTimeOutScale);
        while (!condition()) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "waited in vain for " << what;
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    /// The centre of an image's cell in the viewport.
    QPoint CellCentre(int index) const
    {
        // Image positions are measured in the whole scrolled content and mouse events in the
        // viewport, so the scroll offset is taken off. An image at x = 230 in a view scrolled by
        // 30 with thumbs 100 wide gives 230 - 30 + 50 = 250.
        return QPoint(view.GetImageX(index) - view.ViewX() + view.ThumbWidth() / 2,
                      view.GetImageY(index) - view.ViewY() + view.ThumbHeight() / 2);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&view, key, modifiers); }

    TPictavoFolderMView view;
};

/// Makes a folder that takes no new file, also from a process that may write anywhere (then by the immutable flag);
/// false when this system allows neither.
bool MakeReadOnly(const QString& folder, bool readOnly)
{
    const QByteArray name = QFile::encodeName(folder);
    // Permission bits do not stop the superuser from writing, so chmod would have no effect there.
    // The immutable flag does stop it, and is set through a descriptor of the folder.
    if (::geteuid() == 0) {
        const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0)
            return false;
        int flags = 0;
        // The present flags are read first, so that just the immutable bit changes and the folder
        // keeps its others.
        bool set = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // The flags are written only if reading them worked. Otherwise the value would be built
        // from 0 and would clear whatever flags the folder had.
        set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(descriptor);
        return set;
    }
    // 0555 leaves the folder readable and enterable, so the view can still list it while new files
    // are refused; 0755 gives the owner the right to write again.
    return ::chmod(name.constData(), readOnly ? 0555 : 0755) == 0;
}

/// A folder made read-only for the life of the object.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder), m_done(MakeReadOnly(folder, true)) {}
    ~ReadOnlyFolder()
    {
        // Restores the folder only if it was really locked. A folder left immutable could not be
        // emptied or deleted when the test's files are cleared away.
        if (m_done)
            MakeReadOnly(m_folder, false);
    }
    // A copy would unlock the folder when it is destroyed, while the first object still reports it
    // as locked.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Done() const { return m_done; }

private:
    QString m_folder;
    bool m_done;
};

// ---- Folders, listing and sorting ----

TEST_F(FolderViewTest, AFolderSetBeforeTheWindowExistsFillsItWhenShownAndSpecialNamesResolve)
{
    Picture("pics/a.png");
    view.SetFolder(Path("pics"));
    // The folder is remembered but not read until the window is shown, so the count is 0 and a
    // refill is pending.
    EXPECT_EQ(view.GetImageCount(), 0);
    EXPECT_TRUE(view.RefillPending());
    ShowView();
    EXPECT_THAT(Shown(), ElementsAre("a.png"));
    EXPECT_EQ(view.DefaultFolder(), pvdfSpecified);

    view.SetFolder("pvf_mypictures_folder");
    EXPECT_EQ(view.Folder(), GetMyPicturesFolder());
    view.SetFolder(Path("pics") + "|PVF_MYPICTURES_FOLDER");
    EXPECT_EQ(view.Folder(), Path("pics") + "|PVF_MYPICTURES_FOLDER") << "not inside a list";
    // The part of the list that stays plain text contributes no entries, and the real folder
    // beside it is still listed.
    EXPECT_THAT(Shown(), ElementsAre("a.png"));
}

TEST_F(FolderViewTest, TheSameFolderAgainDoesNothingUnlessForcedAndARefusedChangeLeavesEverything)
{
    Picture("pics/a.png");
    ShowView();
    view.SetFolder(Path("pics"));
    ASSERT_THAT(Shown(), ElementsAre("a.png"));
    // Written behind the view's back with no watch running. It shows up only after a real refill,
    // which tells the ignored call from the forced one.
    Picture("pics/b.png");
    view.SetFolder(Path("pics"));
    EXPECT_THAT(Shown(), ElementsAre("a.png"));
    view.SetFolderEx(Path("pics"), true);
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png"));

    Picture("other/c.png");
    QString asked;
    // The handler gets the folder by reference and may change it, and allow decides whether the
    // change happens at all. It runs before anything in the view is altered.
    view.OnFolderChange = [&](TPictavoFolderMView&, QString& folder, bool& allow) {
        asked = folder;
        allow = false;
    };
    view.SetFolder(Path("other"));
    EXPECT_EQ(asked, Path("other"));
    EXPECT_EQ(view.Folder(), Path("pics"));
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png"));
    // The watch object may not exist yet, so the pointer is tested before it is asked whether it
    // is active.
    EXPECT_FALSE(view.Watch() && view.Watch()->Active());

    // The handler may name another folder.
    view.OnFolderChange = [&](TPictavoFolderMView&, QString& folder, bool&) { folder = Path("other"); };
    // The folder "elsewhere" does not exist; the handler replaces the name, and the replacement is
    // what gets stored and listed.
    view.SetFolder(Path("elsewhere"));
    EXPECT_EQ(view.Folder(), Path("other"));
    EXPECT_THAT(Shown(), ElementsAre("c.png"));
}

TEST_F(FolderViewTest, FileTypesMasksAndFoldersChooseTheEntriesInTheListingsOrder)
{
    Picture("one/a.png");
    WriteFile("one/broken.jpg", "not a picture");
    WriteFile("one/notes.txt", "text");
    WriteFile("one/c.peg", "peg");
    Folder("one/sub");
    Picture("two/b.png");
    ShowView();
    // The doubled bar and the one at the end leave empty parts in the list, which are skipped.
    view.SetFolder(Path("one") + "||" + Path("two") + "|");
    // Inside one folder the order is the file system's, so the first three names are sorted before
    // comparing. The order between the folders is fixed by the list and is checked unsorted.
    QStringList first = Shown().mid(0, 3);
    first.sort();
    EXPECT_THAT(first, ElementsAre("a.png", "broken.jpg", "sub/"));
    EXPECT_THAT(Shown().mid(3), ElementsAre("b.png")) << "folder after folder";

    view.SetFileTypes(pvfCustom);
    view.SetFileTypesMask("jpg,png");
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png", "broken.jpg", "sub/"));
    view.SetFileTypes(pvfAllFiles);
    // A mask is compared with the whole extension: "jpeg" contains "peg", yet c.peg stays listed.
    // The mask "peg,txt" further down does remove it.
    view.SetExclusionMask("jpeg");
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png", "broken.jpg", "c.peg", "notes.txt", "sub/"));
    view.SetShowFolders(false);
    view.SetExclusionMask("peg,txt");
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png", "broken.jpg"));

    // A changed mask under another choice of types refills nothing.
    view.SetFileTypes(pvfAllImages);
    // Serves as a probe: this name would turn up in the list if changing the mask caused a refill.
    WriteFile("one/late.png", "x");
    view.SetFileTypesMask("png");
    EXPECT_THAT(ShownSorted(), ElementsAre("a.png", "b.png", "broken.jpg"));
}

TEST_F(FolderViewTest, ARefillKeepsTheSelectedFileAndSortingWaitsForTheLastUpdateLock)
{
    // Created out of alphabetical order, so that a sorted result cannot come from the order of
    // creation.
    for (const char* name : {"d.png", "b.png", "a.png", "c.png"})
        Picture(QString("pics/") + name);
    Folder("pics/zz");
    ShowView();
    view.SetSortOrder(pvsbFilename);
    view.SetFolder(Path("pics"));
    EXPECT_THAT(Shown(), ElementsAre("zz/", "a.png", "b.png", "c.png", "d.png"));
    EXPECT_EQ(view.SelectedImage(), 0) << "a new folder selects image 0";

    view.SelectFile(Path("pics/c.png"));
    // The new file sorts before c.png and moves it from index 3 to 4. The check on the current
    // file therefore shows that the selection follows the file and not the index.
    Picture("pics/bb.png");
    view.Refresh();
    EXPECT_EQ(view.GetCurrentFile(), Path("pics/c.png"));
    // With the selected file gone there is nothing to keep, and the selection falls back to image
    // 0.
    QFile::remove(Path("pics/c.png"));
    view.Refresh();
    EXPECT_EQ(view.SelectedImage(), 0);

    // Under the lock a change of sort direction is only noted. The folder is still first until the
    // unlock carries out the pending sort.
    view.LockUpdate();
    view.SetSortAscending(false);
    EXPECT_TRUE(view.ResortPending());
    EXPECT_EQ(Shown().first(), "zz/");
    view.UnlockUpdate();
    EXPECT_FALSE(view.ResortPending());
    EXPECT_THAT(Shown(), ElementsAre("d.png", "bb.png", "b.png", "a.png", "zz/")) << "folders last when descending";

    view.SetSortOrder(pvsbCustom);
    // A negative result puts i before j, as in other compare functions. The two indexes refer to
    // the view's current entries, so the handler can ask the view about them.
    view.OnCustomSortCompare = [&](int i, int j) { return int(view.GetImageFileSize(i) - view.GetImageFileSize(j)); };
    view.Refresh();
    EXPECT_EQ(view.GetImageCount(), 5);
}

TEST_F(FolderViewTest, FileNamesAreFoundByNameWithCaseAndAFolderLinkToItsParentEnds)
{
    Picture("pics/Photo.png");
    Picture("pics/photo.png");
    // The link points to the folder that contains it, so following it without limit would never
    // end. It is listed as a folder and not entered.
    ASSERT_TRUE(QFile::link(Path("pics"), Path("pics/loop")));
    ShowView();
    view.SetFolder(Path("pics"));
    EXPECT_THAT(ShownSorted(), ElementsAre("Photo.png", "loop/", "photo.png"));
    // Names differing only in case are two files here, and a third spelling that exists nowhere
    // gives -1 rather than a near match.
    EXPECT_NE(view.FilenameToIndex(Path("pics/Photo.png")), view.FilenameToIndex(Path("pics/photo.png")));
    EXPECT_EQ(view.FilenameToIndex(""), -1);
    EXPECT_EQ(view.FilenameToIndex(Path("pics/PHOTO.png")), -1);

    // Going into the link and up again, and a list that names the folder twice, list it once each time.
    view.SetFolder(Path("pics/loop"));
    EXPECT_THAT(ShownSorted(), ElementsAre("Photo.png", "loop/", "photo.png"));
    // Three spellings of one real folder. Its three entries appear once, so duplicates are
    // recognised by the folder that a path leads to and not by its text.
    view.SetFolder(Path("pics") + "|" + Path("pics/loop") + "|" + Path("pics/loop/loop"));
    EXPECT_EQ(view.GetImageCount(), 3);
    view.RemoveFile(Path("pics/photo.png"));
    EXPECT_THAT(ShownSorted(), ElementsAre("Photo.png", "loop/"));
}

TEST_F(FolderViewTest, ASnapshotCarriesTheFolderSettingsAndABadOneChangesNothing)
{
    Picture("pics/a.png");
    Picture("pics/b.png");
    ShowView();
    view.SetFileTypes(pvfCustom);
    view.SetFileTypesMask("png");
    view.SetExclusionMask("bmp");
    view.SetShowHiddenFiles(true);
    view.SetSortOrder(pvsbFileSize);
    view.SetSortAscending(false);
    view.SetFolder(Path("pics"));
    QByteArray bytes;
    {
        // The inner scope closes the buffer before the bytes are used below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        ASSERT_TRUE(view.SaveSnapshot(stream, true, false, true));
    }

    TPictavoFolderMView copy;
    copy.show();
    // Makes a new stream for each attempt, so a load that failed half way does not affect where
    // the next one starts reading.
    const auto load = [&](const QByteArray& data) {
        TPVMemStream stream(data.constData(), data.size());
        return copy.LoadSnapshot(stream);
    };
    // Three bytes short, the snapshot is refused as a whole: the count and settings checked next
    // are still those of a new view, with nothing half applied.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 3)));
    EXPECT_EQ(copy.GetImageCount(), 0);
    EXPECT_EQ(copy.SnapshotSettings(), TPVFolderViewSettings{});
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(copy.SnapshotSettings(), view.SnapshotSettings());
    EXPECT_EQ(copy.Folder(), Path("pics"));
    EXPECT_EQ(copy.SortOrder(), pvsbFileSize);
    EXPECT_EQ(copy.GetImageCount(), 2);
    // Equal indexes in both views show that the order of the entries comes from the snapshot too.
    EXPECT_EQ(copy.FilenameToIndex(Path("pics/b.png")), view.FilenameToIndex(Path("pics/b.png")));
    EXPECT_EQ(copy.DefaultFolder(), pvdfNone) << "no refill and no default folder from a snapshot";

    // A plain view's snapshot has no record: the folder view keeps its settings.
    TPictavoMView plain;
    plain.AppendFile(Path("pics/a.png"), {});
    QByteArray plainBytes;
    {
        QBuffer buffer(&plainBytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        ASSERT_TRUE(plain.SaveSnapshot(stream, false, false, false));
    }
    EXPECT_FALSE(load(plainBytes)) << "a version 7 snapshot lacking the record does not hold";
    // The settings are still those of the earlier good load, so a refused snapshot does not reset
    // the view to its defaults either.
    EXPECT_EQ(copy.SnapshotSettings(), view.SnapshotSettings());
}

// ---- Opening and keys ----

TEST_F(FolderViewTest, DoubleClickAndEnterOpenFoldersAndBackspaceGoesUp)
{
    Picture("photos/2024/x.png");
    Picture("photos/p.png");
    ShowView();
    view.SetSortOrder(pvsbFilename);
    view.SetFolder(Path("photos"));
    ASSERT_THAT(Shown(), ElementsAre("2024/", "p.png"));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CellCentre(1));
    EXPECT_EQ(view.Folder(), Path("photos")) << "a picture does nothing by default";

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CellCentre(0));
    EXPECT_EQ(view.Folder(), Path("photos/2024"));
    EXPECT_THAT(Shown(), ElementsAre("x.png"));

    Key(Qt::Key_Backspace);
    // Comparing as QDir asks whether both paths mean the same folder, so a different spelling of
    // the parent's path does not matter.
    EXPECT_EQ(QDir(view.Folder()), QDir(Path("photos")));
    view.SetSelectedImage(0);
    Key(Qt::Key_Return);
    EXPECT_EQ(view.Folder(), Path("photos/2024"));
    // Alt with the right arrow goes up as well, the same as Backspace.
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(QDir(view.Folder()), QDir(Path("photos")));

    // The root has no parent, so going up from it leaves the folder as it is.
    view.SetFolder("/");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(view.Folder(), "/");

    // Without the folder shortcuts the keys do nothing.
    view.SetFolder(Path("photos/2024"));
    // A plain assignment drops the other interaction flags, the folder keys among them, and keeps
    // just opening by double click.
    view.FolderInteract = TPictavoFolderMView::pvboOpenFoldersOnDblClick;
    Key(Qt::Key_Backspace);
    EXPECT_EQ(view.Folder(), Path("photos/2024"));
}

TEST_F(FolderViewTest, ARightClickShowsTheViewsMenuOrTheFilesMenuOrNone)
{
    Picture("pics/a.png");
    ShowView();
    view.SetFolder(Path("pics"));
    QMenu own;
    own.addAction("Own command");
    const auto rightClickShows = [&]() -> QString {
        QString shown;
        // Queued before the click because a menu may run its own event loop inside it. The timer
        // then fires in that loop, notes the first entry and closes the menu, which lets the click
        // return.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu->actions().value(0) ? menu->actions().value(0)->text() : "?";
                menu->close();
            }
        });
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, CellCentre(0));
        // Covers a menu that opens without a loop of its own and is therefore still up after the
        // click.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->actions().value(0)->text();
            menu->close();
        }
        // If no menu opened, the timer has not fired yet. It refers to the local variable shown,
        // so it must run before this function returns.
        QCoreApplication::processEvents();
        return shown;
    };
    view.PopupMenu = &own;
    EXPECT_EQ(rightClickShows(), "Own command");
    view.PopupMenu = nullptr;
    // The ampersand marks the entry's keyboard letter and is not part of the visible word.
    EXPECT_EQ(rightClickShows().remove('&'), "Open");
    view.PopupMenuUseSystem = false;
    EXPECT_EQ(rightClickShows(), "");
}

// ---- File operations and the clipboard ----

TEST_F(FolderViewTest, DeleteGoesToTheTrashAndShiftDeleteAsksAndDeletesForGood)
{
    const QString a = Picture("pics/a.png");
    const QString b = Picture("pics/b.png");
    ShowView();
    view.SetSortOrder(pvsbFilename);
    view.SetFolder(Path("pics"));
    view.FolderInteract |= TPictavoFolderMView::pvboEnableFileShortcuts;
    // With confirmation off, plain Delete moves the file without a prompt. Shift+Delete below
    // still asks, since that cannot be undone.
    view.FileOperationOptions &= ~TPictavoFolderMView::pvioShowConfirmation;
    view.SelectFile(a);
    Key(Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(a));
    // The trash keeps the file under "files" and a record of where it came from under "info", so
    // both must be there for it to be restorable.
    EXPECT_TRUE(QFileInfo::exists(Path(".local/share/Trash/files/a.png")));
    EXPECT_TRUE(QFileInfo::exists(Path(".local/share/Trash/info/a.png.trashinfo")));
    EXPECT_THAT(Shown(), ElementsAre("b.png"));

    view.SelectFile(b);
    // The answer is registered before the key press, because the prompt appears while the key is
    // being handled. No must leave the file alone, and the next round with Yes deletes it.
    prompts.Expect("for good", Answer::No);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(b));
    prompts.Expect("for good", Answer::Yes);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(Path(".local/share/Trash/files/b.png")));
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_FALSE(view.FileOperationOptions & TPictavoFolderMView::pvioShowConfirmation) << "the options as before";
    EXPECT_TRUE(view.FileOperationOptions & TPictavoFolderMView::pvioSendToRecycleBin);
}

TEST_F(FolderViewTest, CopyCutAndPasteBetweenTwoViewsAndAFailedMoveKeepsTheCutList)
{
    const QString a = Picture("from/a.png");
    const QString b = Picture("from/b.png");
    Folder("into");
    TPictavoFolderMView target;
    target.resize(400, 300);
    target.show();
    ShowView();
    view.SetSortOrder(pvsbFilename);
    view.SetFolder(Path("from"));
    target.SetFolder(Path("into"));
    for (TPictavoFolderMView* v : {&view, &target}) {
        v->FolderInteract |= TPictavoFolderMView::pvboEnableFileShortcuts;
        v->FileOperationOptions &= ~TPictavoFolderMView::pvioShowConfirmation;
    }

    view.SelectFile(a);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(Path("into/a.png")));
    EXPECT_THAT(Shown(), ElementsAre("a.png", "b.png"));
    QStringList files;
    // Starts as true so that the false expected after the call proves that it was filled in.
    bool cut = true;
    EXPECT_TRUE(GetClipboardFiles(&files, cut)) << "pasting copies leaves the clipboard";
    EXPECT_FALSE(cut);

    view.SelectFile(b);
    Key(Qt::Key_X, Qt::ControlModifier);
    // Fetched again because cutting replaced the clipboard's contents, and the earlier pointer
    // belongs to the copy.
    data = QGuiApplication::clipboard()->mimeData();
    // These two formats are how desktop file managers recognise a cut. A plain list of addresses
    // would be taken as a copy.
    EXPECT_TRUE(data->hasFormat("x-special/gnome-copied-files"));
    EXPECT_TRUE(data->hasFormat("application/x-kde-cutselection"));

    // Onto a folder that takes nothing the move fails, and the cut list stays.
    Folder("locked");
    // Stays locked until the test ends. The later paste goes into another folder and is not
    // affected.
    const ReadOnlyFolder readOnly(Path("locked"));
    ASSERT_TRUE(readOnly.Done());
    TPictavoFolderMView locked;
    locked.show();
    locked.SetFolder(Path("locked"));
    locked.FileOperationOptions = 0;
    EXPECT_FALSE(locked.PasteFilesFromClipboard());
    EXPECT_TRUE(QFileInfo::exists(b));
    // The file is still at its source and the list is still marked as cut, so the user can paste
    // again elsewhere. The next paste does just that.
    ASSERT_TRUE(GetClipboardFiles(&files, cut));
    EXPECT_TRUE(cut);
    EXPECT_THAT(files, ElementsAre(b));

    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(Path("into/b.png")));
    EXPECT_FALSE(GetClipboardFiles(&files, cut)) << "a cut that was pasted is gone from the clipboard";
    QStringList names;
    for (int index = 0; index < target.GetImageCount(); ++index)
        names.push_back(QFileInfo(target.GetImageFileName(index)).fileName());
    EXPECT_THAT(names, ElementsAre("a.png", "b.png")) << "appended, the moved one selected";
    EXPECT_EQ(target.GetCurrentFile(), Path("into/b.png"));
}

TEST_F(FolderViewTest, AMoveWithRenamingRefillsAndOneWithoutAppendsTheNamesThatNowExist)
{
    Picture("into/a.png");
    const QString a = Picture("from/a.png", Qt::red);
    const QString c = Picture("from/c.png", Qt::red);
    ShowView();
    view.SetFolder(Path("into"));
    // The name a.png is taken in the target, so the move picks a new one. The view cannot derive
    // that from the source's name and reads the folder again, which gives the old file and the
    // moved one.
    view.FileOperationOptions = TPictavoFolderMView::pvioRenameOnCollision;
    EXPECT_TRUE(view.MoveFilesHere({a}));
    EXPECT_EQ(view.GetImageCount(), 2) << "refilled with the name the move chose";

    view.FileOperationOptions = 0;
    prompts.Allow("Cannot find");
    // Of the two names only c.png exists in the target afterwards, so the count goes from 2 to 3
    // and the missing file gets no entry.
    view.MoveFilesHere({c, Path("from/missing.png")});
    EXPECT_EQ(view.GetImageCount(), 3);
    EXPECT_EQ(view.GetCurrentFile(), Path("into/c.png"));
    // An empty list moves nothing and is answered with false.
    EXPECT_FALSE(view.MoveFilesHere({}));
}

TEST_F(FolderViewTest, TheFilesMenuOnAViewOfTwoFoldersActsOnEachFilesOwnPath)
{
    Picture("one/same.png");
    Picture("two/same.png", Qt::red);
    ShowView();
    view.SetEnableMultiSelect(true);
    view.SetFolder(Path("one") + "|" + Path("two"));
    ASSERT_EQ(view.GetImageCount(), 2);
    // Both selected, as a Ctrl-click on the second does; the right-click on it keeps them.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellCentre(0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(1));
    ASSERT_EQ(view.GetMultiSelectedCount(), 2);
    prompts.Expect("move these 2 items to the trash", Answer::Yes);
    // Presses D, the letter of the delete entry, while the menu is open. It is queued before the
    // right click for the case that the click does not return until the menu closes.
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            QTest::keyClick(menu, Qt::Key_D);
    });
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, CellCentre(1));
    EXPECT_FALSE(QFileInfo::exists(Path("one/same.png")));
    EXPECT_FALSE(QFileInfo::exists(Path("two/same.png")));
    // Both files are called same.png, so the second must get another name in the trash. A count of
    // 2 shows that neither overwrote the other.
    EXPECT_EQ(QDir(Path(".local/share/Trash/files")).entryList(QDir::Files).size(), 2);
    EXPECT_THAT(Shown(), IsEmpty()) << "the entries follow what the command did";
}

TEST_F(FolderViewTest, ADropThatCannotMoveAnswersNoEffectAndTheSourceKeepsItsFiles)
{
    const QString dragged = Picture("from/a.png");
    Folder("locked");
    ShowView();
    view.SetFolder(Path("locked"));
    view.FileOperationOptions = 0;
    view.SetAutoDropFiles(pvdaCopy | pvdaMove);
    const ReadOnlyFolder readOnly(Path("locked"));
    ASSERT_TRUE(readOnly.Done());
    // The drag events hold a bare pointer to this data, so it has to outlive all four of them.
    const std::unique_ptr<QMimeData> data(CreateFilesMimeData({dragged}, false));
    const QPoint at = CellCentre(0);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction) << "Shift moves";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::ShiftModifier);
    prompts.Allow("");
    QCoreApplication::sendEvent(view.viewport(), &drop);
    // IgnoreAction tells the source that nothing was moved. With MoveAction a source may delete
    // its originals, and here they were not taken over.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_TRUE(QFileInfo::exists(dragged));

    // Without Shift the same drop copies, into a folder that takes it.
    view.SetFolder(Folder("open"));
    QDragEnterEvent again(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &again);
    QDropEvent copy(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &copy);
    EXPECT_EQ(copy.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(copy.isAccepted());
    EXPECT_TRUE(QFileInfo::exists(dragged));
    EXPECT_TRUE(QFileInfo::exists(Path("open/a.png")));
    EXPECT_THAT(Shown(), ElementsAre("a.png"));
}

// ---- Drag and drop ----

/// Whether the press and move started a drag: each drag leaves its object on the view's viewport.
bool MoveStartsDrag(QWidget& viewport, QPoint from, QPoint to)
{
    // Earlier drags can leave their objects on the viewport, so a new drag shows as a rise in the
    // count and not as a count above 0.
    const qsizetype before = viewport.findChildren<QDrag*>().size();
    QTest::mousePress(&viewport, Qt::LeftButton, {}, from);
    // Built by hand to state that the left button is held during the move. A move names no button
    // of its own, hence NoButton before it.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&viewport, &move);
    QTest::mouseRelease(&viewport, Qt::LeftButton, {}, to);
    return viewport.findChildren<QDrag*>().size() > before;
}

TEST_F(FolderViewTest, ADragStartsOnlyFromACellAndPastTheThreshold)
{
    Picture("pics/a.png");
    Picture("pics/b.png");
    ShowView();
    view.SetFolder(Path("pics"));
    view.AutoDragFiles = pvdaCopy;
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    const QPoint cell = CellCentre(0);
    // One pixel to the left of the second cell. The assertion that follows makes sure that no
    // image lies there, as the check would otherwise prove nothing.
    const QPoint gap(view.GetImageX(1) - view.ViewX() - 1, cell.y());
    ASSERT_EQ(view.ImageAtPosEx(gap.x(), gap.y(), true, true), -1);
    EXPECT_FALSE(MoveStartsDrag(*view.viewport(), gap, gap + QPoint(0, 3 * threshold))) << "between cells";
    // Each axis stays one short of the threshold. With a threshold of 10 the move is (9, -9): the
    // two lengths add up to 18, yet no drag may start, so the axes are judged separately.
    EXPECT_FALSE(MoveStartsDrag(*view.viewport(), cell, cell + QPoint(threshold - 1, 1 - threshold))) << "within";
    // Exactly the threshold along one axis is enough to start.
    EXPECT_TRUE(MoveStartsDrag(*view.viewport(), cell, cell + QPoint(threshold, 0)));
    view.AutoDragFiles = 0;
    EXPECT_FALSE(MoveStartsDrag(*view.viewport(), cell, cell + QPoint(3 * threshold, 0))) << "switched off";
}

// ---- How it looks ----

TEST_F(FolderViewTest, ScreenshotOfFoldersIconsOfUnreadableFilesAndTheQuestionMark)
{
    Folder("pics/Holidays");
    Folder("pics/Work");
    Picture("pics/beach.jpg", Qt::darkCyan);
    Picture("pics/sunset.png", Qt::darkYellow);
    Picture("pics/forest.png", Qt::darkGreen);
    WriteFile("pics/damaged.jpg", "these bytes are no picture");
    WriteFile("pics/notes.txt", "a text file");
    WriteFile("pics/report.pdf", "%PDF-1.4 not really");
    view.SetFileTypes(pvfAllFiles);
    view.SetSortOrder(pvsbFilename);
    view.SetFolder(Path("pics"));
    // The damaged picture shows the question mark; the other files their icons.
    view.SetThumbnailOptionsEx(view.ThumbnailOptionsEx() & ~TPictavoMView::pvtxShowIconForUnknownFormat);
    bool allShown = false;
    // Set before the view is shown, so that the notice cannot come before there is a handler for
    // it.
    view.OnAllDisplayed = [&](TPictavoMView&) { allShown = true; };
    ShowView();
    view.SetSelectedImage(view.FilenameToIndex(Path("pics/sunset.png")));
    ASSERT_TRUE(WaitFor([&] { return allShown; }, "every cell drawn"));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    const QString name = QStringLiteral("folder-view%1.png").arg(scale == "1" ? QString() : "@" + scale + "x");
    EXPECT_TRUE(SaveScreenshot(view, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/" + name));
}

// ---- Watching the folder ----

TEST_F(FolderViewTest, WatchingFollowsCreationsRenamesAndDeletionsByName)
{
    Picture("pics/a.png");
    Picture("pics/b.png");
    ShowView();
    view.SetAutoRefresh(true);
    view.SetFolder(Path("pics"));
    ASSERT_TRUE(view.Watch() && view.Watch()->Active());
    // Kept for the last check, which looks for this thread after the watch has stopped.
    const int thread = view.Watch()->ThreadId();
    EXPECT_GT(thread, 0);

    Picture("pics/c.png");
    ASSERT_TRUE(WaitFor([&] { return view.FilenameToIndex(Path("pics/c.png")) >= 0; }, "the new file"));
    EXPECT_EQ(Shown().last(), "c.png") << "appended unsorted";

    ASSERT_TRUE(QFile::rename(Path("pics/a.png"), Path("pics/renamed.png")));
    ASSERT_TRUE(WaitFor([&] { return view.FilenameToIndex(Path("pics/renamed.png")) >= 0; }, "the new name"));
    EXPECT_EQ(view.FilenameToIndex(Path("pics/a.png")), -1);

    // A rename over a file that is shown reports only the new name, which stays listed once.
    ASSERT_EQ(::rename(QFile::encodeName(Path("pics/renamed.png")).constData(),
                       QFile::encodeName(Path("pics/b.png")).constData()),
              0);
    // Waits for the old name to go rather than for the new one, since b.png was listed before the
    // rename as well and would end the wait at once.
    ASSERT_TRUE(WaitFor([&] { return view.FilenameToIndex(Path("pics/renamed.png")) < 0; }, "the old name gone"));
    EXPECT_THAT(ShownSorted(), ElementsAre("b.png", "c.png"));

    QFile::remove(Path("pics/c.png"));
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == 1; }, "the deletion"));
    Folder("pics/sub");
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == 2; }, "the new sub-folder"));
    EXPECT_EQ(view.GetItemKind(1), 2);
    Picture("pics/sub/inside.png");  // not watched: only the folder itself is followed
    QDir(Path("pics/sub")).removeRecursively();
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == 1; }, "the sub-folder gone"));
    EXPECT_THAT(Shown(), ElementsAre("b.png"));

    // Stopping ends the thread at once; a change of folder stops the watch first.
    view.SetAutoRefresh(false);
    EXPECT_FALSE(view.Watch()->Active());
    // Linux lists a process's running threads in this folder. The entry must be missing straight
    // after the call, without waiting, so the stop does not return before the thread has ended.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(thread)));
}

TEST_F(FolderViewTest, LostChangesReadTheFolderAgainKeepingTheRecordsThatStay)
{
    // First by name, so that it stays on the screen and keeps its thumbnail among the files that follow.
    Picture("pics/a-keep.png");
    ShowView();
    view.SetAutoRefresh(true);
    view.SetFolder(Path("pics"));
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == 1 && view.HasCachedThumb(0); }, "the thumbnail"));
    // The id names the record itself. An index may change with a refill, so it could not show that
    // the same record was kept.
    const TPVMRecordId kept = view.RecordIdOf(0);

    // The watch's thread, made the least urgent on one processor, falls behind a renamer on the same processor, and
    // the kernel's queue of notices overflows.
    constexpr int kFiles = 400;
    for (int n = 0; n < kFiles; ++n)
        WriteFile(QStringLiteral("pics/f%1.png").arg(n), "x");
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == kFiles + 1; }, "the files"));
    const int watchThread = view.Watch()->ThreadId();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // Binds the watch thread to the processor this test is running on, which the renaming thread
    // will share.
    ASSERT_EQ(::sched_setaffinity(watchThread, sizeof one, &one), 0);
    // The idle class runs the thread only when nothing else wants the processor: nice 19 alone still gives it a
    // share, which on a busy machine can be enough to keep up.
    const sched_param idle{};
    // The idle class accepts no priority but 0, which the empty braces give.
    ASSERT_EQ(::sched_setscheduler(watchThread, SCHED_IDLE, &idle), 0);
    // Whether the queue overflows depends on timing, so up to 20 rounds are tried and the first
    // success ends them.
    for (int round = 0; round < 20 && view.RefillsAfterLostChanges() == 0; ++round) {
        // The renaming runs in a thread of its own because binding to a processor applies to the
        // calling thread. The main thread stays free to run where it likes.
        std::thread renamer([&] {
            ::sched_setaffinity(0, sizeof one, &one);
            // One round makes 25 × 400 × 2 = 20,000 renames. Each file gets its old name back, so
            // the folder ends as it began and the expected count remains 401.
            for (int repeat = 0; repeat < 25; ++repeat)
                for (int n = 0; n < kFiles; ++n) {
                    const QByteArray from = QFile::encodeName(Path(QStringLiteral("pics/f%1.png").arg(n)));
                    const QByteArray to = QFile::encodeName(Path(QStringLiteral("pics/g%1.png").arg(n)));
                    ::rename(from.constData(), to.constData());
                    ::rename(to.constData(), from.constData());
                }
        });
        renamer.join();
        // Gives the watch thread time to catch up and report the loss, which reaches the view
        // through the event loop run here.
        const QDeadlineTimer settle(2'000);
        while (!settle.hasExpired() && view.RefillsAfterLostChanges() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(WaitFor([&] { return view.RefillsAfterLostChanges() > 0; }, "error 1022"));
    ASSERT_TRUE(WaitFor([&] { return view.GetImageCount() == kFiles + 1 && !view.CatchUpPending(); }, "the refill"));
    // A temporary name would still be listed if the view had relied on the notices that did arrive
    // instead of reading the folder again.
    EXPECT_EQ(view.FilenameToIndex(Path("pics/g0.png")), -1);
    const int keep = view.FilenameToIndex(Path("pics/a-keep.png"));
    ASSERT_GE(keep, 0);
    EXPECT_EQ(view.RecordIdOf(keep), kept) << "the record that stayed";
    EXPECT_TRUE(view.HasCachedThumb(keep)) << "the thumbnail that it had, not read again";
}

// ---- A list's folder ----

class FolderViewOfAList : public ListTest {};

// With POSIX record locks, closing any descriptor of a file drops the locks that the process holds
// on it. A view that merely opened and closed the database to look for a picture would release the
// list's locks, so they are checked after each view has drawn its cells.
TEST_F(FolderViewOfAList, ShowingTheListsFolderLeavesItsLocksHeld)
{
    const QString main = ListFolder() + "qvn_main.dat";
    // Checked before any view exists, as the later checks mean nothing unless the locks were held
    // at the start.
    ASSERT_TRUE(ProcessHoldsLockOn(main));
    ASSERT_TRUE(ProcessHoldsLockOn(main + "-shm"));
    // A picture beside them, and the database under a picture's name, as a careless user might leave it.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(ListFolder() + "logo.png"));
    for (const TPVFolderFileTypes types : {pvfAllImages, pvfAllFiles}) {
        TPictavoFolderMView view;
        view.resize(640, 420);
        view.SetFileTypes(types);
        view.SetFolder(ListFolder());
        bool allShown = false;
        view.OnAllDisplayed = [&](TPictavoMView&) { allShown = true; };
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QDeadlineTimer deadline(10'000 * kTimeOutScale);
        // Every cell drawn with what it will show.
        while (!deadline.hasExpired() && !allShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(allShown) << types;
        if (types == pvfAllFiles) {
            EXPECT_GE(view.FilenameToIndex(main), 0);
            EXPECT_GE(view.FilenameToIndex(main + "-wal"), 0);
            // The view counts the entries whose files are in use by the database, and with all
            // files listed there must be at least one.
            EXPECT_GT(view.HeldFilesShown(), 0);
        }
        // Selecting the database's entry is one more occasion on which its contents might be read,
        // so it comes before the locks are checked.
        view.SetSelectedImage(view.FilenameToIndex(main));
        EXPECT_EQ(DatabaseFilesWithoutLocks(), QStringList()) << types;
        EXPECT_TRUE(ProcessHoldsLockOn(main)) << types;
        EXPECT_TRUE(ProcessHoldsLockOn(main + "-shm")) << types;
    }
}

// ---- A drag to another program, on the tests' screen ----

constexpr char kDropOut[] = "FOLDER_VIEW_DROP_OUT";
constexpr char kDragFolder[] = "FOLDER_VIEW_DRAG_FOLDER";
constexpr char kReceiverTitle[] = "Drop receiver";

/// Runs one disabled test of this program on the screen, with the variables; its output goes to ours.
QProcess* StartChild(const VirtualScreen& screen, const char* test, const QStringList& variables, QObject* owner)
{
    auto* child = new QProcess(owner);
    QProcessEnvironment environment = screen.Environment();
    // Each text is NAME=value and is split at the first equals sign, so a value may contain
    // further ones.
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    EndWithTestProcess(*child);
    child->start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=FolderViewOnTheScreen.%1").arg(test)});
    return child;
}

bool Passed(QProcess& child)
{
    // Waits up to two minutes, scaled for slow machines. A child that is still running then is
    // killed and waited for, so that its output can be read below.
    const bool finished = child.waitForFinished(120'000 * kTimeOutScale);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    std::fputs(output.constData(), stdout);
    std::fflush(stdout);
    // An exit code of 0 is not enough: a filter that matches no test also ends with 0. The line
    // about one passed test shows that the wanted test really ran.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output.contains("[  PASSED  ] 1 test.");
}

TEST(FolderViewOnTheScreen, ADragToAnotherProgramsWindowCarriesTheFileList)
{
    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QTemporaryDir folder;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString picture = folder.filePath("dragged.png");
    ASSERT_TRUE(image.save(picture));
    const QString out = folder.filePath("dropped.txt");
    // Declared after the folder and the screen, so the child processes it owns are gone before
    // either of those is taken down.
    QObject owner;
    // Both children start together and in no fixed order: the source searches for the receiver's
    // window until it appears.
    QProcess* receiver =
        StartChild(screen, "DISABLED_ReceivesADrop", {QStringLiteral("%1=%2").arg(kDropOut, out)}, &owner);
    QProcess* source = StartChild(
        screen, "DISABLED_DragsAFileOut",
        {QStringLiteral("%1=%2").arg(kDragFolder, folder.path()), QStringLiteral("%1=%2").arg(kDropOut, out)}, &owner);
    EXPECT_TRUE(Passed(*source));
    EXPECT_TRUE(Passed(*receiver));
    QFile dropped(out);
    ASSERT_TRUE(dropped.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dropped.readAll()).trimmed(), QUrl::fromLocalFile(picture).toString());
}

/// A window of another program that takes file lists.
class DropReceiver : public QWidget {
public:
    QList<QUrl> Dropped;
    bool Received = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Each move has to be accepted again, or the source is told that a drop here would be
        // refused.
        event->acceptProposedAction();
        // Told to the source once the drag's answers are on their way, so that it lets go only then.
        if (++m_moves == 1) {
            // An empty file beside the output file is the signal. The source is another process
            // and polls for its existence, so it is created once, at the first move.
            QFile entered(qEnvironmentVariable(kDropOut) + ".entered");
            entered.open(QIODevice::WriteOnly);
        }
    }
    void dropEvent(QDropEvent* event) override
    {
        Dropped = event->mimeData()->urls();
        Received = true;
        event->acceptProposedAction();
    }

private:
    int m_moves = 0;
};

// The name's prefix keeps this test out of ordinary runs, where there would be no variables and no
// partner. StartChild asks for it explicitly.
TEST(FolderViewOnTheScreen, DISABLED_ReceivesADrop)
{
    DropReceiver window;
    window.setWindowTitle(kReceiverTitle);
    window.setAcceptDrops(true);
    // Both windows fit side by side on the screen also at twice the scale (640 by 400 there).
    window.setGeometry(340, 40, 260, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QDeadlineTimer deadline(60'000 * kTimeOutScale);
    while (!window.Received && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window.Received);
    QFile out(qEnvironmentVariable(kDropOut));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QUrl& url : window.Dropped)
        out.write(url.toString().toUtf8() + "\n");
}

/// Runs xdotool with the arguments; its output.
QString XDoTool(const QStringList& arguments)
{
    // Blocks for at most 30 seconds. If the tool cannot be started the result is an empty string,
    // which the search for the receiver takes as not found yet.
    QProcess run;
    run.start("xdotool", arguments);
    run.waitForFinished(30'000);
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

TEST(FolderViewOnTheScreen, DISABLED_DragsAFileOut)
{
    TPictavoFolderMView view;
    view.setWindowTitle("Folder view");
    view.setGeometry(20, 40, 280, 220);
    view.SetFolder(qEnvironmentVariable(kDragFolder));
    view.AutoDragFiles = pvdaCopy | pvdaMove;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.GetImageCount(), 1);
    view.SetSelectedImage(0);

    // The receiver's window, once it is there.
    QString receiver;
    const QDeadlineTimer deadline(60'000 * kTimeOutScale);
    while (receiver.isEmpty() && !deadline.hasExpired()) {
        // The search may print several window ids, one to a line, and the first is used. Events
        // are handled between attempts so that this program's own window stays alive.
        receiver = XDoTool({"search", "--onlyvisible", "--name", kReceiverTitle}).section('\n', 0, 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_FALSE(receiver.isEmpty());
    QMap<QString, int> geometry;
    // The tool prints lines such as X=340 and WIDTH=260, which become map entries. The middle is
    // then 340 + 130 = 470.
    for (const QString& line : XDoTool({"getwindowgeometry", "--shell", receiver}).split('\n'))
        geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    const QPoint to(geometry["X"] + geometry["WIDTH"] / 2, geometry["Y"] + geometry["HEIGHT"] / 2);
    // The view's positions are logical pixels, the screen's (and xdotool's) device pixels.
    const QPointF logical = view.viewport()->mapToGlobal(
        QPointF(view.GetImageX(0) - view.ViewX() + view.ThumbWidth() / 2, view.GetImageY(0) - view.ViewY() + 20));
    // At a scale of 2 a logical position of (70, 60) becomes (140, 120) on the screen.
    const QPoint from = (logical * view.devicePixelRatioF()).toPoint();

    // Press on the cell, move past the threshold and across to the receiver; once it has taken the drag, move on
    // and let go. The drag runs its own loop, in which the timer goes on.
    QStringList moves{"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (int step = 1; step <= 12; ++step) {
        // Multiplying before dividing makes step 12 land exactly on the target. From 100 to 220,
        // step 3 gives 100 + 120 * 3 / 12 = 130.
        const QPoint at = from + (to - from) * step / 12;
        moves << "mousemove"
              << "--sync" << QString::number(at.x()) << QString::number(at.y());
    }
    QProcess input;
    // Started without waiting, because this process must go on handling the mouse events that the
    // tool produces.
    input.start("xdotool", moves);
    QProcess release;
    QTimer poll;
    const QString entered = qEnvironmentVariable(kDropOut) + ".entered";
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Does nothing until the receiver's marker file exists. Letting go earlier could end the
        // drag before the receiver had accepted it.
        if (release.state() != QProcess::NotRunning || !QFileInfo::exists(entered))
            return;
        poll.stop();
        // The extra 4 pixels make one more move inside the receiver before the button is released.
        release.start("xdotool", {"mousemove", "--sync", QString::number(to.x() + 4), QString::number(to.y() + 4),
                                  "mouseup", "1"});
    });
    poll.start(20);
    // Goes on until the timer has stopped and the release has finished. The deadline, shared with
    // the search above, ends it if the receiver never answers.
    while ((poll.isActive() || release.state() != QProcess::NotRunning) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(input.exitCode(), 0);
    EXPECT_EQ(release.exitCode(), 0);
    // The drop asks this process for the data, which it serves while it runs: until the receiver has written it.
    const QFileInfo written(qEnvironmentVariable(kDropOut));
    // A new QFileInfo is made each time because an existing one may keep the size that it read
    // first.
    while (!(QFileInfo(written.filePath()).size() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(QFileInfo(written.filePath()).size(), 0);
}

}  // namespace
