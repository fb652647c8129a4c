#include "database/data_module.h"
#include "database/table_actions.h"
#include "tests/support/list_test.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

TEST(TableActions, OverallProgressGivesEachTableItsShare)
{
    const struct {
        const char* table;
        int percent;
        int expected;
    } cases[] = {
        {"qvn_hist.dat", 50, 55},  {"qvn_main.dat", 0, 0},   {"qvn_main.dat", 1, 1},     {"qvn_main.dat", 100, 19},
        {"qvn_grps.dat", 100, 20}, {"qvn_blok.dat", 50, 99}, {"qvn_blok.dat", 100, 100}, {"other.dat", 100, 100},
    };
    for (const auto& [table, percent, expected] : cases)
        EXPECT_EQ(GetOverallTableProgress(table, percent), expected) << table << " " << percent;
}

class TableActionsTest : public ListTest {
protected:
    /// Writes rows, closes the list and overwrites some of its pages, as a failing disk would.
    void DamageList()
    {
        {
            Transaction transaction(dm.DBQV);
            for (int i = 0; i < 3000; ++i)
                dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","Comments") VALUES (?,?))",
                                {QString("m%1@example.com").arg(i), QString(150, 'c')});
            transaction.Commit();
        }
        CloseAllTables();
        dm.DBQV.Close();
        QFile file(ListFolder() + "qvn_main.dat");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const int page : {40, 41, 55}) {
            file.seek(qint64{page} * 4096);
            file.write(QByteArray(4096, '\x5a'));
        }
        file.close();
        try {
            dm.DBQV.Open({.Folder = ListFolder()});
        } catch (const EDatabaseError& error) {
            ASSERT_EQ(error.Code(), EngineError::TableDamaged);
        }
    }
};

TEST_F(TableActionsTest, ARepairMendsTheFileAndReportsEachTable)
{
    DamageList();
    prompts.Expect("Do you want to repair your database", Answer::Yes);
    prompts.Expect("Repair of your database has been completed!");
    progress.OnUpdate = [this] { clock.Advance(1100ms); };
    clock.Advance(1100ms);

    EXPECT_TRUE(RepairDatabase(true));

    EXPECT_TRUE(dm.DBQV.CheckIntegrity().Ok);
    EXPECT_GT(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 2800);
    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_EQ(progress.Messages.first(), "Repairing Members Table: Checking and mending the database file");
    EXPECT_TRUE(progress.Messages.contains("Repairing Groups Table: No damage found") ||
                progress.Messages.contains("Repairing Groups Table: Every row salvaged"))
        << progress.Messages.join('\n').toStdString();
    EXPECT_EQ(progress.Percentages.last(), 100);

    OpenAllTables();
    EXPECT_TRUE(dm.tblMain.Active() && dm.tblMain_LookUp.Active());
}

TEST_F(TableActionsTest, ACancelStopsBeforeTheNextTableAndClaimsNoCompletion)
{
    CloseAllTables();
    progress.OnUpdate = [this] {
        clock.Advance(1100ms);
        SetProcessingCancelled(true);
    };
    clock.Advance(1100ms);

    EXPECT_FALSE(RepairDatabase(false));

    for (const QString& message : std::as_const(progress.Messages))
        EXPECT_TRUE(message.startsWith("Repairing Members Table")) << message.toStdString();

    // A close goes through every table whatever the cancel says.
    OpenAllTables();
    SetProcessingCancelled(true);
    EXPECT_TRUE(DoActionOnAllTables(TableAction::Close));
    EXPECT_FALSE(dm.tblBlockedAddresses.Active() || dm.tblMain_LookUp.Active());
}

TEST_F(TableActionsTest, ErrorsNameTheAction)
{
    CloseAllTables();
    dm.DBQV.Close();
    try {
        DoActionOnAllTables(TableAction::Open);
        FAIL() << "opened without a database";
    } catch (const EError& error) {
        EXPECT_TRUE(error.Message().startsWith("Error on action (1): ")) << error.Message().toStdString();
    }
    // A file of another program is reported, and left as it is.
    const QString foreign = WriteFile("list/qvn_main.dat", "Email,Name\n");
    try {
        dm.DBQV.Open({.Folder = ListFolder()});
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Code(), EngineError::ForeignFormat);
    }
    prompts.Expect("An error was encountered whilst repairing your database: Error on action (4): ");
    EXPECT_FALSE(RepairDatabase(false));
    EXPECT_EQ(ReadFile(foreign), "Email,Name\n");
}

}  // namespace
