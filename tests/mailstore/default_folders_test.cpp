#include "foundation/settings/mail_program_settings.h"
#include "mailstore/default_folders.h"
#include "tests/support/program_test.h"

#include <QDir>

namespace {

class DefaultFoldersTest : public ProgramTest {};

TEST_F(DefaultFoldersTest, TheNumbersNameTheSettingsFoldersAndTheRootIsTheInbox)
{
    TOutlookSettings settings;
    const struct {
        DefaultFolder folder;
        const char* name;
    } cases[] = {
        {DefaultFolder::DeletedItems, "Trash"}, {DefaultFolder::Outbox, "Outbox"}, {DefaultFolder::SentItems, "Sent"},
        {DefaultFolder::Drafts, "Drafts"},      {DefaultFolder::Inbox, ""},        {DefaultFolder::Contacts, ""}};
    for (const auto& [folder, name] : cases)
        EXPECT_EQ(DefaultFolderName(folder, settings), name) << int(folder);
    settings.MailStoreTrash = "Deleted Messages";
    EXPECT_EQ(DefaultFolderName(DefaultFolder::DeletedItems, settings), "Deleted Messages");

    EXPECT_EQ(MailStoreRootFolder(settings), QDir::homePath() + "/Mail");
    settings.MailStoreRoot = "/srv/mail/list/";
    EXPECT_EQ(MailStoreRootFolder(settings), "/srv/mail/list");
    settings.MailStoreContacts = "/srv/contacts//";
    EXPECT_EQ(MailStoreContactsFolder(settings), "/srv/contacts");
}

}  // namespace
