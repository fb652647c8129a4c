// Validating the members' addresses from the main window: the choice of members and method, the check by the
// built-in engine, and the results on the members. The domain checks are settled from the results of earlier runs,
// so that they ask no server; the address check asks the tests' own DNS server and mail exchangers on the loopback.

#include "app/address_validation.h"
#include "foundation/settings_folder.h"
#include "net/mail_network.h"
#include "sending/sending_profiles.h"
#include "tests/support/mail_servers.h"
#include "tests/ui/main/connected_window.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

class AddressValidationTest : public ConnectedWindowTest {
protected:
    AddressValidationTest()
    {
        WriteFile(GetSettingsFilePath("ValidateValidDomains.txt"), "Example.org\n");
        WriteFile(GetSettingsFilePath("ValidateInvalidDomains.txt"), "Nowhere.test\n");
    }

    /// The member's Validated flag: 1, 0, or -1 when it was never validated.
    qint64 Validated(int member)
    {
        return Count("SELECT IFNULL(Validated, -1) FROM qvn_main WHERE \"Index\" = ?", {member});
    }

    /// Runs the check of the addresses never validated at their mail exchangers, answering the closing question with
    /// No.
    void ValidateNewAddresses(const QString& closingCounts)
    {
        answers->Expect(closingCounts, Answer::No);
        const ExpectedDialog dialog([](WindowDriver& box) {
            box.Pick("cmbValidateMethod", "Email Validation (Not Recommended - can be unreliable)");
            box.Tick("rdbUnvalidated");
            box.Type("spnTimeout", "20");
            box.Accept();
        });
        driver->Trigger("actValidate");
    }
};

TEST_F(AddressValidationTest, TheChosenMembersAreCheckedAndTheirResultsKept)
{
    const int cy = AddMember("cy@nowhere.test");
    dm.tblMain.Refresh();
    answers->Expect("addresses were validated", Answer::No);
    {
        const ExpectedDialog dialog([this](WindowDriver& box) {
            EXPECT_EQ(box.Window().windowTitle(), "Validate E-mail Addresses...");
            EXPECT_TRUE(box.Find<QRadioButton>("rdbCurrent").isChecked());
            box.Pick("cmbValidateMethod", "Quick Validation (Uses cached results from last run)");
            EXPECT_FALSE(box.Find<QWidget>("spnThreadCount").isEnabled()) << "one connection for domains";
            box.Tick("rdbAllContacts");
            box.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/validate-dialog.png");
            box.Accept();
        });
        driver->Trigger("actValidate");
    }

    EXPECT_EQ(Validated(ann), 1);
    EXPECT_EQ(Validated(bob), 1);
    EXPECT_EQ(Validated(cy), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 2005"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 2006 AND UserID = ?", {cy}), 1);
    EXPECT_EQ(LoadValidationDefaults().Method, 0) << "the choice is kept for the next run";

    // Nobody is left who was never validated: no check runs, and nothing is asked.
    const ExpectedDialog again([](WindowDriver& box) {
        box.Tick("rdbUnvalidated");
        box.Accept();
    });
    driver->Trigger("actValidate");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode IN (2005, 2006)"), 3);
}

TEST_F(AddressValidationTest, AnAddressCheckMarksOnlyTheAddressesThatTheServerRefusesForGood)
{
    const MailServers servers(Path("servers"), {.Sink = true, .Dns = true});
    ASSERT_EQ(servers.Error(), "");
    MailNetwork& network = Instance<MailNetwork>();
    network.DnsServer = "127.0.0.1";
    network.DnsPort = servers.DnsPort;
    network.DirectDeliveryPort = servers.SinkPort;
    Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("list@example.org");
    // The fixture's members are in a domain that the tests' DNS server does not know: they count as checked.
    dm.DBQV.Execute("UPDATE qvn_main SET Validated = 1 WHERE \"Index\" IN (?, ?)", {ann, bob});
    const int dee = AddMember("dee@example.test");
    const int gone = AddMember("unknown1@example.test");
    const int busy = AddMember("later1@example.test");
    dm.tblMain.Refresh();

    ValidateNewAddresses("1 (33%) addresses were validated");

    EXPECT_EQ(Validated(dee), 1);
    EXPECT_EQ(Validated(gone), 0) << "550 refuses the address for good";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE HistoryCode = 2006 AND UserID = ? AND "
                    "Detail = 'MailBox Unavailable (550)'",
                    {gone}),
              1);
    EXPECT_EQ(Validated(busy), -1) << "451 only puts the check off: the member stays as it was";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND HistoryCode IN (2005, 2006)", {busy}), 0);
    EXPECT_EQ(servers.SinkLog(), QStringList()) << "a check sends nothing";
}

}  // namespace
