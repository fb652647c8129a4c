/*
 * Builds the pieces that the editor dialogs put into their layouts: two buttons that the caller
 * connects, a bottom row already wired to accept and reject, and a first size measured in
 * characters. The object names set here are also used to find the buttons again.
 */
#include "ui/controls/editor_dialog_parts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

QPushButton* MakeLoadButton(QWidget* parent)
{
    auto* button = new QPushButton(QIcon::fromTheme("document-open"), "&Load...", parent);
    button->setObjectName("btnLoad");
    button->setToolTip("Load the entries from a text file");
    // In a dialog, push buttons are auto-default at first, and Enter could then press this one
    // instead of OK.
    button->setAutoDefault(false);
    return button;
}

QPushButton* MakePasteButton(QWidget* parent)
{
    auto* button = new QPushButton(QIcon::fromTheme("edit-paste"), "&Paste", parent);
    button->setObjectName("btnPaste");
    button->setToolTip("Paste the text of the clipboard");
    button->setAutoDefault(false);
    return button;
}

// The row is returned without a parent; adding it to the dialog's layout hands over its ownership.
QHBoxLayout* ButtonRow(QDialog& dialog, const QList<QPushButton*>& leftButtons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : leftButtons)
        row->addWidget(button);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName("buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    return row;
}

void SetEditorSize(QDialog& dialog, int columns, int lines)
{
    const QFontMetrics metrics(dialog.font());
    dialog.resize(
        dialog.sizeHint().expandedTo(QSize(metrics.averageCharWidth() * columns, metrics.lineSpacing() * lines)));
}

// Null when no window of the program is active; the dialog then has no parent.
QWidget* DialogOwner()
{
    return QApplication::activeWindow();
}
