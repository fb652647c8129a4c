/*
 * Checks how the link dialog turns a type, a target and a subject into one href, and how it takes
 * an existing href apart again. The first test goes through PromptForLink with a scripted user and
 * then reads the remembered defaults from the settings file. The second keeps one dialog open and
 * changes its target and type step by step, so its later checks depend on the state the earlier
 * ones leave.
 */
#include "foundation/ini_file.h"
#include "foundation/settings_folder.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/insert_link_dialog.h"

#include <QComboBox>
#include <QLineEdit>

class InsertLinkDialogTest : public ProgramTest {
protected:
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    static QString Saved(const char* key)
    {
        // The file is opened anew for each question, after the dialog has written to it. The
        // default "(none)" tells a key that was never written from one saved as empty.
        return IniFile(GetSettingsIniFileName()).ReadString("Link_Defaults", key, "(none)");
    }
};

TEST_F(InsertLinkDialogTest, AnEmailLinkCarriesItsSubject)
{
    LinkRequest request;
    const ExpectedDialog dialog([this](WindowDriver& window) {
        // The cast is unchecked: the script relies on PromptForLink opening exactly this dialog
        // class.
        auto& link = static_cast<TdlgInsertLink&>(window.Window());
        EXPECT_EQ(link.cmbLinkType->currentText(), "Web Link (http:)");
        EXPECT_FALSE(link.edtMailToSubject->isEnabled());
        window.Pick("cmbLinkType", "Email Link (mailto:)");
        EXPECT_EQ(link.edtLinkTo->text(), "mailto:");
        EXPECT_TRUE(link.edtMailToSubject->isEnabled());
        EXPECT_EQ(link.edtMailToSubject->text(), "Unsubscribe");
        window.Type("edtLinkTo", "mailto:leave@example.org");
        EXPECT_EQ(link.GetLinkHref(), "mailto:leave@example.org?Subject=Unsubscribe");
        window.Type("edtMailToSubject", "Leave the list");
        window.SaveScreenshot(Screenshot("insert_link.png"));
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForLink(nullptr, request));
    EXPECT_EQ(request.Href, "mailto:leave@example.org?Subject=Leave%20the%20list");
    EXPECT_EQ(request.Text, "leave@example.org") << "no text given: the address";
    EXPECT_EQ(Saved("LinkTo"), "mailto:leave@example.org");
    EXPECT_EQ(Saved("MailToSubject"), "Leave the list");

    // An address typed without its scheme still makes a mail link, not a link to a page of that name.
    TdlgInsertLink typed(nullptr);
    // The enum value serves as the index in the combo box, so the order of LinkType and the order
    // of the items must agree.
    typed.cmbLinkType->setCurrentIndex(int(LinkType::Email));
    typed.edtLinkTo->setText("news@example.org");
    // With an empty subject the href ends after the address, with no "?Subject=" part.
    typed.edtMailToSubject->clear();
    EXPECT_EQ(typed.GetLinkHref(), "mailto:news@example.org");
}

TEST_F(InsertLinkDialogTest, AnExistingLinkIsReadBackAndRebuiltForAnotherType)
{
    TdlgInsertLink dialog(nullptr);
    dialog.UseSelectedText();
    // The parameter is written SUBJECT here and is still recognised; the rebuilt href spells it
    // Subject and encodes the blank as %20 again.
    dialog.SetLinkTarget("mailto:office@example.org?SUBJECT=Opening%20hours");
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.edtLinkText->text(), "Selected Text");
    EXPECT_FALSE(dialog.edtLinkText->isEnabled());
    EXPECT_EQ(dialog.GetLinkType(), LinkType::Email);
    EXPECT_EQ(dialog.edtLinkTo->text(), "mailto:office@example.org");
    EXPECT_EQ(dialog.edtMailToSubject->text(), "Opening hours");
    EXPECT_EQ(dialog.GetLinkHref(), "mailto:office@example.org?Subject=Opening%20hours");
    // While the selected text is used, the text box only shows a caption, so the answer for the
    // text is empty.
    EXPECT_EQ(dialog.GetLinkText(), "");

    // Another type and back gives the same link, subject and all.
    window.Pick("cmbLinkType", "Web Link (http:)");
    // Only the scheme is exchanged; the address stays, and the subject waits in its disabled box
    // for the way back.
    EXPECT_EQ(dialog.edtLinkTo->text(), "http://office@example.org");
    EXPECT_FALSE(dialog.edtMailToSubject->isEnabled());
    window.Pick("cmbLinkType", "Email Link (mailto:)");
    EXPECT_EQ(dialog.GetLinkHref(), "mailto:office@example.org?Subject=Opening%20hours");

    // Each type takes the host part of the target.
    const struct {
        const char* target;
        const char* type;
        const char* rebuilt;
    } cases[] = {
        {"http://www.example.org/news", "Secure Web Link (https:)", "https://www.example.org/news"},
        {"ftp://files.example.org", "Web Link (http:)", "http://files.example.org"},
        {"http://www.example.org", "Email Link (mailto:)", "mailto:www.example.org"},
    };
    // One dialog serves all cases, so a new target must replace both the type and the address left
    // by the case before.
    for (const auto& c : cases) {
        dialog.SetLinkTarget(c.target);
        window.Pick("cmbLinkType", c.type);
        EXPECT_EQ(dialog.edtLinkTo->text(), c.rebuilt) << c.target;
    }
    prompts.Expect("You have not specified a valid email address");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());

    window.Pick("cmbLinkType", "Web Link (http:)");
    window.Type("edtLinkTo", "http://office@example.org");
    prompts.Expect("You have specified an email address for your web link");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());

    // No target: nothing to insert, so OK ends as Cancel; the selected text is not remembered as a text.
    window.Type("edtLinkTo", "");
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Saved("LinkText"), "(none)");
    // The subject read from the first target outlasts the later targets that had none, and it is
    // saved even though the dialog ends as rejected.
    EXPECT_EQ(Saved("MailToSubject"), "Opening hours");
}
