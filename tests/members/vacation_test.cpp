#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "members/member_messages.h"
#include "members/vacation.h"
#include "tests/members/member_fixture.h"
#include "tests/support/test_member_host.h"

class VacationTest : public MemberTest {
protected:
    VacationTest()
    {
        memberId = AddMember("ann@example.org");
        TestMemberHost& host = TestMemberHost::Use();
        host.AckText = [](const QString& key, const QString&, const QString&, bool english) {
            return key + (english ? " (en)" : "");
        };
        host.AutomatedAcknowledged = [this](const AutomatedAcknowledgement& message) {
            acknowledgements.append(message);
        };
    }

    int PendingRows() const
    {
        return static_cast<int>(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_opts").AsInteger());
    }
    DateTime PendingExpiry() const
    {
        return dm.DBQV.QueryValue("SELECT ExpiryDate FROM qvn_opts WHERE Action = -3").AsDateTime();
    }

    int memberId = 0;
    QList<AutomatedAcknowledgement> acknowledgements;
};

TEST_F(VacationTest, CommandsSwitchVacationOnForTheirDaysOrOff)
{
    const TSmtpAddress ann = MakeSmtpAddress("ann@example.org");
    const struct {
        const char* command;
        bool on;
        int days;
    } cases[] = {{"14", true, 14}, {"off", false, 0},     {"0", true, 90},     {"Cancel", false, 0},
                 {"", true, 90},   {"DISABLE", false, 0}, {"please", true, 90}};
    for (const auto& [command, on, days] : cases) {
        clock.Set(clock.Now().AddDays(1));  // a new day, so that each switch on changes the member
        ASSERT_TRUE(SetVacationStatusFromCommand(ann, command, false, {})) << command;
        EXPECT_EQ(dm.tblMain.Get(Member::Vacation), on) << command;
        EXPECT_EQ(PendingRows(), on ? 1 : 0) << command;
        if (on)
            EXPECT_EQ(PendingExpiry(), Now().AddDays(days).StartOfDay()) << command;
        else
            EXPECT_TRUE(dm.tblMain.IsNull(Member::VacationSince)) << command;
        ASSERT_FALSE(History().isEmpty());
        EXPECT_EQ(History().back().code, on ? 12001 : 12000) << command;
    }
}

TEST_F(VacationTest, SwitchingOnAgainTheSameDayOnlyStoresThePendingRowAgain)
{
    ASSERT_TRUE(SetCurrentMemberVacation(true, 10, 0, -1, {}));
    ASSERT_EQ(History().size(), 1);
    clock.Set(kTestTime + std::chrono::hours(2));
    dm.DBQV.Execute("DELETE FROM qvn_opts");
    ASSERT_TRUE(SetCurrentMemberVacation(true, 30, 0, -1, {}));
    EXPECT_EQ(History().size(), 1);
    EXPECT_EQ(dm.tblMain.Get(Member::VacationSince).DayNumber(), kTestTime.DayNumber());
    EXPECT_EQ(PendingRows(), 1);
    EXPECT_EQ(PendingExpiry(), Now().AddDays(30).StartOfDay());
}

TEST_F(VacationTest, ExpiryCountsTheDaysAwayIntoTheHistory)
{
    Instance<TDatabaseSettings>().MaximumVacationDays = 20;
    ASSERT_TRUE(SetCurrentMemberVacation(true, 0, 0, -1, {}));
    dm.DBQV.Execute("DELETE FROM qvn_hist");

    clock.Set(kTestTime.AddDays(20));
    CheckVacationExpiry();
    EXPECT_TRUE(dm.tblMain.Get(Member::Vacation));

    clock.Set(kTestTime.AddDays(21));
    CheckVacationExpiry();
    EXPECT_FALSE(dm.tblMain.Get(Member::Vacation));
    EXPECT_EQ(History(), QList<HistoryRow>({{memberId, "ann@example.org", 12003, 21}}));
    EXPECT_EQ(PendingRows(), 0);
}

TEST_F(VacationTest, AVacationWithoutAStartIsTakenAsAThousandDaysUnlessVacationsNeverExpire)
{
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::Vacation, true);
    dm.tblMain.Post();

    Instance<TDatabaseSettings>().MaximumVacationDays = 0;
    CheckVacationExpiry();
    EXPECT_TRUE(dm.tblMain.Get(Member::Vacation));

    Instance<TDatabaseSettings>().MaximumVacationDays = 999;
    CheckVacationExpiry();
    EXPECT_FALSE(dm.tblMain.Get(Member::Vacation));
    EXPECT_EQ(History().back().detailId, 1000);
}

TEST_F(VacationTest, AnUnknownAddressIsRecordedAndAnswered)
{
    Instance<TAutomatedMessages>().VacationAcknowledgement = true;
    const TSmtpAddress stranger = MakeSmtpAddress("bob@example.org");
    EXPECT_FALSE(SetVacationStatusFromCommand(stranger, "7", true, {}));
    EXPECT_EQ(History(), QList<HistoryRow>({{0, "bob@example.org", 12002, 0}}));
    EXPECT_EQ(LastResultText(), "NO_EXISTS_GENERAL (en)");
    ASSERT_EQ(acknowledgements.size(), 1);
    EXPECT_EQ(acknowledgements[0].Description, "Vacation Acknowledgement to bob@example.org");
    EXPECT_EQ(acknowledgements[0].MessageType, 3006);
    EXPECT_EQ(acknowledgements[0].ResultText, "NO_EXISTS_GENERAL");
    EXPECT_TRUE(acknowledgements[0].MessageFile.endsWith("/VacationMode.qvn"));

    EXPECT_TRUE(SetVacationStatus(MakeSmtpAddress("ann@example.org"), false, 0, true, {}, true));
    ASSERT_EQ(acknowledgements.size(), 2);
    EXPECT_EQ(acknowledgements[1].MessageType, 3007);
    EXPECT_EQ(acknowledgements[1].EnglishResultText, "VACATION_MODE_DISABLED (en)");
}
