/*
 * Tests the conversion of Word files to RTF and HTML, first with the installed soffice and then
 * with a shell script that takes its place on the search path. The first fixture makes one
 * document for the whole suite; tests copy it under the name they need, convert it into the
 * temporary folder and look there for leftovers. The second fixture steers its script through
 * environment variables, so a hanging suite and a child outside the process group can be produced
 * at will. Surviving processes are found by reading /proc, which ties these checks to Linux. PATH
 * and the time-out held by WordFiles() are shared by the whole process, so a change to them
 * reaches later calls too.
 */
#include "compose/word_files.h"
#include "foundation/files.h"
#include "tests/support/program_test.h"
#include "tests/support/word_documents.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// The converter runs the real office suite. It is slow to start, so the document is made once, by the suite itself,
// and the tests are few.

namespace {

/// The processes whose command line holds the text, zombies aside.
QStringList ProcessesWith(const QString& text)
{
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The state letter follows the command name in parentheses, so ") Z " marks a zombie. An
        // entry whose stat file cannot be opened, such as a process that ended after the listing,
        // is skipped.
        QFile status("/proc/" + pid + "/stat");
        if (!status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z "))
            continue;
        // The arguments in cmdline are separated by NUL bytes, so a text that spans two arguments
        // is not found.
        QFile commandLine("/proc/" + pid + "/cmdline");
        if (commandLine.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(commandLine.readAll()).contains(text))
            found << pid;
    }
    return found;
}

/// Whether the process runs, an ended one that waits for its parent aside.
bool Alive(pid_t pid)
{
    QFile status(QString("/proc/%1/stat").arg(pid));
    // A number of 0 or less counts as not alive, which covers a child whose number was never
    // written. A stat file that cannot be opened means that the process is gone.
    return pid > 0 && status.open(QIODevice::ReadOnly) && !status.readAll().contains(") Z ");
}

// Runs against the real suite. The pointer made doubles as the sign that soffice was found: while
// it is null, SetUp() skips the test.
class WordConversionTest : public ProgramTest {
protected:
    /// The document as ".docx", made by the suite from the flat document.
    static inline QTemporaryDir* made = nullptr;
    static inline QString docx;

    static void SetUpTestSuite()
    {
        // Leaving before made is set turns a missing suite into skipped tests instead of failures.
        if (QStandardPaths::findExecutable("soffice").isEmpty())
            return;
        made = new QTemporaryDir;
        QString error;
        docx = MakeWordDocument(made->path(), &error);
        ASSERT_FALSE(docx.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Without soffice the pointer is null and the delete does nothing; otherwise the temporary
        // folder goes, and the shared document with it.
        delete made;
        made = nullptr;
    }

    void SetUp() override
    {
        if (!made)
            GTEST_SKIP() << "soffice is not installed";
    }

    QString WordFile(const QString& name) const
    {
        const QString copy = Path(name);
        // QFile::copy() does not overwrite, so a copy of the same name has to go first.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(docx, copy));
        return copy;
    }

    /// Nothing of a conversion is left in the temporary folder but what it was asked to write.
    QStringList LeftOver() const
    {
        return QDir(TempFolder()).entryList({"wordfile-*"}, QDir::AllEntries | QDir::Hidden);
    }
};

// The last extension alone decides: "a.b.doc" is accepted, "letter.doc.txt" is not, and a bare
// "doc" has no extension at all.
TEST(WordFiles, AreKnownByTheirExtensionInAnyCase)
{
    const struct {
        const char* name;
        bool word;
    } cases[] = {{"Letter.docx", true},  {"letter.DocX", true}, {"OLD.DOC", true}, {"a.b.doc", true},
                 {"letter.docm", false}, {"letter.rtf", false}, {"doc", false},    {"letter.doc.txt", false}};
    for (const auto& [name, word] : cases)
        EXPECT_EQ(IsWordFile(name), word) << name;
}

TEST_F(WordConversionTest, GivesRtfOrHtmlByTheTargetAndLeavesTheUsersOwnSuiteAlone)
{
    // The user's own copy of the suite, with the profile of the user's home.
    QProcess usersOffice;
    EndWithTestProcess(usersOffice);
    // Runs in the child before soffice starts and gives it a process group of its own. The kill at
    // the end passes the negated number and so reaches the whole group, without touching the
    // test's own.
    usersOffice.setChildProcessModifier([] { ::setpgid(0, 0); });
    usersOffice.start("soffice", {"--headless", "--norestore", "--accept=pipe,name=users-own;urp;"});
    ASSERT_TRUE(usersOffice.waitForStarted());
    const QString document = WordFile("Mixed Case.DocX");

    QString error;
    // The extension of the target selects the format; its capitals, like those of the document's
    // name, must not matter.
    const QString rtfTarget = TempFolder() + "~Doc2RTF.RTF";
    ASSERT_TRUE(WordFiles().ConvertWordFile(document, rtfTarget, error)) << error.toStdString();
    const QString rtf = QString::fromLatin1(ReadFile(rtfTarget));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // In RTF, \trowd begins a table row and \pngblip marks an embedded PNG, so the table and the
    // picture are both looked for inside the one file.
    for (const char* part :
         {"Dear member,", "Liberation Mono", "\\b", "Bold words", "\\trowd", "North", "West", "\\pngblip"})
        EXPECT_TRUE(rtf.contains(part)) << part;

    const QString htmlTarget = TempFolder() + "~Doc2HTML.html";
    ASSERT_TRUE(WordFiles().ConvertWordFile(document, htmlTarget, error)) << error.toStdString();
    // The page is parsed instead of searched as text, so the checks below concern its structure
    // and not the way the suite writes its markup.
    QTextDocument html;
    html.setHtml(QString::fromUtf8(ReadFile(htmlTarget)));
    EXPECT_TRUE(html.toPlainText().contains("Dear member,"));
    QTextTable* table = nullptr;
    QStringList pictures;
    // The blocks within table cells belong to the same chain as the others, so one pass finds the
    // table and the pictures. A picture is a fragment whose character format is an image format.
    for (QTextBlock block = html.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable())
            table = QTextCursor(block).currentTable();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures << it.fragment().charFormat().toImageFormat().name();
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    // Rows and columns count from 0, so this is the second cell of the second row.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text().trimmed(), "West");
    ASSERT_EQ(pictures.size(), 1);
    // The picture is a file beside the document, under the target's name.
    EXPECT_TRUE(pictures[0].startsWith("~Doc2HTML")) << pictures[0].toStdString();
    EXPECT_FALSE(QImage(TempFolder() + pictures[0]).isNull());

    EXPECT_EQ(LeftOver(), QStringList());
    EXPECT_EQ(usersOffice.state(), QProcess::Running) << "the user's own copy was closed";
    ::kill(-pid_t(usersOffice.processId()), SIGKILL);
    usersOffice.waitForFinished();
}

TEST_F(WordConversionTest, AMissingSuiteOrADamagedOrMissingFileIsAnErrorAndLeavesTheTarget)
{
    const QByteArray whole = ReadFile(docx);
    // The first third keeps the start of the ZIP package but loses the directory at its end. The
    // error expected below therefore comes from loading, unlike that for the plain text file,
    // which is no Word document at all.
    const QString damaged = WriteFile("damaged.docx", whole.left(whole.size() / 3));
    const QString target = WriteFile("target.rtf", "before");

    QString error;
    EXPECT_FALSE(WordFiles().ConvertWordFile(damaged, target, error));
    EXPECT_TRUE(error.startsWith("An error was encountered converting your Word file: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("could not be loaded")) << error.toStdString();

    EXPECT_FALSE(WordFiles().ConvertWordFile(WriteFile("text.docx", "Only text"), target, error));
    EXPECT_TRUE(error.endsWith("text.docx is not a Word document.")) << error.toStdString();

    EXPECT_FALSE(WordFiles().ConvertWordFile(Path("absent.docx"), target, error));
    EXPECT_TRUE(error.endsWith("absent.docx does not exist.")) << error.toStdString();

    const QByteArray path = qgetenv("PATH");
    // With PATH reduced to this one folder, soffice cannot be found. The search is made anew on
    // each call, as the two differing answers of Available() show.
    qputenv("PATH", Path("empty").toLocal8Bit());
    EXPECT_FALSE(WordFiles().Available());
    EXPECT_FALSE(WordFiles().ConvertWordFile(WordFile("letter.docx"), target, error));
    // Put back before the next check, since the environment belongs to the whole process.
    qputenv("PATH", path);
    EXPECT_TRUE(WordFiles().Available());
    EXPECT_EQ(error, "An error was encountered converting your Word file: no office suite is installed to read it "
                     "(the program soffice was not found).");

    // Four conversions have failed with this target by now, and its first content must have
    // outlived them all.
    EXPECT_EQ(ReadFile(target), "before");
    EXPECT_EQ(LeftOver(), QStringList());
}

TEST_F(WordConversionTest, ATimeOutStopsTheSuiteWithEverythingItStarted)
{
    // Far less than a start of the suite is expected to take, so the conversion is cut off while
    // processes are running.
    WordFiles().TimeOut = std::chrono::milliseconds(400);
    QString error;
    EXPECT_FALSE(WordFiles().ConvertWordFile(WordFile("letter.docx"), TempFolder() + "out.rtf", error));
    EXPECT_EQ(error, "An error was encountered converting your Word file: the conversion did not finish in time and "
                     "was stopped.");
    // A process counts as a survivor when one of its arguments names a conversion's working
    // folder.
    EXPECT_EQ(ProcessesWith(TempFolder() + "wordfile-"), QStringList());
    EXPECT_FALSE(QFile::exists(TempFolder() + "out.rtf"));
    EXPECT_EQ(LeftOver(), QStringList());
}

TEST_F(WordConversionTest, APictureThatTheDocumentLinksOnTheNetworkIsNeverFetched)
{
    QTcpServer server;
    // No port is given, so the system picks a free one, which then goes into the document's link.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArrayList asked;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // Takes all waiting connections until the null pointer ends the loop. A connection is
        // noted even if no request follows, so a bare attempt fails the test too.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            asked << "a connection";
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] { asked << socket->readAll(); });
        }
    });
    QString error;
    const QString docx = MakeWordDocumentLinkingPicture(
        Path(), QString("http://127.0.0.1:%1/linked.png").arg(server.serverPort()), &error);
    ASSERT_FALSE(docx.isEmpty()) << error.toStdString();

    for (const char* target : {"linked.html", "linked.rtf"}) {
        ASSERT_TRUE(WordFiles().ConvertWordFile(docx, TempFolder() + target, error)) << error.toStdString();
        // The text shows that the document really was converted; otherwise an empty list of
        // requests would prove nothing.
        EXPECT_TRUE(ReadFile(TempFolder() + target).contains("A linked picture:")) << target;
    }
    // A connection that the suite opened while the conversion was ending waits to be taken.
    server.waitForNewConnection(0);
    EXPECT_EQ(asked, QByteArrayList());
}

/// A stand-in for the suite on the search path: it starts a child that leaves the process group for a session of its
/// own and lives on, writes that child's number, and then converts the document or hangs.
class WordConverterStandInTest : public ProgramTest {
protected:
    // Initialized before the constructor's body changes PATH, so it holds the value that the
    // destructor puts back.
    const QByteArray path = qgetenv("PATH");

    WordConverterStandInTest()
    {
        // The child writes its number to a ".part" file and renames it, so "escaped" never appears
        // half written; exec then keeps that number for the sleep. The script waits for the file
        // before it goes on. Its loop takes the argument after --outdir as the folder and the last
        // argument as the input, so "/x/letter.docx" becomes "letter.html" in that folder.
        WriteFile("bin/soffice", R"(#!/bin/sh
setsid sh -c 'echo $$ > "$STANDIN_FOLDER/escaped.part" && mv "$STANDIN_FOLDER/escaped.part" "$STANDIN_FOLDER/escaped"
              exec sleep 600' &
while [ ! -s "$STANDIN_FOLDER/escaped" ]; do sleep 0.01; done
[ "$STANDIN_HANGS" = yes ] && exec sleep 600
for argument; do
    [ "$take" = yes ] && output=$argument
    take=no
    [ "$argument" = --outdir ] && take=yes
    input=$argument
done
name=${input##*/}
echo '<html><body>Converted</body></html>' > "$output/${name%.*}.html"
)");
        QFile::setPermissions(Path("bin/soffice"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script's folder comes first and hides an installed soffice; the old path must
        // follow, because the script needs setsid, mv and sleep.
        qputenv("PATH", Path("bin").toLocal8Bit() + ':' + path);
        qputenv("STANDIN_FOLDER", Path().toLocal8Bit());
    }
    ~WordConverterStandInTest() override
    {
        // Ends the child if the converter did not, as it would sleep on for ten minutes. Alive()
        // also keeps out 0, with which kill() would hit the test's own process group.
        if (const pid_t escaped = Escaped(); Alive(escaped))
            ::kill(escaped, SIGKILL);
        qputenv("PATH", path);
        qunsetenv("STANDIN_FOLDER");
        qunsetenv("STANDIN_HANGS");
    }

    pid_t Escaped() const { return pid_t(ReadFile(Path("escaped")).trimmed().toInt()); }
};

TEST_F(WordConverterStandInTest, EverythingTheSuiteStartedEndsWithItEvenWhatLeftItsProcessGroup)
{
    // Starts with the four bytes of a ZIP package, since plain text is refused as no Word
    // document. The script never reads the content.
    const QString docx = WriteFile("letter.docx", QByteArray("PK\x03\x04", 4) + "a package");
    const struct {
        bool hangs;
        bool converted;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& [hangs, converted] : cases) {
        // The script waits until this file has content. A number left from the round before would
        // end that wait early and have the wrong child checked.
        QFile::remove(Path("escaped"));
        qputenv("STANDIN_HANGS", hangs ? "yes" : "no");
        // One second is enough to catch the hanging script, while two minutes keep a slow machine
        // from failing the round that converts.
        WordFiles().TimeOut = std::chrono::seconds(hangs ? 1 : 120);
        QString error;
        EXPECT_EQ(WordFiles().ConvertWordFile(docx, TempFolder() + "letter.html", error), converted) << hangs;
        if (!converted) {
            EXPECT_TRUE(error.endsWith("did not finish in time and was stopped.")) << error.toStdString();
        }
        // Without a real number the next check would pass for nothing, because Alive(0) is false.
        ASSERT_GT(Escaped(), 0) << hangs;
        EXPECT_FALSE(Alive(Escaped())) << "the child that left the group lives on, " << hangs;
        EXPECT_EQ(QDir(TempFolder()).entryList({"wordfile-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
}

}  // namespace
