/*
 * Checks the HTML that BuildWebFormHTML makes from wizard settings and page sources, and how
 * SaveWebFormFile and the settings functions write to disk. The fixture fills the program-wide
 * sending profile and field mapping as well as its own sources, since the expected pages draw on
 * all of them. The tests start from FirstStart, change the settings that matter to them and
 * compare either the complete output or fragments of it. Indentation and CRLF line ends are part
 * of these comparisons, so a change in layout alone fails the tests.
 */
#include "foundation/settings_folder.h"
#include "foundation/web_form_mapping.h"
#include "incoming/web_form_html.h"
#include "incoming/web_form_wizard_settings.h"
#include "sending/sending_profiles.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>

namespace {

/// Lines as the form writes them: a number of levels, then the text; "|" alone is an empty line.
QString Lines(std::initializer_list<std::pair<int, const char*>> lines)
{
    QString text;
    // Two spaces per level: {1, "<TR>"} becomes two spaces, the tag and CRLF, while {0, ""} leaves
    // a bare CRLF.
    for (const auto& [level, line] : lines)
        text += QString(level * 2, u' ') + QString::fromUtf8(line) + "\r\n";
    return text;
}

// Stands at the end of a compact form's last row, or in a row of its own on the update forms.
const char kSubmitCell[] = R"(<TD><DIV ALIGN="RIGHT"><input type="submit" value="Submit"></DIV></TD>)";
// What follows the name attribute of a text box, up to the end of its cell. It begins with a blank
// because row() puts it straight behind the closing quote of the name.
const char kInput[] = R"( style="WIDTH: 196px" size="200"></TD>)";

// Holds the input that the expected pages are built on. The profile and the mapping are
// program-wide instances, so the constructor sets them before any settings are made; the sources
// belong to the single test.
class WebFormHtmlTest : public ProgramTest {
protected:
    WebFormHtmlTest()
    {
        // The first test expects this address as the value of the hidden recipient field.
        Instance<TSendingProfiles>().DefaultEmailAddress = MakeSmtpAddress("list@example.org");
        Instance<TWebFormMapping>().Fields = TWebFormMapping::BuiltInFields();
        // The names under which the boxes post come from these labels, not from fixed text: the
        // test of quotes changes entry 1 and expects the e-mail box to post under the new name.
        sources.Labels = TWebFormMapping::BuiltInFields();
        sources.Countries = {"France", "USA"};
        sources.Languages = {"English", "French"};
        sources.SelectedLanguage = "French";
        // Group lists show the names in this order, after "All Groups" where the form has that
        // entry.
        sources.GroupNames = {"General", "News"};
        sources.DefaultGroup = "General";
        sources.WebsiteUrl = "https://www.example.com";
    }

    /// A first start's settings, as the wizard takes them when it has no file yet.
    WebFormWizardSettings FirstStart()
    {
        WebFormWizardSettings settings = DefaultWebFormWizardSettings();
        QString error;
        // Loading must succeed although there is no such file: a missing file leaves the defaults
        // as they are and is no error.
        EXPECT_TRUE(LoadWebFormWizardSettings(Path("none.ddt"), settings, error));
        // With a fixed group this becomes the hidden Group field of the form.
        settings.Group = "General";
        return settings;
    }

    // Each test gets a new fixture from GoogleTest, so a test may change a label here without
    // touching the others.
    WebFormSources sources;
};

// Compares a whole page as one text, so the order of the lines, the empty lines and the
// indentation all count.
TEST_F(WebFormHtmlTest, FirstStartWritesAQuickSubscribePageWithTheButtonBesideTheName)
{
    // WholePage adds the head, the heading and the footer around the form; without it the output
    // runs from the Start comment to the End comment only.
    const QString html = BuildWebFormHTML(FirstStart(), sources, {.WholePage = true, .StyleSheet = "Styles.css"});
    // Both rows of the table have three cells. The Full Name row is the last and takes the button,
    // so the Email row is filled up with a blank cell.
    const QString expected = Lines({
        {0, "<HTML>"},
        {0, "<HEAD>"},
        {1, "<!--          Created with Quorvane          -->"},
        {1, "<!--               Vantorel Software                -->"},
        {1, "<!--          https://www.example.com          -->"},
        {1, R"(<meta http-equiv="Content-Type" content="text/html;charset=utf-8">)"},
        {1, "<TITLE>Sign Up to Mailing List</TITLE>"},
        {1, R"(<LINK REL="stylesheet" HREF="Styles.css" TYPE="text/css">)"},
        {0, "</HEAD>"},
        {0, "<BODY>"},
        {1, R"(<H2 align="center">Sign Up to Mailing List</H2>)"},
        {0, ""},
        {1, "<!--   Quorvane Web Form - Start   -->"},
        {1, R"(<FORM method="post" action="../cgi-bin/formmail.pl" name="QVNForm">)"},
        {1, R"(<input type="hidden" name="subject" value="Submission from your web site">)"},
        {1, R"(<input type="hidden" name="recipient" value="list@example.org">)"},
        {1, R"(<input type="hidden" name="Verbosity" value="Normal">)"},
        {1, R"(<input type="hidden" name="Action" value="SUBSCRIBE">)"},
        {1, R"(<input type="hidden" name="Group" value="General">)"},
        {1, R"(<TABLE Border="0" CellPadding="5" align="center">)"},
        {1, "<TR>"},
        {2, "<TD>Email:</TD>"},
        {2, R"(<TD><input name="E-mail" style="WIDTH: 196px" size="200"></TD>)"},
        {2, "<TD>&nbsp;</TD>"},
        {1, "</TR>"},
        {1, "<TR>"},
        {2, "<TD>Full Name:</TD>"},
        {2, R"(<TD><input name="Full Name" style="WIDTH: 196px" size="200"></TD>)"},
        {2, kSubmitCell},
        {1, "</TR>"},
        {1, "</TABLE>"},
        {1, "</FORM>"},
        {1, "<!--   Quorvane Web Form - End   -->"},
        {0, ""},
        {1, "<P>&nbsp;</P>"},
        {1, R"(<P align="center">)"},
        {1, R"(<SPAN CLASS="boldtext">Quorvane</SPAN>: Your mailing lists, run from your own computer)"},
        {1,
         R"(<BR><SPAN CLASS="boldtext">Vantorel Software - <A HREF="https://www.example.com">www.example.com</A></SPAN>)"},
        {1, "</P>"},
        {0, "</BODY>"},
        {0, "</HTML>"},
    });
    EXPECT_EQ(html, expected);
}

TEST_F(WebFormHtmlTest, EachKindOfFormWritesItsOwnFieldsAndAction)
{
    // Makes the settings of one case. The default hidden fields are cleared, which leaves Action
    // and, with a fixed group, Group as the only hidden lines to expect.
    const auto type = [this](WebFormType kind, WebFormGroupMode groups, WebFormNameMode names) {
        WebFormWizardSettings settings = FirstStart();
        settings.HiddenFields.clear();
        settings.FormType = kind;
        settings.GroupMode = groups;
        settings.NameMode = names;
        // Every field is set one way or the other, so the defaults don't matter and an
        // update-details form shows exactly the two rows of otherFields.
        for (THTMLFormField& field : settings.OtherFields)
            field.Checked = field.FieldNumber == 6 || field.FieldNumber == 17;
        // Label and posted name now differ: the row must read "Firm:" while its box still posts as
        // Company.
        settings.OtherFields[0].DisplayText = "Firm";
        return settings;
    };
    // The lines before the first table row. Without a group no hidden Group line is expected,
    // which is right for forms with a group list and for all update forms here.
    const auto head = [](const char* action, const char* group = nullptr) {
        QString text = Lines({{1, "<!--   Quorvane Web Form - Start   -->"},
                              {1, R"(<FORM method="post" action="../cgi-bin/formmail.pl" name="QVNForm">)"},
                              {1, action}});
        if (group)
            text += Lines({{1, group}});
        return text + Lines({{1, R"(<TABLE Border="0" CellPadding="5" align="center">)"}});
    };
    const QString tail = Lines({{1, "</TABLE>"}, {1, "</FORM>"}, {1, "<!--   Quorvane Web Form - End   -->"}});
    // The update forms end with this separate row, whereas the subscribe forms put the button in
    // the third cell of their last row.
    const QString plainSubmit = Lines({{1, "<TR>"}, {2, "<TD>&nbsp;</TD>"}, {2, kSubmitCell}, {1, "</TR>"}});
    // A row with a text box. Without a third cell it has two, as in the update forms; the four
    // blanks written here equal level 2 in Lines.
    const auto row = [](const QString& label, const QString& name, const char* third = nullptr) {
        QString text = Lines({{1, "<TR>"}}) + "    <TD>" + label + "</TD>\r\n    <TD><input name=\"" + name + "\"" +
                       kInput + "\r\n";
        if (third)
            text += "    " + QString(third) + "\r\n";
        return text + Lines({{1, "</TR>"}});
    };
    // The list for a single group: the default group is selected beforehand. The list for several
    // groups selects none, so its case spells out its own options.
    const QString groupList = "    <TD><Select name=\"Group\" style=\"WIDTH: 196px\">\r\n"
                              "      <option selected>General</option>\r\n"
                              "      <option>News</option>\r\n"
                              "    </Select></TD>\r\n";
    // The first option of the Sex list is empty and selected, so a visitor who leaves the list
    // alone posts an empty value instead of a wrong one.
    const QString otherFields = row("Firm:", "Company") + Lines({{1, "<TR>"}, {2, "<TD>Sex:</TD>"}}) +
                                "    <TD><Select name=\"Sex\" style=\"WIDTH: 196px\">\r\n"
                                "      <option selected></option>\r\n"
                                "      <option>Female</option>\r\n"
                                "      <option>Male</option>\r\n"
                                "    </Select></TD>\r\n" +
                                Lines({{1, "</TR>"}});

    using G = WebFormGroupMode;
    using N = WebFormNameMode;
    // The group mode decides more than the list. Fixed gives a subscribe form a hidden Group line,
    // OneGroup a visible list in its place. For update details it also picks the action:
    // UpdateUserDetailsAndGroups with a list, UpdateUserDetails without. An address change shows
    // no group even with OneGroup, and sends the new address under the name Full Name.
    const struct {
        const char* what;
        WebFormWizardSettings settings;
        QString expected;
    } cases[] = {
        {"name mode 1: Submit beside the last name, never the first",
         type(WebFormType::QuickSubscribe, G::Fixed, N::FirstAndLast),
         head(R"(<input type="hidden" name="Action" value="SUBSCRIBE">)",
              R"(<input type="hidden" name="Group" value="General">)") +
             row("Email:", "E-mail", "<TD>&nbsp;</TD>") + row("First Name:", "First Name", "<TD>&nbsp;</TD>") +
             row("Last Name:", "Last Name", kSubmitCell) + tail},
        {"a group box carries the button of a compact form", type(WebFormType::QuickSubscribe, G::OneGroup, N::None),
         head(R"(<input type="hidden" name="Action" value="SUBSCRIBE">)") + row("Email:", "E-mail", "<TD>&nbsp;</TD>") +
             Lines({{1, "<TR>"}, {2, "<TD>Group:</TD>"}}) + groupList + Lines({{2, kSubmitCell}, {1, "</TR>"}}) + tail},
        {"a list of several groups keeps its label at the top and the button at the bottom",
         type(WebFormType::QuickSubscribe, G::SeveralGroups, N::None),
         head(R"(<input type="hidden" name="Action" value="SUBSCRIBE">)") + row("Email:", "E-mail", "<TD>&nbsp;</TD>") +
             Lines({{1, "<TR>"}, {2, R"(<TD VALIGN="TOP">Groups:</TD>)"}}) +
             "    <TD><Select name=\"Group\" style=\"WIDTH: 196px\" Multiple Size=\"10\">\r\n"
             "      <option>General</option>\r\n"
             "      <option>News</option>\r\n"
             "    </Select></TD>\r\n" +
             Lines({{2, R"(<TD VALIGN="BOTTOM"><DIV ALIGN="RIGHT"><input type="submit" value="Submit"></DIV></TD>)"},
                    {1, "</TR>"}}) +
             tail},
        {"update e-mail address: the new address in the full-name field, no group",
         type(WebFormType::UpdateEmailAddress, G::OneGroup, N::FullName),
         head(R"(<input type="hidden" name="Action" value="MODIFY">)") + row("Old Email:", "E-mail") +
             row("New Email:", "Full Name") + plainSubmit + tail},
        {"update details with a group box", type(WebFormType::UpdateDetails, G::OneGroup, N::None),
         head(R"(<input type="hidden" name="Action" value="UpdateUserDetailsAndGroups">)") + row("Email:", "E-mail") +
             Lines({{1, "<TR>"}, {2, "<TD>Group:</TD>"}}) + groupList + Lines({{1, "</TR>"}}) + otherFields +
             plainSubmit + tail},
        {"update details without a group box sends no hidden group",
         type(WebFormType::UpdateDetails, G::Fixed, N::None),
         head(R"(<input type="hidden" name="Action" value="UpdateUserDetails">)") + row("Email:", "E-mail") +
             otherFields + plainSubmit + tail},
    };
    // Empty options mean no whole page, so each expected text begins at the Start comment and ends
    // with the End comment.
    for (const auto& [what, settings, expected] : cases)
        EXPECT_EQ(BuildWebFormHTML(settings, sources, {}), expected) << what;
}

// Every text that comes from the user or the sources has to be escaped, in attributes as well as
// between tags; a bare quote would end the attribute early.
TEST_F(WebFormHtmlTest, QuotesAndAngleBracketsStayTextAndNamesPostAsTheSchemaReadsThem)
{
    WebFormWizardSettings settings = FirstStart();
    settings.FormType = WebFormType::FullSubscribe;
    settings.Heading = R"(Join "Us" <now> & later)";
    settings.Group = R"(Say "hi" <b>)";
    // A hidden field is split at "=" into name and value, and only then is the value escaped. The
    // recipient line must hold the address in place of %email%.
    settings.HiddenFields = {R"(note=a "b" <c>)", "recipient=%email%"};
    settings.DestEmail = "list@example.org";
    // The first text serves as id, as name and as the target of the label, and the three must
    // agree for a click on the label to tick the box. The second text is only shown.
    settings.OtherFields = {{THTMLFormField::kCustomCheckboxField, R"(Likes "Tea")", "Tea & <Cake>", true}};
    sources.Labels[1] = R"(Your "Mail")";
    const QString html = BuildWebFormHTML(settings, sources, {.WholePage = true, .StyleSheet = R"(a"b.css)"});
    // Each fragment includes its indentation and CRLF, so it must match a complete line of the
    // page.
    for (const char* line : {
             "  <TITLE>Join &quot;Us&quot; &lt;now&gt; &amp; later</TITLE>\r\n",
             "  <LINK REL=\"stylesheet\" HREF=\"a&quot;b.css\" TYPE=\"text/css\">\r\n",
             "  <H2 align=\"center\">Join &quot;Us&quot; &lt;now&gt; &amp; later</H2>\r\n",
             "  <input type=\"hidden\" name=\"note\" value=\"a &quot;b&quot; &lt;c&gt;\">\r\n",
             "  <input type=\"hidden\" name=\"recipient\" value=\"list@example.org\">\r\n",
             "  <input type=\"hidden\" name=\"Group\" value=\"Say &quot;hi&quot; &lt;b&gt;\">\r\n",
             "    <TD><input name=\"Your &quot;Mail&quot;\" style=\"WIDTH: 196px\" size=\"200\"></TD>\r\n",
             "    <TD><input type=\"checkbox\" id=\"Likes &quot;Tea&quot;\" name=\"Likes &quot;Tea&quot;\"><label "
             "for=\"Likes &quot;Tea&quot;\">Tea &amp; &lt;Cake&gt;</label></TD>\r\n",
         })
        EXPECT_TRUE(html.contains(QString::fromUtf8(line))) << line << "\n" << html.toStdString();
}

TEST_F(WebFormHtmlTest, ThePreviewCutsLongListsShort)
{
    WebFormWizardSettings settings = FirstStart();
    // An unsubscribe form with a group list puts "All Groups" first and selects it, unlike the
    // subscribe form, which selects the default group.
    settings.FormType = WebFormType::Unsubscribe;
    settings.GroupMode = WebFormGroupMode::OneGroup;
    const QString preview = BuildWebFormHTML(settings, sources, {.WholePage = true, .Preview = true});
    EXPECT_TRUE(preview.contains("  <META HTTP-EQUIV='MSThemeCompatible' CONTENT='Yes'>\r\n"));
    // The closing Select tag belongs to the fragment: it proves that no group follows the note.
    // The page built below from the same settings lists General and News instead.
    EXPECT_TRUE(preview.contains("      <option selected>All Groups</option>\r\n"
                                 "      <option>(Not filled during Preview)</option>\r\n    </Select>"))
        << preview.toStdString();
    const QString page = BuildWebFormHTML(settings, sources, {.WholePage = true});
    EXPECT_FALSE(page.contains("MSThemeCompatible"));
    EXPECT_TRUE(page.contains("      <option selected>All Groups</option>\r\n      <option>General</option>\r\n"
                              "      <option>News</option>\r\n"));
}

TEST_F(WebFormHtmlTest, RenamedAndTickedFieldsComeBackButNotTheirOrder)
{
    WebFormWizardSettings settings = FirstStart();
    // Fixes two ticks of the default list by position; the rest of the test also goes by position.
    EXPECT_TRUE(settings.OtherFields[8].Checked) << "Mobile";
    EXPECT_FALSE(settings.OtherFields[9].Checked) << "Title";
    settings.OtherFields[0].DisplayText = "Firm";
    settings.OtherFields[0].Checked = false;
    settings.OtherFields[12].Checked = true;
    // After the swap the renamed field is saved as entry 1. It must come back as entry 0, so
    // loading matches fields by what they are and not by their place.
    settings.OtherFields.swapItemsAt(0, 1);
    settings.FormType = WebFormType::UpdateDetails;
    // "no value" has no "=" and must be gone after loading; the other two keep their order.
    // %EMAIL% is stored as written and not replaced on saving.
    settings.HiddenFields = {"recipient=%EMAIL%", "no value", "Verbosity=NoOptIns"};
    settings.FormWidth = 700;
    QString error;
    const QString file = GetSettingsFilePath(kWebFormWizardFile);
    ASSERT_TRUE(SaveWebFormWizardSettings(file, settings, error)) << error.toStdString();

    // Loading works on top of settings that already hold the defaults, which supply the standard
    // order of the fields.
    WebFormWizardSettings read = DefaultWebFormWizardSettings();
    ASSERT_TRUE(LoadWebFormWizardSettings(file, read, error)) << error.toStdString();
    EXPECT_EQ(read.OtherFields[0].InputName, "Company") << "the standard order";
    EXPECT_EQ(read.OtherFields[0].DisplayText, "Firm");
    EXPECT_FALSE(read.OtherFields[0].Checked);
    EXPECT_TRUE(read.OtherFields[12].Checked);
    EXPECT_EQ(read.FormType, WebFormType::UpdateDetails);
    EXPECT_EQ(read.FormWidth, 700);
    EXPECT_EQ(read.HiddenFields, QStringList({"recipient=%EMAIL%", "Verbosity=NoOptIns"}));

    // A folder in place of the file makes both writing and reading fail. The file has to go first,
    // as mkpath can't create a folder where a file stands.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(SaveWebFormWizardSettings(file, settings, error));
    // Differs from the missing file in FirstStart: something that exists but can't be read is an
    // error.
    EXPECT_FALSE(LoadWebFormWizardSettings(file, read, error));
}

TEST_F(WebFormHtmlTest, ASavedPageLinksItsCopiedStyleOrElseTheShippedOne)
{
    WebFormWizardSettings settings = FirstStart();
    QString error;
    ASSERT_TRUE(QDir().mkpath(Path("site")));
    // Saving also copies the chosen style sheet next to the page as Styles.css, so the link needs
    // no path.
    ASSERT_TRUE(SaveWebFormFile(settings, sources, Path("site/join.html"), error)) << error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Path("site/join.html"))).contains("HREF=\"Styles.css\""));
    EXPECT_EQ(ReadFile(Path("site/Styles.css")), ReadFile(WebFormStyleSheetPath("Default")));

    // A folder where the copy would go keeps it from being written.
    ASSERT_TRUE(QDir().mkpath(Path("blocked/Styles.css")));
    // A failed copy doesn't fail the save; the page then links the shipped style sheet by its own
    // path.
    ASSERT_TRUE(SaveWebFormFile(settings, sources, Path("blocked/join.html"), error));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Path("blocked/join.html")))
                    .contains("HREF=\"" + WebFormStyleSheetPath("Default") + "\""));

    // The folder was never made, so the page itself can't be written, and that does fail the save.
    EXPECT_FALSE(SaveWebFormFile(settings, sources, Path("missing/join.html"), error));
}

}  // namespace
