#pragma once

#include <QString>

class QComboBox;
class QListWidget;

// Small routines that select, move, add and delete the entries of combo boxes, lists and check lists. A check list
// is a QListWidget whose entries can be checked.

/// The entry as a decimal number; -1 when it is none.
int GetComboItemAsInteger(const QComboBox& combo, int index);
/// A negative index selects the first entry, one past the end the last; an empty list stays as it is.
void SetComboItemIndex(QComboBox& combo, int index);
QString GetComboText(const QComboBox& combo);
int GetComboInteger(const QComboBox& combo, int fallback);
/// An editable combo takes the text; others select the entry equal to it (ignoring case), else defaultIndex (-1
/// clears the selection).
void SelectComboText(QComboBox& combo, const QString& text, int defaultIndex);
void SelectComboInteger(QComboBox& combo, int number, int defaultIndex);

/// Puts a text at insertPos as the most recent entry of a history, keeping one copy of it. With regionEnd 0 or
/// more the history is the entries up to it: copies after it stay, and the list is cut to maxCount entries (when
/// maxCount is above 0). The combo's own text and selection stay, unless the selected entry went.
void AddComboHistory(QComboBox& combo, const QString& text, int maxCount, int insertPos, int regionEnd);

void SetListItemIndex(QListWidget& list, int index);
/// Deletes the selected entry and selects the one now in its place; with none selected, beeps and selects the first.
void DeleteSelectedListItem(QListWidget& list);
void SelectAllListItems(QListWidget& list);
/// Moves the selected entries one place; a selected block stops at the edge as a whole.
void MoveSelectedItems(QListWidget& list, int delta);
/// Moves the one selected entry, going round from the first to the last and back.
void MoveItemIndex(QListWidget& list, int delta);
void MoveSelectionUp(QListWidget& list);
void MoveSelectionDown(QListWidget& list);

void SetAllItemsChecked(QListWidget& list, bool checked);
inline void CheckAllItems(QListWidget& list)
{
    SetAllItemsChecked(list, true);
}
inline void UncheckAllItems(QListWidget& list)
{
    SetAllItemsChecked(list, false);
}
bool AnyItemChecked(const QListWidget& list);
int CheckedItemCount(const QListWidget& list);
void AddCheckListItem(QListWidget& list, const QString& text, bool checked);
/// One character an entry, "1" checked and "0" not; gives the number checked.
int GetCheckedStates(const QListWidget& list, QString& states);
/// Entries beyond the text's length get the default.
void SetCheckedStates(QListWidget& list, const QString& states, bool fallback);
