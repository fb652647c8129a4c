/*
 * Prints a mailing list on a printer or into a file, with the members, fields, heading and style
 * chosen in a dialog. The first show fills the controls from the printers present and the saved
 * defaults. OK checks the input, saves it as the new defaults and runs the export, for which
 * QPrinterMemberListPrinter lends out the dialog's QPrinter. That one QPrinter is what the printer
 * list, the set-up dialogs and the export all work on, and the last printer chosen is remembered
 * for the rest of the run.
 */
#include "ui/exchange/print_dialog.h"

#include "exchange/paged_output.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The toolbar pictures beside the printers' names.
constexpr int kFaxPicture = 8;
constexpr int kPrinterPicture = 11;

constexpr char kNoPrinter[] = "There is no printer on this computer to print on. Add a printer to the system, or "
                              "click Properties... and choose to print to a file.";

// Returns the widget so that naming it fits into the initializer list and the calls that build the
// layout.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

QPagedPaintDevice* QPrinterMemberListPrinter::BeginDocument(const QString& title)
{
    // The null result tells the caller that no document was begun.
    if (!PrinterReady(m_printer))
        return nullptr;
    m_printer.setDocName(title);
    // Lent, not handed over: the QPrinter belongs to the dialog, which outlives the run.
    return &m_printer;
}

bool QPrinterMemberListPrinter::EndDocument()
{
    // Any state other than these two counts as printed, including idle after the pages were sent.
    const bool printed = m_printer.printerState() != QPrinter::Error && m_printer.printerState() != QPrinter::Aborted;
    m_printer.setDocName({});
    return printed;
}

void QPrinterMemberListPrinter::AbortDocument()
{
    // Asked while the pages are still being painted, so that a print system that can drop a job sends nothing. Where
    // it cannot, a document that is being painted into a file is ended here and its half-written file removed.
    if (!m_printer.abort() && !m_printer.outputFileName().isEmpty()) {
        QPaintEngine* engine = m_printer.paintEngine();
        // Only a document that is still being painted is ended and removed; if painting is already
        // over, the file stays.
        if (engine && engine->isActive() && engine->painter()) {
            engine->painter()->end();
            // Comes after the painter's end, because that is when the engine finishes its output;
            // removing the file earlier would come before the last writing.
            QFile::remove(m_printer.outputFileName());
        }
    }
    m_printer.setDocName({});
}

std::unique_ptr<PagedOutput> QPrinterMemberListPrinter::MakeOutput(QPagedPaintDevice& device,
                                                                   const PagedOutputOptions& options)
{
    PagedOutputOptions turned = options;
    // Replaces whatever the caller asked for: wide tables may turn the page only as long as the
    // user has not chosen an orientation.
    turned.TurnForWideTables = !m_orientationChosen;
    return MemberListPrinter::MakeOutput(device, turned);
}

// Tells whether a document could be started now; used both when OK is clicked and when the
// document begins.
bool PrinterReady(const QPrinter& printer)
{
    // Printing to a file needs no installed printer, so the file name alone is enough.
    if (!printer.outputFileName().isEmpty())
        return true;
    // Without a file the name must belong to a printer that the system knows now. One that was
    // removed after being chosen gives a null QPrinterInfo and fails here.
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty() &&
           !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

TdlgPrint::TdlgPrint(QWidget* owner)
    : QDialog(owner), cmbPrinters(Named(new QComboBox(this), "cmbPrinters")),
      btnSetup(Named(new QPushButton("P&roperties...", this), "btnSetup")),
      rdbExportDisplayed(Named(new QRadioButton("Print &displayed members", this), "rdbExportDisplayed")),
      rdbExportAll(Named(new QRadioButton("Print &all mailing list", this), "rdbExportAll")),
      rdbExportSelected(Named(new QRadioButton("Print &selected members", this), "rdbExportSelected")),
      edtPrintHeading(Named(new QLineEdit(this), "edtPrintHeading")),
      cmbPrintType(Named(new QComboBox(this), "cmbPrintType")),
      cbxFields(Named(new TFieldCheckList(this), "cbxFields")),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("dlgPrint");
    setWindowTitle("Print Mailing List");

    cmbPrinters->setIconSize(QSize(16, 16));
    cmbPrinters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbPrinters->setMinimumContentsLength(24);
    // Shown while no entry is current, which is the state SelectCurrentPrinter leaves when the
    // printer's name is not in the list.
    cmbPrinters->setPlaceholderText("No printer installed");
    btnSetup->setToolTip("The printer's settings; hold down Shift for the choice of printer and its set-up");
    // The order matters: the index is saved as OutputType, and btnOKClick takes index 1 for
    // contact sheets.
    cmbPrintType->addItems({"Print records in columns", "Print records as Contact Sheets"});

    auto* printer = Named(new QGroupBox("Printer", this), "grpPrinter");
    auto* printerRow = new QHBoxLayout(printer);
    auto* printerLabel = Named(new QLabel("&Printer:", printer), "lblPrinters");
    printerLabel->setBuddy(cmbPrinters);
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(cmbPrinters, 1);
    printerRow->addWidget(btnSetup);

    auto* members = Named(new QGroupBox("Members", this), "grpMembers");
    auto* memberLayout = new QVBoxLayout(members);
    memberLayout->addWidget(rdbExportDisplayed);
    memberLayout->addWidget(rdbExportAll);
    memberLayout->addWidget(rdbExportSelected);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* headingLabel = Named(new QLabel("&Heading:", members), "lblPrintHeading");
    headingLabel->setBuddy(edtPrintHeading);
    auto* styleLabel = Named(new QLabel("St&yle:", members), "lblPrintType");
    styleLabel->setBuddy(cmbPrintType);
    form->addRow(headingLabel, edtPrintHeading);
    form->addRow(styleLabel, cmbPrintType);
    memberLayout->addLayout(form);
    edtPrintHeading->setToolTip("A heading above the list; %Date% stands for the date and time of printing");

    auto* fields = Named(new QGroupBox("Print Fields", this), "grpFields");
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->addWidget(cbxFields);
    fieldLayout->addLayout(AddFieldListLinks(*cbxFields, fields));

    auto* buttons = Named(new QDialogButtonBox(this), "btnBox");
    auto* ok = Named(buttons->addButton(QDialogButtonBox::Ok), "btnOK");
    ok->setDefault(true);
    Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    Named(buttons->addButton(QDialogButtonBox::Help), "btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printer);
    layout->addWidget(members);
    layout->addWidget(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);

    setTabOrder(cmbPrinters, btnSetup);
    setTabOrder(btnSetup, rdbExportDisplayed);
    setTabOrder(rdbExportDisplayed, rdbExportAll);
    setTabOrder(rdbExportAll, rdbExportSelected);
    setTabOrder(rdbExportSelected, edtPrintHeading);
    setTabOrder(edtPrintHeading, cmbPrintType);
    setTabOrder(cmbPrintType, cbxFields);

    // The activated signal comes only from the user's own choice. Setting the index in code, as
    // SelectCurrentPrinter does, therefore doesn't overwrite the printer remembered for the run.
    connect(cmbPrinters, &QComboBox::activated, this, &TdlgPrint::cmbPrintersChange);
    connect(btnSetup, &QPushButton::clicked, this, &TdlgPrint::btnSetupClick);
    // Goes to btnOKClick and not straight to accept, so a failed check leaves the dialog open with
    // its input.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgPrint::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index14.htm"); });

    const int em = fontMetrics().horizontalAdvance(u'M');
    // At least 40 capital Ms wide, so 480 pixels where an M takes 12, and wider if the controls
    // need it.
    resize(std::max(em * 40, sizeHint().width()), sizeHint().height());
}

TdlgPrint::~TdlgPrint() = default;

void TdlgPrint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled only once, since showing the dialog again would otherwise replace what the user has
    // entered.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Groups the three buttons so that the same object can set the choice in FormShow and read it in
// btnOKClick.
MemberChoiceButtons TdlgPrint::Choice() const
{
    return {.All = rdbExportAll, .Displayed = rdbExportDisplayed, .Selected = rdbExportSelected};
}

void TdlgPrint::FormShow()
{
    FillPrinters();
    PrintDefaults defaults;
    defaults.Load(IniFile(GetSettingsIniFileName()));
    // Kept as a member because btnOKClick needs exactly this text to put the placeholder back; a
    // time taken later could differ from the one in the heading.
    m_dateText = HeadingDateText();
    edtPrintHeading->setText(FillHeadingDate(defaults.Header, m_dateText));
    // The file can hold any number, but the list has two entries: 7 becomes 1 and -2 becomes 0.
    cmbPrintType->setCurrentIndex(std::clamp(defaults.OutputType, 0, 1));
    Choice().Apply(CurrentMemberListWindow(), defaults.Displayed);
    cbxFields->SetCheckedStates(defaults.Fields);
}

void TdlgPrint::FillPrinters()
{
    cmbPrinters->clear();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        // Decides the picture only; a fax can be chosen like any other printer.
        const bool fax = name.contains(u"FAX", Qt::CaseInsensitive);
        cmbPrinters->addItem(PictureIcon(fax ? kFaxPicture : kPrinterPicture), name);
    }
    // The printer chosen last in this run, else the system's default.
    QString current = Instance<CurrentPrinter>().Name;
    // A remembered printer that has since left the list gives way to the system's default.
    if (current.isEmpty() || cmbPrinters->findText(current) < 0)
        current = QPrinterInfo::defaultPrinterName();
    // Reached with an empty name when the system has no default printer; the first in the list is
    // then taken.
    if (current.isEmpty() && cmbPrinters->count() > 0)
        current = cmbPrinters->itemText(0);
    // A default that is not in the list is not set, and m_printer keeps the printer it had.
    if (!current.isEmpty() && cmbPrinters->findText(current) >= 0)
        m_printer->setPrinterName(current);
    SelectCurrentPrinter();
}

void TdlgPrint::SelectCurrentPrinter()
{
    // The list follows m_printer. findText gives -1 for an unknown or empty name, which clears the
    // selection.
    cmbPrinters->setCurrentIndex(cmbPrinters->findText(m_printer->printerName()));
}

void TdlgPrint::cmbPrintersChange(int index)
{
    // There is no printer to take a name from when nothing is selected.
    if (index < 0)
        return;
    const QString name = cmbPrinters->itemText(index);
    m_printer->setPrinterName(name);
    // Lets the next print dialog in this run start with the same printer.
    Instance<CurrentPrinter>().Name = name;
}

void TdlgPrint::btnSetupClick()
{
    // Taken before either dialog runs, to be compared afterwards. Confirming portrait unchanged
    // leaves m_orientationChosen alone, while going from portrait to landscape sets it, and
    // nothing here clears it again.
    const QPageLayout::Orientation orientation = m_printer->pageLayout().orientation();
    bool accepted = false;
    // A file is no printer with settings of its own: its choice is the set-up's.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) ||
        m_printer->outputFormat() != QPrinter::NativeFormat) {
        QPrintDialog setup(m_printer.get(), this);
        setup.setObjectName("dlgPrinterSetup");
        // Replaces the dialog's whole set of options, so choices not named here, such as a page
        // range, are not offered.
        setup.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        accepted = setup.exec() == QDialog::Accepted;
        // After a choice of file output the name may be empty, and the printer remembered before
        // is then kept.
        if (accepted && !m_printer->printerName().isEmpty())
            Instance<CurrentPrinter>().Name = m_printer->printerName();
    } else {
        QPageSetupDialog properties(m_printer.get(), this);
        properties.setObjectName("dlgPrinterProperties");
        accepted = properties.exec() == QDialog::Accepted;
    }
    // The dialogs cannot tell an orientation that the user confirmed from one left as it was; a changed one was chosen.
    if (accepted && m_printer->pageLayout().orientation() != orientation)
        m_orientationChosen = true;
    // The set-up may have moved to another printer or to a file, so the list is brought into line,
    // even after a cancel.
    SelectCurrentPrinter();
}

void TdlgPrint::btnOKClick()
{
    const QString states = cbxFields->CheckedStates();
    // A '1' marks a checked field, so a string of zeros means that there is nothing to print.
    if (!states.contains(u'1')) {
        ShowInformation("You have not specified any fields to print.");
        return;
    }
    // Checked before anything is saved, so a missing printer changes no defaults and the dialog
    // stays open.
    if (!PrinterReady(*m_printer)) {
        ShowInformation(kNoPrinter);
        return;
    }
    const MemberListChoice choice = Choice().Choice();
    const QString heading = edtPrintHeading->text();
    PrintDefaults defaults;
    {
        // The indent is only read here and written back as it was, so that it can be tuned in the file.
        IniFile ini(GetSettingsIniFileName());
        // Loaded before the fields are set, because loading afterwards would overwrite the new
        // choices with the old ones.
        defaults.Load(ini);
        // Puts the placeholder back in place of the date text, so the next print shows its own
        // date and not today's.
        defaults.Header = RestoreHeadingDate(heading, m_dateText);
        defaults.Displayed = choice == MemberListChoice::Displayed;
        defaults.Fields = states;
        defaults.OutputType = cmbPrintType->currentIndex();
        defaults.Save(ini, choice);
        // Written before the run starts, so the choices are kept even if printing fails or is
        // stopped.
        ini.UpdateFile();
    }

    // The run holds a plain pointer to this adapter, so it must live until RunMemberListExport has
    // returned.
    QPrinterMemberListPrinter printer(*m_printer, m_orientationChosen);
    // DisplayedOnly is also true for selected members; the choice passed alongside the run tells
    // the two apart. The heading here is the one with the date filled in, unlike the saved one.
    const MemberListExport run{.Title = heading,
                               .DisplayedOnly = choice != MemberListChoice::All,
                               .ShowErrors = true,
                               .Printer = &printer,
                               .FieldSet = FieldSetOfStates(states),
                               .Cards = cmbPrintType->currentIndex() == 1,
                               .Delimiter = QStringLiteral("\t"),
                               .Indent = defaults.ContactPrintIndent};
    // The dialog closes either way; a run that was not completed ends it as rejected.
    if (!RunMemberListExport(run, choice)) {
        reject();
        return;
    }
    accept();
}

void ShowPrintDialog()
{
    TdlgPrint dialog(DialogOwner());
    // The result isn't needed, because btnOKClick has already done the printing by the time exec
    // returns.
    dialog.exec();
}
