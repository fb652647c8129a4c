#include "database/member_field_catalogue.h"
#include "foundation/settings/request_settings.h"
#include "members/group_editing.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/condition_value_editors.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

namespace {

/// A condition row as the filter and search windows build one, its value editors side by side in one place.
class ConditionRow : public QWidget {
public:
    explicit ConditionRow(bool withPickers)
    {
        evaluator->setObjectName("cmbEvaluator");
        edit->setObjectName("edtValue");
        spin->setObjectName("spnValue");
        date->setObjectName("dtpValue");
        combo->setObjectName("cmbValue");
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(evaluator);
        for (QWidget* editor : std::initializer_list<QWidget*>{edit, spin, date, combo})
            layout->addWidget(editor, 1);
        editors = {.Edit = edit, .SpinEdit = spin, .DatePicker = date, .Combo = combo, .EvaluatorCombo = evaluator};
        if (withPickers) {
            checks->setObjectName("cmbChecks");
            groups->setObjectName("cmbGroups");
            layout->addWidget(checks, 1);
            layout->addWidget(groups, 1);
            editors.CheckCombo = checks;
            editors.TreeCombo = groups;
        } else {
            checks->hide();
            groups->hide();
        }
        connect(evaluator, &QComboBox::currentTextChanged, this,
                [this](const QString& text) { ShowConditionValueEditor(field, text, editors); });
        resize(520, 40);
    }

    void ChooseField(const QString& name, bool allowRange = true)
    {
        field = name;
        PrepareConditionEditors(allowRange, name, editors);
    }

    /// The object name of the one value editor that shows.
    QString Shown() const
    {
        QStringList shown;
        for (QWidget* editor : std::initializer_list<QWidget*>{edit, spin, date, combo, checks, groups})
            if (!editor->isHidden() && editor->parentWidget() == this)
                shown << editor->objectName();
        return shown.join(',');
    }

    QStringList Evaluators() const
    {
        QStringList items;
        for (int i = 0; i < evaluator->count(); ++i)
            items << evaluator->itemText(i);
        return items;
    }

    QString field;
    TEvaluatorCombo* evaluator = new TEvaluatorCombo(this);
    QLineEdit* edit = new QLineEdit(this);
    TVtSpinEdit* spin = new TVtSpinEdit(this);
    TDateTimePicker* date = new TDateTimePicker(this);
    QComboBox* combo = new QComboBox(this);
    TCheckListCombo* checks = new TCheckListCombo(this);
    TVtjvCheckTreeViewComboBox* groups = new TVtjvCheckTreeViewComboBox(this);
    ConditionEditors editors;
};

class ConditionValueEditorsTest : public ListTest {
protected:
    ConditionValueEditorsTest()
    {
        // The group picker shows the list's group tree.
        UseListHosts();
        for (const char* name : {"News", "Choir"})
            CreateGroup({.Name = name});
        TestListHost& host = TestListHost::UseFresh<TestListHost>();
        host.Countries = {"France", "Germany", "USA"};
        host.Groups = {"News", "Choir"};
    }

    /// Where screenshots go when a developer asks for them.
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }
};

}  // namespace

TEST_F(ConditionValueEditorsTest, APickListSwapsToFreeTextWithTheEvaluator)
{
    for (const bool withPickers : {true, false}) {
        ConditionRow row(withPickers);
        WindowDriver window(row);
        const QString countryList = withPickers ? "cmbChecks" : "cmbValue";
        const QString groupList = withPickers ? "cmbGroups" : "cmbValue";

        // A first field has no evaluator to keep, and starts with "contains".
        row.ChooseField("Country");
        EXPECT_EQ(row.evaluator->currentText(), "*=");
        EXPECT_EQ(row.Shown(), "edtValue");
        window.Pick("cmbEvaluator", "=");
        EXPECT_EQ(row.Shown(), countryList);
        if (withPickers) {
            EXPECT_EQ(row.checks->count(), 3);
            EXPECT_EQ(row.checks->Text(), "");
            // Clicking entries checks them and leaves the list open for the next one.
            row.checks->showPopup();
            QAbstractItemView& list = *row.checks->view();
            for (const int entry : {2, 0})
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                  list.visualRect(list.model()->index(entry, 0)).center());
            EXPECT_TRUE(list.isVisible());
            EXPECT_EQ(row.checks->Text(), "France,USA");
            EXPECT_EQ(row.checks->currentText(), "France,USA");
            row.checks->hidePopup();
        } else {
            EXPECT_TRUE(row.combo->isEditable());
            EXPECT_EQ(row.combo->currentText(), "");
        }
        window.Pick("cmbEvaluator", "*<>");
        EXPECT_EQ(row.Shown(), "edtValue");
        window.Pick("cmbEvaluator", "<>");

        // The group field offers the same evaluators, so "is not" stays and the group list shows.
        row.ChooseField("Group");
        EXPECT_EQ(row.evaluator->currentText(), "<>");
        EXPECT_EQ(row.Shown(), groupList);
        if (withPickers)
            EXPECT_EQ(row.groups->Tree()->Nodes().size(), 2);
        else
            EXPECT_EQ(row.combo->currentText(), "News");
        window.Pick("cmbEvaluator", "=~");
        EXPECT_EQ(row.Shown(), "edtValue");
    }
}

TEST_F(ConditionValueEditorsTest, TheEvaluatorsAndTheEditorFollowTheFieldsKind)
{
    ConditionRow row(true);
    WindowDriver window(row);
    const QStringList textEvaluators = {"=", "<>", "*=", "*<>", "<", ">", ">*<", "*</>*", "<>~", "=~"};
    row.ChooseField("City");
    EXPECT_EQ(row.Evaluators(), textEvaluators);
    window.Pick("cmbEvaluator", ">");
    row.ChooseField("Last Name");
    EXPECT_EQ(row.evaluator->currentText(), ">");

    const struct {
        const char* field;
        bool allowRange;
        QStringList evaluators;
        const char* selected;
        const char* editor;
    } cases[] = {
        {"LastBounce", true, {"=", "<>", "<", ">", ">*<", "*</>*"}, "=", "dtpValue"},
        {"BounceCount", false, {"=", "<>", "<", ">"}, "=", "spnValue"},
        {"NewUser", true, {"=", "<>"}, "=", "cmbValue"},
        {"Sex", true, {"=", "<>"}, "=", "cmbValue"},
        {"City", false, {"=", "<>", "*=", "*<>", "<", ">", "<>~", "=~"}, "*=", "edtValue"},
        {"TEXT", false, {"=", "<>", "*=", "*<>", "<", ">", "<>~", "=~"}, "*=", "edtValue"},
    };
    for (const auto& [field, allowRange, evaluators, selected, editor] : cases) {
        row.ChooseField(field, allowRange);
        EXPECT_EQ(row.Evaluators(), evaluators) << field;
        EXPECT_EQ(row.evaluator->currentText(), selected) << field;
        EXPECT_EQ(row.Shown(), editor) << field;
    }

    // "<" reads as a point in time or order for dates and texts, and as a comparison of numbers otherwise.
    row.ChooseField("LastBounce");
    row.evaluator->setCurrentText("<");
    EXPECT_EQ(row.evaluator->Caption(row.evaluator->currentIndex()), "Before");
    row.ChooseField("BounceCount");
    row.evaluator->setCurrentText(">");
    EXPECT_EQ(row.evaluator->Caption(row.evaluator->currentIndex()), "Greater than");
    window.SaveScreenshot(Screenshot("condition_row.png"));
}

TEST_F(ConditionValueEditorsTest, DatesShowTodayAndTheAnnualBirthdayOnlyMonthAndDay)
{
    ConditionRow row(false);
    WindowDriver window(row);
    row.date->setDateTime(QDateTime(QDate(1899, 12, 30), QTime()));
    const QString usualFormat = row.date->displayFormat();
    row.ChooseField("BirthMonthDay");
    EXPECT_EQ(row.Shown(), "dtpValue");
    EXPECT_EQ(row.date->displayFormat(), "MMM d");
    EXPECT_EQ(row.date->date(), QDate(2025, 3, 12));
    row.ChooseField("LastBounce");
    EXPECT_EQ(row.date->displayFormat(), usualFormat);
}

TEST_F(ConditionValueEditorsTest, ValuesGoBackIntoTheShownEditorAndComeOutOfIt)
{
    Instance<TAutomatedMessages>().AckLanguage = "German";
    ConditionRow row(false);
    WindowDriver window(row);
    const struct {
        const char* field;
        const char* stored;
        const char* read;
    } cases[] = {
        {"NewUser", "False", "False"},
        {"NewUser", "Maybe", ""},  // a fixed list without the value loses its selection
        {"BounceCount", "42", "42"},
        {"BounceCount", "forty", "42"},  // no number: the editor keeps what it had
        {"LastBounce", "2/14/2024", "2/14/2024"},
        {"LastBounce", "someday", "2/14/2024"},
        {"Country", "Atlantis", "Atlantis"},  // the country list takes any text
        {"City", "Paris", "Paris"},
    };
    for (const auto& [field, stored, read] : cases) {
        row.ChooseField(field);
        if (QString(field) == "Country")
            window.Pick("cmbEvaluator", "=");
        SetConditionValue(row.editors, stored);
        EXPECT_EQ(GetConditionValue(row.editors), read) << field << " " << stored;
    }
    row.ChooseField("Language");
    window.Pick("cmbEvaluator", "<>");
    EXPECT_EQ(row.combo->currentText(), "German");
}
