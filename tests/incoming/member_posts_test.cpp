/*
 * Checks how a mail from a member becomes a post to a group: whether it counts as a post, which
 * group it is meant for, and whether it is forwarded, refused or shown to the owner first. The
 * fixture sets up a group that takes posts, one that does not, a member with sending rights and a
 * stranger. Post() loads a message into the shared run; a test then changes the options, hands the
 * run to the function under test, and reads the outcome from the send tasks, the history and the
 * questions the scripted reviewer was asked.
 */
#include "compose/message_files.h"
#include "database/tables/history_table.h"
#include "database/tables/send_task_table.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/member_post_review.h"
#include "incoming/member_posts.h"
#include "incoming/retrieval_run.h"
#include "members/group_names.h"
#include "members/member_records.h"
#include "requests/subscribe.h"
#include "sending/member_sending_options.h"
#include "sending/sending_profiles.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_retrieval_host.h"

namespace {

/// The list owner's answers to the posts shown for approval.
struct ScriptedReviewer : MemberPostReviewer {
    QStringList Questions;
    bool Answer = true;
    QString EditedSubject;

    // Keeps the heading, so tests can check both the wording and that no question was asked at
    // all. The subject is changed in the review itself, which is how an owner's edit gets back to
    // the caller; an empty EditedSubject leaves it alone.
    bool Confirm(MemberPostReview& review) override
    {
        Questions.append(review.Heading);
        if (!EditedSubject.isEmpty())
            review.Subject = EditedSubject;
        return Answer;
    }
};

struct Task {
    QString Name, Subject;
    bool operator==(const Task&) const = default;
};

}  // namespace

class MemberPostTest : public RequestTest {
protected:
    // Members are initialised in the order they are declared, so the scripted reviewer is in place
    // before the run and the groups are made.
    TMemberSendingOptions& options = Instance<TMemberSendingOptions>();
    ScriptedReviewer& reviewer = Provide<MemberPostReviewer, ScriptedReviewer>();
    TRetrievalRun run{TestRetrievalHost::Use()};
    int news = NewGroup("News");
    int board = -1;
    const TSmtpAddress ann = MakeSmtpAddress("ann@example.org", "Ann Lee");
    const TSmtpAddress eve = MakeSmtpAddress("eve@example.org", "Eve");

    MemberPostTest()
    {
        // The group that refuses posts. It needs an option of its own, so it is created here and
        // not in its initialiser.
        board = CreateGroup({.Name = "Board", .UsersCanSendTo = false});
        Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("office@list.example.org", "List Office");
        options.AllowMemberSending = true;
        // Ann has to be subscribed first, because the sending right is a column of her row in the
        // member table.
        EXPECT_TRUE(ProcessSubscribe({.Address = ann, .Group = "News", .Source = RequestSource::Administrator}));
        EXPECT_TRUE(SetMemberSendRights(ann, true));
        // Tests compare the complete list of history codes, so the entries made by this setup have
        // to go.
        StartAfresh();

        run.ProcessMembersMessages = true;
        Post(ann, "[News] Meeting on Friday");
    }

    void Post(const TSmtpAddress& sender, const QString& subject, const QStringList& to = {"news@lists.example.org"})
    {
        // No classification takes place here, so both addresses it would have told apart are set
        // to the sender.
        run.Sender = sender;
        run.ProcessAddress = sender;
        run.Subject = subject;
        run.PlainBody = {"See you there.", "Ann"};
        run.HtmlBody.clear();
        run.IsHTML = false;
        run.ToRecipients = to;
        run.FirstToAddress = to.isEmpty() ? QString() : TextToSmtpAddress(to.first()).GetAddress();
    }

    // A notice needs both the switch and a message file to send. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void TurnOnNotices()
    {
        options.SendWarningMessage = true;
        ASSERT_TRUE(SaveQVNMessageFile(GetUnforwardableMessageFile(), "Your message was not forwarded", "%RESULT%",
                                       "%RESULT%", false));
    }

    QList<Task> Tasks()
    {
        QList<Task> tasks;
        Table& table = dm.tblSendTasks;
        // Rows are queued, and in one test deleted by SQL, without going through this table
        // object, so it is read again first.
        table.Refresh();
        for (table.First(); !table.Eof(); table.Next())
            tasks.append({table.Get(SendTask::TaskName), table.Get(SendTask::Subject)});
        return tasks;
    }

    // The ids come back as one text, such as "7,0". Skipping empty parts matters for an empty
    // history, which would otherwise yield a single 0 and look like an entry without a group.
    QList<qint64> HistoryDetailIds()
    {
        QList<qint64> ids;
        for (const QString& id : dm.DBQV.QueryValue("SELECT group_concat(DetailID, ',') FROM qvn_hist")
                                     .AsString()
                                     .split(',', Qt::SkipEmptyParts))
            ids << id.toLongLong();
        return ids;
    }
};

TEST_F(MemberPostTest, RecognisesAPostByTheChosenRule)
{
    // Rule 1 goes by a bracketed tag in the subject and ignores the recipient; a "]" ahead of the
    // tag spoils it, and so does a missing one. Rule 2 goes by the group's address in any case of
    // letters and ignores the tag. Rule 0 accepts everything.
    const struct {
        int determination;
        const char* subject;
        const char* to;
        bool isPost;
    } cases[] = {
        {1, "Re: [News] Meeting", "nobody@example.org", true},
        {1, "[News", "news@lists.example.org", false},
        {1, "] [News] Meeting", "news@lists.example.org", false},
        {1, "Meeting", "news@lists.example.org", false},
        {2, "Meeting", "News Team <NEWS@lists.example.org>", true},
        {2, "[News] Meeting", "sales@lists.example.org", false},
        {0, "anything", "", true},
    };
    for (const auto& [determination, subject, to, isPost] : cases) {
        options.MemberMessageDetermination = determination;
        Post(ann, subject, {to});
        EXPECT_EQ(IsMembersMessage(run), isPost) << determination << " " << subject << " " << to;
    }
    // The loop ended with rule 0, which accepts any message, so the refusal can only come from
    // this switch.
    run.ProcessMembersMessages = false;
    EXPECT_FALSE(IsMembersMessage(run));
}

TEST_F(MemberPostTest, FindsTheDestinationGroup)
{
    NewGroup("Sales");
    // The default is used only under setting 1, when no recipient names a group. Under setting 0
    // an untagged subject still finds nothing.
    options.MemberSendingDefaultGroup = "Sales";
    // Setting 0 takes the trimmed tag and does not check that the group exists: "Nope" is found
    // here and refused later. Setting 1 collects the groups named by the recipients, passing over
    // unknown ones. Setting 2 needs neither subject nor recipient and gives the group Ann belongs
    // to. Setting 3 succeeds with an empty name, so an empty name alone does not mean failure.
    const struct {
        int forwardingGroup;
        const char* subject;
        QStringList to;
        bool found;
        const char* group;
    } cases[] = {
        {0, "Re: [ News ] minutes", {}, true, "News"},
        {0, "Re: [] minutes", {}, false, ""},
        {0, "[Nope] minutes", {}, true, "Nope"},
        {0, "minutes", {}, false, ""},
        {1,
         "",
         {"news@lists.example.org", "Board <board@lists.example.org>", "nobody@lists.example.org"},
         true,
         "News,Board"},
        {1, "", {"nobody@lists.example.org"}, true, "Sales"},
        {1, "", {"all@lists.example.org", "news@lists.example.org"}, true, "All"},
        {1, "", {"news@lists.example.org", "all_groups@lists.example.org"}, true, "News"},
        {2, "", {}, true, "News"},
        {3, "[Board] minutes", {}, true, ""},
    };
    for (const auto& [forwardingGroup, subject, to, found, group] : cases) {
        options.ForwardingGroup = forwardingGroup;
        Post(ann, subject, to);
        // Declared inside the loop, so a group left from the row before cannot pass for a result.
        QString destination;
        EXPECT_EQ(GetDestGroupForMembersMessage(run, destination), found) << forwardingGroup << " " << subject;
        EXPECT_EQ(destination, group) << forwardingGroup << " " << subject;
    }
}

TEST_F(MemberPostTest, APostOfAMemberWithRightsIsForwarded)
{
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    ASSERT_EQ(Tasks().size(), 1);
    EXPECT_THAT(Tasks().first().Subject.toStdString(), testing::HasSubstr("Meeting on Friday"));
    EXPECT_TRUE(reviewer.Questions.isEmpty());
    // 5005 is the entry for a sender without rights, as the table of refusals below shows.
    EXPECT_FALSE(HistoryCodes().contains(5005));
}

TEST_F(MemberPostTest, APostOfTheGroupsRemoteAdministratorGoesOutAsTheAdministratorsMessage)
{
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    // An entry joins the address and the id of the group by "~". Nothing else changes between the
    // two calls, so the different task name comes from this authorization alone.
    Instance<TRemoteAdminCommands>().AuthorizedAddresses = {QString("ann@example.org~%1").arg(news)};
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    ASSERT_EQ(Tasks().size(), 2);
    EXPECT_NE(Tasks().first().Name, "Admin message to News") << "a member's post";
    EXPECT_EQ(Tasks().last().Name, "Admin message to News");
}

TEST_F(MemberPostTest, ARefusedPostIsHandledOnlyWhenTheSenderWasTold)
{
    // Only a refusal by an existing group stores that group's id in the history; the others store
    // 0. The second row relies on no default group being set, as its recipient names none.
    const struct {
        const char* name;
        TSmtpAddress sender;
        int forwardingGroup;
        const char* subject;
        int history;
        bool groupId;
    } cases[] = {
        {"unknown group", MakeSmtpAddress("ann@example.org"), 0, "[Nope] Meeting", 5000, false},
        {"no group", MakeSmtpAddress("ann@example.org"), 1, "Meeting", 5009, false},
        {"group refuses posts", MakeSmtpAddress("ann@example.org"), 0, "[Board] Meeting", 5002, true},
        {"no sending rights", MakeSmtpAddress("eve@example.org"), 0, "[News] Meeting", 5005, false},
    };
    // The round without notices must come first, since nothing here turns them off again.
    for (const bool notices : {false, true}) {
        if (notices)
            TurnOnNotices();
        for (const auto& [name, sender, forwardingGroup, subject, history, groupId] : cases) {
            StartAfresh();
            // The number of tasks is compared exactly, so the notice sent for the row before has
            // to be removed.
            dm.DBQV.Execute("DELETE FROM qvn_task");
            options.ForwardingGroup = forwardingGroup;
            Post(sender, subject, {"nobody@lists.example.org"});
            // The result is true only if the sender got a notice; a silent refusal reports the
            // message as not handled.
            EXPECT_EQ(ForwardMembersMessage(run, {}), notices) << name;
            EXPECT_EQ(HistoryCodes(), QList<int>{history}) << name;
            EXPECT_EQ(HistoryDetailIds(), QList<qint64>{groupId ? board : 0}) << name;
            // Nothing is forwarded; with notices on, the one task is the notice to the sender.
            EXPECT_EQ(Tasks().size(), notices ? 1 : 0) << name;
        }
    }
}

TEST_F(MemberPostTest, ModerationAsksTheOwnerAndCanGrantRights)
{
    // Under moderation 1 the owner is asked about a sender who lacks rights. Declining gives the
    // same entry, 5005, as a refusal without moderation, and adds no member.
    options.MemberSendingModeration = 1;
    Post(eve, "[News] Hello all");
    reviewer.Answer = false;
    EXPECT_FALSE(ForwardMembersMessage(run, {}));
    EXPECT_EQ(reviewer.Questions,
              QStringList{"An UNKNOWN user, Eve (eve@example.org), has submitted the following message to the group, "
                          "News. Do you want to add the user to your mailing list and enable sending rights?"});
    EXPECT_EQ(HistoryCodes(), QList<int>{5005});
    EXPECT_EQ(Members("eve@example.org"), 0);

    // Confirmed: the stranger joins the group with sending rights, and the post goes out.
    StartAfresh();
    reviewer.Answer = true;
    // The run still holds Eve's post, so the same message is submitted again with the other
    // answer.
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    EXPECT_EQ(Memberships("eve@example.org", news), 1);
    EXPECT_EQ(Count("SELECT SendRights FROM qvn_main WHERE Email = 'eve@example.org'"), 1);
    EXPECT_EQ(Tasks().size(), 1);

    // A member with rights is not asked under moderation 1.
    reviewer.Questions.clear();
    Post(ann, "[News] Agenda");
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    EXPECT_TRUE(reviewer.Questions.isEmpty());
}

TEST_F(MemberPostTest, UnderFullModerationTheOwnerMayEditOrDecline)
{
    // Moderation 2 asks even about Ann, who has rights, and a declined post is entered as 5001
    // instead of 5005.
    options.MemberSendingModeration = 2;
    reviewer.Answer = false;
    EXPECT_FALSE(ForwardMembersMessage(run, {}));
    EXPECT_EQ(HistoryCodes(), QList<int>{5001});
    EXPECT_EQ(reviewer.Questions, QStringList{"The user, Ann Lee (ann@example.org), has submitted the following "
                                              "message. Do you want to forward it to the group, News?"});

    reviewer.Answer = true;
    reviewer.EditedSubject = "[News] Meeting moved to Monday";
    // The edited subject has to travel from the review into the queued task; the run itself still
    // has the old one when this call begins.
    EXPECT_TRUE(ForwardMembersMessage(run, {}));
    ASSERT_EQ(Tasks().size(), 1);
    EXPECT_THAT(Tasks().first().Subject.toStdString(), testing::HasSubstr("Meeting moved to Monday"));
}

using MemberPostQuestion = ProgramTest;

TEST_F(MemberPostQuestion, NamesTheSenderAndTheTarget)
{
    const TSmtpAddress named = MakeSmtpAddress("bob@example.org", "Bob");
    const TSmtpAddress bare = MakeSmtpAddress("bob@example.org");
    // An empty group name is worded as the mailing list, and so is "All Groups" in the second
    // prompt. A sender without a display name appears as the bare address, with no brackets.
    EXPECT_EQ(MakeForwardConfirmationPrompt(named, "", true, true),
              "The user, Bob (bob@example.org), has submitted the following message. Do you want to forward it to the "
              "mailing list?");
    EXPECT_EQ(MakeForwardConfirmationPrompt(bare, "All Groups", true, false),
              "A member, bob@example.org, WITHOUT SENDING RIGHTS has submitted the following message to the mailing "
              "list. Do you want to enable sending for this member?");
}
