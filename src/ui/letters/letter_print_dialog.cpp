/*
 * Asks which letters or labels to print and on which printer, and hands the answer over in two
 * ways. The printer choice is written straight to the caller's QPrinter, partly while the dialog
 * is still open. The range stays in the controls and is read through the Get and Is methods once
 * ShowPrintRangeDialog has returned. OK and Cancel both pass through done, which can refuse to
 * close. The same object can be shown again and keeps its range as long as the recipient count is
 * unchanged.
 */
#include "ui/letters/letter_print_dialog.h"

#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/exchange/print_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

constexpr int kFaxPicture = 8;
constexpr int kPrinterPicture = 11;
/// The printer of the list that writes a PDF file; its item's data tells it from a printer of that name.
const QString kPdfPrinter = QStringLiteral("Print to PDF file");
const QString kPdfPrinterData = QStringLiteral("pdf");

/// The list entries of both ends, in the order of PrintExtentKind.
const QStringList kStartChoices{"First Recipient", "Recipient Number:", "Full Name:"};
// An entry's position is cast to PrintExtentKind and also selects the page of the EndField stack,
// so entries, enum and pages have to change together.
const QStringList kFinishChoices{"Last Recipient", "Recipient Number:", "Full Name:"};

/// The words after the test count: clicking them chooses the test print, as clicking a radio button's text does.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent), m_clicked(std::move(clicked))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // With another button, or while the label is disabled, the press gets QLabel's handling
        // alone.
        if (event->button() == Qt::LeftButton && isEnabled())
            m_clicked();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> m_clicked;
};

/// The field beside an end's list: none for the first or last recipient, a number, or a name.
QStackedWidget* EndField(QWidget* parent, QSpinBox*& number, QLineEdit*& name, const char* numberName,
                         const char* nameName)
{
    // The pages are added in the order of the list entries: 0 is blank, 1 the number, 2 the name.
    // The constructor connects the list's index directly to setCurrentIndex, so another order
    // would show the wrong field.
    auto* stack = new QStackedWidget(parent);
    stack->addWidget(new QWidget(stack));
    // number and name refer to the caller's pointers, which are filled in here; the stack owns the
    // widgets themselves.
    number = new QSpinBox(stack);
    number->setObjectName(numberName);
    number->setGroupSeparatorShown(true);
    stack->addWidget(number);
    name = new QLineEdit(stack);
    name->setObjectName(nameName);
    stack->addWidget(name);
    stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return stack;
}

// All three values are filled in whatever the kind, so a reader has to look at Kind before using
// the index or the name. The spin box counts from 1 and RecipientIndex from 0: recipient 5 becomes
// index 4. A list with nothing selected reports -1, which is taken as its first entry.
TPrintExtent Extent(const QComboBox& list, const QSpinBox& number, const QLineEdit& name)
{
    return {.Kind = static_cast<PrintExtentKind>(std::max(0, list.currentIndex())),
            .RecipientIndex = number.value() - 1,
            .FullName = name.text()};
}

}  // namespace

// The printer is kept by reference and changed in place, so it has to outlive the dialog.
TdlgLetterPrint::TdlgLetterPrint(QPrinter& printer, QWidget* owner) : QDialog(owner), m_printer(printer)
{
    setObjectName("dlgLetterPrint");
    setWindowTitle("Print Letters");

    auto* range = new QGroupBox("Print Range", this);
    range->setObjectName("grpRange");
    // The three radio buttons exclude one another because they share range as their parent.
    rbPrintAll = new QRadioButton("Print &all letters", range);
    rbPrintAll->setObjectName("rbPrintAll");
    rbPrintSelection = new QRadioButton("Print a &selection", range);
    rbPrintSelection->setObjectName("rbPrintSelection");
    rbPrintTest = new QRadioButton("&Print", range);
    rbPrintTest->setObjectName("rbPrintTest");

    lblFrom = new QLabel("&From recipient:", range);
    cmbStart = new QComboBox(range);
    cmbStart->setObjectName("cmbStart");
    cmbStart->addItems(kStartChoices);
    lblFrom->setBuddy(cmbStart);
    QStackedWidget* startField = EndField(range, spnStart, edtStart, "spnStart", "edtStart");
    lblTo = new QLabel("&To recipient:", range);
    cmbFinish = new QComboBox(range);
    cmbFinish->setObjectName("cmbFinish");
    cmbFinish->addItems(kFinishChoices);
    lblTo->setBuddy(cmbFinish);
    QStackedWidget* finishField = EndField(range, spnFinish, edtFinish, "spnFinish", "edtFinish");

    auto* ends = new QGridLayout;
    ends->setContentsMargins(24, 0, 0, 0);
    ends->addWidget(lblFrom, 0, 0);
    ends->addWidget(cmbStart, 0, 1);
    ends->addWidget(startField, 0, 2);
    ends->addWidget(lblTo, 1, 0);
    ends->addWidget(cmbFinish, 1, 1);
    ends->addWidget(finishField, 1, 2);
    ends->setColumnStretch(2, 1);

    spnTestCount = new QSpinBox(range);
    spnTestCount->setObjectName("spnTestCount");
    spnTestCount->setMinimum(1);
    lblTestLetters = new ClickableLabel("test letters", range, [this] {
        rbPrintTest->setChecked(true);
        UpdateControls();
    });
    lblTestLetters->setObjectName("lblTestLetters");
    auto* test = new QHBoxLayout;
    test->addWidget(rbPrintTest);
    test->addWidget(spnTestCount);
    test->addWidget(lblTestLetters);
    test->addStretch(1);

    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(rbPrintAll);
    rangeLayout->addWidget(rbPrintSelection);
    rangeLayout->addLayout(ends);
    rangeLayout->addLayout(test);

    auto* printerBox = new QGroupBox("Printer", this);
    cmbPrinter = new QComboBox(printerBox);
    cmbPrinter->setObjectName("cmbPrinter");
    cmbPrinter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* lblPrinter = new QLabel("Na&me:", printerBox);
    lblPrinter->setBuddy(cmbPrinter);
    btnProperties = new QPushButton("P&roperties...", printerBox);
    btnProperties->setObjectName("btnProperties");
    auto* printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(lblPrinter);
    printerLayout->addWidget(cmbPrinter, 1);
    printerLayout->addWidget(btnProperties);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(printerBox);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Without this the tab key would follow the order of creation, in which the test button comes
    // before the fields of the selection.
    const QList<QWidget*> order{rbPrintAll, rbPrintSelection, cmbStart,    spnStart,     edtStart,   cmbFinish,
                                spnFinish,  edtFinish,        rbPrintTest, spnTestCount, cmbPrinter, btnProperties};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QRadioButton* choice : {rbPrintAll, rbPrintSelection, rbPrintTest})
        connect(choice, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    // Both lists and both stacks start at index 0, so they agree before the first change is
    // signalled.
    connect(cmbStart, &QComboBox::currentIndexChanged, startField, &QStackedWidget::setCurrentIndex);
    connect(cmbFinish, &QComboBox::currentIndexChanged, finishField, &QStackedWidget::setCurrentIndex);
    // activated is sent for the user's choice only. With currentIndexChanged, the clearing and
    // refilling in FillPrinters would be taken for a choice and change the printer.
    connect(cmbPrinter, &QComboBox::activated, this, &TdlgLetterPrint::PrinterChosen);
    connect(btnProperties, &QPushButton::clicked, this, &TdlgLetterPrint::PropertiesClicked);
    // accept and reject both call the virtual done, which is where the input is checked.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, "Printing_Letters_and_Labels.htm"); });
    rbPrintAll->setChecked(true);
    UpdateControls();
}

TdlgLetterPrint::~TdlgLetterPrint() = default;

// Returns the result of exec, QDialog::Accepted or QDialog::Rejected. The captions are set on each
// call, as one dialog serves both letters and labels.
int TdlgLetterPrint::ShowPrintRangeDialog(int recipientCount, bool labels, const QString& defaultFullName)
{
    setWindowTitle(labels ? "Print Labels" : "Print Letters");
    rbPrintAll->setText(labels ? "Print &all labels" : "Print &all letters");
    lblTestLetters->setText(labels ? "test label pages" : "test letters");
    // With the same number of recipients the earlier choices stand. A different number makes the
    // old positions meaningless, so the range goes back to everything.
    if (recipientCount != m_recipientCount) {
        m_recipientCount = recipientCount;
        // With no recipients the spin boxes still get the valid range 1 to 1.
        const int most = std::max(1, recipientCount);
        cmbStart->setCurrentIndex(0);
        cmbFinish->setCurrentIndex(0);
        // The range has to be set before the value, because a spin box clamps to its current
        // range: with an old limit of 50, a value of 120 would end up as 50.
        spnStart->setRange(1, most);
        spnStart->setValue(1);
        spnFinish->setRange(1, most);
        spnFinish->setValue(most);
        spnTestCount->setRange(1, most);
        rbPrintAll->setChecked(true);
    }
    // The default name is offered afresh on each showing, except at an end that is set to a name,
    // where the text already entered is kept.
    if (cmbStart->currentIndex() != static_cast<int>(PrintExtentKind::FullName))
        edtStart->setText(defaultFullName);
    if (cmbFinish->currentIndex() != static_cast<int>(PrintExtentKind::FullName))
        edtFinish->setText(defaultFullName);
    // Refilled on each showing, since the system's printers and the caller's printer may have
    // changed since the last one.
    FillPrinters();
    UpdateControls();
    return exec();
}

void TdlgLetterPrint::UpdateControls()
{
    const bool selection = rbPrintSelection->isChecked();
    // The fields on hidden stack pages are switched too, so they are in the right state when the
    // list brings them up.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblFrom, cmbStart, spnStart, edtStart, lblTo, cmbFinish, spnFinish, edtFinish})
        control->setEnabled(selection);
    spnTestCount->setEnabled(rbPrintTest->isChecked());
}

// Returning without calling QDialog::done keeps the dialog open with the input intact. Cancel
// skips every check.
void TdlgLetterPrint::done(int result)
{
    if (result == QDialog::Accepted && rbPrintSelection->isChecked()) {
        const auto byName = [](const QComboBox& list) {
            return list.currentIndex() == static_cast<int>(PrintExtentKind::FullName);
        };
        const auto byNumber = [](const QComboBox& list) {
            return list.currentIndex() == static_cast<int>(PrintExtentKind::Number);
        };
        QString refusal;
        // The first problem found is the one reported. The order of the ends is compared only when
        // both are numbers: 10 to 5 is refused, 5 to 5 prints one recipient. Where a name stands
        // among the recipients is not known here.
        if (byName(*cmbStart) && edtStart->text().isEmpty())
            refusal = "You have not specified a name to start printing at";
        else if (byName(*cmbFinish) && edtFinish->text().isEmpty())
            refusal = "You have not specified a name to finish printing at";
        else if (byNumber(*cmbStart) && byNumber(*cmbFinish) && spnFinish->value() < spnStart->value())
            refusal = "You have specified a finishing recipient that is before your starting recipient.";
        if (!refusal.isEmpty()) {
            ShowInformation(refusal);
            return;
        }
    }
    // The file is asked for after the range has passed, so nobody picks a file only to be refused.
    // Cancelling that prompt returns to this dialog.
    if (result == QDialog::Accepted && PdfChosen() && !ChoosePdfFile())
        return;
    QDialog::done(result);
}

TPrintExtent TdlgLetterPrint::GetPrintStart() const
{
    if (!rbPrintSelection->isChecked())
        return {};
    TPrintExtent start = Extent(*cmbStart, *spnStart, *edtStart);
    // Starting at recipient 1 gives index 0, which is the same as no lower limit, and is reported
    // as Open so that IsPrintAll recognizes it.
    if (start.Kind == PrintExtentKind::Number && start.RecipientIndex <= 0)
        start.Kind = PrintExtentKind::Open;
    return start;
}

TPrintExtent TdlgLetterPrint::GetPrintFinish() const
{
    if (!rbPrintSelection->isChecked())
        return {};
    TPrintExtent finish = Extent(*cmbFinish, *spnFinish, *edtFinish);
    // With 120 recipients, finishing at 120 gives index 119, and 119 + 1 reaches the count, so the
    // end is reported as Open. Finishing at 119 stays a number.
    if (finish.Kind == PrintExtentKind::Number && finish.RecipientIndex + 1 >= m_recipientCount)
        finish.Kind = PrintExtentKind::Open;
    return finish;
}

// 0 stands for no test print; the spin box itself never goes below 1.
int TdlgLetterPrint::GetTestCount() const
{
    return IsTestPrint() ? spnTestCount->value() : 0;
}

bool TdlgLetterPrint::IsTestPrint() const
{
    return rbPrintTest->isChecked();
}

// A selection from 1 to the last recipient also counts as printing all. A name at either end does
// not, even if it belongs to the first or last recipient.
bool TdlgLetterPrint::IsPrintAll() const
{
    return !IsTestPrint() && GetPrintStart().Kind == PrintExtentKind::Open &&
           GetPrintFinish().Kind == PrintExtentKind::Open;
}

void TdlgLetterPrint::FillPrinters()
{
    cmbPrinter->clear();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        // The picture is chosen by name alone: any printer with "fax" in its name, in upper or
        // lower case, gets the fax picture.
        const bool fax = name.contains(u"FAX", Qt::CaseInsensitive);
        cmbPrinter->addItem(PictureIcon(fax ? kFaxPicture : kPrinterPicture), name);
    }
    // Without a printer, a file is where the letters can go; and a printer set to write one shows as that.
    if (cmbPrinter->count() == 0 || m_printer.outputFormat() == QPrinter::PdfFormat)
        cmbPrinter->addItem(PictureIcon(kPrinterPicture), kPdfPrinter, kPdfPrinterData);
    // A printer of the system that the printer does not name yet: the one chosen last in this run, else the default.
    if (m_printer.outputFormat() == QPrinter::NativeFormat && cmbPrinter->findText(m_printer.printerName()) < 0) {
        // The remembered name may belong to a printer that has since gone, so it is used only if
        // the list has it. The default has to pass the same test; if it fails, the printer is left
        // as it was.
        QString current = Instance<CurrentPrinter>().Name;
        if (current.isEmpty() || cmbPrinter->findText(current) < 0)
            current = QPrinterInfo::defaultPrinterName();
        if (!current.isEmpty() && cmbPrinter->findText(current) >= 0)
            m_printer.setPrinterName(current);
    }
    // This comes last because it reads the printer name that may just have been set.
    SelectCurrentPrinter();
}

void TdlgLetterPrint::SelectCurrentPrinter()
{
    const int pdf = cmbPrinter->findData(kPdfPrinterData);
    int index = m_printer.outputFormat() == QPrinter::PdfFormat ? pdf : cmbPrinter->findText(m_printer.printerName());
    if (index < 0 && cmbPrinter->count() == 1)
        index = 0;  // The one way to print there is.
    // An index of -1, when several entries exist and none matches, leaves the box without a
    // selection.
    cmbPrinter->setCurrentIndex(index);
}

bool TdlgLetterPrint::PdfChosen() const
{
    // System printers are added without data, so one that happens to be called "Print to PDF file"
    // does not match.
    return cmbPrinter->currentData() == kPdfPrinterData;
}

void TdlgLetterPrint::PrinterChosen(int index)
{
    // Choosing the PDF entry changes nothing yet; ChoosePdfFile sets up the printer when OK is
    // pressed.
    if (index < 0 || PdfChosen())
        return;
    const QString name = cmbPrinter->itemText(index);
    // Takes the printer out of PDF output if it was set to that before.
    m_printer.setOutputFormat(QPrinter::NativeFormat);
    m_printer.setPrinterName(name);
    // Remembered outside the dialog, so FillPrinters can pick the same printer for another
    // QPrinter later in the run.
    Instance<CurrentPrinter>().Name = name;
}

bool TdlgLetterPrint::ChoosePdfFile()
{
    // A printer already set to write a named PDF file is accepted without asking again.
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        return true;
    // The suggestion comes from the window title: "Print Labels" becomes "Labels.pdf".
    QString file = PromptForSaveFile({.Title = kPdfPrinter,
                                      .Filter = "PDF File (*.pdf)|*.pdf",
                                      .SuggestedName = windowTitle().remove(QStringLiteral("Print ")) + ".pdf"});
    if (file.isEmpty())
        return false;
    // "out" becomes "out.pdf", while "OUT.PDF" is kept as typed.
    if (!file.endsWith(u".pdf", Qt::CaseInsensitive))
        file += ".pdf";
    // Reached only with a file name in hand, so a cancelled prompt leaves the printer untouched.
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(file);
    return true;
}

void TdlgLetterPrint::PropertiesClicked()
{
    // Holding Shift, or a printer set to write PDF, brings up the full print dialog, where the
    // printer and the output can be changed; otherwise the page setup of the current printer is
    // shown.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) || m_printer.outputFormat() != QPrinter::NativeFormat) {
        QPrintDialog setup(&m_printer, this);
        setup.setObjectName("dlgPrinterSetup");
        setup.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        // Only an accepted dialog with a named printer updates the remembered name, so PDF output
        // without one does not erase it.
        if (setup.exec() == QDialog::Accepted && !m_printer.printerName().isEmpty())
            Instance<CurrentPrinter>().Name = m_printer.printerName();
    } else {
        QPageSetupDialog properties(&m_printer, this);
        properties.setObjectName("dlgPrinterProperties");
        properties.exec();
    }
    // Either dialog may have altered the printer, so the list and its selection are rebuilt from
    // it, even after a cancel.
    FillPrinters();
}
