/*
 * Runs the folder chooser for mailing list databases, in which a folder tree and an editable path
 * box follow each other and a read-only box describes what the chosen folder holds. A move in the
 * tree goes through TreeChanged to the path box and the description; typing goes through
 * PathTextChanged to the tree. Each handler first compares the two paths, which stops them from
 * calling each other without end. The path box, not the tree, holds the answer: accept checks it
 * and PromptForDatabaseFolder hands it back. The functions at the end set up the dialog for one
 * caller, run it modally and turn its result into a folder.
 */
#include "ui/database/open_database_dialog.h"

#include "database/data_module.h"
#include "database/database_folder_description.h"
#include "database/database_info.h"
#include "database/engine_locks.h"
#include "database/older_database.h"
#include "database/recent_databases.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/shell_tree.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Three lines, matching the height of three text lines that the constructor gives edtDB.
const QStringList kNothingChosenLines = {"No Database Found", "-", "Select a folder containing a database"};

}  // namespace

OpenDatabaseDialog::OpenDatabaseDialog(QWidget* owner)
    : QDialog(owner),
      lblHeading(new QLabel("Select the folder where you would like to load or create a mailing list database", this)),
      ShellTree1(new ShellTree(this)), edtpath(new QComboBox(this)), edtDB(new QPlainTextEdit(this)),
      btnNewFolder(new QPushButton("New Folder...", this)), btnOK(new QPushButton("OK", this)),
      btnCancel(new QPushButton("Cancel", this))
{
    setObjectName("dlgOpenDB");
    setWindowTitle("Create/Open Mailing List Database");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    ShellTree1->setObjectName("ShellTree1");
    // The per-user data folder, where lists are made by default, lies below a hidden folder.
    ShellTree1->SetOptions(ShellTreeOption::Folders | ShellTreeOption::Hidden);
    edtpath->setObjectName("edtpath");
    edtpath->setEditable(true);
    // Pressing Enter in the box must not add the typed text to the list of recent folders.
    edtpath->setInsertPolicy(QComboBox::NoInsert);
    edtpath->addItems(RecentDatabases().Paths);
    // Adding items to an empty combo box makes the first one current, so the text is cleared
    // again; otherwise the first recent folder would look like the user's choice.
    edtpath->setEditText(QString());
    edtDB->setObjectName("edtDB");
    edtDB->setReadOnly(true);
    edtDB->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Exactly three lines fit: with a line spacing of 16, a frame of 1 and a document margin of 4
    // this gives 48 + 2 + 8 + 2 = 60 pixels.
    edtDB->setFixedHeight(edtDB->fontMetrics().lineSpacing() * 3 + 2 * edtDB->frameWidth() +
                          int(edtDB->document()->documentMargin() * 2) + 2);
    edtDB->setPlainText(kNothingChosenLines.join('\n'));
    // The Tab key passes over the description, yet a click still lets the user select and copy its
    // text.
    edtDB->setFocusPolicy(Qt::ClickFocus);
    btnNewFolder->setObjectName("btnNewFolder");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel->setObjectName("btnCancel");

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    auto* lblPath = new QLabel("&Folder:", pnlBottom);
    lblPath->setObjectName("lblPath");
    lblPath->setBuddy(edtpath);
    auto* Label3 = new QLabel("Database:", pnlBottom);
    Label3->setObjectName("Label3");
    auto* fields = new QGridLayout;
    fields->addWidget(lblPath, 0, 0);
    fields->addWidget(edtpath, 0, 1);
    fields->addWidget(Label3, 1, 0, Qt::AlignTop);
    fields->addWidget(edtDB, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* bottomLayout = new QVBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addLayout(fields);
    bottomLayout->addSpacing(4);
    bottomLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(ShellTree1, 1);
    layout->addWidget(pnlBottom);
    setTabOrder(ShellTree1, edtpath);
    setTabOrder(edtpath, btnOK);
    setTabOrder(btnOK, btnCancel);
    // New Folder comes last in the tab order although it stands first in the row of buttons.
    setTabOrder(btnCancel, btnNewFolder);
    SetEditorSize(*this, 80, 30);

    // The signals are connected after the path box has been filled and cleared, so that setup runs
    // none of the handlers. EnableButtons is therefore called by hand below and starts with OK and
    // New Folder disabled.
    connect(ShellTree1, &ShellTree::pathChanged, this, &OpenDatabaseDialog::TreeChanged);
    connect(edtpath, &QComboBox::editTextChanged, this, &OpenDatabaseDialog::PathTextChanged);
    connect(btnOK, &QPushButton::clicked, this, &OpenDatabaseDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &OpenDatabaseDialog::reject);
    connect(btnNewFolder, &QPushButton::clicked, this, &OpenDatabaseDialog::CreateSubfolder);
    EnableButtons();
}

void OpenDatabaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The constructor leaves the path box blank, so the tree's starting folder is carried over and
    // described here, each time the dialog is shown.
    TreeChanged();
}

void OpenDatabaseDialog::EnableButtons()
{
    const bool chosen = !edtpath->currentText().isEmpty();
    btnOK->setEnabled(chosen);
    btnNewFolder->setEnabled(chosen);
}

void OpenDatabaseDialog::ShowDescription(const QStringList& lines)
{
    edtDB->setPlainText(lines.join('\n'));
}

void OpenDatabaseDialog::TreeChanged()
{
    const QString treePath = ShellTree1->Path();
    // A typed spelling that SameFolder takes as equal stays as it is, so the text and cursor are
    // not disturbed while the user types. When the text does change, PathTextChanged runs at once,
    // finds it equal to the tree's path and stops.
    if (!SameFolder(edtpath->currentText(), treePath))
        edtpath->setEditText(treePath);
    EnableButtons();
    // With no path there is nothing to describe, and the box keeps the text it had.
    if (edtpath->currentText().isEmpty())
        return;
    ShowDescription(DescribeDatabaseFolder(edtpath->currentText()));
}

void OpenDatabaseDialog::PathTextChanged()
{
    EnableButtons();
    const QString text = edtpath->currentText();
    // Half-typed paths pass through here on each key press. While "/data/li" does not exist the
    // tree stays where it is, and it moves once "/data/lists" is complete and exists. The equality
    // test comes first, which spares the disk access when the change came from the tree.
    if (text == ShellTree1->Path() || !FolderExists(text))
        return;
    const auto hourglass = ShowHourglass();
    ShellTree1->SetPath(text);
}

void OpenDatabaseDialog::CreateSubfolder()
{
    const std::optional<QString> name =
        PromptForText({.Caption = "Create Subfolder", .Label = "Specify the name for the new folder"});
    if (!name || name->isEmpty())
        return;
    // The parent is the tree's folder rather than the typed text, since the text may name a folder
    // that does not exist.
    const QString parent = ShellTree1->Path();
    // Without a folder in the tree the name alone would be taken in the program's working folder.
    if (parent.isEmpty())
        return;
    const QString folder = AddSlash(parent) + *name;
    // mkdir makes a single level and also returns false when the folder already exists, so both a
    // missing parent and a duplicate name end in the warning.
    if (!QDir().mkdir(folder)) {
        ShowWarning(Format("Error encountered creating the folder, %s.", folder));
        return;
    }
    const auto hourglass = ShowHourglass();
    // The new folder was made behind the tree's back, hence the refresh before the tree is sent to
    // it.
    ShellTree1->RefreshAll();
    ShellTree1->GoToPath(folder);
}

// Each early return leaves the dialog open for another choice; the base accept at the end is what
// closes it. The empty test repeats the rule of the OK button because accept can also be called
// without it.
void OpenDatabaseDialog::accept()
{
    const QString folder = edtpath->currentText();
    if (folder.isEmpty())
        return;
    if (!FolderExists(folder) && !ForceFolder(folder, true, true))
        return;
    // The description may still be that of the folder that the tree showed before a folder was typed.
    const QStringList description = DescribeDatabaseFolder(folder);
    ShowDescription(description);
    const bool olderFormat = DescribesOlderFormat(description);
    // When an older list is wanted, either sign is enough: the folder is refused if the
    // description does not speak of the older format and IsLegacyDatabaseFolder denies it too.
    // Otherwise an older list is refused just while another database is open; with none open it is
    // accepted.
    if (LegacyOnly) {
        if (!olderFormat && !IsLegacyDatabaseFolder(folder)) {
            ShowInformation("This folder does not contain a legacy Quorvane database.\r\n\r\nIf it contains an "
                            "up-to-date database use the Open function to open it.  If it contains a mailing list "
                            "in a text file then use the Import function.");
            return;
        }
    } else if (dmQV().DatabaseOpen && olderFormat) {
        ShowInformation("This folder contains an older format Quorvane database.\r\n\r\nTo import this into your "
                        "current database you must click Ctrl+Shift+L in the main window.");
        return;
    }
    QDialog::accept();
}

bool PromptForDatabaseFolder(const DatabaseFolderPrompt& prompt, QString& folder)
{
    // Nobody could answer the dialog in an unattended run, so it counts as cancelled and the
    // prompt is logged instead. The folder stays untouched.
    if (RunIsUnattended()) {
        LogUnseenPrompt(prompt.Caption + ": " + prompt.Heading, "Cancel");
        return false;
    }
    OpenDatabaseDialog dialog(prompt.Owner ? prompt.Owner : DialogOwner());
    dialog.setWindowTitle(prompt.Caption);
    dialog.lblHeading->setText(prompt.Heading);
    dialog.LegacyOnly = prompt.LegacyOnly;
    dialog.btnNewFolder->setVisible(prompt.ShowNewFolder);
    // An empty folder leaves the tree at its own starting point.
    if (!folder.isEmpty())
        dialog.ShellTree1->SetPath(folder);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Its tree shows the list's own folder (ui/controls/file_chooser.h says why that needs watching).
    CheckDatabaseLocks("the dialog \"" + dialog.windowTitle() + '"');
    if (!accepted)
        return false;
    // Read from the path box while the dialog object still exists, so the caller gets the spelling
    // that accept has checked.
    folder = dialog.edtpath->currentText();
    return true;
}

QString ChooseDatabaseFolderWindow(const QString& caption, const QString& heading, bool newFolderButton,
                                   bool olderFormatOnly)
{
    // The same variable is the starting folder going in and the choice coming out. On Cancel it
    // still holds the open list's path, which is why an empty string is returned then and not the
    // variable.
    QString folder = dmQV().DatabaseOpen ? GetDatabasePath() : QString();
    if (!PromptForDatabaseFolder(
            {.Caption = caption, .Heading = heading, .LegacyOnly = olderFormatOnly, .ShowNewFolder = newFolderButton},
            folder))
        return {};
    return folder;
}
