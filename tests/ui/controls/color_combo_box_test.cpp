/*
 * Checks that a colour combo box keeps its list item, its colour and its HTML text in agreement,
 * whichever of them is set. ScriptedColorCombo replaces the colour dialog with a prepared answer
 * and counts how often it is asked, so the custom item can be chosen without a window.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/color_combo_box.h"

#include <QApplication>

namespace {

/// Answers the colour dialog from the test.
class ScriptedColorCombo : public TColorComboBox {
public:
    std::optional<QColor> Answer;
    int Asked = 0;

    // Sends the signal that a user's pick would send, without moving currentIndex.
    void Choose(int index) { Q_EMIT activated(index); }

protected:
    std::optional<QColor> ChooseCustomColor(const QColor&) override
    {
        ++Asked;
        return Answer;
    }
};

}  // namespace

TEST(ColorComboBox, TheColourAndItsHtmlTextStayInStep)
{
    TColorComboBox combo;
    EXPECT_EQ(combo.HTMLcolor(), "#000000");
    combo.SetColorValue(QColor(0x12, 0xab, 0x56));
    EXPECT_EQ(combo.currentIndex(), TColorComboBox::kCustomItem);
    EXPECT_EQ(combo.HTMLcolor(), "#12AB56");

    combo.SetHTMLcolor("#ff0000");
    EXPECT_EQ(combo.currentText(), "Red");
    EXPECT_EQ(combo.ColorValue(), QColor(Qt::red));
    EXPECT_EQ(combo.HTMLcolor(), "#ff0000");  // as given

    // A colour name, too few digits and digits that are not hexadecimal are each refused, and the
    // text and colour set before both stay.
    for (const char* unreadable : {"red", "#12", "#GG0000"}) {
        combo.SetHTMLcolor(unreadable);
        EXPECT_EQ(combo.HTMLcolor(), "#ff0000") << unreadable;
        EXPECT_EQ(combo.ColorValue(), QColor(Qt::red)) << unreadable;
    }
    combo.SetHTMLcolor("");
    EXPECT_EQ(combo.currentText(), "Black");

    const QColor face = QApplication::palette().color(QPalette::Button);
    combo.SetColorValue(face);
    // QColor::name() writes small letters, while the combo writes capitals for a colour it was
    // given as a value.
    EXPECT_EQ(combo.HTMLcolor(), face.name().toUpper());
}

TEST_F(ProgramTest, TheCustomItemAsksAndKeepsTheCustomColours)
{
    ScriptedColorCombo combo;
    combo.ColorFile = Path("colors.txt");
    int changes = 0;
    QObject::connect(&combo, &TColorComboBox::Changed, [&] { ++changes; });

    combo.Answer = QColor(1, 2, 3);
    combo.Choose(TColorComboBox::kCustomItem);
    EXPECT_EQ(combo.HTMLcolor(), "#010203");
    // An empty answer stands for a cancelled dialog, which must leave #010203 in place.
    combo.Answer.reset();
    combo.Choose(TColorComboBox::kCustomItem);
    EXPECT_EQ(combo.HTMLcolor(), "#010203");
    combo.Choose(7);
    EXPECT_EQ(combo.ColorValue(), QColor(Qt::red));
    // Only the two picks of the custom item ask; item 7 has its own colour.
    EXPECT_EQ(combo.Asked, 2);
    EXPECT_EQ(changes, 3);

    // Without a file the standard custom colours; the file's notation has blue first.
    QList<QColor> standard = combo.LoadCustomColors();
    EXPECT_EQ(standard[4], QColor(0, 0, 0x80));  // "ColorE=800000"
    standard[0] = QColor(0x11, 0x22, 0x33);
    combo.SaveCustomColors(standard);
    // Red 11, green 22, blue 33 is written as 332211.
    EXPECT_TRUE(ReadFile("colors.txt").startsWith("ColorA=332211\nColorB=808080\n"));
    EXPECT_EQ(combo.LoadCustomColors(), standard);
}
