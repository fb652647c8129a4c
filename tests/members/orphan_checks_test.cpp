#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "members/orphan_checks.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

using namespace std::chrono_literals;

namespace {

class OrphanChecks : public ListTest {
protected:
    OrphanChecks()
    {
        UseListHosts();
        dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group","GroupDeleted") VALUES (11,'News',0))");
        dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group","GroupDeleted") VALUES (12,'Old (Deleted)',1))");
    }

    int AddMember(const QString& email, int storedCount, QList<int> groups)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","GroupMembership","LastGroupJoined") VALUES (?,?,-1))",
                        {email, storedCount});
        const int id = static_cast<int>(dm.DBQV.LastAutoInc("qvn_main"));
        for (const int group : groups)
            dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (?,?))", {id, group});
        return id;
    }
    void AddOrphans(int count)
    {
        for (int i = 0; i < count; ++i)
            AddMember(Format("orphan%d@example.com", i), 0, {});
    }
    int Count(const QString& sql) { return dm.DBQV.QueryValue(sql).AsInt(); }
    /// Runs an action at the first progress step whose message holds the words; every step is shown.
    void AtStep(const QString& words, std::function<void()> action)
    {
        clock.Advance(1100ms);
        progress.OnUpdate = [this, words, action, done = false]() mutable {
            clock.Advance(1100ms);
            if (!done && progress.Messages.last().contains(words)) {
                done = true;
                action();
            }
        };
    }

    QStringList Emails(const QString& sql)
    {
        const QString list = dm.DBQV.QueryValue(sql).AsString();
        return list.isEmpty() ? QStringList() : list.split(',');
    }
    /// The members whose groups were counted again: only a recount sets their last group.
    QStringList Recounted()
    {
        return Emails(R"(SELECT group_concat("Email") FROM "qvn_main" WHERE "LastGroupJoined" <> -1)");
    }
    /// The members removed as having no group, by their history.
    QStringList Removed()
    {
        return Emails(R"(SELECT group_concat("Email") FROM (SELECT "Email" FROM "qvn_hist" WHERE "HistoryCode"=11001
                         ORDER BY "Index"))");
    }
};

TEST_F(OrphanChecks, FiveOrphansGoSilentlySixAskAndNoRemovesThem)
{
    for (const int orphans : {5, 6}) {
        dm.DBQV.Execute(R"(DELETE FROM "qvn_hist")");
        AddOrphans(orphans);
        if (orphans > 5)
            prompts.Expect(Format("%d members were found in your database that do not belong to any group", orphans),
                           Answer::No);
        EXPECT_TRUE(CheckForOrphanedMembers());
        EXPECT_EQ(Removed().size(), orphans);
        EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_main")"), 0);
    }
    EXPECT_EQ(Removed().first(), "orphan0@example.com");
}

TEST_F(OrphanChecks, RecountsWrongCountsAndDeletedGroupsLeaveOrphans)
{
    AddMember("three@example.com", 3, {11, 12});
    AddMember("right@example.com", 1, {11});
    AddMember("onlyold@example.com", 1, {12});

    EXPECT_TRUE(CheckForOrphanedMembers());

    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_link" WHERE "GroupID"=12)"), 0);
    EXPECT_EQ(Recounted(), QStringList{"three@example.com"});
    EXPECT_EQ(Count(R"(SELECT "GroupMembership" FROM "qvn_main" WHERE "Email"='three@example.com')"), 1);
    EXPECT_EQ(Count(R"(SELECT "LastGroupJoined" FROM "qvn_main" WHERE "Email"='three@example.com')"), 11);
    EXPECT_EQ(Removed(), QStringList{"onlyold@example.com"});
}

TEST_F(OrphanChecks, YesAddsTheOrphansToTheirGroup)
{
    AddOrphans(6);
    prompts.Expect("Yes: Add orphaned members to the group, \"Orphaned_Members\"", Answer::Yes);

    EXPECT_TRUE(CheckForOrphanedMembers());

    EXPECT_TRUE(Removed().isEmpty());
    const int group =
        Count(R"(SELECT "Index" FROM "qvn_grps" WHERE "Group"='Orphaned_Members' AND "GroupDeleted" IS NOT 1)");
    EXPECT_EQ(Count(Format(R"(SELECT count(*) FROM "qvn_link" WHERE "GroupID"=%d AND "InsertionInfo"='~117')", group)),
              6);
}

TEST_F(OrphanChecks, AMemberWhoseAddressChangedMeanwhileIsNotRemoved)
{
    AddMember("wrong@example.com", 5, {11});
    const int orphan = AddMember("orphan@example.com", 0, {});
    AtStep("Updating Group Counts for member",
           [&] { dm.DBQV.Execute(R"(UPDATE "qvn_main" SET "Email"='other@example.com' WHERE "Index"=?)", {orphan}); });
    prompts.Expect("Error detecting your orphaned members: Email mismatch");

    EXPECT_FALSE(CheckForOrphanedMembers());

    EXPECT_TRUE(Removed().isEmpty());
    // The recount done before the guard stopped the check stays done.
    EXPECT_EQ(Count(R"(SELECT "GroupMembership" FROM "qvn_main" WHERE "Email"='wrong@example.com')"), 1);
}

TEST_F(OrphanChecks, TenOrphanedMembershipsGoSilentlyElevenAsk)
{
    const int member = AddMember("kept@example.com", 1, {11});
    for (const int rows : {10, 11}) {
        for (int i = 0; i < rows; ++i)
            dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (?,11))", {90000 + i});
        if (rows > 10)
            prompts.Expect("11 references were found in your database to members that no longer exist", Answer::Yes);
        EXPECT_TRUE(CheckTblLinksForOrphans());
        EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_link")"), 1);
    }
    EXPECT_EQ(Count(R"(SELECT "UserID" FROM "qvn_link")"), member);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_hist" WHERE "HistoryCode"=4002 AND "DetailID" >= 90000)"), 21);

    // No keeps them.
    dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") SELECT 80000+"Index", 11 FROM "qvn_grps")");
    for (int i = 0; i < 11; ++i)
        dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (?,11))", {70000 + i});
    prompts.Expect("references were found in your database", Answer::No);
    EXPECT_TRUE(CheckTblLinksForOrphans());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "qvn_link")"), 14);
}

TEST_F(OrphanChecks, AMemberThatAppearsMeanwhileKeepsItsMembership)
{
    dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (90001,11))");
    dm.DBQV.Execute(R"(INSERT INTO "qvn_link" ("UserID","GroupID") VALUES (90002,11))");
    AtStep("Removing orphaned reference (UID90001)",
           [&] { dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Index","Email") VALUES (90002,'back@example.com'))"); });
    prompts.Expect("Error detecting group orphans: Reference to valid MemberID detected");

    EXPECT_FALSE(CheckTblLinksForOrphans());

    EXPECT_EQ(Count(R"(SELECT group_concat("UserID") FROM "qvn_link")"), 90002);
}

}  // namespace
