/*
 * Checks what happens to Outlook items that are handed to the program: forwarding them to groups,
 * collecting their addresses, starting a new message to them and opening a saved one. An item
 * arrives as one EntryID or as the path of a list file with an EntryID on each line, and
 * HandedOverEntryIDs turns both into a list. The fixture builds a mail store in the test's own
 * folder, and AddMessage puts real messages there. The recording window classes supply the user's
 * choices from fields of the fixture and write down what they were asked, so a test sets
 * ChosenGroups or Exclude before it calls.
 */
#include "app/main_window_services.h"
#include "app/outlook_hand_over.h"
#include "app/sending_timer.h"
#include "database/tables/send_task_table.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_store.h"
#include "sending/send_tasks.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/scripted_program_store.h"
#include "tests/support/test_retrieval_host.h"

#include <QDir>
#include <QFile>

namespace {

/// The message window as the hand-over opens it.
class RecordedMessageWindows : public NoMessageWindows {
public:
    QStringList Recipients;
    QString Source;
    int Shown = 0;
    bool ShowMessageWindow(const QString& source, bool, const QStringList* recipients) override
    {
        ++Shown;
        Source = source;
        // The window may be opened without recipients, which arrives as a null pointer and is
        // recorded as an empty list.
        Recipients = recipients ? *recipients : QStringList();
        return false;
    }
};

// Declared ahead because the two classes need each other: the windows keep a reference to the
// fixture, and the fixture creates the windows.
class OutlookHandOver;

/// The program's windows, with the hand-over's group choice and address collection recorded by the test.
class RecordedHandOverWindows : public WindowlessDialogs {
public:
    explicit RecordedHandOverWindows(OutlookHandOver& test) : m_test(test) {}
    // This and the next method are defined below the fixture, since their bodies use its fields
    // and need the complete class.
    bool SelectHandOverGroups(const QString& heading, QString& groups, bool& exclude) override;
    void CollectHandedOverAddresses(const QStringList& entryIDs, bool showDialog) override;

private:
    // Refers to the running test, which must outlive its use here; the fixture passes itself in
    // from its constructor.
    OutlookHandOver& m_test;
};

class OutlookHandOver : public TimersTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();
    /// The address collection's host, with the test's desktop store.
    TestRetrievalHost& retrievalHost = TestRetrievalHost::Use();

    // The fields that the windows read and fill are protected.
    friend class RecordedHandOverWindows;

protected:
    OutlookHandOver()
    {
        // Both folders have to be in the settings, and exist on disk, before the store is built
        // from those settings further down.
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        Instance<TOutlookSettings>().MailStoreContacts = Path("Contacts");
        // The three subfolders that a maildir consists of.
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        QDir().mkpath(Path("Contacts"));
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
        Instance<TSendingProfiles>().SetRoleProfileID(SendingRole::Administrator, SaveProfile(TestEngineProfile()));
        // The group that the forwarding test chooses has to exist in the database.
        dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group","GroupDeleted") VALUES (11,'News',0))");
        Provide<MainWindowDialogs, RecordedHandOverWindows>(*this);
        TestRetrievalHost::Use();
    }

    // Stores a short plain-text message in the inbox and returns its EntryID, the same kind of key
    // that the toolbar hands over.
    QString AddMessage(const QByteArray& from, const QByteArray& subject)
    {
        return store->Inbox()
            .Items()
            .Add("From: " + from + "\r\nTo: list@example.org\r\nSubject: " + subject +
                     "\r\nContent-Type: text/plain\r\n\r\nSee you on Friday.\r\n",
                 false)
            .EntryID();
    }

    /// A list file as the add-in writes it.
    QString ListFile(const QString& name, const QStringList& entryIDs)
    {
        // Lines end with CR LF, the last one included, so reading the file must not yield an empty
        // entry at the end.
        return WriteFile("tmp/" + name, (entryIDs.join("\r\n") + "\r\n").toUtf8());
    }

    int TaskCount() { return dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_task").AsInt(); }

    std::unique_ptr<MailStore> store;
    RecordedMessageWindows& windows = Provide<MessageWindows, RecordedMessageWindows>();
    // Empty stands for a user who cancels the choice of groups.
    QString ChosenGroups;
    bool Exclude = false;
    QStringList Headings;
    QStringList Collected;
};

// Notes the heading even if the choice is then cancelled, so a test can tell that the question was
// asked.
bool RecordedHandOverWindows::SelectHandOverGroups(const QString& heading, QString& groups, bool& exclude)
{
    m_test.Headings << heading;
    groups = m_test.ChosenGroups;
    exclude = m_test.Exclude;
    return !m_test.ChosenGroups.isEmpty();
}

void RecordedHandOverWindows::CollectHandedOverAddresses(const QStringList& entryIDs, bool showDialog)
{
    m_test.Collected << entryIDs.join(',') + (showDialog ? " with the dialog" : " at once");
}

}  // namespace

TEST_F(OutlookHandOver, AListFileGivesItsLinesAndIsDeletedWhenTheToolbarWroteIt)
{
    // The empty line in the middle is left out of the result. The file's name marks it as written
    // by the toolbar, which is what allows its deletion.
    const QString list = ListFile("~EIDTEMP_2.eid", {"Mone", "Ctwo", "", "Mthree"});
    EXPECT_EQ(HandedOverEntryIDs(list), QStringList({"Mone", "Ctwo", "Mthree"}));
    EXPECT_FALSE(QFile::exists(list));

    // A file of the user's own is read and kept; anything else is one EntryID.
    const QString own = ListFile("picked.txt", {"Mfour"});
    EXPECT_EQ(HandedOverEntryIDs(own), QStringList({"Mfour"}));
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_EQ(HandedOverEntryIDs("M1234abc"), QStringList({"M1234abc"}));
    EXPECT_EQ(HandedOverEntryIDs(""), QStringList());
}

TEST_F(OutlookHandOver, ForwardingAMessageMakesATaskForTheChosenGroups)
{
    const QString entryID = AddMessage("Ann Lee <ann@example.org>", "Rehearsal");

    // Cancelled: nothing is made.
    EXPECT_FALSE(ForwardOutlookMessage(entryID));
    EXPECT_EQ(Headings, QStringList({"Select the groups to forward your Outlook message to:"}));
    // The question was put, since its heading is recorded, but cancelling it leaves no task.
    EXPECT_EQ(TaskCount(), 0);

    ChosenGroups = "News";
    ASSERT_TRUE(ForwardOutlookMessage(entryID));
    // Excluding turns the same choice round: the second task goes to "NOT News", that is, to the
    // members outside the group.
    Exclude = true;
    ASSERT_TRUE(ForwardOutlookMessage(entryID));
    ASSERT_EQ(TaskCount(), 2);
    Table& tasks = dm.tblSendTasks;
    tasks.First();
    EXPECT_EQ(tasks.Get(SendTask::Subject), "Rehearsal");
    EXPECT_TRUE(QString(tasks.Get(SendTask::Body)).contains("See you on Friday.")) << tasks.Get(SendTask::Body);
    EXPECT_EQ(tasks.Get(SendTask::SendTableFile), MakeSendTableSpec("News", false));
    tasks.Next();
    EXPECT_EQ(tasks.Get(SendTask::SendTableFile), MakeSendTableSpec("NOT News", false));

    // An item that is gone is reported, and nothing is made.
    for (const char* gone : {"Mgone", "Cgone"}) {
        // Both kinds of EntryID are tried, one beginning with M as messages do and one with C as
        // contacts do.
        prompts.Expect("The specified Outlook item could not be found.");
        EXPECT_FALSE(ForwardOutlookMessage(gone)) << gone;
    }
    EXPECT_EQ(TaskCount(), 2);

    // A message from outside that asks for a file of this computer is passed on as it stands.
    const QString secret = WriteFile("private/notes.txt", "hunter2");
    ASSERT_TRUE(ForwardOutlookMessage(AddMessage("Eve <eve@example.net>", "%Read_From_File:" + secret.toUtf8() + "%")));
    tasks.Last();
    // The subject holds a field that names the file. Because the task is not marked as
    // personalised, that field stays plain text when the message goes out.
    EXPECT_FALSE(tasks.Get(SendTask::IsPersonalized));
}

TEST_F(OutlookHandOver, TheSelectionGoesToTheAddressCollectionOrToANewMessage)
{
    const QString first = AddMessage("Ann Lee <ann@example.org>", "One");
    const QString second = AddMessage("Bob Ray <bob@example.org>", "Two");
    const QString list = ListFile("~EIDTEMP.eid", {first, second});
    // The number is the mode that the dispatcher passes on: 0 collects at once, 1 shows the dialog
    // first.
    AddOutlookSelection(list, 0);
    AddOutlookSelection(first, 1);
    EXPECT_EQ(Collected, QStringList({first + ',' + second + " at once", first + " with the dialog"}));
    EXPECT_FALSE(QFile::exists(list));

    // Written anew, because the first use of the list has deleted it.
    ProcessOutlookSelection(ListFile("~EIDTEMP.eid", {first, second}));
    ASSERT_EQ(windows.Shown, 1);
    EXPECT_EQ(windows.Source, "");
    EXPECT_TRUE(windows.Recipients.join('\n').contains("ann@example.org")) << windows.Recipients.join('\n');
    EXPECT_TRUE(windows.Recipients.join('\n').contains("bob@example.org")) << windows.Recipients.join('\n');

    // The missing contact is explained once as an error of the store, then the empty selection.
    prompts.Expect("Unable to locate specified Outlook item");
    prompts.Expect("No addresses were found in the selection");
    ProcessOutlookSelection("Cnobody");
    // Still the one window from before: with no address found, no empty message is opened.
    EXPECT_EQ(windows.Shown, 1);
}

TEST_F(OutlookHandOver, TheToolbarsSavedMessageOpensAndIsDeletedAfterwards)
{
    const QString saved = WriteFile("tmp/~Outlook_2.html", "<html><body>Hello</body></html>");
    ASSERT_TRUE(IsHandedOverMessageFile(saved));
    OpenHandedOverMessage(saved);
    EXPECT_EQ(windows.Source, saved);
    // The file goes once the window has returned, even though the recorded window returns false.
    EXPECT_FALSE(QFile::exists(saved));
}
