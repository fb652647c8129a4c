/*
 * Messages are taken from a real Maildir through the callbacks of a retrieval, and the tests check
 * what each callback sees and what is left in the Inbox. The retrieval reports progress, searches
 * for the next message, carries out a deletion still waiting from the message before, and then
 * hands the new one to the handler, whose answer decides its fate. The fixture keeps its own store
 * on the same folder as the mail program, so results are read from disk and not from the
 * retrieval. The remaining tests cover a failed logon and the small helpers for dates, fields and
 * addresses.
 */
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_program/simple_mapi_retrieval.h"
#include "mailstore/mail_store.h"
#include "platform/clock.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>

namespace {

class SimpleMapiRetrievalTest : public ProgramTest {
protected:
    SimpleMapiRetrievalTest()
    {
        // The root must be set and its folders made before the store is created from the settings.
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(Path("Mail/") + sub);
        store = std::make_unique<MailStore>(Instance<TOutlookSettings>());
        // The last argument, false, adds each message as unread, which the search for unread
        // messages depends on.
        for (const char* subject : {"one", "two", "three"})
            store->Inbox().Items().Add(QByteArray("From: Ann <ann@example.org>\r\nTo: list@example.org\r\n"
                                                  "Bcc: Bob <bob@example.org>\r\nSubject: ") +
                                           subject + "\r\n\r\nHi\r\n",
                                       false);
    }

    std::unique_ptr<MailStore> store;
    TestMailProgram mail;
};

}  // namespace

TEST_F(SimpleMapiRetrievalTest, ADeletedMessageGoesOnlyAfterTheNextSearch)
{
    QStringList seen;
    QList<int> countsBeforeSearch;
    SimpleMapiRetrieval retrieval;
    // Progress is reported before each search, including the last one that finds nothing, so three
    // messages give four counts. The count stays 3 after "one" because its deletion waits; it is 2
    // after "two" was found, and still 2 while "three" waits.
    retrieval.OnProgress = [&](int, bool&) { countsBeforeSearch.append(store->Inbox().Items().Count()); };
    retrieval.OnMessage = [&](const SimpleMapiMessage& message) {
        seen.append(message.Subject);
        EXPECT_EQ(message.SenderAddress, "ann@example.org");
        // The Bcc recipient is listed after the To recipient in the same list, with the name in
        // front when there is one.
        EXPECT_EQ(message.To, QStringList({"list@example.org", "Bob <bob@example.org>"}));
        return message.Subject == "two" ? SimpleMapiDisposal::MarkRead : SimpleMapiDisposal::Delete;
    };
    EXPECT_TRUE(RetrieveSMAPIMessages(mail.Program, retrieval));
    EXPECT_EQ(seen, QStringList({"one", "two", "three"}));
    // "one" is still there when the search after it starts, and gone before the search after "two".
    EXPECT_EQ(countsBeforeSearch, QList<int>({3, 3, 2, 2}));
    // "three" was deleted after the final search, so only "two" is left, now marked as read.
    ASSERT_EQ(store->Inbox().Items().Count(), 1);
    EXPECT_FALSE(store->Inbox().Items().Item(1).UnRead());

    // Unread only: the message marked read is passed over, and the search ends at once.
    seen.clear();
    retrieval.UnreadOnly = true;
    EXPECT_TRUE(RetrieveSMAPIMessages(mail.Program, retrieval));
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(SimpleMapiRetrievalTest, ACancelDeletesTheWaitingMessage)
{
    SimpleMapiRetrieval retrieval;
    // The count tells how many messages have been handled. It is 0 before the first search and 1
    // before the second, so the cancel comes while "one" waits to be deleted.
    retrieval.OnProgress = [](int count, bool& cancel) { cancel = count == 1; };
    retrieval.OnMessage = [](const SimpleMapiMessage&) { return SimpleMapiDisposal::Delete; };
    // A cancel is not a failure: the result is still true, and the waiting deletion is carried
    // out, leaving 2 of 3.
    EXPECT_TRUE(RetrieveSMAPIMessages(mail.Program, retrieval));
    EXPECT_EQ(store->Inbox().Items().Count(), 2);
}

TEST_F(SimpleMapiRetrievalTest, EachMessageHasItsSummaryInTheSaveFolderWhileItIsHandled)
{
    QStringList summaries;
    SimpleMapiRetrieval retrieval;
    retrieval.SaveFolder = Path("Saved");
    QDir().mkpath(retrieval.SaveFolder);
    retrieval.OnMessage = [&](const SimpleMapiMessage& message) {
        // The summary has to be read inside the callback, since its file is gone once the message
        // is done.
        QFile file(message.StoredMessageFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << message.StoredMessageFile.toStdString();
        summaries.append(QString::fromUtf8(file.readAll()));
        return SimpleMapiDisposal::Leave;
    };
    EXPECT_TRUE(RetrieveSMAPIMessages(mail.Program, retrieval));
    // Messages that are left in place come up once each; the search moves on from them.
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_TRUE(summaries[0].startsWith("Date: ")) << summaries[0].toStdString();
    // The line breaks around the texts make sure that whole lines match. The Cc line is written
    // even when there is no such recipient.
    for (const char* line :
         {"\r\nTo Recipients: list@example.org, Bob <bob@example.org>\r\n", "\r\nCc Recipients: \r\n",
          "\r\nSender: Ann <ann@example.org>\r\n", "\r\nSubject: one\r\n", "\r\nBody: Hi"})
        EXPECT_TRUE(summaries[0].contains(line)) << line;
    EXPECT_TRUE(QDir(retrieval.SaveFolder).isEmpty()) << "each summary goes once its message is handled";
}

TEST_F(SimpleMapiRetrievalTest, AStoreThatIsNotThereCannotBeLoggedOnTo)
{
    Instance<TOutlookSettings>().MailStoreRoot = Path("Nowhere");
    auto& prompts = Provide<Prompts, ScriptedPrompts>();
    // The expected prompt is the full text, and with no logon there is no search, so progress is
    // not reported.
    prompts.Expect("Error encountered logging onto your E-mail Software:\r\n\r\nWindows cannot locate your MAPI "
                   "email software.");
    SimpleMapiRetrieval retrieval;
    bool called = false;
    retrieval.OnProgress = [&](int, bool&) { called = true; };
    EXPECT_FALSE(RetrieveSMAPIMessages(mail.Program, retrieval));
    EXPECT_FALSE(called);
}

TEST_F(SimpleMapiRetrievalTest, DatesAreReadByPositionAndMissingFieldsAreEmpty)
{
    const DateTime fallback(2001, 2, 3, 4, 5);
    EXPECT_EQ(ParseMAPIDate("2025/03/12 10:05", fallback), DateTime(2025, 3, 12, 10, 5));
    // Only an empty text gives the fallback. The malformed ones below (month 13, no time, hour 25)
    // give the current time instead.
    EXPECT_EQ(ParseMAPIDate("", fallback), fallback);
    for (const char* text : {"yesterday", "2025/13/12 10:05", "2025/03/12", "2025/03/12 25:00"}) {
        const DateTime before = Now();
        const DateTime read = ParseMAPIDate(text, fallback);
        // The clock moves on during the call, so the result is checked against the times just
        // before and after it.
        EXPECT_TRUE(read.MSecs() >= before.MSecs() && read.MSecs() <= Now().MSecs()) << text;
    }
    EXPECT_EQ(ReadMAPIField(QString("Hello"), "subject"), "Hello");
    EXPECT_EQ(ReadMAPIField(std::nullopt, "subject"), "");
}

TEST(SimpleMapiAddresses, DisplayTextsAndPrefixes)
{
    EXPECT_EQ(MakeDisplayAddress("Ann", "ann@example.org"), "Ann <ann@example.org>");
    EXPECT_EQ(MakeDisplayAddress("", "ann@example.org"), "ann@example.org");
    // An address without "@" gives no display text at all, even with a name.
    EXPECT_EQ(MakeDisplayAddress("Ann", "ann"), "");
    EXPECT_EQ(StripSMTPPrefix("smtp:ann@example.org"), "ann@example.org");
}
