/*
 * Resolves the text "uid" plus a member's index to that member's address and name, while an
 * address that merely begins with those letters passes through as it is.
 */
#include "database/tables.h"
#include "foundation/smtp_address.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

class MemberReferenceTest : public ListTest {
protected:
    MemberReferenceTest()
    {
        UseListHosts();
    }
};

TEST_F(MemberReferenceTest, AReferenceBecomesItsMembersAddressAndARealAddressStaysItself)
{
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Set(Member::FullName, "Ann Lee");
    dm.tblMain.Post();
    const int id = static_cast<int>(dm.tblMain.LastInsertId());
    // A second member is posted so that Ann's row is no longer the last one written, and the
    // cursor check on Index then shows that the lookup moved to her row.
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "other@example.org");
    dm.tblMain.Post();

    const TSmtpAddress member = MakeSmtpAddress("uid" + QString::number(id));
    EXPECT_EQ(member.Address, "ann@example.org");
    EXPECT_EQ(member.Name, "Ann Lee");
    EXPECT_EQ(dm.tblMain.Get(Member::Index), id);

    EXPECT_TRUE(MakeSmtpAddress("UID1").IsEmpty());
    EXPECT_EQ(MakeSmtpAddress("uidam@example.org").Address, "uidam@example.org");
}
