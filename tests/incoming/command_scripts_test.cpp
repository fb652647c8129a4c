#include "foundation/errors.h"
#include "foundation/settings/request_settings.h"
#include "incoming/command_scripts.h"
#include "tests/support/program_test.h"
#include "tests/support/test_command_services.h"

namespace {

/// Records what the script's lines ask for. LOCKGROUP is a remote command; its argument "Broken" raises.
class ScriptServices : public TestCommandServices {
public:
    QStringList Calls;
    QList<bool> RemoteAllowedDuringRun;

    bool GroupExists(const QString& group) override { return group == "News" || group == "Club"; }
    int RemoteAdminCommandFromName(const QString& word) override { return word.toUpper() == "LOCKGROUP" ? 5 : 0; }
    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        Calls << QString("%1 %2 %3%4")
                     .arg(request.Subscribe ? "subscribe" : "unsubscribe", request.Group, request.Address.Address,
                          request.SendAcknowledgements ? "" : " silent");
        return false;  // whatever the request's outcome, the line was carried out
    }
    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) override
    {
        RemoteAllowedDuringRun << Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands;
        if (request.Argument == "Broken")
            throw EError("The group file is locked");
        Calls
            << QString("remote %1 %2%3").arg(request.Code).arg(request.Argument, request.FromScript ? " trusted" : "");
        return request.Argument == "News";
    }
};

class CommandScriptsTest : public ProgramTest {
protected:
    ScriptServices& services = Provide<EmailCommandServices, ScriptServices>();
};

TEST_F(CommandScriptsTest, CountsTheLinesCarriedOutUntilTheFirstEmptyLine)
{
    const QStringList script{"SUBSCRIBE News ann@example.org",
                             "UNSUBSCRIBE bob@example.org Club SILENT",
                             "SUBSCRIBE News",
                             "LOCKGROUP News",
                             "LOCKGROUP Club",
                             "Hello there"};
    prompts.Expect("Processing of 3 commands were completed successfully.");
    EXPECT_EQ(ImportVtScriptFile(script, true), 3);
    EXPECT_EQ(services.Calls, QStringList({"subscribe News ann@example.org", "unsubscribe Club bob@example.org silent",
                                           "remote 5 News trusted", "remote 5 Club trusted"}));

    // A script that stops at an empty line says nothing.
    EXPECT_EQ(ImportVtScriptFile({"SUBSCRIBE News cy@example.org", "", "x"}, true), 1);
}

TEST_F(CommandScriptsTest, TheRemoteSwitchIsOnForTheRunAndBackAfterAnError)
{
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = false;
    prompts.Expect(
        "An error was encountered processing line 1: The group file is locked.\r\n\r\nDo you want to continue?",
        Answer::No);
    // The count so far is still reported.
    prompts.Expect("Processing of 1 commands were completed successfully.");
    EXPECT_EQ(ImportVtScriptFile({"LOCKGROUP News", "LOCKGROUP Broken", "LOCKGROUP News"}, true), -1);
    EXPECT_EQ(services.RemoteAllowedDuringRun, QList<bool>({true, true}));
    EXPECT_FALSE(Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands);

    // Without messages the run goes on past the error.
    EXPECT_EQ(ImportVtScriptFile({"LOCKGROUP Broken", "LOCKGROUP News"}, false), 1);
    EXPECT_FALSE(Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands);
}

TEST_F(CommandScriptsTest, OnlyScriptsOfMoreThanThirtyLinesShowProgress)
{
    QStringList script;
    for (int i = 0; i < 30; ++i)
        script << QString("SUBSCRIBE News member%1@example.org").arg(i);
    EXPECT_EQ(ImportVtScriptFile(script, false), 30);
    EXPECT_TRUE(progress.Messages.isEmpty());
    script << "SUBSCRIBE News member30@example.org";
    EXPECT_EQ(ImportVtScriptFile(script, false), 31);
    EXPECT_EQ(progress.Messages.value(0), "Processing: SUBSCRIBE News member0@example.org");
}

TEST_F(CommandScriptsTest, ScriptFilesAreReadAsLines)
{
    EXPECT_TRUE(IsVtScriptFile("/lists/Weekly.VTScript"));
    EXPECT_FALSE(IsVtScriptFile("/lists/weekly.vtscript.txt"));
    const QString file = WriteFile("weekly.vtscript", "\xEF\xBB\xBFSUBSCRIBE News ann@example.org\r\n"
                                                      "SUBSCRIBE News bob@example.org\r\n");
    EXPECT_EQ(ImportVtScriptFromFile(file, false), 2);
    prompts.Expect("An error was encountered importing your file: ");
    EXPECT_EQ(ImportVtScriptFromFile(Path("missing.vtscript"), false), -1);
}

}  // namespace
