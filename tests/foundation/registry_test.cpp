/*
 * Checks a registry of keys and named values that is kept in a single text file. The free
 * functions read and write one value by path, while RegistryKey works on one key and the typed
 * helpers convert to and from its texts. The later tests cover a file that cannot be replaced and
 * writers that work side by side, first as two key objects and then as two processes.
 */
#include "foundation/errors.h"
#include "foundation/registry.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

using Registry = ProgramTest;

TEST_F(Registry, WritesValuesIntoSectionsOfOneFile)
{
    VendorRegWrite("Quorvane", {}, "DatabasePath", "/home/ann/lists/");
    VendorRegWrite("Common", {}, "QuorvaneCore_Path", "/opt/quorvane/");
    VendorRegWrite("Quorvane", "FormPos", "Main", "10,20");
    // An empty name addresses the key's default value, which the file shows as "@".
    RegWriteValue("SOFTWARE\\Vantorel\\Quorvane", "", "default value");

    EXPECT_EQ(VendorRegRead("QUORVANE", {}, "databasepath"), "/home/ann/lists/");
    // A backslash at the end of the path makes no difference.
    EXPECT_EQ(RegReadValue("SOFTWARE\\Vantorel\\Quorvane\\", ""), "default value");
    // The whole file is compared, so order counts too: sections and values stand in the order in
    // which they were first written.
    EXPECT_EQ(ReadFile(RegistryFileName()), "[SOFTWARE\\Vantorel\\Quorvane]\n"
                                            "DatabasePath=/home/ann/lists/\n"
                                            "@=default value\n"
                                            "\n"
                                            "[SOFTWARE\\Vantorel\\Common]\n"
                                            "QuorvaneCore_Path=/opt/quorvane/\n"
                                            "\n"
                                            "[SOFTWARE\\Vantorel\\Quorvane\\FormPos]\n"
                                            "Main=10,20\n");

    // An empty text deletes the value, and a key without values goes.
    VendorRegWrite("Quorvane", "FormPos", "Main", "");
    VendorRegWrite("Quorvane", {}, "DatabasePath", "");
    EXPECT_EQ(VendorRegRead("Quorvane", {}, "DatabasePath"), "");
    // "FormPos" lost its sole value and disappears, while the key above it stays because it still
    // has its default value.
    EXPECT_FALSE(RegistryKey(VendorKeyPath("Quorvane", "FormPos")).Exists());
    EXPECT_TRUE(RegistryKey(VendorKeyPath("Quorvane")).ValueExists(""));
}

TEST_F(Registry, ReadingCreatesNothing)
{
    EXPECT_EQ(VendorRegRead("Quorvane", {}, "DatabasePath"), "");
    // Asking through a RegistryKey must not create the key either.
    EXPECT_FALSE(RegistryKey(VendorKeyPath("Quorvane")).Exists());
    // Deleting a value that was never there does not bring the file into being.
    VendorRegWrite("Quorvane", {}, "Missing", "");
    EXPECT_FALSE(QFile::exists(RegistryFileName()));
}

TEST_F(Registry, OtherProgramsValuesAreNotHere)
{
    // The value exists under the default root, so the empty reads below show that the roots are
    // kept apart.
    VendorRegWrite("Quorvane", {}, "Name", "value");
    for (const RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot}) {
        EXPECT_EQ(RegReadValue(VendorKeyPath("Quorvane"), "Name", root), "");
        // Caught by hand and not with EXPECT_THROW, because the message is compared as well.
        try {
            RegWriteValue("SOFTWARE\\Clients\\Mail", "", "ours", root);
            ADD_FAILURE() << "no error";
        } catch (const EError& error) {
            EXPECT_EQ(error.Message(), "Error encountered saving registry");
        }
    }
}

TEST_F(Registry, TwoWritersKeepEachOthersValues)
{
    // Both keys are opened before either writes, as by two running programs.
    RegistryKey first(VendorKeyPath("Quorvane"));
    RegistryKey second(VendorKeyPath("Quorvane"));
    first.WriteString("One", "1");
    second.WriteString("Two", "2");
    // Deleting a missing value through the older object must not bring back the state from before
    // "Two" was written.
    first.DeleteValue("Missing");
    EXPECT_EQ(RegReadValue(VendorKeyPath("Quorvane"), "One"), "1");
    EXPECT_EQ(RegReadValue(VendorKeyPath("Quorvane"), "Two"), "2");
    // The first object sees a value written through the second one after both were opened.
    EXPECT_EQ(first.ReadString("Two"), "2");
}

TEST_F(Registry, TypedValuesAreStoredAsText)
{
    RegistryKey key(VendorKeyPath("Quorvane"));
    RegWriteBool(key, "Bool", true);
    RegWriteInt(key, "Int", -3);
    RegWriteDateTime(key, "Date", DateTime(2025, 3, 1, 8, 0));
    key.WriteString("MinusOne", "-1");
    key.WriteString("One", "1");

    // A second object reads the values, so the results do not rest on what the writing object
    // holds.
    const RegistryKey reread(VendorKeyPath("Quorvane"));
    EXPECT_EQ(reread.ReadString("Bool"), "True");
    // "-1" reads as true but "1" does not; a missing value gives the default.
    EXPECT_TRUE(RegReadBoolDef(reread, "MinusOne", false));
    EXPECT_FALSE(RegReadBoolDef(reread, "One", false));
    EXPECT_TRUE(RegReadBoolDef(reread, "Missing", true));
    EXPECT_EQ(RegReadIntDef(reread, "Int", 0), -3);
    // "True" is no number, so the default of 9 comes back.
    EXPECT_EQ(RegReadIntDef(reread, "Bool", 9), 9);
    EXPECT_EQ(RegReadTimeDef(reread, "Date", {}), DateTime(2025, 3, 1, 8, 0));
    EXPECT_EQ(RegReadTimeDef(reread, "Missing", kTestTime), kTestTime);
}

TEST_F(Registry, AFileThatCannotBeReplacedIsAnError)
{
    // Creates the file first; otherwise there would be nothing to remove and the assertion below
    // would fail.
    VendorRegWrite("Quorvane", {}, "Name", "value");
    // A folder in the way of the new file, which root's rights do not get around.
    ASSERT_TRUE(QFile::remove(RegistryFileName()));
    ASSERT_TRUE(QDir().mkpath(RegistryFileName()));
    EXPECT_THROW(VendorRegWrite("Quorvane", {}, "Name", "other"), EError);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNoValue)
{
    // The program and the toolbar's host each write their values while the other does.
    constexpr int kValuesEach = 60;
    pid_t writers[2] = {};
    for (int writer = 0; writer < 2; ++writer) {
        // Each child gets a copy of the test's state and writes 60 values of its own, W0_0 to
        // W0_59 or W1_0 to W1_59, under the same key.
        writers[writer] = fork();
        ASSERT_GE(writers[writer], 0);
        if (writers[writer] == 0) {
            int failures = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                // An error must not leave this branch, or the child would carry on as a second
                // copy of the test run. Failures are counted and reach the parent through the exit
                // status.
                try {
                    VendorRegWrite("Quorvane", {}, QString("W%1_%2").arg(writer).arg(i), QString::number(i));
                } catch (const EError&) {
                    ++failures;
                }
            }
            // Ends the child without destructors or exit handlers, so the fixture's cleanup is
            // left to the parent.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (const pid_t writer : writers) {
        int status = 0;
        // Both children must have ended before the values are read; otherwise a value not yet
        // written would look lost.
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        // WEXITSTATUS has a meaning just for a normal exit, so a child killed by a signal is ruled
        // out first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const RegistryKey key(VendorKeyPath("Quorvane"));
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(key.ReadString(QString("W%1_%2").arg(writer).arg(i)), QString::number(i)) << writer << " " << i;
}
