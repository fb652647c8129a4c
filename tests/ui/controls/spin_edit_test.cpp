/*
 * Sends simulated key and mouse events to the number, picture, link and date controls and checks
 * the text, value or signal that results. The spin edit's limits are tested on fresh fields from a
 * table, while its later cases share a fixture whose field is already shown. Refused input is
 * measured by prompts.Beeps, which adds up over a test, so each expected number is a running
 * total.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/picture_edit.h"
#include "ui/controls/spin_edit.h"
#include "ui/controls/url_edit.h"

#include <QLineEdit>
#include <QTest>

TEST(SpinEdit, TheLimitsHoldUnlessTheyAreEqual)
{
    // Equal limits switch clamping off: with 5..5 a written 3 stays 3, so it is the equality that
    // counts and not the zeros. With 1..100 the value 150 is cut to 100.
    const struct {
        int min, max, written, shown;
    } cases[] = {
        {1, 100, 0, 1}, {1, 100, 150, 100}, {0, 0, -12345, -12345}, {0, 0, 2000000000, 2000000000}, {5, 5, 3, 3}};
    for (const auto& [min, max, written, shown] : cases) {
        TVtSpinEdit spin;
        spin.SetMinValue(min);
        spin.SetMaxValue(max);
        spin.SetValue(written);
        EXPECT_EQ(spin.Text(), QString::number(shown)) << min << ".." << max << " " << written;
        EXPECT_EQ(spin.Value(), shown);
    }
}

class SpinEditTest : public ProgramTest {
protected:
    TVtSpinEdit spin;
    SpinEditTest() { spin.show(); }
};

TEST_F(SpinEditTest, ZeroTextStandsForZero)
{
    spin.SetZeroText("Unlimited");
    spin.SetIncrement(5);
    spin.SetValue(0);
    EXPECT_EQ(spin.Text(), "Unlimited");
    // The text differs from the zero text only in case and still reads as 0.
    spin.SetText("unlimited");
    EXPECT_EQ(spin.Value(), 0);

    // From the zero text a step counts on from 0, so one increment of 5 gives 5.
    spin.SetValue(0);
    spin.UpClick();
    EXPECT_EQ(spin.Value(), 5);

    // With this handler the first step up from 0 lands on 50, neither on 0 + 5 nor on 55.
    spin.OnGetDefaultValue = [](int& value) { value = 50; };
    spin.SetValue(0);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 50);

    // Selecting everything first lets the typed letter replace the 50.
    spin.selectAll();
    QTest::keyClick(&spin, 'u');  // its first letter gives 0
    EXPECT_EQ(spin.Text(), "Unlimited");
}

TEST_F(SpinEditTest, ArrowsOnlyWhenTheEditorIsOff)
{
    spin.SetValue(7);
    spin.SetEditorEnabled(false);
    QTest::keyClick(&spin, '3');
    EXPECT_EQ(spin.Text(), "7");
    // The one beep is for the digit; the Up key below still works and takes 7 to 8.
    EXPECT_EQ(prompts.Beeps, 1);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 8);
}

TEST_F(SpinEditTest, EnterAndLettersAreRefused)
{
    spin.SetValue(4);
    QTest::keyClick(&spin, Qt::Key_Return);
    QTest::keyClick(&spin, 'x');
    EXPECT_EQ(prompts.Beeps, 2);
    EXPECT_EQ(spin.Text(), "4");
}

TEST_F(SpinEditTest, AReadOnlyFieldBeepsAndKeepsItsValue)
{
    spin.SetValue(3);
    spin.setReadOnly(true);
    QTest::keyClick(&spin, Qt::Key_Up);
    spin.stepBy(1);  // what a click on an arrow does
    EXPECT_EQ(prompts.Beeps, 2);
    EXPECT_EQ(spin.Value(), 3);
}

TEST(PictureEdit, RoomOnlyForAPicture)
{
    TEditEx edit;
    EXPECT_FALSE(edit.HasPicture());
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    edit.SetPicture(QIcon(picture));
    EXPECT_TRUE(edit.HasPicture());
    int clicks = 0;
    QObject::connect(&edit, &TEditEx::PictureClick, [&] { ++clicks; });
    // The picture is held as an action of the field, so triggering that action stands for a click
    // on it.
    edit.actions().first()->trigger();
    EXPECT_EQ(clicks, 1);
    // An empty icon must remove the action as well, or the field would keep room for nothing.
    edit.SetPicture({});
    EXPECT_FALSE(edit.HasPicture());
    EXPECT_TRUE(edit.actions().isEmpty());
}

TEST(UrlEdit, AClickOnALinkReportsItsText)
{
    TVtUrlRichEdit edit;
    edit.setPlainText("Write to news@example.org or see https://example.org/page, please.");
    edit.resize(600, 100);
    edit.show();
    QStringList clicked;
    edit.OnUrlClick = [&](const QString& url) { clicked.append(url); };
    const auto clickOn = [&](const QString& word) {
        QTextCursor cursor(edit.document());
        // Two characters further on lies inside the word and not at its edge: "news@" starts at 9,
        // so the cursor goes to 11.
        cursor.setPosition(static_cast<int>(edit.toPlainText().indexOf(word)) + 2);
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect(cursor).center());
    };
    clickOn("news@");
    clickOn("https:");
    clickOn("please");
    // The click on "please" adds nothing, and the comma after the page address is not part of the
    // link.
    EXPECT_EQ(clicked, QStringList({"news@example.org", "https://example.org/page"}));

    edit.SetUrlDetect(false);
    clickOn("https:");
    EXPECT_EQ(clicked.size(), 2);
}

TEST(DateTimePicker, CheckedFollowsTheBox)
{
    TDateTimePicker picker;
    picker.SetShowCheckbox(true);
    picker.show();
    // It starts as true, so only a signal that carries false can satisfy the last check.
    bool told = true;
    QObject::connect(&picker, &TDateTimePicker::CheckedChanged, [&](bool checked) { told = checked; });
    auto* box = picker.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_FALSE(picker.Checked());
    EXPECT_FALSE(told);
}
