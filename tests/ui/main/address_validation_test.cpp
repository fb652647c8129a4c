// Validating the members' addresses from the main window: the choice of members and method, the check by the
// built-in engine, and the results on the members. The domains are settled from the results of earlier runs, so
// that the check asks no server.

#include "app/address_validation.h"
#include "foundation/settings_folder.h"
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

}  // namespace
