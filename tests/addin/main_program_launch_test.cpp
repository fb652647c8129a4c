/*
 * Runs the launch functions against a starter that records attempts instead of starting anything,
 * with a toolbar registry value naming a small script as the program. Entry IDs are checked on
 * their own first, then the list file that carries several of them, then the arguments that reach
 * the starter. Later cases make attempts fail by index and compare the message shown. The last one
 * puts the real starter back.
 */
#include "addin/main_program_launch.h"
#include "addin/toolbar_values.h"
#include "foundation/errors.h"
#include "platform/folders.h"
#include "tests/addin/fake_host.h"
#include "tests/support/program_test.h"

#include <QFileInfo>
#include <QTest>

namespace {

class MainProgramLaunch : public ProgramTest {
protected:
    MainProgramLaunch()
    {
        program = WriteFile("bin/quorapp", "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ToolbarRegWrite(ToolbarValues::kExePath, program);
    }

    QString program;
    RecordedStarts& starts = Provide<ProgramStarter, RecordedStarts>();
};

}  // namespace

// A semicolon is no separator, so "12 34;" passes without a letter, while control characters,
// blanks and a no-break space do not help a text to pass.
TEST(EntryIDs, OnlyTextsWithACharacterBeyondDigitsAndSeparatorsAreAccepted)
{
    const struct {
        const char* entryID;
        bool accepted;
    } cases[] = {
        {"", false},
        {"0000000012-34.56:78, 9", false},
        {"\b\n\r \u00A0", false},
        {"00000000A1B2", true},
        {"C3f2a", true},
        {"12 34;", true},
        {"M/cur/1700000000.M1P1.host:2,S", true},
    };
    for (const auto& [entryID, accepted] : cases)
        EXPECT_EQ(IsAcceptableEntryID(QString::fromUtf8(entryID)), accepted) << entryID;
}

// The mask 0x7077 leaves out the 0x0700 bits, in which Qt reports the rights of the current user.
// Owner read 0x4000 and owner write 0x2000 make the expected 0x6000.
TEST_F(MainProgramLaunch, TheListFileHasCrLfLinesWithoutSignatureAndIsTheUsersAlone)
{
    const QString path = SaveEntryIDList({"Mfirst", "Msecond", "Cthird"});
    EXPECT_EQ(QFileInfo(path).fileName(), "~EIDTEMP.eid");
    EXPECT_EQ(QFileInfo(path).absolutePath() + '/', UserTempFolder());
    EXPECT_EQ(ReadFile(path), "Mfirst\r\nMsecond\r\nCthird\r\n");
    // Read and write for the owner, nothing for the group and the others.
    EXPECT_EQ(QFile::permissions(path).toInt() & 0x7077, 0x6000);
}

// With the plain name held by a file and _2 by a link, the first list lands in _3. That file
// stays, so the second list goes to _4.
TEST_F(MainProgramLaunch, ATakenNameMovesOnAndNoExistingFileIsWrittenInto)
{
    const QString folder = UserTempFolder();
    WriteFile(folder + "~EIDTEMP.eid", "someone else's");
    // A link under the next name would lead a writer elsewhere; it counts as taken.
    const QString target = WriteFile("target.txt", "kept");
    ASSERT_TRUE(QFile::link(target, folder + "~EIDTEMP_2.eid"));

    EXPECT_EQ(QFileInfo(SaveEntryIDList({"Ma", "Mb"})).fileName(), "~EIDTEMP_3.eid");
    EXPECT_EQ(QFileInfo(SaveEntryIDList({"Ma", "Mb"})).fileName(), "~EIDTEMP_4.eid");
    EXPECT_EQ(ReadFile(folder + "~EIDTEMP.eid"), "someone else's");
    EXPECT_EQ(ReadFile(target), "kept");
    // The temporary result is gone before the next call, yet its name is still taken: the file
    // outlives the object that NewHandOverFile returns.
    EXPECT_EQ(QFileInfo(NewHandOverFile("~Outlook.html").Path).fileName(), "~Outlook.html");
    EXPECT_EQ(QFileInfo(NewHandOverFile("~Outlook.html").Path).fileName(), "~Outlook_2.html");
}

// How the IDs travel depends on their number: none gives the switch alone, one is itself the
// argument, and two go into a list file whose path is the argument.
TEST_F(MainProgramLaunch, EachCommandIsOneSwitchAndOneArgument)
{
    RunMainProgramCommand(u'M');
    const QStringList one{"Ma b\"c;$(x)"};
    RunMainProgramCommand(u'F', &one);
    const QStringList two{"Ma", "Mb"};
    RunMainProgramCommand(u'S', &two);
    LaunchMainProgram("/tmp/~Outlook.html");

    ASSERT_EQ(starts.Starts.size(), 4);
    for (const auto& start : starts.Starts) {
        EXPECT_EQ(start.Program, program);
        EXPECT_EQ(start.WorkingFolder, "");
    }
    EXPECT_EQ(starts.Starts[0].Arguments, QStringList{"/M"});
    EXPECT_EQ(starts.Starts[1].Arguments, (QStringList{"/F", "Ma b\"c;$(x)"}));
    ASSERT_EQ(starts.Starts[2].Arguments.size(), 2);
    EXPECT_EQ(starts.Starts[2].Arguments[0], "/S");
    // The path stands without quotes.
    EXPECT_EQ(ReadFile(starts.Starts[2].Arguments[1]), "Ma\r\nMb\r\n");
    EXPECT_EQ(starts.Starts[3].Arguments, QStringList{"/tmp/~Outlook.html"});
}

TEST_F(MainProgramLaunch, AFailedFirstAttemptTriesAgainFromTheProgramsFolder)
{
    // Outcomes are set by the attempt's index. An attempt without an entry succeeds, so the second
    // start ends this launch without a message.
    starts.Succeeds[0] = false;
    LaunchMainProgram("/C");
    ASSERT_EQ(starts.Starts.size(), 2);
    EXPECT_EQ(starts.Starts[1].Program, program);
    EXPECT_EQ(starts.Starts[1].Arguments, QStringList{"/C"});
    EXPECT_EQ(starts.Starts[1].WorkingFolder, QFileInfo(program).absolutePath());
    EXPECT_TRUE(prompts.Shown.isEmpty());
}

TEST_F(MainProgramLaunch, AFirstAttemptThatBreaksOffIsAFailedOne)
{
    // Attempt 0 throws instead of reporting failure. The launch must catch that and still make its
    // second attempt; 767 is the code then shown.
    starts.Throws = 0;
    starts.Succeeds[1] = false;
    prompts.Expect("An error was encountered launching Quorvane: No such file or directory (767)");
    LaunchMainProgram("/C");
    EXPECT_EQ(starts.Starts.size(), 2);
}

TEST_F(MainProgramLaunch, WhenBothAttemptsFailTheSecondsReasonAndTheFirstsCodeAreShown)
{
    starts.AllFail = true;
    // The program is there but cannot be run.
    prompts.Expect("An error was encountered launching Quorvane: No such file or directory (11)");
    LaunchMainProgram("/C");

    // Here the folder is missing too, and the code is 3. In the last test the folder bin exists
    // and only the file is missing, which gives 2.
    ToolbarRegWrite(ToolbarValues::kExePath, Path("gone/quorapp"));
    prompts.Expect("An error was encountered launching Quorvane: No such file or directory (3)");
    LaunchMainProgram("/C");
    EXPECT_EQ(starts.Starts.size(), 4);
}

TEST_F(MainProgramLaunch, WithoutAProgramNothingStartsAndTheCodeIs969)
{
    // An installed program would be found in place of the empty registry value, and the launch
    // would then reach the starter.
    if (QFileInfo::exists(InstalledMainProgram()))
        GTEST_SKIP() << "the program is installed on this machine";
    ToolbarRegWrite(ToolbarValues::kExePath, "");
    prompts.Expect("An error was encountered launching Quorvane: Quorvane not found (969)");
    LaunchMainProgram("/M");
    EXPECT_TRUE(starts.Starts.isEmpty());
}

TEST_F(MainProgramLaunch, ARegistryPathThatNamesNoFileStaysAsItIs)
{
    if (QFileInfo::exists(InstalledMainProgram()))
        GTEST_SKIP() << "the program is installed on this machine";
    ToolbarRegWrite(ToolbarValues::kExePath, Path("gone/quorapp"));
    EXPECT_EQ(MainProgramPath(), Path("gone/quorapp"));
}

// The real start: the program receives each argument whole, and no shell reads them.
TEST_F(MainProgramLaunch, TheRealProgramReceivesItsArgumentsAsTheyAre)
{
    Provide<ProgramStarter, ProgramStarter>();
    const QString received = Path("received.txt");
    // Brackets show where each argument begins and ends. The notes grow in a .part file that is
    // renamed at the end, since the wait below looks only for the final name and could otherwise
    // see half of them. arg() fills each %1 and leaves printf's %s alone.
    const QString recorder = WriteFile("bin/recorder", QString("#!/bin/sh\n"
                                                               "for argument in \"$@\"; do\n"
                                                               "    printf '[%s]' \"$argument\" >> '%1.part'\n"
                                                               "done\n"
                                                               "mv '%1.part' '%1'\n")
                                                           .arg(received)
                                                           .toUtf8());
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ToolbarRegWrite(ToolbarValues::kExePath, recorder);

    const QStringList one{"M0 1; touch pwned $(id) `id` \"x\""};
    RunMainProgramCommand(u'B', &one);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(received); }, 10000));
    EXPECT_EQ(ReadFile(received), "[/B][M0 1; touch pwned $(id) `id` \"x\"]");
    // The absence of the file proves something only now that the script has finished its notes.
    EXPECT_FALSE(QFile::exists(Path("bin/pwned")));
    EXPECT_FALSE(QFile::exists(Path("pwned")));

    // A program that is not there: both attempts fail, and the code of the first says why.
    ToolbarRegWrite(ToolbarValues::kExePath, Path("bin/missing"));
    prompts.Expect("(2)");
    RunMainProgramCommand(u'M');
}
