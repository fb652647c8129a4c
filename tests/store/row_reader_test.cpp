/*
 * Joins two open readers row by row, both sorted by member ID, to check that neither disturbs the
 * other and that a text read into a reused string leaves earlier copies alone.
 */
#include "store/row_reader.h"
#include "tests/store/store_fixture.h"

namespace {

class RowReaderTest : public StoreTest {};

TEST_F(RowReaderTest, ReadersGoSideBySideAndTextsKeepTheirRoomWithoutSharingIt)
{
    Database& db = OpenFolder();
    db.CreateTable(MembersDef());
    db.CreateTable(LinksDef());
    db.Execute("INSERT INTO qvn_main (Email, City) VALUES ('ann@example.org', 'Zürich'), ('bob@example.org', NULL), "
               "('cy@example.org', 'Lyon'), ('dee@example.org', 'Metz'), ('eve@example.org', 'Москва')");
    db.Execute("INSERT INTO qvn_link (UserID, GroupID) VALUES (15001, 1), (15001, 2), (15002, 3)");

    RowReader members(db, R"(SELECT "Index", Email, City FROM qvn_main WHERE Email LIKE ? ORDER BY "Index")",
                      {"%@example.org"});
    RowReader links(db, R"(SELECT UserID, GroupID FROM qvn_link ORDER BY UserID, GroupID)");
    QStringList seen;
    QString city;
    QStringList kept;
    bool linksLeft = links.Next();
    while (members.Next()) {
        // bob's city is NULL, so this must empty the string that still holds Zürich from the row
        // before.
        members.TextInto(2, city);
        kept << city;  // shares the text, which the next row must not change
        QStringList groups;
        // linksLeft is tested first, as there is no row to read past the end. The links of 15001
        // give 1 and 2; the loop then stops on the link of 15002, which waits for the next member.
        for (; linksLeft && links.Integer(0) == members.Integer(0); linksLeft = links.Next())
            groups << links.Text(1);
        seen << members.Text(1) + ' ' + city + ' ' + groups.join(',');
    }
    EXPECT_EQ(seen, QStringList({"ann@example.org Zürich 1,2", "bob@example.org  3", "cy@example.org Lyon ",
                                 "dee@example.org Metz ", "eve@example.org Москва "}));
    EXPECT_EQ(kept, QStringList({"Zürich", "", "Lyon", "Metz", "Москва"}));
    EXPECT_FALSE(members.Next()) << "a reader at its end stays there";
    EXPECT_FALSE(links.Next());

    EXPECT_THROW(RowReader(db, "SELECT NoSuchColumn FROM qvn_main"), EDatabaseError);
}

}  // namespace
