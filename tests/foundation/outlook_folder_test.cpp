/*
 * Checks how an Outlook folder is read from text, stored, compared and named. The stored form is
 * "OL:" followed by entry ID, kind and path with "~" between them; older forms and plain paths are
 * read too. Inside the record, path parts are separated by "//", whatever separator the text used.
 */
#include "foundation/outlook_folder.h"

#include <gtest/gtest.h>

TEST(OutlookFolder, ParsesTheStoredFormAndTheOlderOnes)
{
    // Kind -1 means that the text gives no usable kind, as with the "x" in "OL:ABC~x~Top//Sub~2".
    // Just the first two "~" separate fields there, so the path keeps its own and reads
    // "Top//Sub~2".
    const struct {
        const char* text;
        int kind;
        const char* path;
        const char* entryId;
    } cases[] = {
        {"", -1, "", ""},
        {"  \r\n", -1, "", ""},
        {"Inbox", -1, "Inbox", ""},
        {" Outlook Contacts\r\n", -1, "Outlook Contacts", ""},
        {"OL:~8~Inbox", 8, "Inbox", ""},
        {"OL:ABC~x~Top//Sub~2", -1, "Top//Sub~2", "ABC"},
        {"OL:00EF~11~Mailbox//Lists", 11, "Mailbox//Lists", "00EF"},
        {"OL:ABC~12", 12, "", "ABC"},
        {"OL:ABC", -1, "", "ABC"},
        // The older forms: a path written with "\", with or without the entry ID after it.
        {"Top\\Sub (EID: 0001)", -1, "Top//Sub", "0001"},
        {"Top\\Sub (EID:  0001 ) ", -1, "Top//Sub", "0001"},
        {"Mailbox\\Lists\\News", -1, "Mailbox//Lists//News", ""},
        // A path as the program shows it now.
        {"Mailbox/Lists/News", -1, "Mailbox//Lists//News", ""},
        {"Top/Sub (EID: 0001)", -1, "Top//Sub", "0001"},
        {"inbox", -1, "inbox", ""},
    };
    for (const auto& [text, kind, path, entryId] : cases) {
        const TOutlookFolder folder = StringToOutlookFolder(text);
        EXPECT_EQ(folder.Kind, kind) << text;
        EXPECT_EQ(folder.Path, path) << text;
        EXPECT_EQ(folder.EntryID, entryId) << text;
    }
}

TEST(OutlookFolder, StoresWhatItReadsBack)
{
    // A default folder is stored as an empty text, which reads back as the default folder.
    EXPECT_EQ(OutlookFolderToString({}), "");
    // The number comes from the path: 8 for "Inbox", 2 for a path ending in "Contacts", and 11 for
    // the ordinary folder "Top//Sub".
    EXPECT_EQ(OutlookFolderToString(InitOutlookFolder("Inbox")), "OL:~8~Inbox");
    EXPECT_EQ(OutlookFolderToString(InitOutlookFolder("Shared//Contacts")), "OL:~2~Shared//Contacts");
    EXPECT_EQ(OutlookFolderToString(ParseOutlookFolderString("Top\\Sub (EID: 0001)")), "OL:0001~11~Top//Sub");

    // The "~" in the path must survive, which works because the path is the last field.
    const TOutlookFolder folder{.Kind = 3, .Path = "Mailbox//Deleted~Items", .EntryID = "AB12"};
    const TOutlookFolder back = ParseOutlookFolderString(OutlookFolderToString(folder));
    EXPECT_EQ(back.Kind, 3);
    EXPECT_EQ(back.Path, folder.Path);
    EXPECT_EQ(back.EntryID, folder.EntryID);
}

TEST(OutlookFolder, RecordRoutines)
{
    TOutlookFolder folder = ParseOutlookFolderString("OL:~8~Inbox");
    EXPECT_TRUE(IsInboxFolder(folder));
    EXPECT_TRUE(SameOutlookFolder(folder, InitOutlookFolder("Inbox")));
    EXPECT_TRUE(IsOutlookFolderSpecified(folder));
    ClearOutlookFolder(folder);
    EXPECT_TRUE(IsDefaultOutlookFolder(folder));
    // A cleared kind is -1 and not 0, since 0 is kept as a kind of its own further down.
    EXPECT_EQ(folder.Kind, -1);

    EXPECT_TRUE(IsContactsDefaultFolder(InitOutlookFolder("Outlook Contacts")));
    // These checks respect case, unlike GetOutlookFolderKind, which gives 2 for "my contacts".
    EXPECT_FALSE(IsContactsDefaultFolder(InitOutlookFolder("outlook contacts")));
    EXPECT_FALSE(IsInboxFolder(InitOutlookFolder("INBOX")));

    // With an entry ID on the first side only the entry IDs count; without one, the paths (case counts).
    const TOutlookFolder byId{.Kind = 11, .Path = "Old//Name", .EntryID = "E1"};
    EXPECT_TRUE(SameOutlookFolder(byId, {.Kind = 11, .Path = "New//Name", .EntryID = "E1"}));
    // The result depends on the order of the arguments: a first side with "E1" does not match an
    // equal path without an ID, while a first side without an ID ignores the "E2" of the second.
    EXPECT_FALSE(SameOutlookFolder(byId, {.Kind = 11, .Path = "Old//Name", .EntryID = ""}));
    EXPECT_TRUE(SameOutlookFolder(InitOutlookFolder("A//B"), {.Kind = 11, .Path = "A//B", .EntryID = "E2"}));
    EXPECT_FALSE(SameOutlookFolder(InitOutlookFolder("A//B"), InitOutlookFolder("a//b")));

    EXPECT_EQ(GetOutlookFolderKind(InitOutlookFolder("Shared//my contacts")), 2);
    EXPECT_EQ(GetOutlookFolderKind(InitOutlookFolder("Mailbox//News")), 11);
    // A kind that is already set is returned as it is, without a look at the path.
    EXPECT_EQ(GetOutlookFolderKind({.Kind = 0, .Path = "Mailbox", .EntryID = {}}), 0);
    EXPECT_EQ(GetOutlookFolderDisplayName(InitOutlookFolder("Mailbox//Lists//News")), "Mailbox/Lists/News");
    // Without a path, the entry ID serves as the name.
    EXPECT_EQ(GetOutlookFolderDisplayName({.Kind = 11, .Path = {}, .EntryID = "E9"}), "E9");
}
