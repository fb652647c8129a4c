/*
 * Asks for a stationery name and whether it should be the default; it writes no stationery itself.
 * The overridden accept checks the name, the folder and an existing file in turn, and the dialog
 * closes with success only when all of them pass. The caller then reads FileName and UseAsDefault
 * from the dialog.
 */
#include "ui/editor/save_stationery_dialog.h"

#include "compose/stationery_catalogue.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSaveStationery::TdlgSaveStationery(QWidget* owner)
    : QDialog(owner), edtName(new QLineEdit(this)),
      chkDefault(new QCheckBox("&Use this as my default stationery", this))
{
    setObjectName("dlgSaveStationery");
    setWindowTitle("Save as Stationery");

    auto* intro = new QLabel("Save stationery to use as templates for new messages", this);
    intro->setObjectName("lblIntro");
    // Changing a copy of the label's own font keeps its family and size.
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);
    auto* hint =
        new QLabel("Start a message from it later with Format > Stationery and Themes in the message editor.", this);
    hint->setObjectName("lblHint");
    hint->setWordWrap(true);
    edtName->setObjectName("edtName");
    chkDefault->setObjectName("chkDefault");

    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel("&Name:", this);
    nameLabel->setBuddy(edtName);
    form->addRow(nameLabel, edtName);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(hint);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addWidget(chkDefault);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(*this, {}));
    // The buttons are looked up by object name, so this has to follow ButtonRow, and a renamed
    // button would simply lose its icon.
    if (auto* ok = findChild<QPushButton*>("btnOK"))
        ok->setIcon(ListIcon(ImageList::Buttons, 0));
    if (auto* cancel = findChild<QPushButton*>("btnCancel"))
        cancel->setIcon(ListIcon(ImageList::Buttons, 1));
    setTabOrder(edtName, chkDefault);
    edtName->setFocus();
    SetEditorSize(*this, 48, 8);
}

QString TdlgSaveStationery::FileName() const
{
    // Trimmed in the same way as in accept, so the path checked there is the one the caller gets:
    // "  Blue " and "Blue" name the same file.
    return GetStationeryFileName(edtName->text().trimmed());
}

bool TdlgSaveStationery::UseAsDefault() const
{
    return chkDefault->isChecked();
}

void TdlgSaveStationery::accept()
{
    const QString name = edtName->text().trimmed();
    // Each return leaves the dialog open with the name as typed. The name is checked before any
    // path is built from it, and the folder is created only for a name that passed.
    if (name.isEmpty()) {
        ShowInformation("You have not specified a name for this stationery file.");
        return;
    }
    if (HasBadFileNameChars(name, true))
        return;
    if (!ForceFolder(UserStationeryFolder(), true) || !FolderExists(UserStationeryFolder()))
        return;
    // Asked last, so the user is not troubled about overwriting when an earlier check would have
    // stopped the save anyway. Refusing returns to the dialog, where another name can be entered.
    if (FileExistsQuiet(FileName()) &&
        !Confirm(
            Format("A stationery file already exists of the name, %s. Are you sure you want to overwrite it?", name)))
        return;
    QDialog::accept();
}
