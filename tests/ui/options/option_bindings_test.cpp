/*
 * Checks that OptionBindings carries values both ways between the fields of a record and Qt
 * controls. Controls are bound to fields first, then Load fills the controls and Save writes the
 * fields back through the same bindings, so the record has to outlive them.
 */
#include "ui/options/option_bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// The values differ from what fresh controls show: Flag is true while a new check box is
// unchecked, and Code 30 is the second item of the combo box.
struct Record {
    bool Flag = true;
    bool HideThing = true;
    quint8 Count = 7;
    QString Name = "News";
    int Choice = 2;
    int Code = 30;
    DateTime Moment = DateTime(2026, 12, 30, 8, 15);
};

TEST(OptionBindings, ShowsEveryFieldAndWritesEveryControlBack)
{
    Record record;
    QCheckBox flag, show;
    QSpinBox count;
    QLineEdit name;
    QRadioButton first, second, third;
    QComboBox codes;
    codes.addItem("ten", 10);
    codes.addItem("thirty", 30);
    QTimeEdit time;

    OptionBindings bindings;
    bindings.Bind(&flag, record.Flag);
    // The box shows the opposite of the field: HideThing true loads as unchecked, and checking the
    // box saves false.
    bindings.BindInverted(&show, record.HideThing);
    bindings.Bind(&count, record.Count);
    bindings.Bind(&name, record.Name);
    // The field holds the button's position in the list, so 2 checks third, and checking first
    // saves 0.
    bindings.Bind({&first, &second, &third}, record.Choice);
    // The field is matched against the item's data, not its index: 30 selects index 1, and
    // selecting index 0 saves 10.
    bindings.BindData(&codes, record.Code);
    bindings.Bind(&time, record.Moment);
    bindings.Load();

    EXPECT_TRUE(flag.isChecked());
    EXPECT_FALSE(show.isChecked());
    EXPECT_EQ(count.value(), 7);
    EXPECT_EQ(name.text(), "News");
    EXPECT_TRUE(third.isChecked());
    EXPECT_EQ(codes.currentIndex(), 1);
    EXPECT_EQ(time.time(), QTime(8, 15));

    // Saving what was loaded changes nothing.
    bindings.Save();
    EXPECT_EQ(record.Moment, DateTime(2026, 12, 30, 8, 15));
    EXPECT_EQ(record.Choice, 2);

    flag.setChecked(false);
    show.setChecked(true);
    count.setValue(12);
    name.setText("Letters");
    first.setChecked(true);
    codes.setCurrentIndex(0);
    time.setTime(QTime(21, 0));
    bindings.Save();

    EXPECT_FALSE(record.Flag);
    EXPECT_FALSE(record.HideThing);
    EXPECT_EQ(record.Count, 12);
    EXPECT_EQ(record.Name, "Letters");
    EXPECT_EQ(record.Choice, 0);
    EXPECT_EQ(record.Code, 10);
    EXPECT_EQ(record.Moment, DateTime(2026, 12, 30, 21, 0)) << "the date part is kept";
}

TEST(OptionBindings, AValueThatNoControlCanShowIsWrittenBackUnchanged)
{
    // Two buttons stand for 0 and 1 and the only item carries 10, so neither 5 nor 99 has a
    // control state. Save has to leave such fields alone instead of storing a "nothing selected"
    // value.
    Record record{.Choice = 5, .Code = 99};
    QRadioButton first, second;
    QComboBox codes;
    codes.addItem("ten", 10);
    OptionBindings bindings;
    bindings.Bind({&first, &second}, record.Choice);
    bindings.BindData(&codes, record.Code);
    bindings.Load();
    bindings.Save();
    EXPECT_EQ(record.Choice, 5);
    EXPECT_EQ(record.Code, 99);
}

}  // namespace
