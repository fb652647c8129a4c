#include "database/tables.h"
#include "foundation/mail_processing_options.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_run.h"
#include "tests/support/list_test.h"
#include "tests/support/test_retrieval_host.h"

#include <QHash>
#include <QMap>

namespace {

/// Undeliverable reports as the common mail servers and services write them, each for a message of the list to
/// some of its members, classified and counted as a retrieval does on a real list.
class DeliveryReportsTest : public ListTest {
protected:
    /// The last is a group of the members' own mail service, a member of the list like any other.
    static inline const QStringList kMembers{"ann",   "bob",   "carol", "dan",  "erin", "frank",
                                             "grace", "heidi", "ivan",  "judy", "club"};
    TBounceOptions& options = Instance<TBounceOptions>();

    DeliveryReportsTest()
    {
        // The shipped subjects of reports, as the program loads them: a report from a postmaster is known by them.
        options.LoadLists();
        options.BounceMax = -1;
        // Every report counts, so that each shows what it counts on its own.
        options.BounceDays = 0;
        for (const QString& name : kMembers) {
            dm.tblMain.Append();
            dm.tblMain.Set(Member::Email, name + "@example.org");
            dm.tblMain.Post();
        }
    }

    QHash<QString, int> Counts()
    {
        QHash<QString, int> counts;
        for (const QString& name : kMembers)
            counts[name] =
                dm.DBQV.QueryValue("SELECT BounceCount FROM qvn_main WHERE Email = ?", {name + "@example.org"}).AsInt();
        return counts;
    }

    QString LastDetail(const QString& name)
    {
        return dm.DBQV
            .QueryValue("SELECT Detail FROM qvn_hist WHERE Email = ? ORDER BY \"Index\" DESC LIMIT 1",
                        {name + "@example.org"})
            .AsString();
    }

    /// Whether the report was handled, as the retrieval of a POP3 account reads it.
    bool Retrieve(const QString& fixture)
    {
        TRetrievalRun run{TestRetrievalHost::Use()};
        run.ProcessListMessages = true;
        return ProcessPopMessage(run, ReadFile(SourcePath("tests/incoming/fixtures/reports/" + fixture)),
                                 WantAttachments(run));
    }
};

}  // namespace

TEST_F(DeliveryReportsTest, EachReportCountsItsFailedRecipientsAndNobodyElse)
{
    // A permanent failure counts 3 (the hard-bounce ratio), a full mailbox or a refusal by a filter 1. The details
    // show how the report was read: the diagnostic of its delivery-status part or of the line after the address;
    // none where any address of the message counts.
    const struct {
        const char* fixture;
        QMap<QString, int> counted;
        const char* detail;  ///< Of the first counted member.
    } cases[] = {
        {"postfix.eml", {{"ann", 3}}, "550 5.1.1 <ann@example.org>: Recipient address rejected"},
        {"exim.eml", {{"bob", 1}}, "552 5.2.2 <bob@example.org>: Mailbox is full"},
        {"sendmail_several_recipients.eml",
         {{"carol", 3}, {"dan", 3}},
         "550 5.1.1 <carol@example.org>... User unknown"},
        {"qmail.eml", {{"frank", 3}}, "Sorry, no mailbox here by that name. (#5.1.1)"},
        {"exchange.eml", {{"grace", 3}}, "550 5.1.1 RESOLVER.ADR.RecipNotFound; not found"},
        {"office365.eml", {{"heidi", 3}}, "550 5.1.10 RESOLVER.ADR.RecipientNotFound; Recipient"},
        {"gmail.eml", {{"ivan", 3}}, "550-5.1.1 The email account that you tried to reach does"},
        {"content_filter.eml", {{"judy", 1}}, "554 5.7.0 Reject, id=12345-01 - BANNED: report.exe"},
        {"quoted_original_names_members.eml", {{"bob", 3}}, "550 5.1.1 <bob@example.org>: Recipient address rejected"},
        {"unknown_layout.eml", {{"ann", 1}}, ""},
        // The status part writes its recipient in angle brackets, or without its type.
        {"angle_brackets.eml", {{"ann", 3}}, "550 5.1.1 Mailbox unknown"},
        {"status_without_type.eml", {{"frank", 3}}, "550 5.1.1 No such user here"},
        // No status part: the server names the recipient after a phrase of its own. The copy of the message that
        // comes back names members who wrote to the list, in its From, Reply-To, Sender or Return-Path, and the
        // report may go to one of them: none of them failed.
        {"exchange_2003.eml",
         {{"bob", 3}},
         "The e-mail account does not exist at the organization this message was sent to.  Check the e-mail "
         "address, or contact..."},
        {"gmail_permanent_failure.eml",
         {{"carol", 3}},
         "Technical details of permanent failure: Google tried to deliver your message, but it was rejected by the "
         "recipient do..."},
        {"imail.eml", {{"dan", 3}}, "Unknown user: dan@example.org"},
        {"exim_local_part.eml", {{"erin", 3}}, "unknown user"},
        {"google_groups.eml",
         {{"club", 1}},
         "We're writing to let you know that the group you tried to contact (club) may not exist, or you may not "
         "have permissio..."},
        {"unknown_layout_quoted_headers.eml", {{"grace", 1}}, ""},
    };
    for (const auto& [fixture, counted, detail] : cases) {
        const QHash<QString, int> before = Counts();
        EXPECT_TRUE(Retrieve(fixture)) << fixture;
        const QHash<QString, int> after = Counts();
        for (const QString& name : kMembers)
            EXPECT_EQ(after[name] - before[name], counted.value(name)) << fixture << ": " << name.toStdString();
        EXPECT_EQ(LastDetail(counted.firstKey()), detail) << fixture;
    }
}
