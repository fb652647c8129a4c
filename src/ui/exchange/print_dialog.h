#pragma once

#include "ui/exchange/member_list_controls.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

/// The printer that the print dialog chose last; it lasts for the run of the program.
struct CurrentPrinter {
    QString Name;
};

/// Draws a print run on a printer: the document takes the run's title while it is printed, and a wide table turns
/// the pages to landscape unless the user chose the orientation.
class QPrinterMemberListPrinter : public MemberListPrinter {
public:
    explicit QPrinterMemberListPrinter(QPrinter& printer, bool orientationChosen = false)
        : m_printer(printer), m_orientationChosen(orientationChosen)
    {
    }

    QPagedPaintDevice* BeginDocument(const QString& title) override;
    bool EndDocument() override;
    /// Asks the printer to drop the job, where its system can; a job to a file leaves no file.
    void AbortDocument() override;
    std::unique_ptr<PagedOutput> MakeOutput(QPagedPaintDevice& device, const PagedOutputOptions& options) override;

private:
    QPrinter& m_printer;
    bool m_orientationChosen;
};

/// Whether the printer can take a document: a printer of the system, or a file chosen in the printer set-up.
bool PrinterReady(const QPrinter& printer);

/// "Print Mailing List": the printer, which members, the heading, a table or contact sheets, and the fields. OK
/// checks the choice, remembers it in Settings.ini and prints; a refused check keeps the dialog open.
class TdlgPrint : public QDialog {
public:
    explicit TdlgPrint(QWidget* owner = nullptr);
    ~TdlgPrint() override;

    /// The printer that OK prints on.
    QPrinter& Printer() const { return *m_printer; }
    /// The date text that the heading received when the dialog opened.
    QString HeadingDate() const { return m_dateText; }

    QComboBox* cmbPrinters;
    QPushButton* btnSetup;
    QRadioButton* rdbExportDisplayed;
    QRadioButton* rdbExportAll;
    QRadioButton* rdbExportSelected;
    QLineEdit* edtPrintHeading;
    QComboBox* cmbPrintType;
    TFieldCheckList* cbxFields;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillPrinters();
    void SelectCurrentPrinter();
    void btnOKClick();
    void btnSetupClick();
    void cmbPrintersChange(int index);
    MemberChoiceButtons Choice() const;

    std::unique_ptr<QPrinter> m_printer;
    QString m_dateText;
    bool m_shown = false;
    /// The user changed the orientation in the printer's settings, which a wide table then keeps.
    bool m_orientationChosen = false;
};

/// Opens the dialog and prints what it asks for.
void ShowPrintDialog();
