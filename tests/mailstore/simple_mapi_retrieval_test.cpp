#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_store.h"
#include "mailstore/simple_mapi_retrieval.h"
#include "tests/support/program_test.h"

#include <QDir>

namespace {

class SimpleMapiRetrievalTest : public ProgramTest {
protected:
    SimpleMapiRetrievalTest()
    {
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
        for (const char* subject : {"one", "two", "three"})
            store->Inbox().Items().Add(QByteArray("From: Ann <ann@example.org>\r\nTo: list@example.org\r\n"
                                                  "Bcc: Bob <bob@example.org>\r\nSubject: ") +
                                           subject + "\r\n\r\nHi\r\n",
                                       false);
    }

    std::unique_ptr<MailStore> store;
};

}  // namespace

TEST_F(SimpleMapiRetrievalTest, ADeletedMessageGoesOnlyAfterTheNextSearch)
{
    QStringList seen;
    QList<int> countsBeforeSearch;
    SimpleMapiRetrieval retrieval;
    retrieval.OnProgress = [&](int, bool&) { countsBeforeSearch.append(store->Inbox().Items().Count()); };
    retrieval.OnMessage = [&](const SimpleMapiMessage& message) {
        seen.append(message.Subject);
        EXPECT_EQ(message.SenderAddress, "ann@example.org");
        EXPECT_EQ(message.To, QStringList({"list@example.org", "Bob <bob@example.org>"}));
        return message.Subject == "two" ? SimpleMapiDisposal::MarkRead : SimpleMapiDisposal::Delete;
    };
    EXPECT_TRUE(RetrieveSMAPIMessages(retrieval));
    EXPECT_EQ(seen, QStringList({"one", "two", "three"}));
    // "one" is still there when the search after it starts, and gone before the search after "two".
    EXPECT_EQ(countsBeforeSearch, QList<int>({3, 3, 2, 2}));
    ASSERT_EQ(store->Inbox().Items().Count(), 1);
    EXPECT_FALSE(store->Inbox().Items().Item(1).UnRead());

    // Unread only: the message marked read is passed over, and the search ends at once.
    seen.clear();
    retrieval.UnreadOnly = true;
    EXPECT_TRUE(RetrieveSMAPIMessages(retrieval));
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(SimpleMapiRetrievalTest, ACancelDeletesTheWaitingMessage)
{
    SimpleMapiRetrieval retrieval;
    retrieval.OnProgress = [](int count, bool& cancel) { cancel = count == 1; };
    retrieval.OnMessage = [](const SimpleMapiMessage&) { return SimpleMapiDisposal::Delete; };
    EXPECT_TRUE(RetrieveSMAPIMessages(retrieval));
    EXPECT_EQ(store->Inbox().Items().Count(), 2);
}

TEST(SimpleMapiAddresses, DisplayTextsAndPrefixes)
{
    EXPECT_EQ(MakeDisplayAddress("Ann", "ann@example.org"), "Ann <ann@example.org>");
    EXPECT_EQ(MakeDisplayAddress("", "ann@example.org"), "ann@example.org");
    EXPECT_EQ(MakeDisplayAddress("Ann", "ann"), "");
    EXPECT_EQ(StripSMTPPrefix("smtp:ann@example.org"), "ann@example.org");
}
