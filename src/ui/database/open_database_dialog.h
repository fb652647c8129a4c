#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ShellTree;

/// The one folder chooser of the lists: the user browses the folders or types one, and the dialog says what the
/// folder holds. Creating, opening, checking and copying a list, and picking a list of the older format, all use it
/// with their own caption and heading.
class OpenDatabaseDialog : public QDialog {
public:
    explicit OpenDatabaseDialog(QWidget* owner = nullptr);

    /// Only a list of the older format is accepted.
    bool LegacyOnly = false;

    QLabel* lblHeading;
    ShellTree* ShellTree1;
    QComboBox* edtpath;
    QPlainTextEdit* edtDB;
    QPushButton* btnNewFolder;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TreeChanged();
    void PathTextChanged();
    void CreateSubfolder();
    void EnableButtons();
    void ShowDescription(const QStringList& lines);
};

struct DatabaseFolderPrompt {
    QWidget* Owner = nullptr;
    QString Caption;
    QString Heading;
    bool LegacyOnly = false;
    bool ShowNewFolder = false;
};

/// The chooser of the command that checks the structure of a list.
inline const DatabaseFolderPrompt kCheckDatabaseStructurePrompt{
    .Caption = "Update Structure of a Database",
    .Heading = "Select a folder that contains a database to check its structure"};

/// Shows the chooser, starting at the folder when it is not empty. On OK the folder becomes the chosen one and the
/// result is true; otherwise the folder stays as it was.
bool PromptForDatabaseFolder(const DatabaseFolderPrompt& prompt, QString& folder);

/// The chooser behind the database layer's folder choice, starting at the open list's folder.
QString ChooseDatabaseFolderWindow(const QString& caption, const QString& heading, bool newFolderButton,
                                   bool olderFormatOnly);
