#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;

/// "Personalization Settings": the defaults of the fields that a message uses, and the program's date and postal
/// address settings for personalized texts.
class PersonalizationOptionsDialog : public QDialog {
public:
    PersonalizationOptionsDialog(QWidget* owner, const QString& text, bool showAll);

    QTabWidget* pgcOptions;
    QTableWidget* grdDefaults;
    QCheckBox* chkShowAll;
    QComboBox* cboDateFormat;
    QLineEdit* edtCustomFormat;
    QCheckBox* chkShowYear;
    QLineEdit* edtYearText;
    QLabel* lblExamples;
    QComboBox* cboPostalRecipient;
    QCheckBox* chkSkipCountry;
    QComboBox* cboCountry;

    void accept() override;

private:
    void FillRows(bool showAll);
    void ShowSettings();
    void UpdateDateControls();
    void EditSelectedRow();
    QString YearTextInEffect() const;
    QString DateFormatInEffect() const;

    QString m_text;
    bool m_edited = false;
};

/// Shows the settings for the tokens of a message's text.
void ShowPersonalizationOptions(QWidget* owner, const QString& text, bool showAll = false);
