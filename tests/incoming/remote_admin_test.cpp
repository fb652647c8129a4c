/*
 * Checks commands that administrators send by mail: who may give them, how the password is tested,
 * what they do to the list and how they are answered. The fixture makes three groups and a set of
 * permitted addresses, then passes single command lines to the command processing as if a
 * retrieved message had held them. A test reads the outcome from the list's own tables, from the
 * queued reply and from the history, where 1006 marks a command carried out and -117 one that was
 * refused or failed. Some tests call the rights and address-list functions directly.
 */
#include "foundation/debug_logger.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/email_commands.h"
#include "incoming/remote_admin.h"
#include "members/group_names.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_exchange_host.h"
#include "tests/support/test_member_host.h"
#include "tests/support/test_retrieval_host.h"

#include <QFile>

namespace {

class RemoteAdminTest : public RequestTest {
protected:
    RemoteAdminTest()
    {
        Provide<EmailCommandServices, ListCommandServices>(TestRetrievalHost::Use());
        // Some commands import their addresses.
        TestExchangeHost::Use();
        // The history names the remote command of its rows by the command's keyword.
        TestMemberHost::Use().CommandName = [](int command) { return RemoteAdminCommandToName(command); };
        sales = NewGroup("Sales");
        support = NewGroup("Support");
        admins = NewGroup("Admins");
        settings.AllowRemoteAdminCommands = true;
        settings.RemoteAdminCommandsPassword = "Secret";
        // An entry without a suffix covers all groups, one with "~" and a group id just that
        // group. So boss is an administrator of everything, any corp.test address of Sales and lee
        // of Support. The groups must be made first, because their ids go into the entries.
        settings.AuthorizedAddresses = {"boss@home.test", QString("*@corp.test~%1").arg(sales),
                                        QString("lee@far.test~%1").arg(support)};
        EXPECT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("ann@example.org"), .Group = "Sales"}));
        // Ann's subscription is setup, not a result. The tests compare the whole history and the
        // queue, so what it left there must be gone first.
        StartAfresh();
    }

    /// A line of a retrieved message from the sender; whether it was a command and handled.
    bool Mail(const QString& line, const QString& sender, const QStringList& body = {},
              CommandMessageSource details = {})
    {
        bool handled = false;
        const bool isCommand = ProcessCommandLineEx({.Line = line,
                                                     .Sender = TextToSmtpAddress(sender),
                                                     .MessageSender = TextToSmtpAddress(sender),
                                                     .BodyLines = body,
                                                     .MessageDetails = std::move(details)},
                                                    handled);
        // True does not mean that the command succeeded. A refused or failed command has been
        // dealt with too, as a wrong password shows; false is expected where the line is no
        // command at all.
        return isCommand && handled;
    }

    bool IsLocked(const QString& group)
    {
        return Count("SELECT Locked FROM qvn_grps WHERE \"Group\" = ?", {group}) != 0;
    }
    QString HistoryDetail(int code)
    {
        return dm.DBQV.QueryValue("SELECT Detail FROM qvn_hist WHERE HistoryCode = ? ORDER BY \"Index\" DESC", {code})
            .AsString();
    }

    /// The subject and the body of the last reply queued.
    QString LastReply()
    {
        // The queue can also hold forwarded messages and acknowledgements to members, so replies
        // are picked out by the words in their subject, and the highest index is the latest.
        return dm.DBQV
            .QueryValue("SELECT Subject || '|' || Body FROM qvn_task WHERE instr(Subject, 'Quorvane Processing') > 0 "
                        "ORDER BY \"Index\" DESC LIMIT 1")
            .AsString();
    }

    // Initialised before the constructor's body runs, although it is declared after it, so the
    // constructor can already fill the settings through it.
    TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
    int sales = -1;
    int support = -1;
    int admins = -1;
};

TEST_F(RemoteAdminTest, KeywordsAreFoundInAnyCase)
{
    EXPECT_EQ(RemoteAdminCommandFromName("lockgroup"), 6);
    EXPECT_EQ(RemoteAdminCommandFromName("ProcessRead"), 22);
    // A keyword must match as a whole: "LockGroups" is not cut down to "LockGroup". The answer 0
    // stands for no command, and a number without a command gives an empty name.
    EXPECT_EQ(RemoteAdminCommandFromName("LockGroups"), 0);
    EXPECT_EQ(RemoteAdminCommandToName(12), "SendToGroup");
    EXPECT_EQ(RemoteAdminCommandToName(23), "");
}

TEST_F(RemoteAdminTest, RightsFollowTheEntriesAndTheAdminGroup)
{
    // The groups are a comma-separated list, and rights are needed for each group in it. An empty
    // list and the text "All Groups" both ask for all groups. Empty names between commas are
    // skipped, so "Sales," is just Sales, but ",," is left with no name and must not pass as a
    // request that needs no rights.
    const struct {
        const char* address;
        const char* groups;
        bool admin;
    } cases[] = {
        {"Boss <boss@home.test>", "", true},
        {"boss@home.test", "Sales,Support", true},
        {"x@corp.test", "Sales", true},
        {"x@corp.test", "sales", true},
        {"x@corp.test", "Support", false},
        {"x@corp.test", "", false},
        {"x@corp.test", "All Groups", false},
        {"x@corp.test", "Sales,Support", false},
        {"x@corp.test", "Sales,", true},
        // A list that names no group asks for an administrator of every group.
        {"x@corp.test", ",,", false},
        {"boss@home.test", ",,", true},
        {"lee@far.test", "Support", true},
        {"lee@far.test", "Sales", false},
        {"", "", false},
        {"nobody@else.test", "Sales", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAdminForGroup(c.address, c.groups), c.admin) << c.address << " " << c.groups;
    EXPECT_TRUE(IsRemoteAdminAddress("lee@far.test"));
    EXPECT_FALSE(IsRemoteAdminAddress("nobody@else.test"));

    // Matches any address but for Support alone, so a wildcard does not widen the rights to the
    // other groups.
    settings.AuthorizedAddresses << QString("*@*~%1").arg(support);
    EXPECT_TRUE(IsAdminForGroup("nobody@else.test", "Support"));
    EXPECT_FALSE(IsAdminForAllGroups("nobody@else.test"));

    // Naming the group gives nobody rights; membership does, and it then counts for all groups.
    // The address is therefore tested before and after it joins.
    settings.RemoteAdminCommandsAdminGroup = "Admins";
    EXPECT_FALSE(IsAdminForAllGroups("cy@example.org"));
    ASSERT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("cy@example.org"), .Group = "Admins"}));
    EXPECT_TRUE(IsAdminForAllGroups("cy@example.org"));

    settings.AuthorizedAddresses << "*@*";
    EXPECT_TRUE(IsAdminForAllGroups("anyone@anywhere.test"));
}

TEST_F(RemoteAdminTest, NothingIsACommandWhileRemoteAdministrationIsOff)
{
    settings.AllowRemoteAdminCommands = false;
    EXPECT_FALSE(Mail("LockGroup Sales PW:Secret", "boss@home.test"));
    EXPECT_FALSE(PerformRemoteAdminCommand(
        TestRetrievalHost::Use(), {.Code = 6, .Argument = "Sales", .Sender = MakeSmtpAddress("boss@home.test")}));
    EXPECT_FALSE(IsLocked("Sales"));
    EXPECT_TRUE(HistoryCodes().isEmpty());
}

TEST_F(RemoteAdminTest, ThePasswordMustBeExact)
{
    // "secret" differs from "Secret" only in case. Mail() still gives true, because the refusal
    // itself is an answer to the command.
    EXPECT_TRUE(Mail("LockGroup Sales PW:secret", "boss@home.test"));
    EXPECT_FALSE(IsLocked("Sales"));
    EXPECT_EQ(HistoryCodes(), QList<int>{-117});
    EXPECT_TRUE(Mail("LockGroup Sales", "boss@home.test"));
    EXPECT_FALSE(IsLocked("Sales"));

    EXPECT_TRUE(Mail("LockGroup Sales PW:Secret", "boss@home.test"));
    EXPECT_TRUE(IsLocked("Sales"));
    EXPECT_EQ(HistoryCodes().last(), 1006);
}

TEST_F(RemoteAdminTest, AMistypedPasswordNeverReachesTheDebugLog)
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    EXPECT_TRUE(Mail("LockGroup Sales PW:Sekret99", "boss@home.test"));
    logger.SetEnabled(false);
    QFile file(logger.LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Shows first that the refusal was logged at all; on an empty log the next check would prove
    // nothing.
    EXPECT_TRUE(log.contains("ERROR: ******** is not the correct password")) << log.toStdString();
    EXPECT_FALSE(log.contains("Sekret99")) << log.toStdString();
}

TEST_F(RemoteAdminTest, EachOutcomeHasItsOwnReply)
{
    // The cases share one list and run in this order, so their effects add up: "LockGroup Sales"
    // is refused twice before it succeeds, and the unlock that follows undoes it.
    const struct {
        const char* line;
        const char* sender;
        const char* subject;
        const char* reply;
    } cases[] = {
        {"LockGroup Sales PW:Wrong", "boss@home.test", "ERROR: LockGroup Sales",
         "ERROR: Wrong is not the correct password for Remote Admin Commands "},
        {"LockGroup Sales", "boss@home.test", "ERROR: LockGroup Sales",
         "ERROR: Remote Admin Commands require a password to be specified in the format, Password:MyPassword (where "
         "MyPassword is the password specified by the administrator)"},
        {"LockGroup Support PW:Secret", "x@corp.test", "ERROR: LockGroup Support",
         "ERROR: x@corp.test is not an address that is permitted to send Remote Admin Commands for the group, "
         "Support"},
        {"UnsubscribeList PW:Secret", "x@corp.test", "ERROR: UnsubscribeList",
         "ERROR: x@corp.test is not an address that is permitted to send Remote Admin Commands for All Groups"},
        {"CreateGroup North PW:Secret", "x@corp.test", "ERROR: CreateGroup North",
         "ERROR: x@corp.test is not an address that is permitted to create groups using Remote Admin Commands"},
        {"BounceList PW:Secret", "nobody@else.test", "ERROR: BounceList",
         "ERROR: nobody@else.test is not an address that is permitted to send Remote Admin Commands"},
        {"LockGroup Nowhere PW:Secret", "boss@home.test", "ERROR: LockGroup Nowhere",
         "ERROR: \"Nowhere\" is not a group of this mailing list"},
        {"SubscribeList Sales PW:Secret", "boss@home.test", "ERROR: SubscribeList Sales",
         "ERROR: You have not specified any addresses to process in the message body"},
        {"EnableMemberCanSend PW:Secret", "boss@home.test", "ERROR: EnableMemberCanSend",
         "ERROR: This command requires you to specify an email address (e.g. EnableMemberCanSend "
         "someone@example.com)"},
        {"DeleteMessagesOfMember nobody@else.test PW:Secret", "boss@home.test", "ERROR: DeleteMessagesOfMember",
         "ERROR: The command could not be processed. The member could not be found"},
        {"SetMemberField ann@example.org City PW:Secret", "boss@home.test", "ERROR: SetMemberField City",
         "ERROR: The command could not be processed. This command needs to be in the format: SetMemberField "
         "EMAIL_ADDRESS FIELD=NEW_VALUE"},
        {"LockGroup Sales PW:Secret", "boss@home.test", "Success: LockGroup Sales", "Success: Locked the group, Sales"},
        {"UnlockGroup Sales,Support PW:Secret", "boss@home.test", "Success: UnlockGroup Sales,Support",
         "Success: Unlocked the groups, Sales,Support"},
        {"EnableMemberCanSend ann@example.org PW:Secret", "boss@home.test",
         "Success: EnableMemberCanSend ann@example.org",
         "Success: Enabled sending rights for the member, ann@example.org"},
        {"AddGroupAdmin Sales new@corp2.test PW:Secret", "boss@home.test",
         "Success: AddGroupAdmin Sales new@corp2.test",
         "Success: Added new@corp2.test as a permitted Admin address for the group, Sales"},
        {"RemoveGroupAdmin gone@corp2.test PW:Secret", "boss@home.test", "ERROR: RemoveGroupAdmin gone@corp2.test",
         "ERROR: gone@corp2.test was not found in the list of Remote Admin addresses"},
        {"ProcessResponse ann@example.org PW:Secret", "boss@home.test", "Success: ProcessResponse",
         "Success: Response recorded for member, ann@example.org"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Mail(c.line, c.sender)) << c.line;
        const QString subject = QString("Quorvane Processing ") + c.subject;
        // The body repeats the command as the subject gives it: section(": ", 1) drops the word
        // before the first colon, so "ERROR: LockGroup Sales" gives "LockGroup Sales". The
        // password is not in it, although the line may have had one.
        const QString body = QString("Processed remote admin command: \"%1\"\r\n\r\n%2")
                                 .arg(subject.section(": ", 1), QString::fromUtf8(c.reply));
        EXPECT_EQ(LastReply(), subject + "|" + body) << c.line;
    }
}

TEST_F(RemoteAdminTest, TheReplyGoesToTheSenderWithTheCopyAddress)
{
    settings.RemoteAdminCommandsCcAddress = "owner@home.test";
    EXPECT_TRUE(Mail("GetQVNStatus PW:Secret", "Boss <boss@home.test>"));
    EXPECT_TRUE(LastReply().contains("\r\n\r\nQUORVANE STATUS:\r\n\r\nActive Database: ")) << LastReply();
    EXPECT_EQ(
        dm.DBQV.QueryValue("SELECT SendCustomToRecip || '|' || SendCustomCCRecip || '|' || MessageType FROM qvn_task")
            .AsString(),
        "Boss <boss@home.test>|owner@home.test|3");
    EXPECT_TRUE(dm.DBQV.QueryValue("SELECT TaskName FROM qvn_task")
                    .AsString()
                    .startsWith("Remote Admin Command acknowledgement to boss@"));
}

TEST_F(RemoteAdminTest, GroupCommandsNeedRightsForEveryGroup)
{
    EXPECT_TRUE(Mail("LockGroup Sales PW:Secret", "x@corp.test"));
    EXPECT_TRUE(IsLocked("Sales"));
    EXPECT_TRUE(Mail("LockGroup Support PW:Secret", "x@corp.test"));
    EXPECT_FALSE(IsLocked("Support"));

    // Rights for Sales are not enough to create a group. The id of -1 shows that North was not
    // made before the refusal.
    EXPECT_TRUE(Mail("CreateGroup North,South PW:Secret", "x@corp.test"));
    EXPECT_EQ(GetGroupIDByName("North"), -1);
    EXPECT_TRUE(Mail("CreateGroup North,South PW:Secret", "boss@home.test"));
    EXPECT_GE(GetGroupIDByName("North"), 0);
    EXPECT_GE(GetGroupIDByName("South"), 0);
}

TEST_F(RemoteAdminTest, MemberCommandsReachEveryGroupAndNeedAnAdministratorOfAll)
{
    // The administrator of one group cannot get round that by naming the group in the field text.
    EXPECT_TRUE(Mail("SetMemberField ann@example.org Sales=1 PW:Secret", "x@corp.test"));
    EXPECT_TRUE(Mail("DeleteMessagesOfMember ann@example.org Sales PW:Secret", "x@corp.test"));
    EXPECT_EQ(HistoryCodes(), (QList<int>{-117, -117}));

    // The field name ends at the "=" and not at a blank, so "First Name" is a valid name and "Ann
    // Lee" a whole value.
    EXPECT_TRUE(Mail("SetMemberField ann@example.org First Name=Ann Lee PW:Secret", "boss@home.test"));
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT FirstName FROM qvn_main WHERE Email = 'ann@example.org'").AsString(),
              "Ann Lee");
    EXPECT_EQ(HistoryCodes().last(), 1006);

    EXPECT_TRUE(Mail("SetMemberField ann@example.org Shoe Size=44 PW:Secret", "boss@home.test"));
    EXPECT_EQ(HistoryCodes().last(), -117);
}

TEST_F(RemoteAdminTest, TheAdministratorListChangesByCommand)
{
    EXPECT_TRUE(Mail("AddGroupAdmin Sales new@corp2.test PW:Secret", "x@corp.test"));
    EXPECT_TRUE(settings.AuthorizedAddresses.contains(QString("new@corp2.test~%1").arg(sales)));
    EXPECT_TRUE(IsAdminForGroup("new@corp2.test", "Sales"));
    // The list is also written to its file during the command, so the change outlasts the program.
    QFile file(GetSettingsFolder() + TRemoteAdminCommands::kAddressesFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("new@corp2.test~"));
    file.close();

    // One group's administrator may not make administrators of all groups.
    EXPECT_TRUE(Mail("AddGroupAdmin new2@corp2.test PW:Secret", "x@corp.test"));
    EXPECT_FALSE(IsRemoteAdminAddress("new2@corp2.test"));

    EXPECT_TRUE(Mail("RemoveGroupAdmin Sales new@corp2.test PW:Secret", "x@corp.test"));
    EXPECT_FALSE(IsAdminForGroup("new@corp2.test", "Sales"));

    QString reply;
    EXPECT_FALSE(RemoveGroupAdmin("gone@corp2.test", "", reply));
    EXPECT_EQ(reply, "ERROR: gone@corp2.test was not found in the list of Remote Admin addresses");
    // Each group is looked at and each problem adds its own line, so one unknown name does not
    // hide what happened to Sales.
    EXPECT_FALSE(RemoveGroupAdmin("gone@corp2.test", "Sales,Nowhere", reply));
    EXPECT_EQ(reply, "ERROR: gone@corp2.test was not found in the list of Remote Admin addresses for the group, "
                     "Sales\r\nERROR: Unknown Group: Nowhere");
}

TEST_F(RemoteAdminTest, AddingAnAdministratorChecksEveryGroupFirst)
{
    QStringList list{"a@x.test", "b@x.test"};
    // One unknown name is enough to add nothing, not even the entry for Sales, so the list still
    // has two entries.
    EXPECT_FALSE(AddRemoteAdminAddress(list, "c@x.test", "Sales,Nowhere", -1));
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(AddRemoteAdminAddress(list, "C <c@x.test>", "Sales,Support", 0));
    EXPECT_EQ(list, (QStringList{QString("c@x.test~%1").arg(sales), "b@x.test", QString("c@x.test~%1").arg(support)}));
    // "ALL" gives an entry without a group suffix, which means all groups.
    EXPECT_TRUE(AddRemoteAdminAddress(list, "d@x.test", "ALL", -1));
    EXPECT_EQ(list.last(), "d@x.test");
}

TEST_F(RemoteAdminTest, ScriptsSkipPasswordRightsHistoryAndReply)
{
    // FromScript lifts the usual checks: the switch is off, no password is given and the sender
    // has no rights, yet the group is locked.
    settings.AllowRemoteAdminCommands = false;
    EXPECT_TRUE(PerformRemoteAdminCommand(
        TestRetrievalHost::Use(),
        {.FromScript = true, .Code = 6, .Argument = "Support", .Sender = MakeSmtpAddress("nobody@else.test")}));
    EXPECT_TRUE(IsLocked("Support"));

    // Commands that need a message body of their own, or would run a script, fail in a script.
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    // The codes are SubscribeList, BounceList and ProcessScript, as the log lines show. The call
    // still gives true, because the command was recognised and dealt with; the failure appears in
    // the log, as a script gets neither history nor reply.
    for (const int code : {2, 4, 20})
        EXPECT_TRUE(PerformRemoteAdminCommand(TestRetrievalHost::Use(),
                                              {.FromScript = true, .Code = code, .Argument = "Sales"}));
    logger.SetEnabled(false);
    QFile file(logger.LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains("SubscribeList Sales: ERROR: Unsupported command in VtScript!"));
    EXPECT_TRUE(log.contains("BounceList Sales: ERROR: Unsupported command in VtScript!"));
    EXPECT_TRUE(log.contains("ProcessScript Sales: ERROR: Aargh, Inception!"));

    EXPECT_TRUE(HistoryCodes().isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_task"), 0);
}

TEST_F(RemoteAdminTest, SendToGroupForwardsTheMessageWithoutThePassword)
{
    // The details come as a function that returns them, so the outer lambda keeps the subject for
    // the inner one to use when it is called. The password stands in the body and the HTML body as
    // well as in the subject, so each of them has to be cleared of it.
    const auto message = [](const QString& subject) {
        return [subject] {
            return CommandMessageDetails{.Subject = subject,
                                         .Body = "Dear all,\r\nSendToGroup Sales PW:Secret\r\nsee you",
                                         .HtmlBody = "<p>PW:Secret</p><p>see you</p>",
                                         .Sender = MakeSmtpAddress("x@corp.test")};
        };
    };
    const QString forwarded = "FROM qvn_task WHERE instr(Subject, 'Quorvane Processing') = 0";
    // With the group and the password taken away no subject is left, so nothing is sent.
    EXPECT_TRUE(Mail("SendToGroup Sales PW:Secret", "x@corp.test", {}, message("SendToGroup Sales PW:Secret")));
    EXPECT_EQ(Count("SELECT COUNT(*) " + forwarded), 0);
    EXPECT_EQ(HistoryDetail(-117),
              "Sales~This command requires you to specify a group (e.g. SendToGroup Group_Name Subject of Message)");

    EXPECT_TRUE(Mail("SendToGroup Sales Weekly news PW:Secret", "x@corp.test", {},
                     message("SendToGroup Sales Weekly news PW:Secret")));
    EXPECT_EQ(HistoryCodes().last(), 1006);
    const QString task =
        dm.DBQV.QueryValue("SELECT Subject || '|' || Body || '|' || PlainTextBody " + forwarded).AsString();
    // The command, the group and the password are cut from the subject, so "SendToGroup Sales
    // Weekly news PW:Secret" is sent as "Weekly news".
    EXPECT_TRUE(task.startsWith("Weekly news|")) << task;
    EXPECT_TRUE(task.contains("see you")) << task;
    EXPECT_FALSE(task.contains("Secret")) << task;

    // A caller that hands over one body gives the HTML text there.
    dm.DBQV.Execute("DELETE FROM qvn_task");
    EXPECT_TRUE(Mail("RelayToGroup Sales Offers PW:Secret", "x@corp.test", {}, [] {
        return CommandMessageDetails{.Subject = "RelayToGroup Sales Offers PW:Secret",
                                     .Body = "<html><body><p>RelayToGroup Sales Offers PW:Secret</p></body></html>",
                                     .Sender = MakeSmtpAddress("x@corp.test")};
    }));
    // In this HTML text only the password word goes; the command stays, with the blank that stood
    // before the password.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT Subject || '|' || Body || '|' || HTMLFormat " + forwarded).AsString(),
              "Offers|<html><body><p>RelayToGroup Sales Offers </p></body></html>|1");
}

TEST_F(RemoteAdminTest, TheExportIsItsOwnAnswer)
{
    QStringList exports;
    TestRetrievalHost::Use().MailingList = [&](const QString& recipient, const QString& group) {
        exports << recipient + " " + group;
        return true;
    };
    EXPECT_TRUE(Mail("ExportMailingList Sales PW:Secret", "Ex <x@corp.test>"));
    EXPECT_EQ(exports, QStringList{"Ex <x@corp.test> Sales"});
    EXPECT_EQ(HistoryCodes(), QList<int>{1006});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_task"), 0);

    // Every group's list is only for an administrator of all groups.
    EXPECT_TRUE(Mail("ExportMailingList PW:Secret", "x@corp.test"));
    EXPECT_EQ(exports.size(), 1);
}

TEST_F(RemoteAdminTest, ListCommandsRunTheBodyThroughTheImport)
{
    // SILENT keeps back the acknowledgements to the new members but not the reply to the
    // administrator. The third body line is the command itself, as it would stand in a whole
    // message body; it is no address, so two are counted, and the reply shows it without the
    // password.
    EXPECT_TRUE(Mail("SubscribeList Sales PW:Secret SILENT", "x@corp.test",
                     {"bob@example.org", "Cy <cy@example.org>", "SubscribeList Sales PW:Secret SILENT"}));
    EXPECT_EQ(Memberships("bob@example.org", sales), 1);
    EXPECT_EQ(Memberships("cy@example.org", sales), 1);
    EXPECT_TRUE(Acknowledgements().isEmpty());
    const QString reply = LastReply();
    EXPECT_TRUE(reply.contains("\r\n\r\nSuccess: 2 addresses were subscribed\r\nAddresses:\r\nbob@example.org\r\nCy "
                               "<cy@example.org>\r\nSubscribeList Sales SILENT"))
        << reply;
    EXPECT_FALSE(reply.contains("Secret"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE InsertionInfo LIKE '%~112~%'"), 2);

    EXPECT_TRUE(Mail("UnsubscribeList Sales PW:Secret", "x@corp.test", {"bob@example.org"}));
    EXPECT_EQ(Memberships("bob@example.org", sales), 0);
    EXPECT_TRUE(LastReply().contains("Success: 1 address was unsubscribed\r\nAddresses:\r\nbob@example.org"));
}

TEST_F(RemoteAdminTest, AScriptRunsItsLinesWithoutTheirOwnChecks)
{
    // The script's lines are the administrator's own: they need no password and no rights of their own.
    EXPECT_TRUE(
        Mail("ProcessScript PW:Secret", "boss@home.test",
             {"Subscribe Support dan@example.org", "LockGroup Support", "ProcessScript", "SubscribeList Sales"}));
    EXPECT_TRUE(IsLocked("Support"));
    EXPECT_EQ(Memberships("dan@example.org", support), 1);
    // Counts the lines gone through, not the successes: ProcessScript and SubscribeList cannot run
    // inside a script, yet the answer is 4.
    EXPECT_TRUE(LastReply().contains("Success: 4 command lines were processed\r\nScript:\r\nSubscribe Support"))
        << LastReply();
    // The script counts as one command in the history; its lines leave no rows with this code.
    EXPECT_EQ(HistoryCodes().count(1006), 1);
    EXPECT_TRUE(settings.AllowRemoteAdminCommands);
}

TEST_F(RemoteAdminTest, ThePasswordWordIsTakenOut)
{
    // The word goes together with the blank after it, while a blank before it stays. So the first
    // text keeps a blank at its end and the third keeps one between its words. Both "PW:" and
    // "password:" are known.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Weekly news PW:Secret", "Weekly news "},
        {"password:Secret Weekly news", "Weekly news"},
        {"Weekly PW:Secret news", "Weekly news"},
        {"Weekly news", "Weekly news"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemovePasswordWord(c.text), c.expected) << c.text;
}

}  // namespace
