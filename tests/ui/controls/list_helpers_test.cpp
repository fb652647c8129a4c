/*
 * Checks helpers for list boxes and combo boxes: moving and deleting entries, check states as a
 * string, a combo's history, selection by text, and drawing an entry. List contents are compared
 * as short strings in which * follows a selected entry, so one comparison covers order and
 * selection. Tests that count beeps run in the ProgramTest fixture, which holds the counter.
 */
#include "foundation/errors.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/list_drawing.h"
#include "ui/controls/list_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace {

// Each entry is named after its first position, so a later order shows directly what has moved.
// The list must be empty at the start.
QListWidget& Fill(QListWidget& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.addItem(QString::number(i));
    return list;
}

QString Order(const QListWidget& list)
{
    QString order;
    for (int i = 0; i < list.count(); ++i)
        order += list.item(i)->text() + (list.item(i)->isSelected() ? "*" : "");
    return order;
}

QStringList Entries(const QComboBox& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.append(combo.itemText(i));
    return entries;
}

}  // namespace

TEST(ListHelpers, ASelectedBlockStopsAtTheEdge)
{
    // Each selected entry changes places with its neighbour: 1 and 3 moved down turn 01234 into
    // 02143. An entry at the edge stays, and so does a selected one right behind it, so 3 and 4
    // cannot move down.
    const struct {
        QList<int> selected;
        int delta;
        const char* order;
    } cases[] = {{{3, 4}, +1, "0123*4*"},
                 {{1, 3}, +1, "021*43*"},
                 {{0, 2}, -1, "0*2*134"},
                 {{0, 1, 3}, -1, "0*1*3*24"},
                 {{}, +1, "01234"}};
    for (const auto& [selected, delta, order] : cases) {
        QListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        Fill(list, 5);
        for (const int index : selected)
            list.item(index)->setSelected(true);
        MoveSelectedItems(list, delta);
        EXPECT_EQ(Order(list), order) << delta;
    }
}

TEST(ListHelpers, OneEntryGoesRound)
{
    QListWidget list;
    Fill(list, 3);
    list.setCurrentRow(0);
    // Moving up from the first row wraps to the end, and the entry stays selected.
    MoveItemIndex(list, -1);
    EXPECT_EQ(Order(list), "120*");
    MoveItemIndex(list, +1);
    EXPECT_EQ(Order(list), "0*12");
}

TEST_F(ProgramTest, DeletingWithNothingSelectedBeepsAndSelectsTheFirst)
{
    QListWidget list;
    Fill(list, 3);
    DeleteSelectedListItem(list);
    EXPECT_EQ(prompts.Beeps, 1);
    EXPECT_EQ(list.currentRow(), 0);
    list.setCurrentRow(2);
    DeleteSelectedListItem(list);
    // Two entries are left of three, so the first call deleted nothing. After the last row is
    // deleted, the selection goes to the new last one.
    EXPECT_EQ(Order(list), "01*");
}

TEST(ListHelpers, CheckedStatesAsText)
{
    QListWidget list;
    for (const char* name : {"A", "B", "C"})
        AddCheckListItem(list, name, false);
    list.item(1)->setCheckState(Qt::Checked);
    QString states;
    // Returns the number of checked entries and writes one digit for each entry into the string.
    EXPECT_EQ(GetCheckedStates(list, states), 1);
    EXPECT_EQ(states, "010");
    SetCheckedStates(list, "", true);
    EXPECT_EQ(CheckedItemCount(list), 3);
    // The text covers A and B. C lies past its end and takes the last argument, false.
    SetCheckedStates(list, "01", false);
    GetCheckedStates(list, states);
    EXPECT_EQ(states, "010");
}

TEST(ListHelpers, HistoryKeepsOneCopyAndItsLength)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"b", "a", "c"});
    combo.setEditText("typed");
    // "A" replaces "a" regardless of case and goes to the top, while the text being typed is kept.
    AddComboHistory(combo, "A", 20, 0, 100);
    EXPECT_EQ(Entries(combo), QStringList({"A", "b", "c"}));
    EXPECT_EQ(combo.currentText(), "typed");

    for (int i = 0; i < 30; ++i)
        AddComboHistory(combo, QString("entry %1").arg(i), 20, 0, 100);
    EXPECT_EQ(combo.count(), 21);
    EXPECT_EQ(combo.itemText(0), "entry 29");
}

TEST(ListHelpers, ACopyOutsideTheHistoryStays)
{
    QComboBox combo;
    combo.addItems({"recent", "---", "News"});
    combo.setCurrentIndex(2);
    AddComboHistory(combo, "News", 0, 0, 1);
    EXPECT_EQ(Entries(combo), QStringList({"News", "recent", "---", "News"}));
    // The new entry at the top pushes the chosen "News" from index 2 to 3, and the selection moves
    // with it.
    EXPECT_EQ(combo.currentIndex(), 3);
}

TEST(ListHelpers, SelectingATextOrFallingBack)
{
    QComboBox combo;
    combo.addItems({"Daily", "Weekly"});
    SelectComboText(combo, "weekly", 0);
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboText(combo, "Monthly", -1);
    EXPECT_EQ(combo.currentIndex(), -1);
    // A fallback past the end is brought back to the last entry, index 1.
    SelectComboText(combo, "Monthly", 9);
    EXPECT_EQ(combo.currentIndex(), 1);
    // The current text, "Weekly", is no number, so the default comes back.
    EXPECT_EQ(GetComboInteger(combo, 7), 7);
}

TEST(ListDrawing, OnlyListsAndCombosAreDrawn)
{
    // Declared before the painter so that it is destroyed after it.
    QImage image(100, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    QLabel label;
    EXPECT_THROW(DrawListItemEx(painter, &label, option, {.Text = "x"}), EError);
    QListWidget list;
    EXPECT_NO_THROW(DrawListItemEx(painter, &list, option, {.Text = "x"}));
}
