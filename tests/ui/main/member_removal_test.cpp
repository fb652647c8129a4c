// Removing a member in the real window, with the program's own connections and the real removal question.

#include "members/member_messages.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "tests/ui/main/connected_window.h"

#include <QTest>

namespace {

class MemberRemovalTest : public ConnectedWindowTest {
protected:
    /// The addresses that a mailing to every member would go to now.
    QStringList MailingRecipients()
    {
        EXPECT_FALSE(CreateOrLoadSendMailTable({}).isEmpty());
        dm.tblMain.SetFiltered(false);
        EXPECT_TRUE(BuildRecipientList(MemberRecipientBuild{}));
        QStringList addresses;
        Table& rows = *dm.tblSendList;
        for (rows.First(); !rows.Eof(); rows.Next())
            addresses << rows.Get(SendList::Email);
        return addresses;
    }
};

TEST_F(MemberRemovalTest, AMemberUnsubscribedLeavesEveryGroupIntoTheRemovedListAndGetsNoMoreMail)
{
    FocusMember(bob);
    RemoveByKey("Member Unsubscribed");

    EXPECT_FALSE(IsMember(bob));
    EXPECT_EQ(Links(news), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd WHERE Email = 'bob@example.org' AND WasBounce = 0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE Email = 'bob@example.org' AND HistoryCode = 11002"), 1);
    EXPECT_EQ(MailingRecipients(), QStringList{"ann@example.org"});
}

TEST_F(MemberRemovalTest, AnUnsubscriptionThatIsRefusedSaysWhyAndKeepsTheMember)
{
    // Entered while members needed no address; now that they do, an address-less member cannot be unsubscribed.
    const int cy = AddMember("");
    dm.tblMain.FindId(cy);
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::FullName, "Cy Young");
    dm.tblMain.Post();
    AddUserToGroup(cy, news);
    answers->Expect("The member, Cy Young, could not be unsubscribed from all groups:\n\nNot Processed: Invalid "
                    "E-mail Address");

    FocusMember(cy);
    RemoveByKey("Member Unsubscribed");

    EXPECT_TRUE(IsMember(cy));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_rmvd"), 0);
}

}  // namespace
