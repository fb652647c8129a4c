#include "app/automated_sending.h"
#include "app/retrieval_host.h"
#include "foundation/outlook_folder.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/folder_address_extraction.h"
#include "incoming/folder_processing_tasks.h"
#include "mailstore/mail_store.h"
#include "requests/automated_messages.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/request_member_host.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>

namespace {

class FolderTaskForwarding : public TimersTest {
protected:
    FolderTaskForwarding()
    {
        UseRequestMemberHost();
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
    }

    std::unique_ptr<MailStore> store;
};

}  // namespace

TEST_F(FolderTaskForwarding, AFolderMessageForwardedToAnAddressReachesTheServerWithItsAttachment)
{
    StartServers({.Smtp = true});
    Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Automated, SaveProfile(SmtpProfile("list@example.org")));
    store->Inbox().Items().Add("From: Ann Lee <ann@example.org>\r\n"
                               "To: list@example.org\r\n"
                               "Subject: Minutes\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"M\"\r\n"
                               "\r\n"
                               "--M\r\n"
                               "Content-Type: text/plain\r\n"
                               "\r\n"
                               "The minutes are attached.\r\n"
                               "--M\r\n"
                               "Content-Type: text/plain; name=\"minutes.txt\"\r\n"
                               "Content-Disposition: attachment; filename=\"minutes.txt\"\r\n"
                               "\r\n"
                               "We met.\r\n"
                               "--M--\r\n",
                               false);
    FolderRunSettings run;
    run.Action = kForwardAction;
    run.Group = "Desk <desk@example.org>";
    run.AfterAction = 3;
    CollectedAddresses result;
    ASSERT_TRUE(ProcessOutlookFolderMessages(TestRetrievalHost::Use(), result,
                                             OutlookFolderToString(InitOutlookFolder(kInboxFolderName)), run));
    EXPECT_EQ(store->Inbox().Items().Count(), 0) << "the forwarded message went to the Trash";
    SendAutomatedMessages(false);

    ASSERT_EQ(servers->Envelopes().size(), 1);
    EXPECT_TRUE(servers->Envelopes().first().endsWith(" desk@example.org"))
        << servers->Envelopes().first().toStdString();
    const std::string parsed = ParseWithPython(servers->StoredMessages().first()).toStdString();
    EXPECT_THAT(parsed, testing::HasSubstr("Minutes"));
    EXPECT_THAT(parsed, testing::HasSubstr("ann@example.org"));
    EXPECT_THAT(parsed, testing::HasSubstr("minutes.txt"));
    EXPECT_THAT(parsed, testing::HasSubstr("We met."));
}

TEST_F(FolderTaskForwarding, FolderRunsFollowTheProgramsSettings)
{
    ProgramRetrievalHost options;
    for (const bool on : {true, false}) {
        program.ProcessOnlyPrimaryAddress = on;
        program.UseAdminAddressForRetrievalTaskForwarding = !on;
        program.RetrievalTasksSendOptIn = on;
        program.RetrievalTasksSendAcknowledgement = !on;
        EXPECT_EQ(options.FolderRunsOnlyPrimaryAddress(), on);
        EXPECT_EQ(options.FolderRunsForwardFromListAddress(), !on);
        EXPECT_EQ(options.FolderRunsSendOptIn(), on);
        EXPECT_EQ(options.FolderRunsSendAcknowledgement(), !on);
    }
}
