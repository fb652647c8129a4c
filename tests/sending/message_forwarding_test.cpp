/*
 * Follows a post to a group until it is a row in the send task table, and checks its subject tag,
 * sender, header and footer, attachments and task type. ForwardMessageToGroup turns a request into
 * a new task, and ForwardMessageFileToGroup does so for a file whose name carries the group in
 * brackets. The tests read the result through LastTask. The forwarding options are a shared
 * instance that the fixture fills, whereas the last test loads and saves copies of its own.
 */
#include "compose/message_files.h"
#include "database/tables/member_table.h"
#include "database/tables/send_task_table.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "sending/member_sending_options.h"
#include "sending/message_forwarding.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "tests/support/list_test.h"

#include <QDir>

namespace {

class ForwardingTest : public ListTest {
protected:
    TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    Table& tasks = dm.tblSendTasks;

    ForwardingTest()
    {
        // This is the list's own address. It is the sender for option "D", and a post that comes
        // from it counts as the administrator's.
        Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("office@list.example.org", "List Office");
        options.HeaderPlain = {"*** Member's Message ****", "Sender: %FullName% <%Email%>"};
        options.FooterPlain = {"-- sent to %Group%"};
    }

    int TaskCount() { return static_cast<int>(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_task").AsInteger()); }

    /// The newest task, made current.
    Table& LastTask()
    {
        // Returns the shared table, not a copy of the row: a later call moves the cursor under
        // references taken earlier.
        tasks.Last();
        return tasks;
    }

    // Copies the two sender options as they stand now, so a test that changes them must do so
    // before calling this. The attachment is only a path, for which no file is created.
    ForwardRequest MemberPost(const QString& body)
    {
        return {.Group = "News",
                .Message = MakePlainVtMessage("Meeting", body),
                .Attachments = {Path("post/minutes.pdf")},
                .SenderNameOption = options.ForwardedMessageSenderNameOption,
                .SenderEmailOption = options.ForwardedMessageSenderEmailOption,
                .MemberPost = true,
                .IncomingSender = MakeSmtpAddress("ann@example.org", "Ann Lee"),
                .DeleteAttachments = true};
    }
};

}  // namespace

TEST(ForwardedSubject, TheGroupTagIsAddedRemovedOrLeftAlone)
{
    // Mode 0 sets the tag, 1 leaves the subject alone and 2 removes the tag. Mode 0 first takes
    // out an existing tag in any case and keeps the blank behind it, so "[news] Meeting" becomes "
    // Meeting" and then "[News]  Meeting" with two blanks. Tags for several groups match with or
    // without a blank after the comma. For all groups an "[All]" tag is dropped and none is added.
    const struct {
        const char* subject;
        const char* group;
        int mode;
        const char* expected;
    } cases[] = {
        {"Meeting", "News", 0, "[News] Meeting"},
        {"[News] Meeting", "News", 0, "[News]  Meeting"},
        {"[news] Meeting", "News", 0, "[News]  Meeting"},
        {"[News] Meeting", "News", 1, "[News] Meeting"},
        {"[News] Meeting", "News", 2, " Meeting"},
        {"[A,B] x [A, B]", "A,B", 2, " x "},
        {"x", "A,B", 0, "[A, B] x"},
        {"[All] Hello", "", 0, " Hello"},
        {"Hello", "All Groups", 0, "Hello"},
    };
    for (const auto& [subject, group, mode, expected] : cases)
        EXPECT_EQ(ForwardMessageToGroupSubject(subject, group, mode), expected) << subject << " / " << group;
}

TEST_F(ForwardingTest, TheSenderOptionsGiveTheAddressAndTheName)
{
    const TSmtpAddress ann = MakeSmtpAddress("ann@example.org", "Ann Lee");
    // The letters "D" and "S" work in either case and pick the list's or the poster's address.
    // Anything else is a template in which blanks of the group name become underscores and an
    // empty group becomes All_Groups. A result without "@", such as "Sales_Team-list", falls back
    // to the list's address.
    const struct {
        const char* option;
        const char* group;
        const char* expected;
    } addresses[] = {
        {"d", "News", "office@list.example.org"},
        {"S", "News", "ann@example.org"},
        {"%group%-list@lists.example.org", "Sales Team", "Sales_Team-list@lists.example.org"},
        {"%Group%-list", "Sales Team", "office@list.example.org"},
        {"%Group%@lists.example.org", "", "All_Groups@lists.example.org"},
        {"editor@example.net", "News", "editor@example.net"},
    };
    for (const auto& [option, group, expected] : addresses)
        EXPECT_EQ(EmailForForwardedMessage(option, ann.Address, group), expected) << option;

    // The group "news" comes out as "News". With no group, %Group% reads "Mailing List" here,
    // where the address template above gives All_Groups. %FirstName% and %LastName% are taken from
    // the poster's full name.
    const struct {
        const char* option;
        const char* group;
        const char* expected;
    } names[] = {
        {"G", "news", "News Mailing List"},
        {"", "", "Mailing List"},
        {"g", "All Groups", "Mailing List"},
        {"D", "News", "List Office"},
        {"s", "News", "Ann Lee"},
        {"%FirstName% of %GROUP% (%LastName%)", "News", "Ann of News (Lee)"},
        {"%FullName% via %Group%", "", "Ann Lee via Mailing List"},
    };
    for (const auto& [option, group, expected] : names)
        EXPECT_EQ(NameForForwardedMessage(option, ann, group), expected) << option;

    // Without a name of its own the poster is named by the member record, else "Member".
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "bob@example.org");
    dm.tblMain.Set(Member::FullName, "Bob Stone");
    dm.tblMain.Post();
    EXPECT_EQ(NameForForwardedMessage("From %FullName%", MakeSmtpAddress("bob@example.org"), "News"), "From Bob Stone");
    EXPECT_EQ(NameForForwardedMessage("From %FullName%", MakeSmtpAddress("eve@example.org"), "News"), "From Member");
    // Address and name follow separate options, so the poster's address can go with the list's
    // name.
    EXPECT_EQ(GetForwardedMessageSender(ann, "News", "S", "G").GetDisplayText(),
              MakeSmtpAddress("ann@example.org", "News Mailing List").GetDisplayText());
}

TEST_F(ForwardingTest, AMembersPostBecomesATaskWithHeaderFooterAndTag)
{
    options.ForwardGroupInSubject = static_cast<int>(GroupInSubject::AddTag);
    options.ForwardAttachments = false;
    ASSERT_TRUE(ForwardMessageToGroup(MemberPost("See you at %FirstName%'s.")));

    Table& task = LastTask();
    EXPECT_EQ(task.Get(SendTask::TaskName), "member's message to News");
    EXPECT_EQ(task.Get(SendTask::MessageType), static_cast<int>(TaskMessageType::MemberMessage));
    EXPECT_EQ(task.Get(SendTask::Subject), "[News] Meeting");
    // The header and footer tokens are filled in while forwarding, but %FirstName% in the member's
    // own text stays as typed. A blank line separates the header from the text, and the footer
    // follows on the next line.
    EXPECT_EQ(task.Get(SendTask::Body), "*** Member's Message ****\r\nSender: Ann Lee <ann@example.org>\r\n\r\n"
                                        "See you at %FirstName%'s.\r\n-- sent to News");
    EXPECT_FALSE(task.Get(SendTask::IsPersonalized)) << "a member's own text is sent as written";
    // The request did carry an attachment; the option switched off above keeps it out of the task.
    EXPECT_EQ(task.Get(SendTask::Attachments), "");
    EXPECT_EQ(task.Get(SendTask::SendMethod), kForwardingRoleProfileID);
    EXPECT_EQ(task.Get(SendTask::RecipientTotal), -1);
    EXPECT_EQ(task.Get(SendTask::SendTableFile), MakeSendTableSpec("News", false));
    // With the sender options left alone, the mail goes out under the list's address and not the
    // member's.
    EXPECT_EQ(task.Get(SendTask::MessageSender),
              MakeSmtpAddress("office@list.example.org", "News Mailing List").GetDisplayText());
    EXPECT_EQ(task.Get(SendTask::Status), static_cast<int>(TaskStatus::New));
    EXPECT_TRUE(IsDueAtOnceOrLater(task.Get(SendTask::NextSend)));
}

TEST_F(ForwardingTest, AnHtmlPostGetsItsHeaderInsideTheBody)
{
    // Leaves the header as the only addition, so its place in the body can be checked by itself.
    options.AddMembersMessageFooter = false;
    options.HeaderHTML = {"<P>From %FullName%</P>"};
    ForwardRequest post = MemberPost({});
    post.Message = MakeVtMessage({.Subject = "Meeting", .Body = "<HTML><BODY>Hello</BODY></HTML>", .HTML = true});
    ASSERT_TRUE(ForwardMessageToGroup(post));
    const QString body = LastTask().Get(SendTask::Body);
    EXPECT_TRUE(body.startsWith("<HTML><BODY>")) << body;
    EXPECT_LT(body.indexOf("<P>From Ann Lee</P>"), body.indexOf("Hello")) << body;
    // A missing header would give -1 and still pass the comparison above; this check rules that
    // out.
    EXPECT_GT(body.indexOf("<P>From Ann Lee</P>"), 0) << body;
    EXPECT_EQ(LastTask().Get(SendTask::Attachments), Path("post/minutes.pdf"));
    // The wish to delete the attachments travels with the task, next to their paths.
    EXPECT_TRUE(LastTask().Get(SendTask::DeleteAttachments));
}

TEST_F(ForwardingTest, APostFromAnAdministratorOfTheGroupGoesOutAsTheAdministratorsMessage)
{
    ForwardRequest post = MemberPost("The agenda");
    ASSERT_TRUE(ForwardMessageToGroup(post));
    EXPECT_NE(LastTask().Get(SendTask::MessageType), static_cast<int>(TaskMessageType::ForwardedByAdministrator));
    // The same request goes out twice with only this flag changed, so the new task type and name
    // can come from nothing else.
    post.SenderAdministersGroup = true;
    ASSERT_TRUE(ForwardMessageToGroup(post));
    EXPECT_EQ(LastTask().Get(SendTask::MessageType), static_cast<int>(TaskMessageType::ForwardedByAdministrator));
    EXPECT_EQ(LastTask().Get(SendTask::TaskName), "Admin message to News");
}

TEST_F(ForwardingTest, APostFromTheListsOwnAddressIsPersonalizedButReadsNoFiles)
{
    const QString secret = WriteFile("private/passwords.txt", "hunter2");
    ForwardRequest forged = MemberPost("Dear %FirstName%, %Read_From_File:" + secret + "%");
    // The sender address alone makes this an administrator's message, since SenderAdministersGroup
    // stays unset. Such a post gets its fields filled in, so the token that reads a file has to be
    // left out of the field list.
    forged.IncomingSender = MakeSmtpAddress("office@list.example.org", "List Office");
    ASSERT_TRUE(ForwardMessageToGroup(forged));

    Table& task = LastTask();
    EXPECT_EQ(task.Get(SendTask::MessageType), static_cast<int>(TaskMessageType::ForwardedByAdministrator));
    EXPECT_EQ(task.Get(SendTask::TaskName), "Admin message to News");
    EXPECT_TRUE(task.Get(SendTask::IsPersonalized));
    const QString fields = task.Get(SendTask::PersonalizedFields);
    EXPECT_TRUE(fields.contains("%FirstName%", Qt::CaseInsensitive)) << fields;
    EXPECT_FALSE(fields.contains("Read_From_File", Qt::CaseInsensitive)) << fields;

    // The administrator's own message from the main window keeps every token.
    ASSERT_TRUE(ForwardMessageToGroup(
        {.Group = "News", .Message = MakePlainVtMessage("Notes", "%Read_From_File:" + secret + "%")}));
    // This request leaves MemberPost unset, and that is why the file token stays in the list.
    EXPECT_TRUE(LastTask().Get(SendTask::PersonalizedFields).contains("Read_From_File", Qt::CaseInsensitive));
}

TEST_F(ForwardingTest, AFileNamedForItsGroupIsSentAndItsAttachmentsStay)
{
    ASSERT_TRUE(ForwardMessageFileToGroup(WriteFile("outbox/Agenda [Board].txt", "1. Budget\n2. Other business")));
    Table& task = LastTask();
    // The subject of a text file is its name without the tag and the extension, and its content
    // becomes the body unchanged.
    EXPECT_EQ(task.Get(SendTask::Subject), "Agenda");
    EXPECT_EQ(task.Get(SendTask::Body), "1. Budget\n2. Other business");
    EXPECT_EQ(task.Get(SendTask::TaskName), "Admin message to Board");
    EXPECT_EQ(task.Get(SendTask::SendTableFile), MakeSendTableSpec("Board", false));

    const QString attachment = WriteFile("outbox/report.pdf", "%PDF");
    const QString file = Path("outbox/Report [News] March.qvn");
    ASSERT_TRUE(SaveQVNMessageFile(
        file, {.Message = MakePlainVtMessage("Monthly report", "Attached."), .Attachments = QStringList{attachment}}));
    ASSERT_TRUE(ForwardMessageFileToGroup(file));
    // A message file brings its own subject, so "Report" and "March" from the file name are not
    // used.
    EXPECT_EQ(LastTask().Get(SendTask::Subject), "Monthly report");
    EXPECT_EQ(LastTask().Get(SendTask::Attachments), attachment);
    EXPECT_FALSE(LastTask().Get(SendTask::DeleteAttachments)) << "the user's own files are never deleted";

    ASSERT_TRUE(ForwardMessageFileToGroup(WriteFile("outbox/Minutes [News] March.html", "<HTML>x</HTML>")));
    // Cutting the tag out of a file name leaves one blank, not two, and the .html extension marks
    // the task as HTML.
    EXPECT_EQ(LastTask().Get(SendTask::Subject), "Minutes March");
    EXPECT_TRUE(LastTask().Get(SendTask::HTMLFormat));

    const int before = TaskCount();
    // A name without a group, an empty file and a missing file are each refused, and the row count
    // below shows that none of them left a task.
    EXPECT_FALSE(ForwardMessageFileToGroup(WriteFile("outbox/No group.txt", "text")));
    EXPECT_FALSE(ForwardMessageFileToGroup(WriteFile("outbox/Empty [News].txt", "")));
    EXPECT_FALSE(ForwardMessageFileToGroup(Path("outbox/Missing [News].qvn")));
    EXPECT_EQ(TaskCount(), before);
}

TEST_F(ForwardingTest, TheOptionsKeepTheirKeysAndFiles)
{
    const QString folder = Path("settings/");
    ASSERT_TRUE(QDir().mkpath(folder));
    IniFile older(folder + "Settings.ini");
    // A file with the older key: "True" under ModerateMessages is read as moderation 2. The empty
    // address option is read as "D".
    older.WriteString("Settings", "ModerateMessages", "True");
    older.WriteString("Member_Sending", "ForwardedMessageSenderEmailOption", "");
    TMemberSendingOptions loaded;
    loaded.Load(older, folder);
    EXPECT_EQ(loaded.MemberSendingModeration, 2);
    EXPECT_EQ(loaded.ForwardedMessageSenderEmailOption, "D");
    EXPECT_EQ(loaded.HeaderPlain,
              (QStringList{"*** Member's Message ****", "Sender: %FullName% <%Email%>", "Date: %Date%"}));
    // The HTML form escapes the angle brackets around %Email% and puts <BR> before each line, the
    // first included. The plain form starts with a line break instead.
    EXPECT_EQ(loaded.GetHeader(true, true), "<BR>*** Member's Message ****<BR>Sender: %FullName% "
                                            "&lt;%Email%&gt;<BR>Date: %Date%");
    EXPECT_EQ(loaded.GetHeader(false, true).left(2), "\r\n");

    loaded.ForwardingRights = 4;
    loaded.PermittedMemberSendingGroup = "Editors";
    loaded.FooterHTML = {"<P>Unsubscribe at any time</P>"};
    loaded.AllowMemberSending = true;
    IniFile saved(folder + "Saved.ini");
    loaded.Save(saved, folder);
    // A fresh object reads the values back, so they must come from the saved file and folder and
    // not from memory.
    TMemberSendingOptions again;
    again.Load(saved, folder);
    EXPECT_EQ(again.ForwardingRights, 4);
    EXPECT_EQ(again.PermittedMemberSendingGroup, "Editors");
    // The value taken over from the older key survives the save.
    EXPECT_EQ(again.MemberSendingModeration, 2);
    EXPECT_EQ(again.GetFooter(true, true), "\r\n<BR><P>Unsubscribe at any time</P>");

    EXPECT_FALSE(again.CanSendWarningMessage());
    again.SendWarningMessage = true;
    WriteFile(GetUnforwardableMessageFile(), "[Message]");
    // The answer turns true once the option is on and the message file exists.
    EXPECT_TRUE(again.CanSendWarningMessage());
}
