#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;
class TVtSpinEdit;

/// The category that the field picker showed last, for the rest of the run.
struct PersonalizationFieldPickerState {
    QString Category;
};

/// "Insert Personalization Field": every field that suits the text, by category, with a date offset for the date
/// fields and a file for the file field.
class TdlgPersonalizationFieldsSelect : public QDialog {
public:
    TdlgPersonalizationFieldsSelect(QWidget* owner, quint8 flags, const QStringList& fields);

    /// The token to insert; empty until the dialog was accepted.
    QString Token() const { return m_token; }

    QComboBox* cmbCategory;
    QListWidget* lbxFields;
    QWidget* pnlDate;
    QComboBox* cmbPlusMinus;
    TVtSpinEdit* spnDateNumber;
    QComboBox* cmbDatePeriod;
    QWidget* pnlFile;
    QLineEdit* edtFile;
    QPushButton* btnSelectFile;
    QLineEdit* edtSelectedField;

    void accept() override;
    /// Remembers the category, however the dialog closes.
    void done(int result) override;

private:
    void FillFields();
    void FieldChosen();
    void UpdateSelectedField();
    void SelectFile();

    quint8 m_flags;
    QStringList m_fields;
    QString m_token;
};

/// Shows the picker; true on OK, with the token to insert.
bool SelectPersonalizationField(QWidget* owner, quint8 flags, QString& token, const QStringList& fields = {});
