#include "imaging/folder_watch.h"
#include "imaging/library_errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <sys/inotify.h>

#include <cstring>
#include <functional>
#include <set>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Notice {
    TPVFolderWatchAction Action;
    QString Name;
    bool operator==(const Notice&) const = default;
};

void PrintTo(const Notice& notice, std::ostream* out)
{
    *out << "{" << notice.Action << ", " << notice.Name.toStdString() << "}";
}

class Recorder : public TPVFolderWatchEvents {
public:
    std::vector<Notice> Notices;
    std::vector<int> Errors;
    int Changes = 0;

    void FolderWatchNotify(TPVFolderWatch&, TPVFolderWatchAction action, const QString& fileName) override
    {
        Notices.push_back({action, fileName});
    }
    void FolderWatchError(TPVFolderWatch&, int errorCode, const QString&) override { Errors.push_back(errorCode); }
    void FolderWatchChange(TPVFolderWatch&) override { ++Changes; }
};

bool WaitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

QByteArray ThreadState(int threadId)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(threadId));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1);
}

class FolderWatch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        watch.SetPath(folder.path());
        recorder.Changes = 0;
    }

    QString Path(const QString& name) const { return folder.path() + u'/' + name; }

    // A marker file's creation, waited for: everything the kernel reported before it has arrived too.
    void Settle()
    {
        const QString marker = Path(QStringLiteral("settled-%1").arg(++markers));
        Touch(marker);
        ASSERT_TRUE(WaitFor([&] {
            return std::any_of(recorder.Notices.begin(), recorder.Notices.end(),
                               [&](const Notice& notice) { return notice.Name == marker; });
        }));
        std::erase_if(recorder.Notices, [](const Notice& notice) { return notice.Name.contains(u"settled-"); });
    }

    QTemporaryDir folder;
    Recorder recorder;
    TPVFolderWatch watch{&recorder};
    int markers = 0;
};

TEST_F(FolderWatch, SettersRaiseChangeAndRestartOnlyWhenTheValueChanges)
{
    watch.Start();
    EXPECT_EQ(recorder.Changes, 1);
    const int thread = watch.ThreadId();
    ASSERT_NE(thread, 0);

    watch.SetPath("  " + folder.path() + "  ");
    watch.SetWatchSubTree(true);
    watch.SetWatchActions(kAllWatchActions);
    EXPECT_EQ(recorder.Changes, 1);
    EXPECT_EQ(watch.ThreadId(), thread);
    EXPECT_EQ(watch.Path(), folder.path());

    // The same letters in another case name another folder here; a restart is a stop, a start and the change.
    const QString upper = folder.path().toUpper();
    ASSERT_TRUE(QDir().mkpath(upper));
    watch.SetPath(upper);
    EXPECT_EQ(recorder.Changes, 4);
    EXPECT_TRUE(watch.Active());
    watch.SetPath(folder.path());
    QDir(upper).removeRecursively();

    recorder.Changes = 0;
    watch.SetWatchActions(WatchActionBit(pvwaAdded));
    EXPECT_EQ(recorder.Changes, 3);
    EXPECT_NE(watch.ThreadId(), 0);

    watch.Stop();
    EXPECT_EQ(recorder.Changes, 4);
    watch.Stop();
    EXPECT_EQ(recorder.Changes, 4);
    watch.SetWatchSubTree(false);
    EXPECT_EQ(recorder.Changes, 5);
    EXPECT_FALSE(watch.Active());
}

TEST_F(FolderWatch, StartWithoutPathOrFolderFailsAndStaysIdle)
{
    TPVFolderWatch empty;
    try {
        empty.Start();
        ADD_FAILURE();
    } catch (const EPVException& error) {
        EXPECT_EQ(error.Message(), "No Path!");
    }
    watch.SetPath(Path("missing"));
    try {
        watch.Start();
        ADD_FAILURE();
    } catch (const EPVException& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Error trying to create file handle for \"%1\". Error code: 2").arg(Path("missing")));
    }
    EXPECT_FALSE(watch.Active());
    EXPECT_EQ(recorder.Changes, 1);  // the path's own
}

TEST_F(FolderWatch, ReportsAdditionsRenamePairsModificationsAndRemovalsByFullName)
{
    watch.SetWatchSubTree(false);
    watch.Start();
    Touch(Path("a.jpg"));
    ASSERT_TRUE(QFile::rename(Path("a.jpg"), Path("b.jpg")));
    Touch(Path("c.jpg"));
    // A rename over an existing file: the pair only, no removal of the one replaced.
    ASSERT_TRUE(
        std::rename(QFile::encodeName(Path("b.jpg")).constData(), QFile::encodeName(Path("c.jpg")).constData()) == 0);
    ASSERT_TRUE(QFile::remove(Path("c.jpg")));
    Settle();

    std::vector<Notice> names;
    for (const Notice& notice : recorder.Notices)
        if (names.empty() || !(names.back() == notice) || notice.Action != pvwaModified)
            names.push_back(notice);
    EXPECT_THAT(names, ElementsAre(Notice{pvwaAdded, Path("a.jpg")}, Notice{pvwaModified, Path("a.jpg")},
                                   Notice{pvwaRenamedOldName, Path("a.jpg")}, Notice{pvwaRenamedNewName, Path("b.jpg")},
                                   Notice{pvwaAdded, Path("c.jpg")}, Notice{pvwaModified, Path("c.jpg")},
                                   Notice{pvwaRenamedOldName, Path("b.jpg")}, Notice{pvwaRenamedNewName, Path("c.jpg")},
                                   Notice{pvwaRemoved, Path("c.jpg")}));
}

TEST_F(FolderWatch, ActionsOutsideWatchActionsGiveNoEvent)
{
    watch.SetWatchActions(WatchActionBit(pvwaAdded));
    watch.Start();
    Touch(Path("kept.png"));
    ASSERT_TRUE(QFile::remove(Path("kept.png")));
    Settle();
    EXPECT_THAT(recorder.Notices, ElementsAre(Notice{pvwaAdded, Path("kept.png")}));
}

TEST_F(FolderWatch, SubTreeReportsNamesRelativeToThePathAlsoInFoldersMadeLater)
{
    ASSERT_TRUE(QDir().mkpath(Path("old/deep")));
    watch.SetPath(folder.path() + u'/');
    watch.SetWatchFilter(WatchFilterBit(pvwfFileName) | WatchFilterBit(pvwfDirName));
    watch.Start();
    Touch(Path("old/deep/one.gif"));
    ASSERT_TRUE(QDir().mkpath(Path("new")));
    ASSERT_TRUE(WaitFor([&] { return !recorder.Notices.empty() && recorder.Notices.back().Name == Path("new"); }));
    Touch(Path("new/two.gif"));
    ASSERT_TRUE(QFile::rename(Path("new"), Path("renamed")));
    Touch(Path("renamed/three.gif"));
    // A folder made with its content at once: what came before its watch is reported too.
    ASSERT_TRUE(QDir().mkpath(Path("made/at/once")));
    Settle();
    // (A name made while its folder's watch is being added may come twice; the folder view lists it once.)
    std::set<QString> made;
    for (const Notice& notice : recorder.Notices)
        if (notice.Name.startsWith(Path("made"))) {
            EXPECT_EQ(notice.Action, pvwaAdded);
            made.insert(notice.Name);
        }
    std::erase_if(recorder.Notices, [&](const Notice& notice) { return notice.Name.startsWith(Path("made")); });
    EXPECT_THAT(made, ElementsAre(Path("made"), Path("made/at"), Path("made/at/once")));
    EXPECT_THAT(recorder.Notices,
                ElementsAre(Notice{pvwaAdded, Path("old/deep/one.gif")}, Notice{pvwaAdded, Path("new")},
                            Notice{pvwaAdded, Path("new/two.gif")}, Notice{pvwaRenamedOldName, Path("new")},
                            Notice{pvwaRenamedNewName, Path("renamed")}, Notice{pvwaAdded, Path("renamed/three.gif")}));
}

TEST_F(FolderWatch, FolderLinkToItsOwnAncestorIsEnteredOnce)
{
    ASSERT_TRUE(QDir().mkpath(Path("sub")));
    ASSERT_TRUE(QFile::link(folder.path(), Path("sub/up")));
    watch.SetWatchFilter(WatchFilterBit(pvwfFileName));
    watch.Start();
    Touch(Path("sub/inside.jpg"));
    Settle();
    EXPECT_THAT(recorder.Notices, ElementsAre(Notice{pvwaAdded, Path("sub/inside.jpg")}));
}

TEST_F(FolderWatch, TheThreadSleepsWhileItWaitsAndStopEndsAndJoinsIt)
{
    watch.Start();
    const int thread = watch.ThreadId();
    ASSERT_TRUE(WaitFor([&] { return ThreadState(thread) == "S"; }));
    Touch(Path("late.jpg"));
    // What the stopped thread had queued is not reported, and the thread is gone when Stop returns.
    watch.Stop();
    EXPECT_TRUE(ThreadState(thread).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_THAT(recorder.Notices, IsEmpty());
}

TEST(InotifyRecords, AreReadUpToTheFirstRecordThatRunsPastTheEnd)
{
    QByteArray buffer;
    const auto add = [&](int watch, std::uint32_t mask, std::uint32_t cookie, const QByteArray& name,
                         std::uint32_t length) {
        inotify_event event{};
        event.wd = watch;
        event.mask = mask;
        event.cookie = cookie;
        event.len = length;
        buffer.append(reinterpret_cast<const char*>(&event), sizeof event);
        buffer.append(name.leftJustified(static_cast<qsizetype>(length), '\0', true));
    };
    add(1, IN_MOVED_FROM, 7, "Bild \xC3\xBC.jpg", 16);
    add(2, IN_Q_OVERFLOW, 0, "", 0);
    add(3, IN_CREATE, 0, "cut", 64);
    buffer.chop(10);

    const std::vector<TPVInotifyRecord> records = ReadInotifyRecords(buffer.constData(), buffer.size());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Watch, 1);
    EXPECT_EQ(records[0].Mask, std::uint32_t(IN_MOVED_FROM));
    EXPECT_EQ(records[0].Cookie, 7u);
    EXPECT_EQ(records[0].Name, QString::fromUtf8("Bild \xC3\xBC.jpg"));
    EXPECT_EQ(records[1].Mask, std::uint32_t(IN_Q_OVERFLOW));
    EXPECT_TRUE(records[1].Name.isEmpty());
}

}  // namespace
