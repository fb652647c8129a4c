/*
 * Checks how Eudora's nickname files are found below a folder and turned into nicknames with
 * addresses and personal details. The first two tests write small files, let EudoraNicknameFiles
 * list them with the main file first, and hand the listed entries to ReadEudoraNicknameFile, which
 * joins alias lines with the notes of the same name. The last test passes single lines straight to
 * ReadEudoraNicknameText and needs no file.
 */
#include "foundation/errors.h"
#include "mailstore/eudora_nicknames.h"
#include "tests/support/program_test.h"

namespace {

class EudoraNicknamesTest : public ProgramTest {};

TEST_F(EudoraNicknamesTest, ReadsTheMainFileAndEachGroupFileWithTheirNotes)
{
    // Three nicknames come of this: "empty" has no value, and dora and lonely have notes but no
    // alias. The literal is split after \x03 because the F of "Flat" is a hex digit and would join
    // the escape. "<stray" is unclosed and must not swallow the city after it.
    WriteFile("Eudora/NNdbase.txt",
              "alias ann ann@example.org\r\n"
              "note ann <first:Ann><last:Lee><company:Lee & Co><address:1 High St\x03"
              "Flat 2><stray<city:Leeds>"
              "<zip:LS1 4AB><country:UK><phone:0113><fax:0114><mobile:0777><title:Dr><state:WY>She is nice\r\n"
              "alias \"Bob Brown\" bob@example.net\r\n"
              "note \"Bob Brown\" <NAME:Robert Brown>\r\n"
              "alias carl carl@example.com\r\n"
              "note dora <name:Dora>\r\n"
              "alias empty\r\n"
              "note lonely <name:Nobody>\r\n");
    WriteFile("Eudora/Nickname/Club.txt", "alias board a@example.org,b@example.org\nnote board <first:Board>\n");
    // Lies beside the group file but has another extension, so it must not be listed.
    WriteFile("Eudora/Nickname/Readme.doc", "alias x x@example.org\n");

    // The folder is given with a slash at its end here and without one in the next test; both
    // forms work.
    const QList<EudoraNicknameFile> files = EudoraNicknameFiles(Path("Eudora/"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].Path, Path("Eudora/NNdbase.txt"));
    EXPECT_EQ(files[0].Group, "");
    EXPECT_EQ(files[1].Group, "Club");

    const QList<EudoraNickname> main = ReadEudoraNicknameFile(files[0]);
    ASSERT_EQ(main.size(), 3);
    EXPECT_EQ(main[0].Nickname, "ann");
    EXPECT_EQ(main[0].Addresses, "ann@example.org");
    // The note has no name field, so the full name is put together from the first and last names.
    EXPECT_EQ(main[0].FullName, "Ann Lee");
    const TQVNAddress& ann = main[0].Details;
    EXPECT_EQ(ann.FirstName, "Ann");
    EXPECT_EQ(ann.LastName, "Lee");
    EXPECT_EQ(ann.Company, "Lee & Co");
    // The \x03 inside the address field is read as a line break.
    EXPECT_EQ(ann.Address, "1 High St\r\nFlat 2");
    EXPECT_EQ(ann.City, "Leeds");
    EXPECT_EQ(ann.State, "WY");
    EXPECT_EQ(ann.ZIP, "LS1 4AB");
    EXPECT_EQ(ann.Country, "UK");
    EXPECT_EQ(ann.Phone, "0113");
    EXPECT_EQ(ann.Fax, "0114");
    EXPECT_EQ(ann.Mobile, "0777");
    EXPECT_EQ(ann.Title, "Dr");

    // A quoted name holds blanks; field names are compared ignoring case.
    EXPECT_EQ(main[1].Nickname, "Bob Brown");
    EXPECT_EQ(main[1].FullName, "Robert Brown");
    // A note of another nickname gives no details.
    EXPECT_EQ(main[2].Nickname, "carl");
    // With no note of its own, the nickname itself serves as the full name.
    EXPECT_EQ(main[2].FullName, "carl");
    EXPECT_TRUE(main[2].Details.IsEmpty());

    const QList<EudoraNickname> club = ReadEudoraNicknameFile(files[1]);
    ASSERT_EQ(club.size(), 1);
    EXPECT_EQ(club[0].Addresses, "a@example.org,b@example.org");
    EXPECT_EQ(club[0].Group, "Club");
    // A first name alone is enough for a full name.
    EXPECT_EQ(club[0].FullName, "Board");
}

TEST_F(EudoraNicknamesTest, FindsTheFilesInAnyCaseAndNoneWithoutTheMainFile)
{
    WriteFile("lower/nndbase.TXT", "alias a a@example.org\n");
    WriteFile("lower/nickname/Friends.TXT", "alias f f@example.org\n");
    const QList<EudoraNicknameFile> files = EudoraNicknameFiles(Path("lower"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].Group, "Friends");
    EXPECT_EQ(ReadEudoraNicknameFile(files[1])[0].Addresses, "f@example.org");

    WriteFile("nomain/Nickname/Club.txt", "alias c c@example.org\n");
    // A group file alone does not count: without the main file the list is empty.
    EXPECT_TRUE(EudoraNicknameFiles(Path("nomain")).isEmpty());
    // Reading a file that is missing throws, so it cannot be mistaken for a file without
    // nicknames.
    EXPECT_THROW(ReadEudoraNicknameFile({Path("nomain/NNdbase.txt"), {}}), EError);
}

TEST_F(EudoraNicknamesTest, TakesOnlyAliasLinesWithANameAndAValue)
{
    const struct {
        const char* text;
        const char* nickname;
        const char* addresses;
    } cases[] = {
        {"ALIAS  a@example.org", nullptr, nullptr},
        {"alias \"unclosed a@example.org", nullptr, nullptr},
        {"alias \"\" a@example.org", nullptr, nullptr},
        {"alias lone", nullptr, nullptr},
        {"aliases x x@example.org", nullptr, nullptr},
        {"Alias x    x@example.org  ", "x", "x@example.org"},
        {"alias \"A B\"x@example.org", "A B", "x@example.org"},
    };
    for (const auto& [text, nickname, addresses] : cases) {
        const QList<EudoraNickname> read = ReadEudoraNicknameText(text, {});
        if (!nickname) {
            EXPECT_TRUE(read.isEmpty()) << text;
            continue;
        }
        ASSERT_EQ(read.size(), 1) << text;
        EXPECT_EQ(read[0].Nickname, nickname) << text;
        EXPECT_EQ(read[0].Addresses, addresses) << text;
    }
}

}  // namespace
