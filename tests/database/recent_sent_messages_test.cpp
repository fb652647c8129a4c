#include "database/data_module.h"
#include "database/recent_sent_messages.h"
#include "database/subscribe_message_file.h"
#include "database/tables/link_table.h"
#include "database/tables/send_log_table.h"
#include "tests/support/list_test.h"

#include <QFile>
#include <QFileInfo>

namespace {

class RecentSentMessages : public ListTest {
protected:
    int Sent(const QString& subject, int taskType = 1, bool byAdmin = true)
    {
        Table& log = dmQV().tblSendLog;
        log.Append();
        log.Set(SendLog::Subject, subject);
        log.Set(SendLog::ExtraInt, taskType);
        log.Set(SendLog::SenderIsAdmin, byAdmin);
        log.Post();
        return static_cast<int>(log.LastInsertId());
    }
};

QStringList Titles(const QList<RecentSentMessage>& items)
{
    QStringList titles;
    for (const RecentSentMessage& item : items)
        titles << item.Title;
    return titles;
}

TEST_F(RecentSentMessages, TheMenuListsARepeatedSubjectOnceButAgainAfterAnother)
{
    Sent("Autumn news");
    Sent("Spring sale");
    Sent("Spring sale");
    Sent("Only by SMS", 2);
    Sent("From a member", 1, false);
    Sent("");
    Sent("A subject that is rather longer than thirty characters");
    Sent("Autumn news");

    const QList<RecentSentMessage> items = RecentAdminMessages(1);
    EXPECT_EQ(Titles(items),
              QStringList({"Autumn news", "A subject that is rather lo...", "Spring sale", "Autumn news"}));
    EXPECT_EQ(items[1].Subject, "A subject that is rather longer than thirty characters");
    EXPECT_EQ(items[0].RecordNumber, 8);
    EXPECT_EQ(items[0].ImageIndex, 1);

    const QList<RecentSentMessage> sms = RecentAdminMessages(2);
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms[0].ImageIndex, 2);
}

TEST_F(RecentSentMessages, TheMenuStopsAtTenAndTheLogKeepsItsRow)
{
    for (int i = 1; i <= 12; ++i)
        Sent(QString("Issue %1").arg(i));
    Table& log = dmQV().tblSendLog;
    log.First();
    log.Next();

    const QList<RecentSentMessage> items = RecentAdminMessages(1);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first().Title, "Issue 12");
    EXPECT_EQ(items.last().Title, "Issue 3");
    EXPECT_EQ(log.Get(SendLog::Subject), "Issue 2");
}

TEST_F(RecentSentMessages, ThePickListTagsEachMessageWithItsKindAndRow)
{
    QStringList list{"old line"};
    ListRecentSentMessages(list);
    EXPECT_EQ(list, QStringList({"No sent messages found"}));

    const int mail = Sent("Spring sale");
    const int sms = Sent("Text offer", 2);
    const int letter = Sent("Printed", 3);
    const int member = Sent("Question", 1, false);
    Sent("");
    ListRecentSentMessages(list);
    EXPECT_EQ(
        list,
        QStringList({QString("Question       [USR:%1]").arg(member), QString("Printed       [LET:%1]").arg(letter),
                     QString("Text offer       [SMS:%1]").arg(sms), QString("Spring sale       [MSG:%1]").arg(mail)}));
}

TEST_F(RecentSentMessages, ThePickListHoldsTheFiftyNewest)
{
    for (int i = 1; i <= 55; ++i)
        Sent(QString("Issue %1").arg(i));
    QStringList list;
    ListRecentSentMessages(list);
    ASSERT_EQ(list.size(), 50);
    EXPECT_TRUE(list.first().startsWith("Issue 55 "));
    EXPECT_TRUE(list.last().startsWith("Issue 6 "));
}

class SubscribeMessageFile : public ListTest {};

TEST_F(SubscribeMessageFile, TheKeptMessageIsWrittenUnderItsStoredMoment)
{
    Table& links = dmQV().tblLinks;
    links.Append();
    links.Set(Link::UserID, 15001);
    links.Set(Link::GroupID, 1);
    links.Set(Link::InsertionDate, DateTime(2024, 5, 6, 7, 8, 9));
    links.Set(Link::SubscribeMessage, QByteArray("From: ann@example.org\r\n\r\nPlease add me"));
    links.Set(Link::SubscribeMessageExt, "eml");
    links.Post();

    QString path;
    SaveSubscribeMessageToFile(links, true, path);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), "Message_2024-05-06_07-08-09.eml");
    EXPECT_EQ(ReadFile(path), "From: ann@example.org\r\n\r\nPlease add me");

    // Without an extension there is nothing to open it with.
    links.Edit();
    links.Set(Link::SubscribeMessageExt, "");
    links.Post();
    SaveSubscribeMessageToFile(links, true, path);
    EXPECT_TRUE(path.isEmpty());
}

}  // namespace
