/*
 * Drives a TVtLogFile against real files and compares what has reached the disk with what was
 * added. Lines are buffered, so a test either adds enough of them to force a flush or calls Close
 * before it reads. Adding a line opens the file when needed, and a flush that finds the file too
 * large renames it and leaves the log closed until the next line.
 */
#include "foundation/errors.h"
#include "foundation/log_file.h"
#include "tests/support/program_test.h"

#include <QFile>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

class LogFileTest : public ProgramTest {
protected:
    LogFileTest()
    {
        log.SetFilename(Path("logs/app.txt"));
        log.SetEnabled(true);
    }

    /// What has reached the disk, line by line.
    QStringList LinesOnDisk(const QString& name = "logs/app.txt") const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Text that ends in a break splits into one piece too many: 31 lines give 32 pieces, the
        // last one empty. An unfinished last line would be dropped in the same way.
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }

    void AddLines(int count, const QString& text = "line")
    {
        for (int i = 0; i < count; ++i)
            log.Add(text);
    }

    TVtLogFile log;
};

}  // namespace

TEST_F(LogFileTest, FlushesOnlyOnceMoreLinesThanTheFrequencyWereWritten)
{
    AddLines(30);
    EXPECT_TRUE(log.Active());
    EXPECT_EQ(LinesOnDisk().size(), 0);
    AddLines(1);
    EXPECT_EQ(LinesOnDisk().size(), 31);
    AddLines(30);
    EXPECT_EQ(LinesOnDisk().size(), 31);
    AddLines(1);
    EXPECT_EQ(LinesOnDisk().size(), 62);
}

TEST_F(LogFileTest, MovesAFullFileAsideAtTheFlushAfterItPassedTheLimit)
{
    log.MaxLogSize = 1;
    log.FlushFrequency = 9;
    const QString line(99, 'x');  // 100 bytes with its break

    AddLines(10, line);  // 1000 bytes at the flush: below the limit
    EXPECT_TRUE(QFile::exists(Path("logs/app.txt")));
    // The file now stands at 1900 bytes, but nine waiting lines do not exceed a frequency of 9, so
    // the size is not yet acted on.
    AddLines(9, line);  // past the limit, but no flush yet
    EXPECT_TRUE(log.Active());
    AddLines(1, line);
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(QFile::exists(Path("logs/app.txt")));
    EXPECT_EQ(LinesOnDisk("logs/app-2025-03-12.txt").size(), 20);

    AddLines(20, line);
    EXPECT_EQ(LinesOnDisk("logs/app-2025-03-12_2.txt").size(), 20);
    log.Add("new");
    log.Close();
    EXPECT_THAT(LinesOnDisk(), ElementsAre("new"));
}

TEST_F(LogFileTest, TheHandlerMayChangeOrDropALine)
{
    log.OnLog = [](QString& line, bool& addToLog) {
        if (line == "secret")
            addToLog = false;
        line = line.toUpper();
    };
    log.Add("secret");
    log.Add("public");
    log.Close();
    EXPECT_THAT(LinesOnDisk(), ElementsAre("PUBLIC"));
}

TEST_F(LogFileTest, ALogThatIsOffOrHasNoFileWritesNothingAndRaisesNothing)
{
    // With exceptions switched on, an attempt to open a file that ends in an error would fail the
    // test instead of passing unnoticed.
    log.ExceptionOnError = true;
    log.SetEnabled(false);
    log.Add("off");
    EXPECT_FALSE(log.Active());

    TVtLogFile unnamed;
    unnamed.ExceptionOnError = true;
    unnamed.Add("nowhere");
    EXPECT_FALSE(unnamed.Active());
    EXPECT_FALSE(QFile::exists(Path("logs/app.txt")));

    log.SetFilename(Path("missing/") + QString(300, 'n'));  // a name too long for any file system
    log.SetEnabled(true);
    // Adding a line swallows the failure to open even though ExceptionOnError is set; the line is
    // lost and the log stays closed.
    log.Add("lost");
    EXPECT_FALSE(log.Active());
}

TEST_F(LogFileTest, PrefixesTheDateBeforeTheSecondsAndNamesInBrackets)
{
    clock.Advance(5s);
    log.AppendSeconds = true;
    log.AddWithName("Tag", "text");
    log.AddWithName("", "bare");
    log.AppendDate = true;
    log.Add("both");
    log.Close();

    const QStringList lines = LinesOnDisk();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "5: [Tag] text");
    EXPECT_EQ(lines[1], "5: bare");
    // The date's own format is left open; these two checks only fix that it stands before the
    // seconds.
    EXPECT_TRUE(lines[2].endsWith(": 5: both")) << lines[2];
    EXPECT_FALSE(lines[2].startsWith("5:")) << lines[2];
}

TEST_F(LogFileTest, OpensByAppendingOrOverwritingAndReportsOnlyWhenAsked)
{
    WriteFile("logs/app.txt", "old\n");
    log.Add("appended");
    log.SetFilename(Path("logs/app.txt"));  // the same name keeps the file open
    EXPECT_TRUE(log.Active());
    log.Close();
    EXPECT_THAT(LinesOnDisk(), ElementsAre("old", "appended"));

    // The first argument asks for errors to be raised, the second for the old content to be
    // overwritten. Opening through Add, as above, appends.
    log.Open(true, true);
    log.Add("fresh");
    log.Close();
    EXPECT_THAT(LinesOnDisk(), ElementsAre("fresh"));

    TVtLogFile unnamed;
    EXPECT_NO_THROW(unnamed.Open(false, false));
    try {
        unnamed.Open(true, false);
        ADD_FAILURE() << "no error";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Log filename is not specified");
    }
    unnamed.SetFilename(Path("no/such/folder/log.txt"));
    try {
        unnamed.Open(true, false);
        ADD_FAILURE() << "no error";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Error creating log file");
    }
}

TEST_F(LogFileTest, ASectionStandsBetweenStarLines)
{
    log.AddHeader(true);
    log.Close();

    const QString stars(87, '*');
    const QStringList lines = LinesOnDisk();
    // Three lines of star border, three of text and three of border again; of the text, only the
    // first line is checked.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_THAT(lines.mid(0, 3), ElementsAre("", stars, ""));
    EXPECT_TRUE(lines[3].startsWith("Quorvane ") && lines[3].endsWith(")")) << lines[3];
    EXPECT_THAT(lines.mid(6), ElementsAre("", stars, ""));
}

TEST_F(LogFileTest, ClearDeletesTheFile)
{
    log.Add("line");
    log.Clear();
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(QFile::exists(Path("logs/app.txt")));
}
