#include "foundation/ini_file.h"
#include "foundation/scrambler.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "incoming/retrieval_run_checks.h"
#include "tests/support/program_test.h"

#include <QDir>

namespace {

class RetrievalAccountsTest : public ProgramTest {
protected:
    void UseEmailSoftware(EmailSoftwareKind kind) { Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(kind); }

    TRetrievalAccount Account(int storedType)
    {
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.AccountType = storedType;
        return account;
    }

    TRetrievalAccounts accounts;
};

}  // namespace

TEST_F(RetrievalAccountsTest, TheEmailSoftwareDecidesTheEffectiveMethod)
{
    using enum EmailSoftwareKind;
    const struct {
        EmailSoftwareKind software;
        int stored;
        int method;
        const char* description;
    } cases[] = {
        {Outlook, 3, 1, "Outlook Inbox"},
        {Outlook, 1, 1, "Outlook Inbox"},
        {Outlook, 2, 2, "Unspecified Pop Account"},
        {WindowsMail, 1, 3, "Windows Mail Inbox"},
        {OutlookExpress, 1, 3, "Outlook Express Inbox"},
        {Eudora, 1, 3, "Email Software Inbox"},
        {Other, 3, 3, "Email Software Inbox"},
        {None, 1, 1, "Outlook Inbox"},
        {NotChosen, 3, 3, "Email Software Inbox"},
        {Outlook, -1, -1, ""},
        {Other, 7, 7, ""},
    };
    for (const auto& [software, stored, method, description] : cases) {
        UseEmailSoftware(software);
        const TRetrievalAccount account = Account(stored);
        EXPECT_EQ(GetRetrievalMethod(account), method) << int(software) << " " << stored;
        EXPECT_EQ(GetRetrievalAccountDescription(account), description) << int(software) << " " << stored;
    }

    UseEmailSoftware(Outlook);
    TRetrievalAccount folder = Account(3);
    folder.OutlookFolder = ParseOutlookFolderString("OL:AB~11~Mailbox//Lists");
    EXPECT_EQ(GetRetrievalAccountDescription(folder), "Outlook Folder: Mailbox/Lists");
    EXPECT_FALSE(RetrievalMethodAvailable(GetRetrievalMethod(folder)));
    EXPECT_TRUE(RetrievalMethodAvailable(GetRetrievalMethod(Account(2))));

    // The desktop methods are offered once the store's root exists.
    Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
    EXPECT_FALSE(RetrievalMethodAvailable(GetRetrievalMethod(folder)));
    EXPECT_FALSE(RetrievalMethodAvailable(int(RetrievalMethod::EmailSoftware)));
    QDir().mkpath(Path("Mail"));
    EXPECT_TRUE(RetrievalMethodAvailable(GetRetrievalMethod(folder)));
    EXPECT_TRUE(RetrievalMethodAvailable(int(RetrievalMethod::EmailSoftware)));
}

TEST_F(RetrievalAccountsTest, ANameEqualToTheDescriptionFollowsTheSettings)
{
    TRetrievalAccount account = Account(2);
    account.Pop.Host = "pop.example.org";
    SetRetrievalAccountName(account, "Pop Account on pop.example.org");
    EXPECT_TRUE(account.Name.isEmpty());
    account.Pop.Host = "mail.example.org";
    EXPECT_EQ(GetRetrievalAccountName(account), "Pop Account on mail.example.org");
    SetRetrievalAccountName(account, "Lists");
    EXPECT_EQ(GetRetrievalAccountName(account), "Lists");
}

TEST_F(RetrievalAccountsTest, SavingKeepsForeignKeysAndDropsThePlainPassword)
{
    UseEmailSoftware(EmailSoftwareKind::Outlook);
    const QString file = WriteFile("Accounts.ini", "[Settings]\n"
                                                   "RetrievalAccountCount=2\n"
                                                   "SendingProfileCount=1\n"
                                                   "PopTimeOut=2\n"
                                                   "[Sending_Profile_1]\n"
                                                   "SmtpHost=smtp.example.org\n"
                                                   "[Retrieval_Account_1]\n"
                                                   "ID=501\n"
                                                   "AccountType=2\n"
                                                   "PopName=pop.example.org\n"
                                                   "PopPassword=se!cret\n"
                                                   "OutlookFolder=OL:~11~Old//Folder\n"
                                                   "[Retrieval_Account_2]\n"
                                                   "ID=502\n"
                                                   "Enabled=False\n"
                                                   "AccountType=3\n"
                                                   "PopHost=stale.example.org\n"
                                                   "[Retrieval_Account_3]\n"
                                                   "ID=503\n");
    ASSERT_TRUE(accounts.LoadFromFile(file));
    ASSERT_EQ(accounts.Count(), 2);
    const TRetrievalAccount pop = accounts.GetAccount(0);
    EXPECT_EQ(pop.Pop.Host, "pop.example.org");
    EXPECT_EQ(pop.Pop.Password, "se!cret");
    EXPECT_EQ(GetRetrievalAccountName(accounts.GetAccount(1)), "Outlook Inbox");
    EXPECT_TRUE(accounts.HasEnabledPopAccount());
    EXPECT_EQ(accounts.GetPopTimeOutMS(), 30000);
    EXPECT_NE(accounts.MemberSendingAccount.ID, 0);

    ASSERT_TRUE(accounts.SaveToFile(file));
    const IniFile saved(file);
    EXPECT_EQ(saved.ReadString("Sending_Profile_1", "SmtpHost"), "smtp.example.org");
    EXPECT_EQ(saved.ReadString("Settings", "SendingProfileCount"), "1");
    EXPECT_FALSE(saved.ValueExists("Retrieval_Account_1", "PopPassword"));
    EXPECT_EQ(UnscrambleText(saved.ReadString("Retrieval_Account_1", "PopPasswordX")), "se!cret");
    // Keys of the other method stay as they were, and so does a section beyond the count.
    EXPECT_EQ(saved.ReadString("Retrieval_Account_1", "OutlookFolder"), "OL:~11~Old//Folder");
    EXPECT_EQ(saved.ReadString("Retrieval_Account_2", "PopHost"), "stale.example.org");
    EXPECT_EQ(saved.ReadString("Retrieval_Account_3", "ID"), "503");
    // The effective method is what is written.
    EXPECT_EQ(saved.ReadString("Retrieval_Account_2", "AccountType"), "1");
    EXPECT_EQ(saved.ReadString("Retrieval_Account_2", "OutlookFolder"), "OL:~8~Inbox");
    EXPECT_EQ(saved.ReadString("Settings", "RetrievalAccountCount"), "2");

    TRetrievalAccounts again;
    ASSERT_TRUE(again.LoadFromFile(file));
    EXPECT_EQ(again.GetAccount(0).Pop.Password, "se!cret");
    EXPECT_EQ(again.MemberSendingAccount.ID, accounts.MemberSendingAccount.ID);
}

TEST_F(RetrievalAccountsTest, AFileWithoutACountIsNotLoaded)
{
    EXPECT_FALSE(accounts.LoadFromFile(Path("Accounts.ini")));
    EXPECT_FALSE(accounts.LoadFromFile(WriteFile("Old.ini", "[Settings]\nRetrievalAccountCount=x\n")));
    EXPECT_EQ(accounts.Count(), 0);
    EXPECT_EQ(accounts.GetSummaryText(), "None");
    // A count that no file could hold reads the sections there are.
    EXPECT_TRUE(accounts.LoadFromFile(WriteFile("Big.ini", "[Settings]\nRetrievalAccountCount=2000000000\n")));
    EXPECT_LE(accounts.Count(), 1);
}

TEST_F(RetrievalAccountsTest, AMemberSendingAccountRunsOnlyWhenItsSectionSaysSo)
{
    const QByteArray list = "[Settings]\nRetrievalAccountCount=1\n[Retrieval_Account_1]\nAccountType=2\nPopHost=h\n";
    ASSERT_TRUE(accounts.LoadFromFile(WriteFile("Accounts.ini", list)));
    EXPECT_FALSE(accounts.GetMemberSendingEnabled());
    ASSERT_TRUE(accounts.LoadFromFile(
        WriteFile("Accounts.ini", list + "[Member_Sending_Account]\nAccountType=2\nPopHost=posts\n")));
    EXPECT_TRUE(accounts.GetMemberSendingEnabled());
}

TEST_F(RetrievalAccountsTest, ConvertsTheSingleAccountOfOlderSettings)
{
    IniFile settings;
    settings.SetText("[Settings]\n"
                     "AfterMessageProcessing=1\n"
                     "RetrieveMethod=2\n"
                     "[Servers]\n"
                     "PopServerHost=pop.example.org\n"
                     "PopServerUsername=list\n"
                     "AlternatePopServerHost=posts.example.org\n"
                     "POPBadMessageAction=2\n"
                     "POPBadMessageForwardEmail=admin@example.org\n");
    accounts.LoadLegacySettings(settings);
    ASSERT_EQ(accounts.Count(), 1);
    const TRetrievalAccount main = accounts.GetAccount(0);
    EXPECT_EQ(main.AccountType, 2);
    EXPECT_EQ(main.Pop.Host, "pop.example.org");
    EXPECT_EQ(main.AfterProcessing, AfterProcessingAction::Delete);
    EXPECT_EQ(main.UnknownMessage, UnknownMessageAction::Forward);
    EXPECT_EQ(main.UnknownMessageForwardEmail, "admin@example.org");
    EXPECT_EQ(main.AfterProcessingForwardEmail, "admin@example.org");
    EXPECT_EQ(accounts.MemberSendingAccount.Pop.Host, "posts.example.org");
    EXPECT_TRUE(accounts.GetMemberSendingEnabled());
    EXPECT_EQ(accounts.AutoRespondersAccount.Pop.Host, "pop.example.org");

    settings.SetText("[Settings]\n"
                     "AfterMessageProcessing=2\n"
                     "RetrieveMethod=0\n"
                     "MailingListFolder=Inbox\n"
                     "MoveFolder=Mailbox\\Done\n"
                     "[Member_Sending]\n"
                     "MemberSendingFolder=inbox\n"
                     "DeleteUnforwardable=True\n");
    accounts.LoadLegacySettings(settings);
    ASSERT_EQ(accounts.Count(), 1);
    EXPECT_EQ(accounts.GetAccount(0).AfterProcessing, AfterProcessingAction::MoveToFolder);
    EXPECT_EQ(accounts.GetAccount(0).AfterProcessingFolder.Path, "Mailbox//Done");
    EXPECT_FALSE(accounts.GetMemberSendingEnabled());  // The same folder, ignoring case.
    EXPECT_EQ(accounts.MemberSendingAccount.UnknownMessage, UnknownMessageAction::ToProcessingErrors);

    TRetrievalAccounts untouched;
    settings.SetText("[Settings]\nRetrieveMethod=2\n");
    untouched.LoadLegacySettings(settings);
    EXPECT_EQ(untouched.Count(), 0);
}

TEST_F(RetrievalAccountsTest, LooksUpAccountsByID)
{
    TRetrievalAccount first = Account(2);
    first.ID = 7;
    first.Pop.Host = "a.example.org";
    TRetrievalAccount second = first;
    second.Pop.Host = "b.example.org";
    accounts.Add(first);
    accounts.Add(second);
    EXPECT_EQ(accounts.IndexOfID(7), 0);
    EXPECT_EQ(accounts.IndexOfID(0), -1);
    EXPECT_EQ(accounts.GetAccountInfo(7, true).Name, "Pop Account on a.example.org");
    second.Pop.Host = "c.example.org";
    ASSERT_TRUE(accounts.UpdateAccountByID(7, second));
    EXPECT_EQ(accounts.GetAccount(0).Pop.Host, "c.example.org");
    EXPECT_EQ(accounts.GetAccount(1).Pop.Host, "b.example.org");
    EXPECT_EQ(accounts.GetAccountInfo(7, true).Name, "Pop Account on c.example.org");
    EXPECT_EQ(accounts.GetSummaryText(), "2 mailing list accounts");

    TRetrievalAccount found;
    EXPECT_TRUE(accounts.FindAccountByID(accounts.AutoRespondersAccount.ID, found));
    EXPECT_FALSE(accounts.GetAccountInfo(accounts.AutoRespondersAccount.ID, false).Found);
    EXPECT_FALSE(accounts.FindAccountByID(12345, found));
    EXPECT_FALSE(accounts.UpdateAccountByID(12345, found));
}

TEST_F(RetrievalAccountsTest, ARunReportsAccountsItCannotUse)
{
    prompts.Expect("You have not specified a mailing list message retrieval account");
    EXPECT_FALSE(CheckRetrievalAccountsExist(accounts));

    UseEmailSoftware(EmailSoftwareKind::Outlook);
    prompts.Expect("reads the mail of Outlook or of the e-mail program");
    EXPECT_EQ(CheckAccountBeforeRun(Account(3)), AccountRunDecision::Skip);
    prompts.Expect("has no retrieval method");
    EXPECT_EQ(CheckAccountBeforeRun(Account(-1)), AccountRunDecision::Skip);

    TRetrievalAccount pop = Account(2);
    prompts.Expect("Continue processing remaining accounts?", Answer::No);
    EXPECT_EQ(CheckAccountBeforeRun(pop), AccountRunDecision::Stop);
    pop.Pop.Host = "pop.example.org";
    EXPECT_EQ(CheckAccountBeforeRun(pop), AccountRunDecision::Run);
}
