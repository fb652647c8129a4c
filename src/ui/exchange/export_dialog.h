#pragma once

#include "ui/exchange/member_list_controls.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The field delimiter last used in the export dialog; it lasts for the run of the program.
struct ExportDialogMemory {
    QString Delimiter;
};

/// "Export Mailing List": the file, which members, and which fields. OK checks the choice, remembers it in
/// Settings.ini and runs the export; a refused check keeps the dialog open.
class TdlgExport : public QDialog {
public:
    explicit TdlgExport(QWidget* owner = nullptr);

    QLineEdit* edtFilename;
    QPushButton* btnFilename;
    QLabel* lblDelimitChar;
    QComboBox* cmbDelimitChar;
    QRadioButton* rdbExportAll;
    QRadioButton* rdbExportDisplayed;
    QRadioButton* rdbExportSelected;
    TFieldCheckList* cbxFields;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void edtFilenameChange();
    void cmbDelimitCharChange();
    void saveClick();
    void btnOKClick();
    void ShowWholeFileName();
    MemberChoiceButtons Choice() const;

    bool m_shown = false;
};

/// Opens the dialog over the main window and runs the export that it asks for.
void ShowExportDialog();
