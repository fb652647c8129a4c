/*
 * Writes group cloud pages from stored groups and checks the legend, sizes, colours, escaping and
 * the daily stamp. SetGroup puts counts, lock and join date into the groups table,
 * CreateGroupCloudPage turns them into a file, and Page reads that file back. The database name
 * set in the constructor appears in the page's title, and the record total takes part in the stamp
 * kept in the settings ini file.
 */
#include "database/database_info.h"
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "members/group_cloud.h"
#include "members/group_information.h"
#include "tests/members/group_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class GroupCloudTest : public GroupListTest {
protected:
    GroupCloudTest()
    {
        gDatabaseProperties().DatabaseName = "Garden Club";
        gDatabaseProperties().UniqueRecords = 40;
    }

    // Needs an existing ID, as Edit works on the row that Locate found. A failed Locate ends this
    // helper but not the test that called it. The display info is dropped last, so that the next
    // page is built from the posted values.
    void SetGroup(int id, int members, bool locked = false, DateTime lastJoin = kTestTime)
    {
        ASSERT_TRUE(dm.tblGroups.Locate({"Index"}, {id}));
        dm.tblGroups.Edit();
        dm.tblGroups.Set(Group::MemberCount, members);
        dm.tblGroups.Set(Group::Locked, locked);
        dm.tblGroups.Set(Group::LastJoinDate, lastJoin);
        dm.tblGroups.Post();
        InvalidateGroupDisplayInfo(GetGroupNameByID(id));
    }

    QString Page() { return QString::fromUtf8(ReadFile(Path("cloud.html"))); }
    QString StoredStamp() { return IniFile(GetSettingsIniFileName()).ReadString("Style", "GroupCloudLastCreatedDate"); }
};

// 4321 is cut to 4,000 and shown with its half and its tenth, 2,000 and 400. 75 becomes 70 and 35,
// but the tenth, 7, is left out. For 9 the half and the tenth would be 4 and 0, so 9 stands alone.
TEST_F(GroupCloudTest, TheMembershipLegendRoundsTheLargestGroupDown)
{
    const struct {
        qint64 largest;
        QStringList shown;
        QStringList absent;
    } cases[] = {
        {4321, {">4,000<", ">2,000<", ">400<"}, {}}, {75, {">70<", ">35<"}, {">7<"}}, {9, {">9<"}, {">4<", ">0<"}}};
    for (const auto& [largest, shown, absent] : cases) {
        const QString html = BuildGroupCloudHtml({}, largest);
        for (const QString& text : shown)
            EXPECT_TRUE(html.contains(text)) << largest << text.toStdString();
        for (const QString& text : absent)
            EXPECT_FALSE(html.contains(text)) << largest << text.toStdString();
    }
}

TEST_F(GroupCloudTest, SizesAndColoursFollowMembershipAndAge)
{
    EXPECT_EQ(GetGroupCloudFontSize(0, 0), 8);  // every group empty: no division by zero
    // Sizes run from 8 to 60 in proportion to the largest group: 8 + 52 * 50 / 100 = 34.
    EXPECT_EQ(GetGroupCloudFontSize(50, 100), 34);
    EXPECT_EQ(GetGroupCloudFontSize(100, 100), 60);
    const GroupCloudStyle style;
    // The last argument is the age in days; at 0 the style's colours come back unlightened.
    EXPECT_EQ(GetGroupCloudColor(style, 99, 0), style.LockedColor);
    EXPECT_EQ(GetGroupCloudColor(style, 159, 0), style.IncreaseColor);
    EXPECT_EQ(GetGroupCloudColor(style, 160, 0), style.DecreaseColor);
    EXPECT_EQ(GetGroupCloudColor(style, 9999, 0), style.NoChangeColor);
    // Three years or more is as light as it gets: 85 percent of the way to white.
    EXPECT_EQ(GetGroupCloudColor(style, 124, 1095), LightenColor(style.DecreaseColor, 85));
    EXPECT_EQ(GetGroupCloudColor(style, 124, 5000), LightenColor(style.DecreaseColor, 85));
    // Each channel goes half the way to 255 and is rounded: 0 to 127.5 and so 128, 100 to 177.5
    // and so 178, while 255 stays.
    EXPECT_EQ(LightenColor(QColor(0, 100, 255), 50), QColor(128, 178, 255));
}

TEST_F(GroupCloudTest, APageOfEmptyGroupsIsWritten)
{
    NewGroup("Roses");
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), false));
    EXPECT_TRUE(Page().contains("Garden Club Group Cloud"));
    // A group without members is not drawn, but the page with its title is still written.
    EXPECT_FALSE(Page().contains(">Roses<"));
}

TEST_F(GroupCloudTest, NamesAndHintsAreEscapedAndLockedGroupsShowInTheLegend)
{
    // Names made here cannot hold these characters, but a list from elsewhere may.
    const int roses = NewGroup("Roses");
    const int herbs = NewGroup("Herbs");
    ASSERT_TRUE(dm.tblGroups.Locate({"Index"}, {roses}));
    dm.tblGroups.Edit();
    dm.tblGroups.Set(Group::Group, QString("Roses & <b>Tulips</b>"));
    dm.tblGroups.Post();
    // SetGroup asks for the name by ID to drop the right display info, so a cached "Roses" must be
    // gone before it runs.
    ClearGroupNameCaches(true);
    SetGroup(roses, 12);
    SetGroup(herbs, 0, true);
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), false));
    const QString page = Page();
    EXPECT_TRUE(page.contains(">Roses &amp; &lt;b&gt;Tulips&lt;/b&gt;</a>"));
    EXPECT_FALSE(page.contains("<b>Tulips"));
    EXPECT_TRUE(page.contains("title=\"Group: Roses &amp; &lt;b&gt;Tulips&lt;/b&gt;&#10;Membership: 12"));
    // Roses is the largest group here, so its 12 of 12 members give the full size.
    EXPECT_TRUE(page.contains("font-size: 60px;"));
    // The locked group has no members, so it is not drawn, but the legend names the locked colour.
    EXPECT_FALSE(page.contains(">Herbs<"));
    EXPECT_TRUE(page.contains("Locked&nbsp;"));
}

TEST_F(GroupCloudTest, AnUnchangedPageIsWrittenOncePerDay)
{
    SetGroup(NewGroup("Roses"), 5);
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), true));
    EXPECT_FALSE(StoredStamp().isEmpty());
    // Puts a marker in place of the page: if it survives the next call, the file was not written
    // again.
    WriteFile("cloud.html", "kept");
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), true));
    EXPECT_EQ(Page(), "kept");
    // A new member changes the stamp.
    gDatabaseProperties().UniqueRecords = 41;
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), true));
    EXPECT_NE(Page(), "kept");
}

TEST_F(GroupCloudTest, AFailedPageLeavesTheStampAsItWas)
{
    SetGroup(NewGroup("Roses"), 5);
    prompts.Expect("An error was encountered generating your Group Cloud");
    // The folder does not exist, so the file cannot be written and the prompt announced above
    // appears.
    EXPECT_FALSE(CreateGroupCloudPage(Path("missing/folder/cloud.html"), true));
    EXPECT_EQ(StoredStamp(), "");
    // So the next try writes the page rather than taking it for up to date.
    ASSERT_TRUE(CreateGroupCloudPage(Path("cloud.html"), true));
    EXPECT_TRUE(Page().contains(">Roses<"));
    EXPECT_FALSE(StoredStamp().isEmpty());
}

}  // namespace
