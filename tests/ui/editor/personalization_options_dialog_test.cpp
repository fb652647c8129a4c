/*
 * Tests the dialog where a user sets the fallback text of personalization fields and the format of
 * dates. The grid is filled from the fields found in the message, or from a stock selection when
 * there are none; OK writes to the stored defaults and the shared settings, which the first test
 * reads back.
 */
#include "compose/personalization_defaults.h"
#include "foundation/settings/sending_settings.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/personalization_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

class PersonalizationOptionsDialogTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

TEST_F(PersonalizationOptionsDialogTest, ListsTheMessagesFieldsAndKeepsTheChoices)
{
    // The four fields of the text make three rows, and not in the order of the text: City comes
    // before FirstName. The ".UPCASE" modifier is dropped, so a default belongs to the field
    // itself.
    PersonalizationOptionsDialog dialog(nullptr, "Dear %FirstName.UPCASE% of %Field:City%, %Date+1d% %Signature%",
                                        false);
    WindowDriver window(dialog);
    auto& grid = window.Find<QTableWidget>("grdDefaults");
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(0, 0)->text(), "%Field:City%");
    EXPECT_EQ(grid.item(1, 0)->text(), "%FirstName%");
    EXPECT_EQ(grid.item(1, 1)->text(), "Subscriber");
    grid.item(0, 1)->setText("your town");

    window.Find<QTabWidget>("pgcOptions").setCurrentIndex(1);
    // The default form shows short dates and has no current-year text.
    EXPECT_FALSE(window.Find<QCheckBox>("chkShowYear").isEnabled());
    EXPECT_EQ(window.Find<QLabel>("lblExamples").text(), "3/12/2025\n2/6/2024\n6/16/2022");
    window.Pick("cboDateFormat", "mmmm d, yyyy");
    window.Tick("chkShowYear");
    // Only the first example date falls in the current year, so "yyyy" is replaced by the text
    // there: 3/12/2025 becomes "March 12, this year".
    EXPECT_EQ(window.Find<QLabel>("lblExamples").text().section(u'\n', 0, 0), "March 12, this year");
    window.Tick("chkSkipCountry");
    window.Click("btnOK");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetPersonalizationDefault("%Field:City%"), "your town");
    const TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    EXPECT_EQ(settings.PersonalizationCustomDateFormat, "mmmm d, yyyy");
    EXPECT_EQ(settings.PersonalizationCustomDateCurrentYearText, "this year");
    // The tick is stored as the name of the country to skip, not as a yes or no.
    EXPECT_EQ(settings.PersonalizationSkipCountry, "USA");
}

TEST_F(PersonalizationOptionsDialogTest, AMessageWithoutFieldsOffersTheNameFieldsOrAllCommonOnes)
{
    // The format must be set before the dialog is built. As it is none of the listed ones, the box
    // shows "Custom:" and the text goes to the edit field.
    Instance<TPersonalizationSettings>().PersonalizationCustomDateFormat = "yyyy-mm";
    PersonalizationOptionsDialog dialog(nullptr, "No fields here", false);
    WindowDriver window(dialog);
    EXPECT_EQ(window.Find<QTableWidget>("grdDefaults").rowCount(), 4);
    window.Tick("chkShowAll");
    // A lower bound, so that adding a common field does not break the test.
    EXPECT_GT(window.Find<QTableWidget>("grdDefaults").rowCount(), 10);
    EXPECT_EQ(window.Find<QComboBox>("cboDateFormat").currentText(), "Custom:");
    EXPECT_EQ(window.Find<QLineEdit>("edtCustomFormat").text(), "yyyy-mm");
    window.Cancel();
}
