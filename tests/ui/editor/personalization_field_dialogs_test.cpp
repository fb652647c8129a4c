/*
 * Exercises the three ways of putting a personalization field into a message: the picker, the
 * builder of conditional blocks and the field menu. All of them take a set of flags and a list of
 * the caller's fields, which together decide what is offered, and all answer with token text such
 * as "%Date-2w%". The tests play the user and compare the offered captions and the resulting
 * tokens. Custom field names come from a shared list that the fixture fills before a dialog or
 * menu is built.
 */
#include "compose/personalization_fields.h"
#include "database/member_field_catalogue.h"
#include "foundation/settings/request_settings.h"
#include "members/custom_fields.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/conditional_text_dialog.h"
#include "ui/editor/personalization_field_dialog.h"
#include "ui/editor/personalization_field_menu.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace Flag = PersonalizationFieldFlag;

// The fixture supplies two custom fields, one of them a date, and a list host that knows them.
class PersonalizationFieldDialogsTest : public ProgramTest {
protected:
    PersonalizationFieldDialogsTest()
    {
        // CustomFieldNameList() gives access to the list itself, not to a copy, so an assignment
        // changes what later dialogs and menus see. The last test relies on this when it replaces
        // the names.
        CustomFieldNameList() = {"Favourite Colour", "StartDate"};
        // The host looks the names up at the time of the question and keeps no copy, so it cannot
        // disagree with a list changed halfway through a test.
        class ListedFields : public TestListHost {
        public:
            bool CustomFieldExists(const QString& name) override { return CustomFieldNameList().contains(name); }
            QStringList CustomFieldNames() override { return CustomFieldNameList(); }
        };
        TestListHost::UseFresh<ListedFields>().Countries = {"France", "USA"};
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    static QStringList Items(const QComboBox& combo)
    {
        // The captions are gathered in display order, so a comparison with them checks the order
        // as well as the content.
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    // Chooses a field by a real mouse click, so that the dialog's own reaction to the selection
    // runs. The caption must match exactly one item. A failed ASSERT ends only this helper, and
    // the calling test goes on.
    static void ChooseField(TdlgPersonalizationFieldsSelect& dialog, const QString& caption)
    {
        const QList<QListWidgetItem*> found = dialog.lbxFields->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        const QRect place = dialog.lbxFields->visualItemRect(found.front());
        // The rectangle of an item is given in viewport coordinates, so the click goes to the
        // viewport and not to the list widget around it.
        QTest::mouseClick(dialog.lbxFields->viewport(), Qt::LeftButton, {}, place.center());
    }
};

TEST_F(PersonalizationFieldDialogsTest, ThePickerOffersTheCategoriesOfTheFlags)
{
    const QStringList tokens = {"%FirstName%", "CONDITION:City=Paris", "%Field:Shoe_Size%"};
    // "Advanced Fields" and "All Personalization Fields" close the list in all five cases.
    // "Available Fields" needs more than its flag: with only "CONDITION:City=Paris" as a token
    // there is nothing to list, and the category is left out.
    const struct {
        quint8 flags;
        QStringList fields;
        QStringList categories;
    } cases[] = {
        {Flag::Common, {}, {"Common Fields", "Advanced Fields", "All Personalization Fields"}},
        {Flag::Common | Flag::Acknowledgement | Flag::Member,
         {},
         {"Common Fields", "Acknowledgement Fields", "Address Fields", "Custom Fields", "Sending Fields",
          "Other Fields", "Advanced Fields", "All Personalization Fields"}},
        {Flag::Available, tokens, {"Available Fields", "Advanced Fields", "All Personalization Fields"}},
        {Flag::Available, {"CONDITION:City=Paris"}, {"Advanced Fields", "All Personalization Fields"}},
        {Flag::ImportColumns,
         {"Shoe Size"},
         {"Columns in Import File", "Advanced Fields", "All Personalization Fields"}},
    };
    // Flags and fields are given to the constructor, so a new picker is needed for each case.
    for (const auto& c : cases) {
        TdlgPersonalizationFieldsSelect dialog(nullptr, c.flags, c.fields);
        EXPECT_EQ(Items(*dialog.cmbCategory), c.categories) << int(c.flags);
    }

    // Each category lists what belongs to it; the caller's tokens by their field key, without the conditions.
    TdlgPersonalizationFieldsSelect dialog(nullptr, Flag::Common | Flag::Member | Flag::Available, tokens);
    WindowDriver window(dialog);
    window.Pick("cmbCategory", "Available Fields");
    // Two of the three tokens remain, as the condition is dropped. "%Field:Shoe_Size%" is listed
    // as "Shoe Size", without its prefix and with the underscore turned into a blank.
    ASSERT_EQ(dialog.lbxFields->count(), 2);
    EXPECT_EQ(dialog.lbxFields->item(1)->text(), "Shoe Size");
    window.Pick("cmbCategory", "Address Fields");
    EXPECT_EQ(dialog.lbxFields->item(0)->text(), "Full Postal Address");
    EXPECT_FALSE(dialog.lbxFields->findItems("State/Province", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(dialog.lbxFields->findItems("Email Address", Qt::MatchExactly).isEmpty());
    window.Pick("cmbCategory", "All Personalization Fields");
    QStringList all;
    for (int i = 0; i < dialog.lbxFields->count(); ++i)
        all << dialog.lbxFields->item(i)->text();
    // The count catches a field entered twice in the combined list. The order check below cannot,
    // because equal neighbours still count as sorted.
    EXPECT_EQ(all.count("Full Postal Address"), 1);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    window.Cancel();
}

TEST_F(PersonalizationFieldDialogsTest, ADateFieldTakesAnOffsetAndTheCategoryIsRemembered)
{
    {
        // This picker lives in its own block, so it is gone before the next one is built; what
        // carries over must have been stored outside the dialog.
        TdlgPersonalizationFieldsSelect dialog(nullptr, Flag::Common | Flag::Member, {});
        WindowDriver window(dialog);
        EXPECT_EQ(dialog.cmbCategory->currentText(), "Common Fields");
        // Nothing is selected yet, so OK must complain and leave the dialog open for the steps
        // that follow.
        prompts.Expect("You have not selected a field");
        window.Click("btnOK");
        EXPECT_TRUE(dialog.isVisible());

        ChooseField(dialog, "Current Date");
        EXPECT_TRUE(dialog.pnlDate->isVisible());
        EXPECT_EQ(dialog.edtSelectedField->text(), "%Date%");
        window.Pick("cmbPlusMinus", "Minus");
        window.Type("spnDateNumber", "2");
        window.Pick("cmbDatePeriod", "weeks");
        // The token is put together from the three boxes: Minus gives "-", the number gives "2"
        // and weeks gives "w", all placed before the closing percent sign.
        EXPECT_EQ(dialog.edtSelectedField->text(), "%Date-2w%");
        EXPECT_EQ(dialog.edtSelectedField->toolTip(), "Current Date\n%Date-2w%");
        window.SaveScreenshot(Screenshot("personalization_field_picker.png"));

        // A custom field holding a date takes an offset too; other fields none.
        window.Pick("cmbCategory", "Custom Fields");
        ChooseField(dialog, "StartDate");
        EXPECT_TRUE(dialog.pnlDate->isVisible());
        ChooseField(dialog, "Favourite Colour");
        EXPECT_FALSE(dialog.pnlDate->isVisible());
        window.Pick("cmbCategory", "Common Fields");
        // The offset boxes are not touched again after the visit to the custom fields, yet the
        // answer is "%Date-2w%": the offset survives the choice of other fields.
        ChooseField(dialog, "Current Date");
        window.Click("btnOK");
        EXPECT_EQ(dialog.Token(), "%Date-2w%");
    }

    // The next picker starts where the last one ended, and a double click takes the field.
    TdlgPersonalizationFieldsSelect dialog(nullptr, Flag::Common | Flag::Member, {});
    WindowDriver window(dialog);
    window.Pick("cmbCategory", "Custom Fields");
    const QList<QListWidgetItem*> colour = dialog.lbxFields->findItems("Favourite Colour", Qt::MatchExactly);
    const QPoint place = dialog.lbxFields->visualItemRect(colour.front()).center();
    // The single click selects the item; the double click at the same point then stands for OK.
    QTest::mouseClick(dialog.lbxFields->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(dialog.lbxFields->viewport(), Qt::LeftButton, {}, place);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Token(), "%Field:Favourite_Colour%");

    // The previous dialog object still exists here, so its category has to be remembered by the
    // time it is accepted, not when it is destroyed.
    TdlgPersonalizationFieldsSelect next(nullptr, Flag::Common | Flag::Member, {});
    EXPECT_EQ(next.cmbCategory->currentText(), "Custom Fields");
}

TEST_F(PersonalizationFieldDialogsTest, AFileFieldKeepsTheBlanksOfItsPath)
{
    // Both the folder and the file name contain blanks, so a replacement anywhere in the path
    // would show.
    const QString file = WriteFile("Letters and Notes/spring offer.txt", "Hello");
    QString token;
    const ExpectedDialog picker([&](WindowDriver& window) {
        auto& dialog = static_cast<TdlgPersonalizationFieldsSelect&>(window.Window());
        window.Pick("cmbCategory", "Advanced Fields");
        ChooseField(dialog, "Read From File");
        EXPECT_TRUE(dialog.pnlFile->isVisible());
        EXPECT_EQ(dialog.edtSelectedField->text(), "%Read_From_File:???%");
        prompts.Expect("You have not specified a filename");
        window.Click("btnOK");
        // The answer to the file chooser is lined up before the button is clicked, since the
        // chooser opens during the click.
        prompts.ExpectChoice("Select a File", file);
        window.Click("btnSelectFile");
        EXPECT_EQ(dialog.edtSelectedField->text(), "%Read_From_File:" + file + '%');
        window.Click("btnOK");
    });
    EXPECT_TRUE(SelectPersonalizationField(nullptr, Flag::Common, token));
    EXPECT_EQ(token, "%Read_From_File:" + file + '%');

    // Every other token stays one word.
    const struct {
        const char* selected;
        const char* answer;
    } cases[] = {
        {"%Column:Shoe Size%", "%Column:Shoe_Size%"},
        {"%Field:Favourite Colour%", "%Field:Favourite_Colour%"},
        {"%Field:100%_Sure%", "%Field:100^_Sure%"},
        {"%READ_FROM_FILE:/a b/c d.txt%", "%READ_FROM_FILE:/a b/c d.txt%"},
    };
    // A percent sign ends a token, so one inside a name is replaced: "%Field:100%_Sure%" becomes
    // "%Field:100^_Sure%". Blanks become underscores except in the path of a file token, whose
    // name is recognised in capitals too.
    for (const auto& [selected, answer] : cases)
        EXPECT_EQ(PersonalizationFieldAnswer(selected), answer) << selected;
}

TEST_F(PersonalizationFieldDialogsTest, TheConditionBuilderWritesAWholeBlock)
{
    // Group and Acknowledgement contribute the two entries at the head of the field list, ahead of
    // the member fields.
    TdlgConditionalText dialog(nullptr, Flag::Common | Flag::Member | Flag::Group | Flag::Acknowledgement, {});
    WindowDriver window(dialog);
    const QStringList fields = Items(*dialog.cmbField);
    EXPECT_EQ(fields.mid(0, 2), QStringList({"Group", "Processing Success"}));
    EXPECT_TRUE(fields.contains("Country"));
    EXPECT_TRUE(fields.contains("Favourite Colour"));
    // The custom fields appear one by one, while the caption of their category must not turn up as
    // if it were a field.
    EXPECT_FALSE(fields.contains("Custom Fields"));
    // The list build does not know these fields, so a condition on one would stop an unattended mailing.
    for (const char* unknown : {"Date", "SenderEmail", "SenderName", "Signature", "Random:10"})
        EXPECT_FALSE(fields.contains(unknown)) << unknown;
    EXPECT_EQ(dialog.cmbField->currentIndex(), 0);
    EXPECT_EQ(dialog.cmbEvaluator->currentIndex(), 0);

    window.Pick("cmbField", "Country");
    window.Pick("cmbEvaluator", "=~");
    // This comparison asks whether the field is empty, so it takes no value. The block writes it
    // as "Country=NOTHING".
    EXPECT_FALSE(dialog.edtValue->isEnabled());
    prompts.Expect("You have not specified any text to output when your condition is met.");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    window.Type("memText", "Where do you live?");
    // The screenshot must wait until the value box has taken the full width of its parent, or it
    // would show a layout in transition.
    window.WaitFor([&] { return dialog.edtValue->width() == dialog.edtValue->parentWidget()->width(); },
                   "the value box laid out");
    window.SaveScreenshot(Screenshot("conditional_text.png"));
    window.Click("btnOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.BlockText(), "%CONDITION:Country=NOTHING%Where do you live?%CONDITION:END%");
}

TEST_F(PersonalizationFieldDialogsTest, TheConditionBuilderComparesValuesOfEachKind)
{
    QString text;
    const ExpectedDialog builder([this](WindowDriver& window) {
        window.Pick("cmbField", "Email Address");
        window.Pick("cmbEvaluator", "*=");
        window.Type("memText", "Colleague");
        // A comparison such as "*=" needs a value, so OK is refused although the text is already
        // filled in.
        prompts.Expect("You have not specified the value to compare.");
        window.Click("btnOK");
        window.Type("edtValue", "@example.org");
        window.Type("memElseText", "Friend");
        window.Click("btnOK");
    });
    ASSERT_TRUE(PromptForConditionalText(nullptr, Flag::Common | Flag::Member, {}, text));
    // The ELSE part is there because the second text was typed; the block in the previous test,
    // with no such text, goes straight from its text to the END mark.
    EXPECT_EQ(text, "%CONDITION:Email*=@example.org%Colleague%CONDITION:ELSE%Friend%CONDITION:END%");

    // In a recipients file every column is text, with the name columns first; the names keep "_" for blanks.
    TdlgConditionalText file(nullptr, Flag::ImportColumns, {"Shoe Size", "Email"});
    WindowDriver window(file);
    EXPECT_EQ(Items(*file.cmbField), QStringList({"FirstName", "LastName", "FullName", "Shoe Size", "Email"}));
    // The list shows the column with its blank, but the condition must name it "Shoe_Size", so the
    // caption cannot be copied into the block as it stands.
    window.Pick("cmbField", "Shoe Size");
    EXPECT_TRUE(file.edtValue->isVisible());
    window.Pick("cmbEvaluator", ">");
    window.Type("edtValue", "44");
    window.Type("memText", "Big feet");
    // BlockText() builds the block from the current entries, so it can be read before the dialog
    // is accepted.
    EXPECT_EQ(file.BlockText(), "%CONDITION:Shoe_Size>44%Big feet%CONDITION:END%");

    // Ctrl+click on the explanation shows the block as it would be inserted.
    prompts.Expect("%CONDITION:Shoe_Size>44%Big feet%CONDITION:END%");
    QTest::mouseClick(file.lblExplanation, Qt::LeftButton, Qt::ControlModifier);
    window.Cancel();
}

TEST_F(PersonalizationFieldDialogsTest, TheFieldMenuFollowsTheFlags)
{
    // The language is set before the first build, for the "English Processing Summary" entry that
    // is expected further down.
    Instance<TAutomatedMessages>().AckLanguage = "German";
    // One menu is filled three times, and a build replaces the earlier entries. Sub-menus and
    // actions must therefore be looked up again after each build, never kept from the one before.
    QMenu menu;
    QStringList inserted;
    QList<int> commands;
    const auto build = [&](quint8 flags, const QStringList& fields) {
        // The two callbacks separate the kinds of entry: a field hands over its token, a command
        // its number. Attaching a file is offered only together with the member fields.
        BuildPersonalizationFieldMenu(menu, {.Flags = flags,
                                             .Fields = fields,
                                             .ShowConditional = true,
                                             .ShowAttachFile = (flags & Flag::Member) != 0,
                                             .OnCommand = [&](int tag) { commands << tag; },
                                             .OnField = [&](const QString& token) { inserted << token; }});
    };
    // Separators are written as "-", so the grouping of the entries is compared along with their
    // texts.
    const auto captions = [](const QMenu& of) {
        QStringList texts;
        for (const QAction* item : of.actions())
            texts << (item->isSeparator() ? "-" : item->text());
        return texts;
    };

    build(Flag::Common, {});
    EXPECT_EQ(captions(menu), QStringList({"-", "Email (%Email%)", "First Name (%FirstName%)", "Last Name (%LastName%)",
                                           "Full Name (%FullName%)", "Date (%Date%)", "Other Fields...", "-",
                                           "Insert Conditional Text..."}));

    build(Flag::Acknowledgement | Flag::Group | Flag::Member | Flag::Available,
          {"%Field:Shoe_Size%", "CONDITION:City=Paris"});
    const QStringList all = captions(menu);
    // The acknowledgement entries stand first, which also shows that the entries of the first
    // build are gone.
    EXPECT_EQ(all.mid(0, 3), QStringList({"Processing Summary (%Result%)",
                                          "English Processing Summary (%ResultInEnglish%)", "Group (%Group%)"}));
    EXPECT_TRUE(all.contains("Title (%Field:Title%)"));
    auto* address = menu.findChild<QMenu*>("mnuAddressFields");
    ASSERT_TRUE(address);
    EXPECT_EQ(captions(*address).mid(0, 4), QStringList({"Full Postal Address (%PostalAddress%)", "-",
                                                         "Address (%Field:Address%)", "City (%Field:City%)"}));
    auto* available = menu.findChild<QMenu*>("mnuOtherAvailableFields");
    ASSERT_TRUE(available);
    // As in the picker, the condition among the fields is left out, so the sub-menu has a single
    // entry and front() below is that one.
    EXPECT_EQ(captions(*available), QStringList{"Shoe Size (%Field:Shoe_Size%)"});
    available->actions().front()->trigger();
    menu.findChild<QAction*>("actAttachPersonalizedFile")->trigger();
    EXPECT_EQ(inserted, QStringList{"%Field:Shoe_Size%"});
    // The two triggered entries end up in different lists, so neither callback has received the
    // other's call.
    EXPECT_EQ(commands, QList<int>{PersonalizationMenuCommand::AttachPersonalizedFile});

    // Columns of a file: their sub-menu, usable only with names.
    build(Flag::ImportColumns, {"Shoe Size"});
    auto* columns = menu.findChild<QMenu*>("mnuFileFields");
    ASSERT_TRUE(columns);
    // Names of file columns become "%Column:...%" tokens, not the "%Field:...%" tokens used for
    // custom fields.
    EXPECT_EQ(captions(*columns), QStringList{"Shoe Size (%Column:Shoe_Size%)"});
    // A list holding one empty name counts as having no names: the sub-menu is still created, but
    // it is disabled.
    CustomFieldNameList() = {""};
    build(Flag::Member, {});
    EXPECT_FALSE(menu.findChild<QMenu*>("mnuCustomFields")->menuAction()->isEnabled());
}
