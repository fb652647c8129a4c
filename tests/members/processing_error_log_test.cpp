#include "database/tables.h"
#include "members/processing_error_log.h"
#include "tests/support/list_test.h"

using ProcessingErrorLogTest = ListTest;

TEST(ProcessingErrorActions, AreStoredBySource)
{
    const struct {
        int action;
        RequestSource source;
        int stored;
    } cases[] = {{1, RequestSource::Member, 100},
                 {1, RequestSource::Administrator, 101},
                 {1, RequestSource::Import, 102},
                 {-1, RequestSource::Member, 120},
                 {-1, RequestSource::Administrator, 121},
                 {5, RequestSource::Member, 140},
                 {5, RequestSource::Administrator, 141},
                 {-111, RequestSource::Member, -111},
                 {9, RequestSource::Import, 9}};
    for (const auto& [action, source, stored] : cases)
        EXPECT_EQ(StoredErrorAction(action, source), stored) << action << " " << static_cast<int>(source);
}

TEST_F(ProcessingErrorLogTest, WritesOneRowForARepeatedFailureUnlessDuplicatesAreAllowed)
{
    const QStringList custom{"Colour=red", "Size=L"};
    const ProcessingErrorEntry entry{.Action = 1,
                                     .Source = RequestSource::Administrator,
                                     .Address = MakeSmtpAddress(" ann@example.org ", "Ann Lee"),
                                     .Details = "Blocked",
                                     .FailureCode = 4,
                                     .Group = "News",
                                     .CustomFields = &custom,
                                     .Language = "German"};
    AddToErrorLog(entry);
    ProcessingErrorEntry again = entry;
    again.Address = MakeSmtpAddress("ANN@example.org");
    again.Group = "news";
    AddToErrorLog(again);
    Table& errors = dm.tblErrors;
    ASSERT_EQ(errors.RecordCount(), 1);
    errors.First();
    EXPECT_EQ(errors.Get(ProcessingError::Action), 101);
    EXPECT_EQ(errors.Get(ProcessingError::Email), "ann@example.org");
    EXPECT_EQ(errors.Get(ProcessingError::FullName), "Ann Lee");
    EXPECT_EQ(errors.Get(ProcessingError::CustomFields), "Colour=red\r\nSize=L");
    EXPECT_EQ(errors.Get(ProcessingError::Language), "de");
    EXPECT_EQ(errors.Get(ProcessingError::Date), kTestTime);

    again.AllowDuplicates = true;
    AddToErrorLog(again);
    EXPECT_EQ(errors.RecordCount(), 2);

    AddToErrorLog({.Action = 1, .Address = MakeSmtpAddress("  ")});
    EXPECT_EQ(errors.RecordCount(), 2);
}

TEST_F(ProcessingErrorLogTest, KeepsACopyOfTheMessageWhenItCanBeRead)
{
    const QString message = WriteFile("mail/request.eml", "Subject: join\r\n\r\nplease");
    AddUnprocessedMessageErrorLog(message, MakeSmtpAddress("ann@example.org"), "News", nullptr, "unreadable",
                                  DateTime(2024, 5, 1));
    AddUnprocessedMessageErrorLog(Path("mail/missing.eml"), MakeSmtpAddress("ann@example.org"), "News", nullptr,
                                  "unreadable", {});
    Table& errors = dm.tblErrors;
    ASSERT_EQ(errors.RecordCount(), 2);
    errors.First();
    EXPECT_EQ(errors.Get(ProcessingError::Action), kUnprocessedMessageAction);
    EXPECT_EQ(errors.Get(ProcessingError::FailureCode), 13);
    EXPECT_EQ(errors.Get(ProcessingError::SubscribeMessage), QByteArray("Subject: join\r\n\r\nplease"));
    EXPECT_EQ(errors.Get(ProcessingError::SubscribeMessageExt), "eml");
    EXPECT_EQ(errors.Get(ProcessingError::Date), DateTime(2024, 5, 1));
    errors.Next();
    EXPECT_TRUE(errors.IsNull(ProcessingError::SubscribeMessage));
    EXPECT_TRUE(errors.Get(ProcessingError::SubscribeMessageExt).isEmpty());
}
