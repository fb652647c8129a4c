/*
 * Runs the deletion, trash, desktop, program and recent-document functions on real files under the
 * folder that Path() names, then checks the disk as well as the return values. WriteFile returns a
 * path that the tests hand straight to the function under test. Where a message is due,
 * prompts.Expect has to come before the call that raises it.
 */
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/shell.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

/// Takes the place of the desktop for the addresses and files that a test opens.
class OpenedUrls : public DesktopOpener {
public:
    QStringList Urls;

    bool Open(const QUrl& url) override
    {
        Urls.append(url.toString());
        return true;
    }
};

// Polls while running the event loop. The condition is tested before the clock, so one that
// already holds succeeds without any events being handled; after 10 seconds the wait gives up with
// false.
bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.hasExpired(10'000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

class ShellTest : public ProgramTest {
protected:
    QString TrashFolder() const { return Path(".local/share/Trash/"); }
};

TEST_F(ShellTest, ANameWithASemicolonDeletesOnlyItself)
{
    // Cut at the semicolon, the name would fall into a and b.txt, hence these two neighbours that
    // must survive.
    const QString odd = WriteFile("a;b.txt", "odd");
    const QString a = WriteFile("a", "innocent");
    const QString b = WriteFile("b.txt", "innocent");
    EXPECT_TRUE(ShellDeleteFiles({odd}, {}));
    EXPECT_FALSE(QFileInfo::exists(odd));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));

    QDir().mkpath(Path("x;y"));
    QDir().mkpath(Path("x"));
    EXPECT_TRUE(DeleteFolderQuiet(Path("x;y/")));
    EXPECT_FALSE(QFileInfo::exists(Path("x;y")));
    EXPECT_TRUE(QFileInfo::exists(Path("x")));
}

TEST_F(ShellTest, TheTrashKeepsWhereEachEntryCameFrom)
{
    const QString file = WriteFile("lists/report.txt", "report");
    WriteFile("lists/old/member.txt", "member");
    EXPECT_TRUE(ShellDeleteFiles({file, Path("lists/old")}, {.ToRecycleBin = true}));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(Path("lists/old")));

    EXPECT_EQ(ReadFile(TrashFolder() + "files/report.txt"), "report");
    EXPECT_EQ(ReadFile(TrashFolder() + "files/old/member.txt"), "member");
    const QString info = ReadFile(TrashFolder() + "info/report.txt.trashinfo");
    EXPECT_THAT(info.toStdString(), testing::StartsWith("[Trash Info]\nPath=" + file.toStdString() + "\n"));
    EXPECT_THAT(info.toStdString(), testing::HasSubstr("DeletionDate="));
    EXPECT_TRUE(QFileInfo::exists(TrashFolder() + "info/old.trashinfo"));

    // A second entry of the same name takes a name of its own.
    WriteFile("lists/report.txt", "second");
    EXPECT_TRUE(ShellDeleteFiles({file}, {.ToRecycleBin = true}));
    EXPECT_EQ(ReadFile(TrashFolder() + "files/report.txt.2"), "second");
    EXPECT_EQ(ReadFile(TrashFolder() + "files/report.txt"), "report");
}

TEST_F(ShellTest, AMaskTakesMatchingFilesOnly)
{
    for (const char* name : {"a.TMP", "b.tmp", "c.txt", "d.tmp/inner.txt"})
        WriteFile(QString("work/") + name, "x");
    // The mask ignores case, so a.TMP goes with b.tmp, while the folder d.tmp matches by name and
    // still stays.
    EXPECT_TRUE(ShellDeleteFiles({Path("work/*.tmp")}, {}));
    QStringList left;
    ListFiles(left, Path("work"), {.IncludeFolders = true});
    EXPECT_EQ(left, QStringList({"c.txt", "d.tmp"}));

    // A name that holds a wildcard but exists is that entry alone.
    WriteFile("work/*.txt", "literal");
    EXPECT_TRUE(ShellDeleteFiles({Path("work/*.txt")}, {}));
    EXPECT_TRUE(QFileInfo::exists(Path("work/c.txt")));
}

TEST_F(ShellTest, DeletingAskesFirstWhenToldAndReportsWhatFailed)
{
    const QString file = WriteFile("keep.txt", "x");
    prompts.Expect("Are you sure you want to move \"" + file + "\" to the trash?", Answer::No);
    EXPECT_FALSE(ShellDeleteFiles({file}, {.ToRecycleBin = true, .Confirm = true}));
    EXPECT_TRUE(QFileInfo::exists(file));

    prompts.Expect("These could not be deleted:\n" + Path("missing.txt"));
    // A failure does not stop the rest: missing.txt comes first, yet keep.txt is still deleted.
    // One failed entry makes the result false, and the message names just that entry.
    EXPECT_FALSE(ShellDeleteFiles({Path("missing.txt"), file}, {.ShowErrors = true}));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(DeleteFolderQuiet(Path("missing")));
    EXPECT_FALSE(DeleteFolderQuiet(""));
}

TEST_F(ShellTest, ALinkIsDeletedWithoutWhatItPointsTo)
{
    WriteFile("target/precious.txt", "x");
    QFile::link(Path("target"), Path("link"));
    // The file system resolves a link with a trailing slash to its target, so the slash must not
    // reach the deletion.
    EXPECT_TRUE(DeleteFolderQuiet(Path("link/")));
    // QFileInfo::exists follows links and would also say false for a link left dangling, so
    // isSymLink is asked instead.
    EXPECT_FALSE(QFileInfo(Path("link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Path("target/precious.txt")));
}

TEST_F(ShellTest, DocumentsAndAddressesGoToTheDesktop)
{
    const OpenedUrls& desktop = Provide<DesktopOpener, OpenedUrls>();
    const QString file = WriteFile("page.htm", "<p>");
    OpenDocument(file);
    OpenDocument("https://example.invalid/a;b?c=d");
    EXPECT_TRUE(ShellOpen("", "mailto:list@example.invalid"));
    // Explore opens the folder that holds the file, so the last address expected is Path() without
    // its slash.
    EXPECT_TRUE(ShellOpenVerbBool(file, {}, ShellVerb::Explore));
    EXPECT_EQ(desktop.Urls, QStringList({"file://" + file, "https://example.invalid/a;b?c=d",
                                         "mailto:list@example.invalid", "file://" + RemoveSlash(Path())}));

    // A missing document ends in a message from OpenDocument but in an exception from
    // ShellOpenVerb, so a caller has to know which of the two it uses.
    prompts.Expect("Error encountered launching your web browser");
    OpenDocument(Path("missing.htm"));
    EXPECT_THROW(ShellOpenVerb(Path("missing.htm"), {}, ShellVerb::Open), EError);
    EXPECT_FALSE(ShellOpen(""));
}

TEST_F(ShellTest, AProgramGetsItsArgumentsWithoutAShell)
{
    const QString script = WriteFile("args.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The text splits into three arguments. The double quotes around two words are taken off,
    // while the semicolon, the single quotes, $IFS and $HOME arrive as typed; a shell would have
    // acted on them. The script prints one argument per line, which shows where each ends.
    EXPECT_TRUE(ShellOpen(script, R"("two words" ;touch$IFS'injected' $HOME)"));
    // ShellOpen does not wait for the program. The size is tested because the script's redirection
    // creates an empty args.txt before printf writes to it.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(Path("args.txt")).size() > 0; }));
    EXPECT_EQ(ReadFile("args.txt"), "two words\n;touch$IFS'injected'\n$HOME\n");
    EXPECT_FALSE(QFileInfo::exists(Path("injected")));

    EXPECT_EQ(RunAndWait({.Program = "sh", .Arguments = {"-c", "exit 7"}}), 7);
    // A program that did not start gives -1, and so does one still running after its 100 ms in the
    // next check; the result does not tell the two apart.
    EXPECT_EQ(RunAndWait({.Program = Path("no-such-program")}), -1);
    EXPECT_EQ(RunAndWait({.Program = "sleep", .Arguments = {"10"}, .TimeoutMs = 100}), -1);
}

TEST_F(ShellTest, RecentDocumentsKeepOtherProgramsEntries)
{
    const QString list = Path(".local/share/recently-used.xbel");
    const QString file = WriteFile("report.txt", "x");
    EXPECT_TRUE(AddToRecentDocs(file));
    EXPECT_TRUE(AddToRecentDocs(file));
    // Puts an entry of another program before the closing tag. The next AddToRecentDocs rewrites
    // the list and has to carry it along.
    WriteFile(list, QByteArray(ReadFile(list)).replace("</xbel>", "<bookmark href=\"file:///other\"/>\n</xbel>"));
    const QString second = WriteFile("second list.csv", "x");
    EXPECT_TRUE(AddToRecentDocs(second));

    const QString xbel = ReadFile(list);
    EXPECT_EQ(xbel.count("href=\"" + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + '"'), 1) << xbel;
    EXPECT_EQ(xbel.count("file:///other"), 1) << xbel;
    EXPECT_EQ(xbel.count("second%20list.csv"), 1) << xbel;
    EXPECT_TRUE(xbel.contains("mime-type type=\"text/plain\"")) << xbel;
    EXPECT_FALSE(AddToRecentDocs(Path("missing")));
}

TEST(Shell, ADropGivesItsFirstLocalFile)
{
    QMimeData data;
    // The web address comes first but is not local, so it is passed over; /srv/b is left out
    // because one file is taken.
    data.setUrls({QUrl("https://example.invalid/"), QUrl::fromLocalFile("/srv/a.csv"), QUrl::fromLocalFile("/srv/b")});
    EXPECT_EQ(GetDroppedFiles(data), QStringList({"/srv/a.csv"}));
    EXPECT_TRUE(GetDroppedFiles(QMimeData()).isEmpty());
}
