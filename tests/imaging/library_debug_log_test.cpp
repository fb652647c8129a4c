// The library's debug log: lines added with the date and time, nothing without a name, and a file that cannot be
// written reported.
#include "foundation/text.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/library_debug_log.h"
#include "imaging/library_errors.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LibraryDebugLog : public ProgramTest {
protected:
    /// The library's settings of this test alone.
    TPVPictavoGlobalSettings& Settings() { return library_.Settings(); }
    TPVLibraryContext library_;
    QTemporaryDir folder_;
};

TEST_F(LibraryDebugLog, AddsOneLineForEachMessage)
{
    const QString name = folder_.filePath("library.log");
    {
        // A line is already in the file, so the test shows that the log is added to and not
        // started over.
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier line\n");
    }
    Settings().DebugLogFileName = name;
    const DateTime at(2026, 3, 12, 14, 5, 9);
    // The clock is set to a known time, so both lines carry the same stamp and the test can build
    // it.
    clock.Set(at);
    WriteDebugLog("copy: begin");
    WriteDebugLog(QString::fromUtf8("Größe 4 × 4"));

    QFile log(name);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString stamp = DateTimeText(DateTextKind::ShortDate, 0, {}, at, false) + ' ' +
                          DateTimeText(DateTextKind::Time, 0, {}, at, true);
    // The date, 12 March 2026, holds neither 05 nor 09, so both can come only from the minutes and
    // seconds of 14:05:09.
    EXPECT_TRUE(stamp.contains("05") && stamp.contains("09")) << stamp.toStdString();  // the long time has seconds
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "earlier line\n" + stamp + " : copy: begin\n" + stamp + QString::fromUtf8(" : Größe 4 × 4\n"));
}

TEST_F(LibraryDebugLog, WithoutANameNothingIsWritten)
{
    Settings().DebugLogFileName.clear();
    EXPECT_NO_THROW(WriteDebugLog("nowhere"));
}

TEST_F(LibraryDebugLog, AFileThatCannotBeWrittenRaisesTheInputOutputError)
{
    // Two ways for opening to fail: the name is itself a folder, or the folder it lies in does not
    // exist. Either one reaches the caller of WriteDebugLog as an exception, so a wrong name in
    // the settings does not lose messages silently.
    for (const QString& name : {folder_.path(), folder_.filePath("missing/library.log")}) {
        Settings().DebugLogFileName = name;
        EXPECT_THROW(WriteDebugLog("lost"), EInOutError) << name.toStdString();
    }
}

}  // namespace
