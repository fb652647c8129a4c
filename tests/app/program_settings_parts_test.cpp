/*
 * Checks that the settings files of an unattended installation load without the set-up wizard and
 * are written back complete. The files are copied into the test's settings folder first, then
 * loaded, looked at and saved.
 */
#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

using SettingsPartsTest = ProgramTest;

// The settings files of the README's unattended list: read without a question, and written back with the mailbox's
// password scrambled.
TEST_F(SettingsPartsTest, TheRetrievalAccountsOfAccountsIniAreLoadedAndSaved)
{
    ConnectSettingsParts();
    // QFile::copy does not overwrite, so it also fails if the folder already holds one of the
    // files.
    for (const char* name : {"Settings.ini", "Accounts.ini"})
        ASSERT_TRUE(QFile::copy(SourcePath(QString("tests/e2e/fixtures/") + name), GetSettingsFolder() + name));

    LoadAllSettings(true);
    EXPECT_FALSE(Instance<SettingsState>().SetUpWizardPending);
    const TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    ASSERT_EQ(accounts.EnabledCount(), 1);
    EXPECT_EQ(accounts.GetAccount(0).Pop.Password, "secret");
    EXPECT_EQ(accounts.GetAccount(0).Pop.Port, 995);

    ASSERT_TRUE(SaveAllSettings());
    const QByteArray saved = ReadFile(GetSettingsFolder() + "Accounts.ini");
    EXPECT_TRUE(saved.contains("PopPasswordX=")) << saved.toStdString();
    // The equals sign matters: "PopPasswordX=" does not contain "PopPassword=", so this finds just
    // the readable form.
    EXPECT_FALSE(saved.contains("PopPassword=")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[Sending_Profile_1]"));
}

}  // namespace
