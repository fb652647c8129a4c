/*
 * Reads, selects, moves and checks the entries of combo boxes and list widgets for dialogs. The
 * widgets hold all the state; the functions keep none. Selection by number goes through
 * SetComboItemIndex and SetListItemIndex, which clamp the index, and the move commands choose
 * between block and single moves by the list's selection mode. Check states travel as a string
 * with one character for each row, so they fit a list whose order has not changed since.
 */
#include "ui/controls/list_helpers.h"

#include "foundation/prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

// An index outside the list yields an empty text, which does not parse, so it gives -1 as well. An
// entry "-1" cannot be told from a failure.
int GetComboItemAsInteger(const QComboBox& combo, int index)
{
    bool ok = false;
    const int value = combo.itemText(index).trimmed().toInt(&ok);
    return ok ? value : -1;
}

void SetComboItemIndex(QComboBox& combo, int index)
{
    // With no entries the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (combo.count() == 0)
        return;
    combo.setCurrentIndex(std::clamp(index, 0, combo.count() - 1));
}

QString GetComboText(const QComboBox& combo)
{
    // The entry's own text is read, not currentText, which in an editable box would be whatever
    // was typed.
    return combo.currentIndex() >= 0 ? combo.itemText(combo.currentIndex()) : QString();
}

int GetComboInteger(const QComboBox& combo, int fallback)
{
    bool ok = false;
    const int value = GetComboText(combo).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

void SelectComboText(QComboBox& combo, const QString& text, int defaultIndex)
{
    if (combo.isEditable()) {
        combo.setEditText(text);
        return;
    }
    // MatchFixedString ignores case. A defaultIndex of -1 clears the selection, while other values
    // are clamped.
    const int found = combo.findText(text, Qt::MatchFixedString);
    if (found >= 0)
        combo.setCurrentIndex(found);
    else if (defaultIndex == -1)
        combo.setCurrentIndex(-1);
    else
        SetComboItemIndex(combo, defaultIndex);
}

// The comparison is by text, so an entry "08" is not found for 8.
void SelectComboInteger(QComboBox& combo, int number, int defaultIndex)
{
    SelectComboText(combo, QString::number(number), defaultIndex);
}

void AddComboHistory(QComboBox& combo, const QString& text, int maxCount, int insertPos, int regionEnd)
{
    if (text.isEmpty())
        return;
    // Removing and inserting shift the current index; listeners on the combo box should not take
    // that for a choice by the user.
    const QSignalBlocker quiet(combo);
    const QString remembered = combo.currentText();
    bool selectedGone = false;
    const auto remove = [&](int index) {
        // The test must come before removeItem, which changes currentIndex.
        selectedGone = selectedGone || index == combo.currentIndex();
        combo.removeItem(index);
    };

    int found = combo.findText(text, Qt::MatchFixedString);
    if (regionEnd >= 0 && found > regionEnd)
        found = -1;  // a copy outside the history stays where it is
    if (found >= insertPos)
        remove(found);
    if (maxCount > 0 && regionEnd >= 0) {
        while (combo.count() > maxCount)
            remove(combo.count() - 1);
    }
    combo.insertItem(insertPos, text);

    if (!combo.isEditable()) {
        // If the selected entry was removed, the new one takes over the selection.
        if (selectedGone)
            combo.setCurrentIndex(insertPos);
    } else if (combo.currentText() != remembered) {
        // The list changes can overwrite what was typed, so it is put back, with the cursor at the
        // end and nothing marked.
        combo.setEditText(remembered);
        combo.lineEdit()->end(false);
    }
}

void SetListItemIndex(QListWidget& list, int index)
{
    if (list.count() == 0)
        return;
    list.setCurrentRow(std::clamp(index, 0, list.count() - 1));
}

void DeleteSelectedListItem(QListWidget& list)
{
    // With multiple selection the current entry may be unselected, and then it is not deleted.
    const int row = list.currentItem() && list.currentItem()->isSelected() ? list.currentRow() : -1;
    if (row < 0) {
        Beep();
        SetListItemIndex(list, 0);
        list.setFocus();
        return;
    }
    // takeItem hands over ownership, so the entry must be deleted here. Its row now holds the next
    // entry; after deleting row 4 of 5, the clamp selects row 3.
    delete list.takeItem(row);
    SetListItemIndex(list, row);
}

void SelectAllListItems(QListWidget& list)
{
    list.selectAll();
}

void MoveSelectedItems(QListWidget& list, int delta)
{
    const bool up = delta < 1;
    const int count = list.count();
    // The barrier is the last place that entries cannot enter. With rows 0, 1 and 3 selected and
    // delta -1, row 0 stays, row 1 stops behind it, and row 3 moves to 2.
    int barrier = up ? -1 : count;
    for (int step = 0; step < count; ++step) {
        // Walking from the edge that the entries move towards keeps the rows still to be visited
        // in place.
        const int index = up ? step : count - 1 - step;
        if (!list.item(index)->isSelected())
            continue;
        const int target = index + delta;
        if (up ? target <= barrier : target >= barrier) {
            barrier = index;  // this entry stays, and the next one stops before it
            continue;
        }
        QListWidgetItem* item = list.takeItem(index);
        list.insertItem(target, item);
        // Taking an entry out loses its selection.
        item->setSelected(true);
    }
}

void MoveItemIndex(QListWidget& list, int delta)
{
    const int row = list.currentRow();
    if (row < 0 || list.count() < 2)
        return;
    int target = row + delta;
    // A step past either end wraps to the other: in a list of 4, row 0 moved by -1 lands on row 3.
    if (target < 0)
        target = list.count() - 1;
    else if (target >= list.count())
        target = 0;
    QListWidgetItem* item = list.takeItem(row);
    list.insertItem(target, item);
    list.setCurrentItem(item);
}

void MoveSelectionUp(QListWidget& list)
{
    // Block moves stop at the edge, whereas a single entry wraps round.
    if (list.selectionMode() == QAbstractItemView::MultiSelection ||
        list.selectionMode() == QAbstractItemView::ExtendedSelection)
        MoveSelectedItems(list, -1);
    else
        MoveItemIndex(list, -1);
}

void MoveSelectionDown(QListWidget& list)
{
    if (list.selectionMode() == QAbstractItemView::MultiSelection ||
        list.selectionMode() == QAbstractItemView::ExtendedSelection)
        MoveSelectedItems(list, +1);
    else
        MoveItemIndex(list, +1);
}

void SetAllItemsChecked(QListWidget& list, bool checked)
{
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool AnyItemChecked(const QListWidget& list)
{
    for (int i = 0; i < list.count(); ++i) {
        // A partially checked entry does not count as checked.
        if (list.item(i)->checkState() == Qt::Checked)
            return true;
    }
    return false;
}

int CheckedItemCount(const QListWidget& list)
{
    int count = 0;
    for (int i = 0; i < list.count(); ++i)
        count += list.item(i)->checkState() == Qt::Checked ? 1 : 0;
    return count;
}

void AddCheckListItem(QListWidget& list, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An entry without a check state shows no box, so Unchecked is set explicitly too.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Three entries with the first and last checked give "101" and return 2.
int GetCheckedStates(const QListWidget& list, QString& states)
{
    states.clear();
    for (int i = 0; i < list.count(); ++i)
        states += list.item(i)->checkState() == Qt::Checked ? '1' : '0';
    return static_cast<int>(states.count('1'));
}

void SetCheckedStates(QListWidget& list, const QString& states, bool fallback)
{
    for (int i = 0; i < list.count(); ++i) {
        // Rows beyond the string take the fallback: "10" on four entries with fallback true gives
        // on, off, on, on.
        const bool checked = i < states.size() ? states[i] == '1' : fallback;
        list.item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}
