/*
 * Asks for the name and folder of a new mailing list database and, once they pass the checks,
 * opens it in create mode. While m_pathEdited is false, each change of the name rewrites the
 * folder through NameChanged; typing or browsing for a folder ends that. accept checks the name,
 * then the folder, and changes the shared settings option last, so a refused entry leaves that
 * option alone. PromptToCreateDatabase runs the dialog and reads its boxes after it has closed.
 */
#include "ui/database/create_database_dialog.h"

#include "app/main_window_services.h"
#include "app/settings_load.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/database/open_database_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CreateDatabaseDialog::CreateDatabaseDialog(QWidget* owner)
    : QDialog(owner), edtDBName(new QLineEdit(this)), edtDBPath(new QLineEdit(this)),
      btnDBPath(new QPushButton("Browse...", this)),
      chkEachDBHasOwnSettings(new QCheckBox("Each mailing list database uses different settings", this)),
      btnOK(new QPushButton("OK", this)), btnCancel(new QPushButton("Cancel", this))
{
    setObjectName("dlgDatabaseCreate");
    setWindowTitle("Create Mailing List Database");
    edtDBName->setObjectName("edtDBName");
    edtDBName->setToolTip("A name for the mailing list");
    edtDBPath->setObjectName("edtDBPath");
    edtDBPath->setToolTip("The folder where all the database files will be located (it should be a new folder that "
                          "is not used for any other purpose)");
    edtDBPath->setMinimumWidth(edtDBPath->fontMetrics().averageCharWidth() * 60);
    btnDBPath->setObjectName("btnDBPath");
    btnDBPath->setToolTip("Specify the backup filename");
    chkEachDBHasOwnSettings->setObjectName("chkEachDBHasOwnSettings");
    chkEachDBHasOwnSettings->setToolTip(
        "Enable to use different settings for each mailing list including reply addresses, blocking rules, "
        "retrieval and sending servers/accounts, etc.  Otherwise settings are shared between all databases");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel->setObjectName("btnCancel");

    auto* heading = new QLabel("Create a new mailing list database:", this);
    heading->setObjectName("Label4");
    auto* nameLabel = new QLabel("Mailing list &name:", this);
    nameLabel->setObjectName("Label1");
    nameLabel->setBuddy(edtDBName);
    auto* pathLabel = new QLabel("Create in &folder:", this);
    pathLabel->setObjectName("Label2");
    pathLabel->setBuddy(edtDBPath);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edtDBPath, 1);
    pathRow->addWidget(btnDBPath);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(nameLabel, edtDBName);
    form->addRow(pathLabel, pathRow);
    form->addRow(QString(), chkEachDBHasOwnSettings);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // The signals are connected before the first name is set further down, so that this name
    // already fills the folder box.
    connect(edtDBName, &QLineEdit::textChanged, this, &CreateDatabaseDialog::NameChanged);
    // textChanged fires for setText as well as for typing, so this flag is also set when the
    // program itself writes a folder; NameChanged has to undo that.
    connect(edtDBPath, &QLineEdit::textChanged, this, [this] { m_pathEdited = true; });
    connect(btnDBPath, &QPushButton::clicked, this, &CreateDatabaseDialog::BrowseForFolder);
    connect(btnOK, &QPushButton::clicked, this, &CreateDatabaseDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &CreateDatabaseDialog::reject);

    // Goes through NameChanged, so the dialog opens with a matching default folder.
    edtDBName->setText("Mailing List");
    // Starts from the option now in force; accept later compares the box with it to see whether
    // the user changed anything.
    chkEachDBHasOwnSettings->setChecked(EachDBHasOwnSettings());
}

void CreateDatabaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The whole suggested name is selected, so that typing replaces it at once.
    edtDBName->setFocus();
    edtDBName->selectAll();
}

void CreateDatabaseDialog::NameChanged()
{
    if (m_pathEdited)
        return;
    edtDBPath->setText(DefaultDatabasePath(edtDBName->text()));
    // Writing the folder has just set the flag through textChanged. Without this reset the folder
    // would follow the first change of the name only.
    m_pathEdited = false;
}

void CreateDatabaseDialog::BrowseForFolder()
{
    QString folder = edtDBPath->text();
    // The suggested folder usually does not exist yet, so browsing then starts from the general
    // data folder instead.
    if (!FolderExists(folder))
        folder = VendorDataFolder();
    // folder is both the starting point and the answer; on cancel the box keeps its text.
    if (!PromptForDatabaseFolder({.Owner = this,
                                  .Caption = "Create Mailing List Database",
                                  .Heading = "Select a folder for your mailing list database (you should create a "
                                             "new folder that is only used for your database)",
                                  .ShowNewFolder = true},
                                 folder))
        return;
    // Unlike in NameChanged, the flag stays set after this change, so a later change of the name
    // does not overwrite the chosen folder.
    edtDBPath->setText(folder);
}

void CreateDatabaseDialog::accept()
{
    const QString name = edtDBName->text().trimmed();
    // Writing the trimmed name back can run NameChanged and change the folder, so the folder is
    // read only after this. The caller also takes the name from this box, and so gets it without
    // outer blanks.
    edtDBName->setText(name);
    if (name.isEmpty()) {
        ShowError("You have not specified a name for your mailing list database.");
        edtDBName->setFocus();
        return;
    }
    const QString folder = edtDBPath->text().trimmed();
    // Asked before anything is created or changed, so a folder that already holds a database is
    // turned down untouched.
    if (DatabaseExistsInFolder(folder)) {
        ShowError("The folder that you have specified already contains a database.  Specify a new folder.");
        edtDBPath->setFocus();
        return;
    }
    // An existing folder without a database is accepted as it is; ForceFolder is called only for
    // one that is not there. If that fails, the dialog stays open at the folder box.
    if (!FolderExists(folder) && !ForceFolder(folder, false, true)) {
        edtDBPath->setFocus();
        return;
    }
    // OwnSettingsChanged is raised only on a real difference, so accepting the box as it was
    // leaves the shared state alone.
    if (chkEachDBHasOwnSettings->isChecked() != EachDBHasOwnSettings()) {
        SetEachDBHasOwnSettings(chkEachDBHasOwnSettings->isChecked());
        Instance<SettingsState>().OwnSettingsChanged = true;
    }
    QDialog::accept();
}

bool PromptToCreateDatabase(QWidget* owner)
{
    CreateDatabaseDialog dialog(owner ? owner : DialogOwner());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed but still alive here, so its boxes can be read. The folder is trimmed
    // again because accept trims only its own copy and does not write it back.
    OpenDatabase({.Folder = dialog.edtDBPath->text().trimmed(),
                  .Mode = OpenMode::Create,
                  .DatabaseName = dialog.edtDBName->text()});
    return true;
}
