/*
 * Checks how attachment entries that hold a member token resolve to files on disk. One helper
 * hands GetPersonalizedAttachments the entries, a single token and a single value, and the tests
 * compare the paths it returns. Lines about files not found pile up in the fixture and are
 * compared in order.
 */
#include "compose/personalized_attachments.h"
#include "tests/support/program_test.h"

namespace {

class PersonalizedAttachmentsTest : public ProgramTest {
protected:
    QStringList reported;

    QStringList For(const QStringList& entries, const QString& memberId)
    {
        return GetPersonalizedAttachments({.Entries = entries,
                                           .ReportMissing = [this](const QString& line) { reported.append(line); },
                                           .Values = {"INDEX=" + memberId},
                                           .Tokens = {"%MemberID%"}});
    }
};

TEST_F(PersonalizedAttachmentsTest, EachMemberGetsTheirOwnFileOnly)
{
    const QString folder = Path("invoices/");
    WriteFile("invoices/UID7.pdf", "seven");
    WriteFile("secret.txt", "not for mailing");
    const QString entry = folder + "%MemberID%.pdf";

    EXPECT_EQ(For({entry}, "UID7"), QStringList({folder + "UID7.pdf"}));
    EXPECT_TRUE(For({entry}, "UID8").isEmpty());
    // A value cannot lead out of the entry's folder.
    EXPECT_TRUE(For({folder + "%MemberID%"}, "../secret.txt").isEmpty());
    EXPECT_EQ(reported, QStringList({"Personalized attachment not found: " + folder + "UID8.pdf",
                                     "Personalized attachment not found: " + folder + "../secret.txt"}));

    // An entry that begins with a token is the sender's own choice of path.
    EXPECT_EQ(For({"%MemberID%"}, Path("secret.txt")), QStringList({Path("secret.txt")}));
    // The prefix in front of the path comes back unchanged, and the token behind it is still
    // filled in.
    EXPECT_EQ(For({"CID//pic///" + folder + "%MemberID%.pdf"}, "UID7"),
              QStringList({"CID//pic///" + folder + "UID7.pdf"}));
}

}  // namespace
