/*
 * Pins the lookups that turn a history code into a title, a picture, a category line or the ID of
 * a related row. They are checked as plain functions, without a database. Codes that a lookup does
 * not cover give an empty title or -1 rather than an error.
 */
#include "members/history_codes.h"
#include "tests/support/program_test.h"

namespace {

TEST(HistoryCodes, TitlesAndPictures)
{
    // 10500 and 10501 have a picture but no title, while unknown codes such as 12345 have neither.
    const struct {
        int code;
        const char* title;
        int image;
    } cases[] = {
        {1009, "Other history", 30},
        {14012, "Other Customer History", 30},
        {1999, "Message returned due to permanent delivery failure", 92},
        {5008, "Member's message was successfully forwarded", 22},
        {8005, "Member joined group in response to our message", 241},
        {-117, "Error processing Remote Admin Command", 100},
        {-100, "Error creating Sending Task", 100},
        {4002, "Removed orphaned member", 89},
        {10500, "", 30},
        {10501, "", 95},
        {0, "", -1},
        {-99, "", -1},
        {12345, "", -1},
    };
    for (const auto& [code, title, image] : cases) {
        EXPECT_EQ(GetHistoryTitle(code), title) << code;
        EXPECT_EQ(GetHistoryImageIndex(code), image) << code;
    }
}

TEST(HistoryCodes, TheCategoryListHasAHeaderForEachCategoryAndLeavesOutTheUnlistedCodes)
{
    // The stale entry must be gone afterwards, so filling replaces the list instead of adding to
    // it.
    QStringList list{"stale"};
    FillHistoryCategories(list);

    EXPECT_EQ(list.first(), "-1~Administrator History~(HistoryCode>=1000) and (HistoryCode<=1010)");
    EXPECT_EQ(list[1], "95~Admin changed membership~HistoryCode=1000");
    // Blank lines stand only between categories, so 14 headers need 13 of them.
    EXPECT_EQ(list.count(QString()), 13);
    QStringList headers;
    for (const QString& line : list)
        if (line.startsWith("-1~"))
            headers << line.section('~', 1, 1);
    EXPECT_EQ(headers.size(), 14);
    EXPECT_EQ(headers.last(), "Serious Error History");
    EXPECT_TRUE(list.contains("-1~Serious Error History~(HistoryCode>=-117) and (HistoryCode<=-100)"));
    EXPECT_EQ(list.last(), "100~Error creating Sending Task~HistoryCode=-100");
    for (const int code : {2004, 3002, 6002, 6003, 9013, 10004, 11008}) {
        EXPECT_TRUE(IsUnlistedHistoryCode(code));
        // The tilde and the line break enclose the code, so only a whole entry can match.
        EXPECT_FALSE(list.join('\n').contains(QString("~HistoryCode=%1\n").arg(code))) << code;
    }
    EXPECT_TRUE(list.contains("89~Member unsubscribed from mailing list~HistoryCode=11002"));
    // Every code of every range but the unlisted ones, each between its blank lines.
    EXPECT_EQ(list.size(), 14 + 13 + 166 - 3 - 7);
}

TEST(HistoryCodes, RowsPointToSentMessagesAndGroups)
{
    const struct {
        int code;
        int sent;
    } cases[] = {{5006, 42}, {5007, 42}, {6000, 42}, {6005, 42}, {6013, 42},
                 {6017, 42}, {6018, -1}, {6020, -1}, {9001, -1}, {8003, -1}};
    for (const auto& [code, sent] : cases)
        EXPECT_EQ(GetHistorySentMessageID(code, 42), sent) << code;

    EXPECT_EQ(GetGroupHistorySentMessageID(6020, "77"), 77);
    EXPECT_EQ(GetGroupHistorySentMessageID(6023, "77"), 77);
    // These rows carry the sent message's ID as text, so a detail that is not a number gives -1.
    // Code 6000 is not such a row and gives -1 even for "77".
    EXPECT_EQ(GetGroupHistorySentMessageID(6021, "News"), -1);
    EXPECT_EQ(GetGroupHistorySentMessageID(6000, "77"), -1);
    EXPECT_EQ(GetHistorySubscribeGroupID(9001, 3), 3);
    EXPECT_EQ(GetHistorySubscribeGroupID(9006, 3), -1);
}

}  // namespace
