/*
 * Tests the tags that stand for the reasons of membership changes and the tags that end the texts
 * of history entries. A reason is encoded as a number between tildes with an optional text, and is
 * turned back into a sentence alone or in a joined list. The history parser cuts the tag off the
 * text it is given and hands back a row number and a picture index.
 */
#include "database/change_reasons.h"
#include "tests/support/program_test.h"

namespace {

TEST(ChangeReasons, EncodedTagsReadBackAsTheirSentences)
{
    EXPECT_EQ(EncodeChangeReason(104, "ann@example.org"), "~104~ann@example.org");
    // Without a text there is no second tilde.
    EXPECT_EQ(EncodeChangeReason(ChangeReason::ManualAddition), "~108");

    // A number without a sentence, or something that is no number, comes back as it was, less its
    // first tilde: "~999~text" gives "999~text".
    const struct {
        const char* tag;
        const char* sentence;
    } cases[] = {
        {"~104~ann@example.org", "Confirmed by Double Opt-In on ann@example.org"},
        {"~108", "Manual addition of addresses by Administrator"},
        {"~107~members.csv", "Importing of members from the file, members.csv"},
        {"~119", "Importing a list of vacationers"},
        // A reason whose sentence has no place for the text leaves it out.
        {"~100~ignored", "Adjustment of group membership by Administrator"},
        {"~999~text", "999~text"},
        {"~abc", "abc"},
        {"plain words", "plain words"},
        {"", ""},
    };
    for (const auto& [tag, sentence] : cases)
        EXPECT_EQ(DescribeChangeReason(tag), sentence) << tag;
}

TEST(ChangeReasons, JoinedTagsGiveOneLineEach)
{
    EXPECT_EQ(DescribeChangeReasons("~105~ann@example.org|~104~2025-03-12"),
              "Change enacted by e-mail sent by ann@example.org\r\nConfirmed by Double Opt-In on 2025-03-12");
    // The empty part after a closing bar adds no line.
    EXPECT_EQ(DescribeChangeReasons("~109|"), "Automatic processing of messages");
    EXPECT_EQ(DescribeChangeReasons("~109"), "Automatic processing of messages");
}

TEST(HistoryDetailTags, TheTagIsCutOffAndNamesItsRowAndPicture)
{
    // The letters choose the picture in any case, and the digits give the row. "[MSG:abc]" is
    // still cut off and keeps picture 73, but its row is -1.
    const struct {
        const char* text;
        const char* rest;
        int id;
        int image;
    } cases[] = {
        {"Spring sale  [MSG:12]", "Spring sale", 12, 73},
        {"Reminder [sms:7]", "Reminder", 7, 9},
        {"Hello [USR:3]", "Hello", 3, 22},
        {"Letter [LET:45]", "Letter", 45, 171},
        {"Spring sale [MSG:abc]", "Spring sale", -1, 73},
        // A tag with nothing after it is no tag.
        {"Spring sale [MSG:", "Spring sale [MSG:", -1, -1},
        {"No tag here", "No tag here", -1, -1},
    };
    for (const auto& [text, rest, id, image] : cases) {
        // The parser changes its argument, so it gets a copy.
        QString value = text;
        int imageIndex = 0;
        EXPECT_EQ(ParseHistoryDetailTag(value, imageIndex), id) << text;
        EXPECT_EQ(value, rest) << text;
        EXPECT_EQ(imageIndex, image) << text;
        EXPECT_EQ(GetHistoryDetailImageIndex(text), image) << text;
    }
}

}  // namespace
