#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// "Create Mailing List Database": the name and the folder of a new list, and whether each list keeps its own
/// settings. The folder follows the name until the user edits the folder.
class CreateDatabaseDialog : public QDialog {
public:
    explicit CreateDatabaseDialog(QWidget* owner = nullptr);

    QLineEdit* edtDBName;
    QLineEdit* edtDBPath;
    QPushButton* btnDBPath;
    QCheckBox* chkEachDBHasOwnSettings;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    /// Keeps the dialog open, after saying why, while the name is empty or the folder is taken or cannot be made.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameChanged();
    void BrowseForFolder();

    bool m_pathEdited = false;
};

/// Asks for a new list and, on OK, creates it in the chosen folder and opens it. False when cancelled.
bool PromptToCreateDatabase(QWidget* owner = nullptr);
