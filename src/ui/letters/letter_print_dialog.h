#pragma once

#include "sending/print_range.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

/// "Print Letters" / "Print Labels": which recipients a print run prints (all, a range from one recipient to another
/// by number or name, or a few test letters or label pages) and on which printer. It keeps its choices between the
/// prints of one letter editor until the recipient count changes. Where no printer is installed the list offers
/// "Print to PDF file", which asks for the file when the dialog is accepted.
class TdlgLetterPrint : public QDialog {
public:
    /// The printer is the one the run prints on; choosing another in the list makes that the current printer.
    TdlgLetterPrint(QPrinter& printer, QWidget* owner = nullptr);
    ~TdlgLetterPrint() override;

    /// Shows the dialog modally; the result is QDialog::Accepted or Rejected.
    int ShowPrintRangeDialog(int recipientCount, bool labels, const QString& defaultFullName);

    TPrintExtent GetPrintStart() const;
    TPrintExtent GetPrintFinish() const;
    /// The number of test letters or label pages; 0 unless a test print was chosen.
    int GetTestCount() const;
    bool IsTestPrint() const;
    /// Not a test, and both ends open.
    bool IsPrintAll() const;

protected:
    void done(int result) override;

private:
    void UpdateControls();
    void FillPrinters();
    void SelectCurrentPrinter();
    void PrinterChosen(int index);
    /// "Print to PDF file" is the printer chosen.
    bool PdfChosen() const;
    /// Asks for the PDF file unless the printer names one already; false when the user gave none.
    bool ChoosePdfFile();
    void PropertiesClicked();

    QPrinter& m_printer;
    int m_recipientCount = -1;

    QRadioButton* rbPrintAll;
    QRadioButton* rbPrintSelection;
    QRadioButton* rbPrintTest;
    QLabel* lblFrom;
    QComboBox* cmbStart;
    QSpinBox* spnStart;
    QLineEdit* edtStart;
    QLabel* lblTo;
    QComboBox* cmbFinish;
    QSpinBox* spnFinish;
    QLineEdit* edtFinish;
    QSpinBox* spnTestCount;
    QLabel* lblTestLetters;
    QComboBox* cmbPrinter;
    QPushButton* btnProperties;
};
