/*
 * Tests the member commands for vacations, phone calls, the address map and reprocessing. Rules
 * that need no window, such as the expiry mode, the dial command and the map page, are called
 * directly with tables of input. The dialogs run through ExpectedDialog handlers, and Then
 * supplies the handler for the next window. Links and pages go to a recording opener, so the tests
 * can inspect them without starting another program. Options live in shared settings records,
 * which a test sets before the command and reads afterwards.
 */
#include "app/program_settings.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "platform/desktop.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/member_map.h"
#include "ui/members/phone_call_dialog.h"
#include "ui/members/reprocessing_confirmation_dialog.h"
#include "ui/members/vacation_status_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

// Keeps the addresses in the order they were opened and reports success, so the calling code
// carries on as if the desktop had taken them.
class RecordingOpener : public DesktopOpener {
public:
    QList<QUrl> Opened;
    bool Open(const QUrl& url) override
    {
        Opened << url;
        return true;
    }
};

class VacationMapPhone : public ListTest {
protected:
    // Unlike a helper with a fallback folder, this saves nothing unless the environment variable
    // names a folder.
    static void Shoot(const WindowDriver& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty())
            window.SaveScreenshot(folder + '/' + name);
    }
    void AddMember(const QString& email, const QString& phone, const QString& mobile)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_main" ("Email","FullName","Phone","Mobile") VALUES (?,'Ann Lee',?,?))",
                        {email, phone, mobile});
        // The row was inserted by SQL, so the table has to be read again. First then makes the
        // member current, which is where PromptPhoneCall, called without arguments, gets its
        // numbers.
        dm.tblMain.Refresh();
        dm.tblMain.First();
    }

    // Registered while the fixture is built, so it is in place before a test body runs; the
    // reference lets tests read what was opened.
    RecordingOpener& desktop = Provide<DesktopOpener, RecordingOpener>();
};

TEST_F(VacationMapPhone, TheStoredExpiryChoosesHowTheVacationEnds)
{
    // No expiry, or one already past, counts as Never. An expiry exactly the limit of 90 days
    // ahead counts as AfterDays, with or without a time of day. Other future times, such as day 89
    // or two hours from now, are a fixed date.
    const struct {
        DateTime expiry;
        VacationExpiryMode mode;
    } cases[] = {
        {DateTime(), VacationExpiryMode::Never},
        {kTestTime - 1h, VacationExpiryMode::Never},
        {kTestTime.StartOfDay().AddDays(90), VacationExpiryMode::AfterDays},
        {kTestTime.AddDays(90), VacationExpiryMode::AfterDays},
        {kTestTime.StartOfDay().AddDays(89), VacationExpiryMode::OnDate},
        {kTestTime + 2h, VacationExpiryMode::OnDate},
    };
    for (const auto& [expiry, mode] : cases)
        EXPECT_EQ(VacationExpiryModeFor(expiry, kTestTime, 90), mode) << expiry.MSecs();
    // A setting of no limit still offers ninety days.
    EXPECT_EQ(VacationExpiryModeFor(kTestTime.AddDays(90), kTestTime, 0), VacationExpiryMode::AfterDays);
}

TEST_F(VacationMapPhone, AVacationCannotExpireTodayButTomorrow)
{
    // The limit equals the distance of the expiry below, which is why the dialog opens with
    // "expire after" and 30 days.
    Instance<TDatabaseSettings>().MaximumVacationDays = 30;
    DateTime expiry = kTestTime.StartOfDay().AddDays(30);
    bool onVacation = true;
    const ExpectedDialog dialog([&](WindowDriver& box) {
        EXPECT_EQ(box.Find<QLabel>("lblMessage").text(), "Specify the vacation status for: ann@example.com");
        EXPECT_TRUE(box.Find<QRadioButton>("rbExpireAfter").isChecked());
        EXPECT_EQ(box.Find<QSpinBox>("spnDays").value(), 30);
        EXPECT_FALSE(box.Find<QDateEdit>("dtpExpiry").isEnabled());
        Shoot(box, "vacation-status.png");
        box.Click("rbExpireOn");
        // Today is refused and the window stays open, so the handler can go on and try tomorrow,
        // the earliest date accepted.
        box.Find<QDateEdit>("dtpExpiry").setDate(kTestTime.Date());
        prompts.Expect("You have not specified a valid expiry date.");
        box.Click("btnOK");
        ASSERT_TRUE(box.Window().isVisible());
        box.Find<QDateEdit>("dtpExpiry").setDate(kTestTime.Date().addDays(1));
        box.Click("btnOK");
    });
    ASSERT_TRUE(PromptVacationStatus("ann@example.com", 1, expiry, onVacation));
    EXPECT_TRUE(onVacation);
    // Only the date is taken from the editor, so the expiry is the start of that day.
    EXPECT_EQ(expiry, DateTime(kTestTime.Date().addDays(1)));
}

TEST_F(VacationMapPhone, ASelectionIsPutOnVacationForSomeDaysOrMadeAvailable)
{
    // Both variables go in and come out: they decide what the dialog shows first and hold the
    // choice afterwards. Here a member list without vacation starts as available.
    DateTime expiry;
    bool onVacation = false;
    ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Find<QLabel>("lblMessage").text(), "Specify the vacation status for the 1,250 selected members");
        EXPECT_TRUE(box.Find<QRadioButton>("rbAvailable").isChecked());
        EXPECT_FALSE(box.Find<QGroupBox>("grpExpiry").isEnabled());
        // The expiry group is disabled until this choice is made, so it has to come before the
        // number of days.
        box.Click("rbOnVacation");
        box.Click("rbExpireAfter");
        box.Type("spnDays", "14");
        box.Click("btnOK");
    });
    dialog.Then([](WindowDriver& box) {
        box.Click("rbAvailable");
        box.Click("btnOK");
    });
    ASSERT_TRUE(PromptVacationStatus({}, 1250, expiry, onVacation));
    EXPECT_TRUE(onVacation);
    // The days count from the start of today and not from the present time.
    EXPECT_EQ(expiry, kTestTime.StartOfDay().AddDays(14));
    // The second call starts from the result of the first; making the members available must also
    // clear the expiry of 14 days.
    ASSERT_TRUE(PromptVacationStatus({}, 1250, expiry, onVacation));
    EXPECT_FALSE(onVacation);
    EXPECT_TRUE(expiry.IsZero());
}

TEST_F(VacationMapPhone, TheModemDialsOnlyTheDigitsBeforeTheExtension)
{
    // The number is cut at the first x, in either case, and then digits, plus, star, comma and
    // hash remain. So "555 0100 x 42" gives 5550100, and in "5550100;+++ATH0" the semicolon and
    // the letters drop out, leaving 5550100+++0. Without a digit the whole command is empty,
    // prefix included.
    const struct {
        const char* number;
        const char* command;
    } cases[] = {
        {"+1 (555) 123-4567", "ATDT +15551234567\r\n"},
        {"555 0100 x 42", "ATDT 5550100\r\n"},
        {"555-0100 ext. 7", "ATDT 5550100\r\n"},  // "ext" holds an "X": cut there, as any extension
        {"*67,5550100#", "ATDT *67,5550100#\r\n"},
        // Whatever the member could store, no further modem command gets through.
        {"5550100;+++ATH0", "ATDT 5550100+++0\r\n"},
        {"5550100\r\nATZ", "ATDT 5550100\r\n"},
        {"call me", ""},
    };
    for (const auto& [number, command] : cases)
        EXPECT_EQ(ModemDialCommand(number), QByteArray(command)) << number;

    prompts.Expect("An error was encountered dialing your phone: No number specified");
    EXPECT_FALSE(DialNumber("  ", 0));
    prompts.Expect("An error was encountered dialing your phone: No number specified");
    // The cut at the x comes before the 12, so an extension alone is no number to dial.
    EXPECT_FALSE(DialNumber("ext 12", 2));
}

TEST_F(VacationMapPhone, ACallOpensTheTelephoneLinkAndMayGoIntoTheHistory)
{
    AddMember("ann@example.com", "+44 20 7946 0018", "07700 900123");
    Instance<TProgramSettings>().PhoneDialingAddHistory = true;
    // With port 0 the call goes out as a tel link through the opener, where the test can see it.
    Instance<TProgramSettings>().PhoneDialingPort = 0;
    ExpectedDialog dialog([](WindowDriver& box) {
        const auto& numbers = box.Find<QComboBox>("cmbNumber");
        EXPECT_EQ(numbers.count(), 2);
        EXPECT_EQ(numbers.currentText(), "+44 20 7946 0018");
        EXPECT_TRUE(box.Find<QCheckBox>("chkAddHistory").isChecked());
        Shoot(box, "phone-call.png");
        box.Click("btnDial");
    });
    dialog.Then([](WindowDriver& box) {
        box.Pick("cmbNumber", "07700 900123");
        box.Tick("chkAddHistory", false);
        box.Click("btnDial");
    });
    // The first dialog leaves the history box checked, which gives 99 instead of the usual
    // accepted result; the second unticks it and gives Accepted.
    EXPECT_EQ(PromptPhoneCall(), 99);
    EXPECT_EQ(PromptPhoneCall(), QDialog::Accepted);
    ASSERT_EQ(desktop.Opened.size(), 2);
    // Spaces drop out of the link, while a leading plus stays.
    EXPECT_EQ(desktop.Opened[0].toString(), "tel:+442079460018");
    EXPECT_EQ(desktop.Opened[1].toString(), "tel:07700900123");
    // The box unticked in the second dialog is stored as the new setting.
    EXPECT_FALSE(Instance<TProgramSettings>().PhoneDialingAddHistory);
}

TEST_F(VacationMapPhone, TheAddressCannotLeaveTheScriptStringOfTheMapPage)
{
    // Holds the characters that could end the string or the script: a quote, script tags, a
    // backslash and the line separator U+2028, with an ampersand and apostrophes besides.
    const QString address = "1 Main St\"; alert(1); //</script><script>alert(2)</script>\\ \u2028 & 'x'";
    const QString page = MemberMapPage(address, 0);
    // The page has one script element of its own, so a count of one shows that the address added
    // none.
    EXPECT_EQ(page.count("</script>"), 1);
    EXPECT_EQ(page.count("<script>"), 1);
    // The pattern runs to the first quote that is not escaped. Were the quote after "St" left
    // bare, the match would end there and the checks below would miss the rest.
    const QRegularExpressionMatch match = QRegularExpression(R"(var mapAddress = ("(?:[^"\\]|\\.)*");)").match(page);
    ASSERT_TRUE(match.hasMatch());
    // The string reads back as the address: each character is there, as itself or escaped.
    const QString literal = match.captured(1);
    EXPECT_FALSE(literal.contains('<') || literal.contains('>') || literal.contains('&') || literal.contains('\''));
    EXPECT_TRUE(literal.contains(R"(\"; alert(1); //)"));
    EXPECT_TRUE(literal.contains(R"(\u003c/script\u003e)"));
    EXPECT_TRUE(literal.contains(R"(\\ \u2028)"));
    EXPECT_TRUE(page.contains("var mapZoom = 15;"));
    // Zoom 0 falls back to 15, while 9 is used as given.
    EXPECT_TRUE(MemberMapPage("x", 9).contains("var mapZoom = 9;"));
    EXPECT_TRUE(page.contains(R"(var searchURL = "https://nominatim.openstreetmap.org/search?format=json\u0026)"));
}

TEST_F(VacationMapPhone, TheMapOpensInTheBrowserOnlyForAnAddress)
{
    prompts.Expect("You have not specified an address");
    // An address of spaces and line breaks counts as none.
    ShowAddressOnMap(" \r\n ");
    EXPECT_TRUE(desktop.Opened.isEmpty());

    // The line break in the address becomes one space in the page, which the test reads back from
    // the local file that was opened.
    ShowAddressOnMap("10 Downing Street\r\nLondon");
    ASSERT_EQ(desktop.Opened.size(), 1);
    QFile page(desktop.Opened[0].toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(R"(var mapAddress = "10 Downing Street London";)"));
}

TEST_F(VacationMapPhone, ReprocessingStoresTheOptionsThatCouldBeChosen)
{
    Instance<TAutomatedMessages>().ModifyAcknowledgement = true;
    Instance<TAutomatedMessages>().AckManualEntries = true;
    ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Update the selected members again?");
        EXPECT_TRUE(box.Find<QCheckBox>("chkSendAcknowledgement").isChecked());
        EXPECT_FALSE(box.Find<QCheckBox>("chkSendDoubleOptIn").isEnabled());
        box.Tick("chkSendAcknowledgement", false);
        box.Click("btnOK");
    });
    dialog.Then([](WindowDriver& box) {
        // Without a heading and with -1 as third argument, the dialog shows its own heading and
        // asks about removal in the opt-in box.
        EXPECT_TRUE(box.Find<QLabel>("lblHeading").text().startsWith("Add the selected addresses back"));
        EXPECT_EQ(box.Find<QCheckBox>("chkSendDoubleOptIn").text(),
                  "Require contacts to confirm their removal via email");
        Shoot(box, "reprocessing-confirmation.png");
        box.Click("btnCancel");
    });
    EXPECT_TRUE(ConfirmReprocessing(nullptr, "News", 5, "Update the selected members again?"));
    // OK has stored the unticked acknowledgement box. The second dialog is cancelled, and the
    // function then returns false.
    EXPECT_FALSE(Instance<TAutomatedMessages>().AckManualEntries);
    EXPECT_FALSE(ConfirmReprocessing(nullptr, "News", -1, {}));
}

}  // namespace
