/*
 * Checks how the folders of other mail programs are found from registry values and an ini file,
 * and how %NAME% is expanded in such paths. The tests add values step by step and ask again after
 * each step.
 */
#include "foundation/registry.h"
#include "mailstore/address_book_folders.h"
#include "tests/support/program_test.h"

namespace {

class AddressBookFoldersTest : public ProgramTest {};

TEST_F(AddressBookFoldersTest, TheStoreFolderComesFromTheProgramsKeyElseFromTheDefaultIdentity)
{
    EXPECT_EQ(DbxStoreFolder(), "");
    RegWriteValue("\\Identities", "Default User ID", "{A1B2}");
    RegWriteValue("\\Identities\\{A1B2}\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
                  "%HOME%\\Identities\\{A1B2}\\Store\\");
    // %HOME% is expanded, backslashes become slashes and the last one is dropped.
    EXPECT_EQ(DbxStoreFolder(), Path("Identities/{A1B2}/Store"));
    // Wins although the identity's value is still there.
    RegWriteValue("\\Software\\Microsoft\\Outlook Express", "Store Root", "/srv/store");
    EXPECT_EQ(DbxStoreFolder(), "/srv/store");
}

TEST_F(AddressBookFoldersTest, ExpandsKnownVariablesOnly)
{
    qputenv("QVN_STORE", "/srv/mail");
    // In "100%/%QVN_STORE%" the text "/" names no variable, so the first percent sign stays and
    // the second may still open a name.
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {{"%QVN_STORE%/a", "/srv/mail/a"},
                 {"100%/%QVN_STORE%", "100%//srv/mail"},
                 {"%QVN_UNSET_NAME%/%", "%QVN_UNSET_NAME%/%"},
                 {"%%QVN_STORE%", "%/srv/mail"}};
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(ExpandEnvironmentText(text), expanded) << text;
    // Longer results are cut to 1024 characters.
    EXPECT_EQ(ExpandEnvironmentText(QString(2000, u'x')).size(), 1024);
    qunsetenv("QVN_STORE");
}

TEST_F(AddressBookFoldersTest, TheNicknameFolderIsTheDataFolderOfTheProgramsSettingsFile)
{
    EXPECT_EQ(EudoraDataFolder(), "");
    RegWriteValue("Software\\Qualcomm\\Eudora\\CommandLine", "current", Path("Nowhere/mailer.exe"));
    EXPECT_EQ(EudoraDataFolder(), "");
    // The argument after the program must be ignored.
    RegWriteValue("Software\\Qualcomm\\Eudora\\CommandLine", "current", Path("Program/mailer.exe") + " /safe");
    WriteFile("Program/deudora.ini", "[Settings]\nDataFolder=" + Path("Data\\Mail\\").toUtf8() + "\n");
    EXPECT_EQ(EudoraDataFolder(), Path("Data/Mail"));
}

}  // namespace
