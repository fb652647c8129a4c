#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "foundation/files.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "tests/support/program_test.h"

#include <QFile>

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::Optional;

namespace {

class DebugLogTest : public ProgramTest {
protected:
    void Start(const QStringList& parameters)
    {
        SetCommandLineParameters(parameters);
        StartDebugLog();
    }

    static QString DebugFile(const QString& name) { return VendorDataFolder() + "Debug/" + name; }

    QStringList Lines(const QString& name) const
    {
        QFile file(DebugFile(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }

    DebugLogger& logger = Instance<DebugLogger>();
};

const char kContinueQuestion[] = "Do you want to continue debug logging?";

}  // namespace

TEST(DebugLogWithoutProgram, IsOffAndHarmless)
{
    EXPECT_FALSE(DebugLogEnabled());
    AddToDebugLog("Test", "nowhere %d", 1);
}

TEST_F(DebugLogTest, WithNeitherSwitchNorSettingNothingIsWritten)
{
    Start({});
    ApplyDebugLoggingSetting(false);
    AddToDebugLog("Test", "line");

    EXPECT_FALSE(DebugLogEnabled());
    EXPECT_FALSE(QFile::exists(DebugFile("Debuglog.txt")));
    EXPECT_FALSE(QFile::exists(DebugFile("BetaDebugLog.txt")));
    EXPECT_THAT(DebugLoggingToSave(), Optional(false));
}

TEST_F(DebugLogTest, TheSwitchLogsForTheRunWithoutBeingSaved)
{
    Start({"file.qvn", "/debug"});
    ApplyDebugLoggingSetting(false);
    clock.Advance(3s);
    AddToDebugLog("Load", "Loading %s", "Schema");
    AddToDebugLog("", "untagged");
    logger.SetEnabled(false);  // closes the file

    const QStringList lines = Lines("Debuglog.txt");
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[1], "0: " + QString(87, '*'));
    EXPECT_TRUE(lines[3].startsWith("0: Quorvane ")) << lines[3];
    EXPECT_EQ(lines[9], "3: [Load] Loading Schema");
    EXPECT_EQ(lines[10], "3: untagged");
    EXPECT_EQ(DebugLoggingToSave(), std::nullopt);
}

TEST_F(DebugLogTest, TheSettingKeepsTheLogOnOnlyWhenTheUserAgrees)
{
    const struct {
        Answer answer;
        bool enabled;
    } cases[] = {{Answer::Yes, true}, {Answer::No, false}};
    for (const auto& [answer, enabled] : cases) {
        Start({});
        prompts.Expect(kContinueQuestion, answer);
        ApplyDebugLoggingSetting(true);
        EXPECT_EQ(logger.Enabled(), enabled);
        EXPECT_THAT(DebugLoggingToSave(), Optional(enabled));
    }
}

TEST_F(DebugLogTest, ARunThatNobodyWatchesKeepsTheLogThatTheSettingWants)
{
    Provide<Prompts, Prompts>();
    Start({});
    ApplyDebugLoggingSetting(true);
    EXPECT_TRUE(logger.Enabled());
    EXPECT_THAT(DebugLoggingToSave(), Optional(true));
}

TEST_F(DebugLogTest, TheSwitchNeedsNoQuestionWhateverTheSetting)
{
    Start({"/DEBUG"});
    ApplyDebugLoggingSetting(true);
    EXPECT_TRUE(logger.Enabled());
}

TEST_F(DebugLogTest, DirectLinesGoStraightToTheirOwnFileWithTheTickCount)
{
    Start({"/DIRECTDEBUG"});
    const qint64 before = TickCount();
    AddToDebugLog("Send", "one");
    AddToDebugLog("", "two");
    const qint64 after = TickCount();

    const QStringList lines = Lines("BetaDebugLog.txt");
    ASSERT_EQ(lines.size(), 2);
    for (const auto& [line, rest] : {std::pair{lines[0], QString(" [Send] one")}, {lines[1], QString(" [] two")}}) {
        EXPECT_TRUE(line.endsWith(rest)) << line.toStdString();
        const qint64 tick = line.chopped(rest.size()).toLongLong();
        EXPECT_TRUE(tick >= before && tick <= after) << line.toStdString();
    }
    EXPECT_FALSE(QFile::exists(DebugFile("Debuglog.txt")));
}

TEST_F(DebugLogTest, ADirectLineFirstClosesTheNormalLog)
{
    Start({"/DEBUG", "/DIRECTDEBUG"});
    ApplyDebugLoggingSetting(false);
    EXPECT_TRUE(Lines("Debuglog.txt").isEmpty());  // the header waits in the buffer

    AddToDebugLog("Send", "direct");
    EXPECT_EQ(Lines("Debuglog.txt").size(), 9);
    EXPECT_EQ(Lines("BetaDebugLog.txt").size(), 1);
}

TEST_F(DebugLogTest, AFullDirectLogIsMovedAsideUnderTheDate)
{
    Start({"/DIRECTDEBUG"});
    const QByteArray full(3 * 1024 * 1024 + 1, 'x');
    for (const char* rotated : {"BetaDebugLog-2025-03-12.txt", "BetaDebugLog-2025-03-12_2.txt"}) {
        WriteFile(DebugFile("BetaDebugLog.txt"), full);
        AddToDebugLog("Test", "after");
        EXPECT_EQ(QFile(DebugFile(rotated)).size(), full.size()) << rotated;
        EXPECT_EQ(Lines("BetaDebugLog.txt").size(), 1);
    }
}

TEST_F(DebugLogTest, TheCommandsAskAndSwitch)
{
    Start({"/DIRECTDEBUG"});
    prompts.Expect("Do you want to enable Direct Debug Logging?", Answer::No);
    AskToEnableDirectDebugLogging();
    EXPECT_FALSE(logger.DirectDebug());

    prompts.Expect("Do you want to enable Debug Logging?", Answer::Yes);
    AskToEnableDebugLogging();
    AddToDebugLog("Menu", "on");
    logger.SetEnabled(false);
    EXPECT_THAT(Lines("Debuglog.txt"), Contains("0: [Menu] on"));
    EXPECT_EQ(Lines("Debuglog.txt").size(), 10);
    EXPECT_THAT(DebugLoggingToSave(), Optional(false));
}

TEST(DebugLogPasswords, AreMaskedToTheNextBlank)
{
    const QString mask(8, '*');
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"SUBSCRIBE PW:secret News", "SUBSCRIBE PW:" + mask + " News"},
        // The command parser ends a word at a blank only: what follows a tab or a non-breaking space is password.
        {"cmd password:Hunter2\tnext word", "cmd password:" + mask + " word"},
        {"cmd PW:Hunter\u00a02", "cmd PW:" + mask},
        // The password is all of the word after its first colon.
        {"Login:x,PW:secret", "Login:" + mask},
        {"Pw:a Password:b", "Pw:" + mask + " Password:" + mask},
        {"(PW:x)\r\nline", "(PW:" + mask + "\r\nline"},
        {"PW: spaced", "PW: spaced"},
        {"no password here", "no password here"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MaskPasswords(text), expected) << text;
}

TEST_F(DebugLogTest, NoPasswordReachesEitherLog)
{
    Start({"/DEBUG"});
    AddToDebugLog("RemoteAdmin", "Subject: %s", "ADD jo@example.com PW:topsecret");
    logger.SetDirectDebug(true);
    AddToDebugLog("RemoteAdmin", "Body: PASSWORD:topsecret");
    logger.SetEnabled(false);

    for (const char* name : {"Debuglog.txt", "BetaDebugLog.txt"}) {
        const QStringList lines = Lines(name);
        ASSERT_EQ(lines.size(), 1) << name;
        EXPECT_FALSE(lines[0].contains("topsecret")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(":********")) << lines[0].toStdString();
    }
}
