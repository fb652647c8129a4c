#pragma once

#include <QList>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// What the small editor dialogs share: their Load and Paste buttons, the row of OK and Cancel, and a size that
// suits the font.

inline constexpr auto kTextFileFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

QPushButton* MakeLoadButton(QWidget* parent);
QPushButton* MakePasteButton(QWidget* parent);
/// The buttons on the left and OK and Cancel on the right (btnOK, btnCancel), which accept and reject the dialog.
QHBoxLayout* ButtonRow(QDialog& dialog, const QList<QPushButton*>& leftButtons);
/// Gives the dialog a first size of so many characters wide and lines high in its font.
void SetEditorSize(QDialog& dialog, int columns, int lines);
/// The window that a dialog without an owner belongs to: the active one.
QWidget* DialogOwner();
