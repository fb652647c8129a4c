#include "exchange/address_files.h"
#include "tests/support/program_test.h"
#include "tests/support/test_exchange_host.h"

#include <QDir>

namespace {

class AddressFilesTest : public ProgramTest {};

/// Keeps the addresses that the processing step was given.
struct RecordedAddressProcessing {
    QString Caption;
    QString Message;
    QStringList Addresses;
};

}  // namespace

TEST_F(AddressFilesTest, AnAddressFoundInSeveralFilesIsListedOnce)
{
    WriteFile("mail/a.txt", "From Bob <bob@example.org> and carl@example.net, see UID42.");
    WriteFile("mail/b.txt", "BOB@example.org wrote to ann@example.com");
    WriteFile("mail/c.htm", "<a href=\"mailto:zed@example.com\">zed</a>");
    WriteFile("mail/sub/d.txt", "deep@example.com");

    EXPECT_EQ(ListScanFiles(Path("mail"), 0), (QStringList{Path("mail/a.txt"), Path("mail/b.txt")}));
    EXPECT_EQ(ListScanFiles(Path("mail"), 1), QStringList{Path("mail/c.htm")});

    const AddressScanResult found =
        ScanFilesForAddresses({.Files = ListScanFiles(Path("mail"), 4), .FolderMode = true});
    EXPECT_EQ(found.Addresses,
              (QStringList{"ann@example.com", "bob@example.org", "carl@example.net", "UID42", "zed@example.com"}));
    EXPECT_FALSE(found.Stopped);
    EXPECT_EQ(progress.Messages.first(), "Extracting addresses from file: a.txt");
}

TEST_F(AddressFilesTest, TheChoiceHandsTheAddressesOnOrSaysWhatWasFound)
{
    RecordedAddressProcessing processing;
    TestExchangeHost::Use().Addresses = [&](const QString& caption, const QString& message,
                                            const QStringList& addresses) {
        processing = {caption, message, addresses};
    };
    const QString file = WriteFile("one.txt", "ann@example.com bob@example.org");
    EXPECT_TRUE(RetrieveAddressesFromChoice(TestExchangeHost::Use(), {.FileText = file, .LoadFromFile = true}));
    EXPECT_EQ(processing.Caption, "Process Addresses (Step 2 of 2)");
    EXPECT_EQ(processing.Message, "2 addresses were retrieved from your file");
    EXPECT_EQ(processing.Addresses.size(), 2);

    const QString empty = WriteFile("none.txt", "nothing here");
    prompts.Expect("No e-mail addresses were found in the specified file, " + empty + ".");
    EXPECT_TRUE(RetrieveAddressesFromChoice(TestExchangeHost::Use(), {.FileText = empty, .LoadFromFile = true}));

    QDir().mkpath(Path("bare"));
    prompts.Expect("No files of the specified type could be found in the folder, " + Path("bare") + ".");
    EXPECT_FALSE(
        RetrieveAddressesFromChoice(TestExchangeHost::Use(), {.FolderText = Path("bare"), .LoadFromFile = false}));
}

TEST_F(AddressFilesTest, AnUnreadableFileAsksWhetherToGoOn)
{
    const QString good = WriteFile("good.txt", "ann@example.com");
    const QString missing = Path("missing.txt");
    prompts.Expect("An error was encountered processing the file, " + missing, Answer::Yes);
    AddressScanResult found = ScanFilesForAddresses({.Files = {missing, good}});
    EXPECT_EQ(found.Addresses, QStringList{"ann@example.com"});

    prompts.Expect("An error was encountered processing the file", Answer::No);
    found = ScanFilesForAddresses({.Files = {missing, good}});
    EXPECT_TRUE(found.Stopped);
    EXPECT_TRUE(found.Addresses.isEmpty());
}

TEST_F(AddressFilesTest, TheChoicesAreRemembered)
{
    RetrieveFromFoldersSettings settings{
        .FileText = "a.txt", .FolderText = "/data/", .FolderMask = 3, .LoadFromFile = false};
    settings.Save();
    RetrieveFromFoldersSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.FileText, "a.txt");
    EXPECT_EQ(loaded.FolderText, "/data/");
    EXPECT_EQ(loaded.FolderMask, 3);
    EXPECT_FALSE(loaded.LoadFromFile);
}
