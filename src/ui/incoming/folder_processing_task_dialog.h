#pragma once

// "Folder Processing Task": the editor of one task of the folder-processing list, and the small dialog of a CSV
// task's export settings. The task's rules, its file and the checks of OK are in incoming/folder_processing_tasks.h.
//
// The two folder combos offer the folders of the desktop mail store, with the task's own folder among them; the
// "Select..." buttons beside them open the folder picker (ui/exchange/outlook_folder_picker.h).

#include "incoming/folder_processing_tasks.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TVtjvCheckTreeViewComboBox;

class TdlgFolderProcessingTaskEdit : public QDialog {
public:
    explicit TdlgFolderProcessingTaskEdit(QWidget* owner = nullptr);

    void LoadTask(const TFolderProcessingTask& task);
    /// The task as the controls give it.
    TFolderProcessingTask Task() const;

    /// Closes only when the checks of the task pass.
    void accept() override;

    QLabel* lblProcessFolder;
    QComboBox* cmbProcessFolder;
    QPushButton* btnSelectProcessFolder;
    QLabel* lblAction;
    QComboBox* cmbAction;
    QLabel* lblGroup;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QLabel* lblSchema;
    QComboBox* cmbSchema;
    QPushButton* btnEditFormat;
    QPushButton* btnSettings;
    QCheckBox* chkFromSender;
    QCheckBox* chkFromRecipients;
    QCheckBox* chkFromBody;
    QCheckBox* chkFromAttachments;
    QRadioButton* rdbDoNothing;
    QRadioButton* rdbMove;
    QComboBox* cmbMoveFolder;
    QPushButton* btnSelectMoveFolder;
    QRadioButton* rdbDelete;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeFolderBox();
    QWidget* MakeActionBox();
    QWidget* MakeSourcesBox();
    QWidget* MakeAfterBox();
    QWidget* MakeButtons();
    void AlignColumns();
    void Connect();

    void ActionChanged();
    void UpdateMoveControls();
    void SelectFolder(QComboBox& combo, const QString& heading);
    void EditFormat();
    void EditExportSettings();
    QCheckBox* AddressSource(int source) const;

    QString m_displayName;
    QString m_exportFileName;
    QString m_webFormFieldDelimiter;
    int m_lastSchemaIndex = 0;
};

/// Edits the task of the section of RetrievalTasks.ddt: an existing one, a new one from the defaults, or a new copy
/// of sourceSection. Writes the section on OK; true when it was written.
bool EditFolderProcessingTask(QWidget* owner, const QString& section, bool isNew, const QString& sourceSection);

/// "Export Messages to CSV File".
class TdlgExportMessageToCSV : public QDialog {
public:
    TdlgExportMessageToCSV(const QString& fileName, const QString& delimiter, QWidget* owner = nullptr);

    QString FileName() const;
    /// The delimiter when the messages are web forms, else empty.
    QString Delimiter() const;

    QLineEdit* edtFileName;
    QPushButton* btnSelectFile;
    QCheckBox* chkWebForms;
    QLabel* lblDelimiter;
    QLineEdit* edtDelimiter;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void SelectFile();
    void UpdateControls();
};

/// Edits a CSV task's export file and web-form delimiter; both change only on OK, which gives true.
bool EditMessageExportSettings(QWidget* owner, QString& fileName, QString& delimiter);
