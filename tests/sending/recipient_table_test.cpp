/*
 * Checks the recipient table of a mailing through its life: created, reopened, upgraded, marked
 * during a run, compared with the history and exported to text. The tests fill a table with
 * AddRecipient, run one operation on it and read the rows back with Recipients(). Most checks turn
 * on the status number of a row: 0 is pending, 1 attempted, 5 sent, 6 undeliverable, 7
 * unsubscribed, 8 responded and 9 failed. The open table is shared through dm, so the operations
 * and the checks work on the same one.
 */
#include "database/tables.h"
#include "sending/recipient_export.h"
#include "sending/recipient_table.h"
#include "tests/sending/sending_fixture.h"

#include <QFile>

namespace {

using RecipientTable = SendingTest;

TEST_F(RecipientTable, NewTablesTakeTheNextFreeNameAndAreReopenedAndDeleted)
{
    const QString first = OpenNewRecipientTable();
    EXPECT_EQ(QFileInfo(first).fileName(), "qvn_send_task.dat");
    AddRecipient("ann@example.org");
    CloseSendMailTable(false);

    // The first table was closed with false, so its file still holds the plain name and this one
    // must get a suffix.
    const QString second = OpenNewRecipientTable();
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo(second).fileName().startsWith("qvn_send_task_")) << second;
    EXPECT_TRUE(Recipients().isEmpty());

    // Reused by the name that the task keeps, relative to the list's folder.
    EXPECT_EQ(CreateOrLoadSendMailTable({.FileName = "qvn_send_task.dat"}), first);
    EXPECT_EQ(RecipientAddresses(), QStringList{"ann@example.org"});
    EXPECT_TRUE(SendListActive());

    // True deletes the file of the table open now, which is the first one. The second was left
    // behind by the load above and keeps its file.
    CloseSendMailTable(true);
    EXPECT_FALSE(SendListActive());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}

TEST_F(RecipientTable, OlderTablesAreBroughtToThisLayout)
{
    const QString file = ListFolder() + "qvn_send_task_old.dat";
    {
        // A table from before the batch numbers.
        Database old;
        // The connection lives only in this block, so it is gone before the table is loaded
        // through dm.
        old.OpenFile(file);
        TableDef def = SendList::MakeTableDef("qvn_send_task_old.dat", true);
        // Field and index are taken off by position. This relies on BatchID being the last field
        // that MakeTableDef lists; a field added after it would be dropped instead, and the
        // BatchID check below would prove nothing.
        def.Fields.removeLast();
        def.Indexes.removeAt(2);
        def.UserVersion = 1000;
        old.CreateTable(def);
        old.Execute("INSERT INTO qvn_send_task_old (Email, SendStatus) VALUES ('ann@example.org', 5)");
    }
    ASSERT_EQ(CreateOrLoadSendMailTable({.FileName = file}), file);
    EXPECT_EQ(dm.SendListDB.UserVersion(SendListTableName()), SendList::kUserVersion);
    EXPECT_GE(dm.SendListDB.TableLayout(SendListTableName()).FieldIndex("BatchID"), 0);
    // The upgrade has to carry the rows over with their status, not just build an empty table of
    // the new layout.
    EXPECT_EQ(Recipients(), (QList<std::pair<QString, int>>{{"ann@example.org", 5}}));

    // One of the version whose only difference was the engine's file format keeps its version.
    CloseSendMailTable(false);
    const QString formatOnly = ListFolder() + "qvn_send_task_851.dat";
    {
        Database old;
        old.OpenFile(formatOnly);
        TableDef def = SendList::MakeTableDef("qvn_send_task_851.dat", true);
        // The layout is the current one and only the number differs, so loading has nothing to
        // change and must not stamp the newer version on it.
        def.UserVersion = SendList::kFormatOnlyVersion;
        old.CreateTable(def);
    }
    ASSERT_EQ(CreateOrLoadSendMailTable({.FileName = formatOnly}), formatOnly);
    EXPECT_EQ(dm.SendListDB.UserVersion(SendListTableName()), SendList::kFormatOnlyVersion);
}

TEST_F(RecipientTable, AnotherResendKeepsTheSentAndMakesEveryOtherRowDueAgain)
{
    OpenNewRecipientTable();
    const int statuses[] = {0, 1, 5, 6, 7, 8, 9};
    // Only the attempted row gets a batch number, 4, so that the later check for rows with a batch
    // has something to clear.
    for (int status : statuses)
        AddRecipient(Format("r%d@example.org", status), status, status == 1 ? 4 : 0);

    int sent = -1;
    EXPECT_TRUE(CopySendSuccessToAttempted(sent, true));
    // Statuses 5, 6, 7 and 8 count as sent, since a message that bounced or was answered did go
    // out. That makes 4 of the 7 rows.
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(Recipients()[1].second, 1) << "counting only writes nothing";

    EXPECT_TRUE(CopySendSuccessToAttempted(sent, false));
    QList<int> after;
    for (const auto& [address, status] : Recipients())
        after << status;
    // Rows 0, 1 and 9 end as 0, while 5 to 8 stay as they were.
    EXPECT_EQ(after, (QList<int>{0, 0, 5, 6, 7, 8, 0}));
    EXPECT_EQ(dm.SendListDB.QueryValue("SELECT count(*) FROM qvn_send_task WHERE BatchID<>0").AsInt(), 0);

    ResetSendStatus(SendStatus::Pending, SendStatus::Sent);
    EXPECT_FALSE(CopySendSuccessToAttempted(sent, false));
}

TEST_F(RecipientTable, TheRunsOwnCursorCommitsEachStatusAtOnceWhateverTheWindowsDo)
{
    const QString file = OpenNewRecipientTable();
    AddRecipient("ann@example.org");
    AddRecipient("bob@example.org");
    const std::unique_ptr<Table> run = OpenSendListCursor();
    run->First();
    // The task window sorts, filters and moves its own cursor meanwhile.
    dm.tblSendList->SetFilter("\"Email\" = 'bob@example.org'");
    // The filter hides the row that the run stands on. If the run shared this cursor, the next
    // status would land on Bob.
    dm.tblSendList->SetFiltered(true);
    dm.tblSendList->Last();

    SetRecipientStatus(*run, SendStatus::Attempted, 7);
    {
        // Another connection, as after a crash, already sees the row marked.
        Database other;
        other.OpenFile(file, true);
        EXPECT_EQ(other.QueryValue("SELECT SendStatus FROM qvn_send_task WHERE Email='ann@example.org'").AsInt(), 1);
        EXPECT_EQ(other.QueryValue("SELECT BatchID FROM qvn_send_task WHERE Email='ann@example.org'").AsInt(), 7);
    }
    SetRecipientStatus(*run, SendStatus::Sent);
    // Writing the status twice must leave the run on its row, or the loop would skip or repeat a
    // recipient.
    EXPECT_EQ(run->Get(SendList::Email), "ann@example.org");
    EXPECT_EQ(Recipients(), (QList<std::pair<QString, int>>{{"ann@example.org", 5}, {"bob@example.org", 0}}));
    run->Close();
}

TEST_F(RecipientTable, SentRowsAreMarkedFromTheHistoryOfTheMailingsWindow)
{
    OpenNewRecipientTable();
    for (const char* address : {"ann@example.org", "bob@example.org", "cy@example.org", "di@example.org"})
        AddRecipient(address, 5);
    // The update takes the time window from the task row, so this row has to be posted before it
    // runs.
    dm.tblSendTasks.Append();
    dm.tblSendTasks.Set(SendTask::SendingStartDate, kTestTime);
    dm.tblSendTasks.Set(SendTask::SendingLastDate, kTestTime);
    dm.tblSendTasks.Post();

    // The capitals show that history and recipients are matched without regard to letter case.
    AddToHistoryEx(0, {.Address = "BOB@example.org"}, 11002, {}, 0, kTestTime.AddDays(2));
    AddToHistoryEx(0, {.Address = "cy@example.org"}, 11008, {}, 0, kTestTime.AddDays(20));  // too late
    AddToHistoryEx(0, {.Address = "di@example.org"}, 2001, {}, 0, kTestTime.AddDays(1));

    int changed = -1;
    EXPECT_TRUE(UpdateUnsubscribedRecipients(changed));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(UpdateUndeliverableRecipients(changed));
    // Each update counts only its own change: Bob became 7 in the first and Di becomes 6 here,
    // while Bob's 7 stays.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Recipients(),
              (QList<std::pair<QString, int>>{
                  {"ann@example.org", 5}, {"bob@example.org", 7}, {"cy@example.org", 5}, {"di@example.org", 6}}));

    // Again after the history lost its row: the status goes back to sent first.
    dm.DBQV.Execute("DELETE FROM qvn_hist WHERE HistoryCode=11002");
    EXPECT_TRUE(UpdateUnsubscribedRecipients(changed));
    EXPECT_EQ(Recipients()[1].second, 5);
}

TEST_F(RecipientTable, StatusTexts)
{
    // With no option set, 6, 7 and 8 all read as sent and 1 reads as still in progress. Each
    // option brings out one finer text.
    const SendStatusDisplay plain;
    const SendStatusDisplay all{
        .AttemptedAsError = true, .ShowUndeliverable = true, .ShowUnsubscribed = true, .ShowResponded = true};
    const struct {
        int status;
        const char* plain;
        const char* shown;
    } cases[] = {
        {0, "Pending", "Pending"},
        {1, "Sending in Progress", "Sending Error"},
        {5, "Successfully Sent", "Successfully Sent"},
        {6, "Successfully Sent", "Returned as Undeliverable"},
        {7, "Successfully Sent", "Sent (Recipient Unsubscribed)"},
        {8, "Successfully Sent", "Responded to message"},
        {9, "Sending Failed", "Sending Failed"},
        {3, "", ""},
    };
    for (const auto& [status, plainText, shownText] : cases) {
        EXPECT_EQ(SendStatusText(status, plain), plainText) << status;
        EXPECT_EQ(SendStatusText(status, all), shownText) << status;
    }
}

TEST_F(RecipientTable, TheStatusFileQuotesFieldsThatHoldACommaOrAQuote)
{
    OpenNewRecipientTable();
    AddRecipient("ann@example.org", 5, 0, "Lee, Ann");
    AddRecipient("bob@example.org", 0, 0, "Bob \"Bobby\" Hill");
    // A name equal to the address is not repeated: the export writes the bare address, without
    // angle brackets.
    AddRecipient("cy@example.org", 9, 0, "cy@example.org");
    // Puts the cursor on Bob, the second row, so that an export which fails to restore the
    // position shows up below.
    dm.tblSendList->First();
    dm.tblSendList->Next();

    const QString csv = Path("out/Recipients.csv");
    QDir().mkpath(Path("out"));
    ASSERT_TRUE(ExportRecipientStatus({.FileName = csv}));
    // A field is quoted when it holds a comma or a quote, and inner quotes are doubled, so
    // \"Bobby\" becomes \"\"Bobby\"\". Cy's line needs neither and stays bare.
    EXPECT_EQ(ReadFile("out/Recipients.csv"), "\"Lee, Ann <ann@example.org>\",Successfully Sent\r\n"
                                              "\"Bob \"\"Bobby\"\" Hill <bob@example.org>\",Pending\r\n"
                                              "cy@example.org,Sending Failed\r\n");
    EXPECT_EQ(dm.tblSendList->Get(SendList::Email), "bob@example.org") << "the row stays current";

    // The text forms stay as they are, and pick their rows.
    ASSERT_TRUE(ExportRecipientStatus({.FileName = Path("out/unsent.txt"), .Form = RecipientExportForm::UnsentOnly}));
    EXPECT_EQ(ReadFile("out/unsent.txt"), "Bob \"Bobby\" Hill <bob@example.org>\r\n");
    ASSERT_TRUE(ExportRecipientStatus({.FileName = Path("out/sent.txt"), .Form = RecipientExportForm::SentOnly}));
    // The failed row, status 9, is listed with the sent one; of these three rows only the pending
    // one counts as unsent.
    EXPECT_EQ(ReadFile("out/sent.txt"), "Lee, Ann <ann@example.org>\r\ncy@example.org\r\n");
}

}  // namespace
