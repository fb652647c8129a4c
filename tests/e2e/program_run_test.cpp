#include "tests/e2e/program_run.h"

namespace {

TEST_F(ProgramRun, AFirstRunWithCompleteSettingsCreatesTheListAsksNothingAndSigtermRunsTheCloseSequence)
{
    WriteCompleteSettings();
    Start({"/DIRECTDEBUG"});
    ASSERT_TRUE(WaitForLog("[FormShow] ReadGridColumnData-DONE")) << DebugLog().toStdString();
    ASSERT_TRUE(WaitForLog("[WMProcessStartUpParams]")) << DebugLog().toStdString();
    m_program.terminate();  // SIGTERM
    ASSERT_TRUE(m_program.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);

    const QString log = DebugLog();
    EXPECT_TRUE(QFileInfo(DataFolder() + "DB/qvn_main.dat").isFile());
    EXPECT_FALSE(log.contains("Show SetUpWizard")) << log.toStdString();
    EXPECT_FALSE(log.contains("[Prompts]")) << log.toStdString();
    EXPECT_TRUE(log.contains("[Terminate] Termination signal"));
    EXPECT_TRUE(log.contains("[FormClose] End")) << log.toStdString();
    // The close sequence saved the settings, and the window's end the recent lists.
    EXPECT_TRUE(ReadFile(DataFolder() + "Settings.ini").contains("EmailSoftware=0"));
    EXPECT_TRUE(ReadFile(DataFolder() + "Recent.txt").contains("DB"));
}

}  // namespace
