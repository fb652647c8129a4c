/*
 * Drives the web form wizard through its widgets and checks its page order, validation prompts,
 * preview, remembered settings and written files. The fixture first fills the shared settings
 * objects and creates two groups, because the wizard's initial field values come from them. A test
 * then builds the wizard, wraps it in a WindowDriver that finds widgets by object name, and walks
 * the pages with the Next and Previous buttons. A prompt or file choice has to be announced to the
 * prompts object before the click that raises it.
 */
#include "foundation/settings/database_settings.h"
#include "foundation/web_form_mapping.h"
#include "incoming/web_form_wizard_settings.h"
#include "members/group_editing.h"
#include "sending/sending_profiles.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/group_picker.h"
#include "ui/editor/html_control.h"
#include "ui/incoming/web_form_wizard_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class WebFormWizardTest : public ListTest {
protected:
    // The values set here reappear in the assertions: the address becomes the proposed
    // destination, and General is the group preset for membership updates. News exists as well but
    // is not the default, so finding it in the settings proves that a typed group was taken over.
    WebFormWizardTest()
    {
        Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("list@example.org");
        Instance<TWebFormMapping>().Fields = TWebFormMapping::BuiltInFields();
        Instance<TDatabaseSettings>().DefaultGroup = "General";
        UseListHosts();
        dm.DatabaseOpen = true;
        CreateGroup({.Name = "General"});
        CreateGroup({.Name = "News"});
    }

    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "@2x" : "";
        return (folder.isEmpty() ? Path() : folder + '/') + name + scale + ".png";
    }

    static QString Caption(const WindowDriver& window) { return window.Window().windowTitle(); }

    /// Saves the window as it looks once its preview is built, with the page that the engine draws apart from the
    /// widgets painted in.
    void SaveScreenshot(WindowDriver& window, TdlgWebFormWizard& wizard, const QString& name) const
    {
        // Both conditions matter: a build count above zero only says that some page was drawn,
        // while a pending preview would still show the state before the latest change.
        window.WaitFor([&] { return wizard.PreviewBuilds() > 0 && !wizard.PreviewPending(); }, "the preview");
        // A failed ASSERT returns from this helper only, so the calling test carries on with its
        // next step.
        ASSERT_TRUE(wizard.Preview().WaitForMirror());
        const QImage page = wizard.Preview().Snapshot();
        QPixmap picture = wizard.grab();
        QPainter painter(&picture);
        // The grabbed picture has its origin at the wizard's top left corner, so the preview's
        // position is translated into wizard coordinates. The clip keeps a page image larger than
        // the preview from covering the neighbouring widgets.
        const QRect area(wizard.Preview().mapTo(&wizard, QPoint(0, 0)), wizard.Preview().size());
        painter.setClipRect(area);
        painter.drawImage(area, page);
        // Painting has to end before the save, as the painter would otherwise still be active on
        // the pixmap.
        painter.end();
        EXPECT_TRUE(picture.save(Screenshot(name), "PNG"));
    }
};

// The number of headings doubles as the expected step total in the caption: row 0 gives five
// pages, row 1 adds a page for six, and row 3 goes without field pages for four.
TEST_F(WebFormWizardTest, EachKindOfFormShowsItsOwnPagesUpToTheFinishedForm)
{
    const struct {
        int type;
        QStringList headings;
    } cases[] = {
        {0, {"Web Form Creation Wizard", "Web Form Fields", "Styling", "Technical Details", "Finish"}},
        {1,
         {"Web Form Creation Wizard", "Web Form Fields", "Other Web Form Fields", "Styling", "Technical Details",
          "Finish"}},
        {3, {"Web Form Creation Wizard", "Styling", "Technical Details", "Finish"}},
    };
    for (const auto& [type, headings] : cases) {
        TdlgWebFormWizard wizard(nullptr);
        WindowDriver window(wizard);
        // The kind is chosen before the loop because the caption of step 1 already has to show the
        // total for that kind.
        window.Find<QListWidget>("lstFormType").setCurrentRow(type);
        EXPECT_FALSE(window.Find<QPushButton>("btnPrevious").isEnabled());
        for (int step = 0; step < headings.size(); ++step) {
            EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), headings[step]) << type;
            EXPECT_EQ(Caption(window),
                      QString("Web Form Creation Wizard (Step %1 of %2)").arg(step + 1).arg(headings.size()));
            if (type == 1)
                SaveScreenshot(window, wizard, QString("web_form_wizard_%1").arg(step + 1));
            // Next is clicked one time fewer than there are pages; on the last page the button is
            // disabled, which is checked after the loop.
            if (step + 1 < headings.size())
                window.Click("btnNext");
        }
        EXPECT_FALSE(window.Find<QPushButton>("btnNext").isEnabled());
        EXPECT_EQ(window.Find<QPushButton>("btnCancel").text(), "Close");
        const QString form = window.Find<QPlainTextEdit>("memOutput").toPlainText();
        EXPECT_TRUE(form.startsWith("  <!--   Quorvane Web Form - Start   -->")) << form.toStdString();
        window.Click("btnCopy");
        // The clipboard may hand back Windows line ends, whereas toPlainText separates lines with
        // a single line feed.
        EXPECT_EQ(QApplication::clipboard()->text().replace("\r\n", "\n"), form);
        window.Click("btnCancel");
    }
}

TEST_F(WebFormWizardTest, TheKeyFieldsFollowTheKindOfForm)
{
    TdlgWebFormWizard wizard(nullptr);
    WindowDriver window(wizard);
    auto& types = window.Find<QListWidget>("lstFormType");
    auto& group = window.Find<TVtjvCheckTreeViewComboBox>("cmbGroup");

    // The enumerator's value serves as the row number, so the order of the list has to match the
    // values of WebFormType.
    types.setCurrentRow(int(WebFormType::Unsubscribe));
    EXPECT_EQ(window.Find<QLineEdit>("edtHeading").text(), "Unsubscribe from Mailing List");
    window.Click("btnNext");
    EXPECT_EQ(group.Text(), "ALL GROUPS");
    EXPECT_FALSE(window.Find<QWidget>("grpName").isVisible());
    // The kind is picked on the first page, so the test steps back before trying another one.
    window.Click("btnPrevious");

    types.setCurrentRow(int(WebFormType::UpdateGroupMembership));
    window.Click("btnNext");
    EXPECT_EQ(group.Text(), "General");
    EXPECT_FALSE(window.Find<QRadioButton>("rbNoGroup").isEnabled());
    EXPECT_TRUE(window.Find<QRadioButton>("rbOneGroup").isChecked());
    EXPECT_FALSE(group.isEnabled());
    window.Click("btnPrevious");

    types.setCurrentRow(int(WebFormType::QuickSubscribe));
    window.Click("btnNext");
    window.Tick("rbNoGroup");
    window.Tick("rbFirstAndLast");
    window.Type("cmbGroup", "Readers");
    // Readers is not among the groups of the fixture, so the wizard asks about it. Answering No
    // keeps the page open, and the existing group News then passes without a question.
    prompts.Expect("Readers", Answer::No);
    window.Click("btnNext");
    EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Web Form Fields") << "an unknown group holds the page";
    window.Type("cmbGroup", "News");
    window.Click("btnNext");
    EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Styling");
    // The settings already hold the choices once the page is left; the wizard need not be finished
    // or closed for that.
    EXPECT_EQ(wizard.Settings().NameMode, WebFormNameMode::FirstAndLast);
    EXPECT_EQ(wizard.Settings().Group, "News");
    window.Click("btnCancel");
}

TEST_F(WebFormWizardTest, TheFormMailDetailsMustBeComplete)
{
    TdlgWebFormWizard wizard(nullptr);
    WindowDriver window(wizard);
    // A fresh wizard starts on a kind with a single fields page, so three clicks lead past the
    // start, the fields and the styling.
    for (int i = 0; i < 3; ++i)
        window.Click("btnNext");
    EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Technical Details");
    EXPECT_EQ(window.Find<QLineEdit>("edtDestEmail").text(), "list@example.org");
    EXPECT_EQ(window.Find<QLineEdit>("edtSubject").text(), "Submission from your web site");

    window.Type("edtSubject", "");
    prompts.Expect("You have not specified a subject for your web form message");
    window.Click("btnNext");
    // The new text has no %SUBJECT% but still uses %email%. The empty subject therefore stops
    // mattering, and the next complaint is about the missing address.
    window.Type("memHiddenFields", "recipient=%email%");
    EXPECT_FALSE(window.Find<QLineEdit>("edtSubject").isEnabled()) << "no %SUBJECT% left";
    window.Type("edtDestEmail", "");
    prompts.Expect("You have not specified a destination email address for your web form message");
    window.Click("btnNext");

    // Without hidden fields the empty subject and address are no longer objected to, which leaves
    // the FormMail details. That prompt is a question: No stays on the page, Yes goes on in spite
    // of the gap.
    window.Type("memHiddenFields", "");
    window.Type("edtFormMail", "");
    prompts.Expect("You have not specified all your CGI FormMail details", Answer::No);
    window.Click("btnNext");
    EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Technical Details");
    prompts.Expect("You have not specified all your CGI FormMail details", Answer::Yes);
    window.Click("btnNext");
    EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Finish");
    window.Click("btnCancel");
}

TEST_F(WebFormWizardTest, RenamedAndTickedFieldsSurviveReopeningAndThePreviewFollows)
{
    {
        TdlgWebFormWizard wizard(nullptr);
        WindowDriver window(wizard);
        window.WaitFor([&] { return wizard.PreviewBuilds() > 0; }, "the first preview");
        window.Find<QListWidget>("lstFormType").setCurrentRow(int(WebFormType::FullSubscribe));
        window.Click("btnNext");
        window.Click("btnNext");
        auto& fields = window.Find<QListWidget>("lstFields");
        // The first row is current when the page opens, hence no moving up, and the rename below
        // applies to Company.
        EXPECT_FALSE(window.Find<QPushButton>("btnMoveUp").isEnabled());
        prompts.ExpectChoice("Specify the display text for field: Company", "Firm");
        window.Click("btnRename");
        EXPECT_EQ(fields.item(0)->text(), "Firm (Company)");
        window.Click("btnMoveDown");
        EXPECT_EQ(fields.item(1)->text(), "Firm (Company)");
        window.Click("btnDeselectAll");
        // Company now sits in row 1, and since all ticks were just cleared it is the one ticked
        // field.
        fields.item(1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(wizard.PreviewPending());
        // The count is taken while the rebuild is still pending, so the wait below ends only with
        // a build later than the change.
        const int built = wizard.PreviewBuilds();
        window.WaitFor([&] { return wizard.PreviewBuilds() > built; }, "the preview after the change");
        ASSERT_TRUE(wizard.Preview().WaitForMirror());
        EXPECT_TRUE(wizard.Preview().Source().contains("Firm:")) << wizard.Preview().Source().toStdString();
        window.Close();
    }
    TdlgWebFormWizard wizard(nullptr);
    WindowDriver window(wizard);
    const WebFormWizardSettings settings = wizard.Settings();
    EXPECT_EQ(settings.FormType, WebFormType::FullSubscribe);
    // Guards the two index accesses below, which would otherwise read past a shorter list.
    ASSERT_GE(settings.OtherFields.size(), 2);
    // Company was moved to row 1 and yet comes back at index 0, still renamed and ticked: text and
    // tick belong to the field, not to its row.
    EXPECT_EQ(settings.OtherFields[0].InputName, "Company") << "the order is not kept";
    EXPECT_EQ(settings.OtherFields[0].DisplayText, "Firm");
    EXPECT_TRUE(settings.OtherFields[0].Checked);
    EXPECT_FALSE(settings.OtherFields[1].Checked);
    window.Click("btnCancel");
}

TEST_F(WebFormWizardTest, SavingWritesThePageAndItsStyleAndRemembersTheName)
{
    TdlgWebFormWizard wizard(nullptr);
    WindowDriver window(wizard);
    // Four clicks bring the five-page kind to its last page, where the form can be saved.
    for (int i = 0; i < 4; ++i)
        window.Click("btnNext");
    prompts.ExpectChoice("Save Web Form", Path("join.html"));
    window.Click("btnSave");
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Path("join.html"))).contains("HREF=\"Styles.css\""));
    EXPECT_TRUE(QFile::exists(Path("Styles.css")));
    // The folder does not exist, so writing fails and an error prompt follows the file choice.
    prompts.ExpectChoice("Save Web Form", Path("no/such/folder/join.html"));
    prompts.Expect("Error Encountered saving your HTML to file");
    window.Click("btnSave");
    window.Click("btnCancel");
    // The name chosen last is remembered even though writing to it failed.
    EXPECT_TRUE(QString::fromUtf8(ReadFile(WebFormWizardSettingsFile())).contains("no/such/folder/join.html"));
}

}  // namespace
