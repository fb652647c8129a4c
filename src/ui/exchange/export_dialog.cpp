/*
 * Asks for a target file, a delimiter, the members and the fields, then runs the export from its
 * own OK handler. The constructor builds and wires the controls and restores the last delimiter;
 * FormShow fills in the rest from the settings file at the first showing. Changes of the file name
 * switch the delimiter controls on and off. On OK the input is checked, saved as the new defaults
 * and packed into a MemberListExport, whose result decides between accept and reject.
 */
#include "ui/exchange/export_dialog.h"

#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kDelimiterHint[] = "The character that is used to separate files within your export file\n"
                                  "(With CSV files a comma is always used)";
constexpr char kDefaultExportFile[] = "QVNExport.csv";

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TdlgExport::TdlgExport(QWidget* owner)
    : QDialog(owner), edtFilename(Named(new QLineEdit(this), "edtFilename")),
      btnFilename(Named(new QPushButton("S&pecify...", this), "btnFilename")),
      lblDelimitChar(Named(new QLabel("Field &Delimiter:", this), "lblDelimitChar")),
      cmbDelimitChar(Named(new QComboBox(this), "cmbDelimitChar")),
      rdbExportAll(Named(new QRadioButton("Export &all mailing list", this), "rdbExportAll")),
      rdbExportDisplayed(Named(new QRadioButton("Export d&isplayed members", this), "rdbExportDisplayed")),
      rdbExportSelected(Named(new QRadioButton("Export &selected members", this), "rdbExportSelected")),
      cbxFields(Named(new TFieldCheckList(this), "cbxFields"))
{
    setObjectName("dlgExport");
    setWindowTitle("Export Mailing List");

    cmbDelimitChar->setEditable(true);
    cmbDelimitChar->addItems({"#", ",", ";", "Tab", "|"});
    // One character is the limit, so choosing "Tab" leaves "T" in the edit, and that is the text
    // later handed to ExportDelimiter.
    cmbDelimitChar->lineEdit()->setMaxLength(1);
    cmbDelimitChar->setEditText("#");
    cmbDelimitChar->setToolTip(kDelimiterHint);
    lblDelimitChar->setToolTip(kDelimiterHint);
    lblDelimitChar->setBuddy(cmbDelimitChar);
    // The program's run remembers the delimiter of the last export.
    if (const QString& last = Instance<ExportDialogMemory>().Delimiter; !last.isEmpty())
        cmbDelimitChar->setEditText(last.left(1));

    auto* file = Named(new QGroupBox("Export Mailing List", this), "grpExport");
    auto* grid = new QGridLayout(file);
    auto* fileLabel = Named(new QLabel("&Filename:", file), "lblFilename");
    fileLabel->setBuddy(edtFilename);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(edtFilename, 0, 1);
    grid->addWidget(btnFilename, 0, 2);
    auto* delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(cmbDelimitChar);
    delimiterRow->addStretch(1);
    grid->addWidget(lblDelimitChar, 1, 0);
    grid->addLayout(delimiterRow, 1, 1, 1, 2);
    grid->addWidget(rdbExportAll, 2, 0, 1, 3);
    grid->addWidget(rdbExportDisplayed, 3, 0, 1, 3);
    grid->addWidget(rdbExportSelected, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    cmbDelimitChar->setMinimumContentsLength(4);

    auto* fields = Named(new QGroupBox("Export Fields", this), "grpFields");
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->addWidget(cbxFields);
    fieldLayout->addLayout(AddFieldListLinks(*cbxFields, fields));

    auto* buttons = Named(new QDialogButtonBox(this), "btnBox");
    auto* ok = Named(buttons->addButton(QDialogButtonBox::Ok), "btnOK");
    ok->setDefault(true);
    Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    Named(buttons->addButton(QDialogButtonBox::Help), "btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The delimiter belongs to .txt files only, and starts hidden.
    lblDelimitChar->hide();
    cmbDelimitChar->hide();

    setTabOrder(edtFilename, btnFilename);
    setTabOrder(btnFilename, cmbDelimitChar);
    setTabOrder(cmbDelimitChar, rdbExportAll);
    setTabOrder(rdbExportAll, rdbExportDisplayed);
    setTabOrder(rdbExportDisplayed, rdbExportSelected);
    setTabOrder(rdbExportSelected, cbxFields);

    connect(edtFilename, &QLineEdit::textChanged, this, &TdlgExport::edtFilenameChange);
    connect(cmbDelimitChar, &QComboBox::editTextChanged, this, &TdlgExport::cmbDelimitCharChange);
    connect(btnFilename, &QPushButton::clicked, this, &TdlgExport::saveClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgExport::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index14.htm"); });

    const int em = fontMetrics().horizontalAdvance(u'M');
    resize(std::max(em * 44, sizeHint().width()), sizeHint().height());
}

// Qt sends a show event again when a hidden or minimised window returns; m_shown keeps that from
// overwriting what the user has entered.
void TdlgExport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

MemberChoiceButtons TdlgExport::Choice() const
{
    return {.All = rdbExportAll, .Displayed = rdbExportDisplayed, .Selected = rdbExportSelected};
}

void TdlgExport::FormShow()
{
    ExportDefaults defaults;
    defaults.Load(IniFile(GetSettingsIniFileName()));
    // A blank saved name gives QVNExport.csv in the current directory; any other is used as
    // stored.
    edtFilename->setText(defaults.File.trimmed().isEmpty() ? QDir::current().filePath(kDefaultExportFile)
                                                           : defaults.File);
    // Setting the text signals only when it differs from the old one, so the visibility is brought
    // up to date here in any case.
    edtFilenameChange();
    Choice().Apply(CurrentMemberListWindow(), defaults.Displayed);
    cbxFields->SetCheckedStates(defaults.Fields);
    ShowWholeFileName();
}

void TdlgExport::ShowWholeFileName()
{
    // The text's width, the box's frame and margins, and room for the cursor.
    const QFontMetrics metrics = edtFilename->fontMetrics();
    // A 500-pixel text in a box 300 wide with 296 inside and 7-pixel average characters wants 500
    // + 4 + 14 = 518, so 218 are missing.
    const int wanted = metrics.horizontalAdvance(edtFilename->text()) + edtFilename->width() -
                       edtFilename->contentsRect().width() + 2 * metrics.averageCharWidth();
    const int missing = wanted - edtFilename->width();
    if (missing <= 0)
        return;
    // The dialog grows on both sides, as far as the screen allows.
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    // A 600-pixel dialog missing 218 becomes 818 on a 1920-pixel screen, where the limit is 1728;
    // on an 800-pixel screen it stops at 720. The inner maximum keeps a dialog already past the
    // limit from shrinking.
    const int grown =
        room.isValid() ? std::min(width() + missing, std::max(width(), room.width() * 9 / 10)) : width() + missing;
    QRect frame = geometry();
    frame.setWidth(grown);
    // Half the growth goes to the left: from 600 to 818 the left edge moves by 109.
    frame.moveLeft(frame.left() - (grown - width()) / 2);
    // The upper bound is raised to the room's left edge when the frame is wider than the room,
    // because std::clamp needs its bounds in order.
    if (room.isValid())
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
    setGeometry(frame);
}

// Hiding the combo does not clear it, so a delimiter already entered is still there when the name
// offers the choice again.
void TdlgExport::edtFilenameChange()
{
    const bool offered = OffersDelimiterChoice(edtFilename->text());
    lblDelimitChar->setVisible(offered);
    cmbDelimitChar->setVisible(offered);
}

// setEditText triggers this handler again, but the text is then one character long and the second
// call changes nothing.
void TdlgExport::cmbDelimitCharChange()
{
    const QString text = cmbDelimitChar->currentText();
    if (text.size() > 1)
        cmbDelimitChar->setEditText(text.left(1));
}

void TdlgExport::saveClick()
{
    // A changed text raises textChanged, so the delimiter controls follow the new name without a
    // call here.
    edtFilename->setText(PromptForExportFile(edtFilename->text().trimmed()));
    ShowWholeFileName();
}

void TdlgExport::btnOKClick()
{
    // The checks run in order, and one that fails returns with the dialog still open; nothing is
    // saved until they have passed.
    const QString fileName = edtFilename->text().trimmed();
    if (fileName.isEmpty()) {
        ShowInformation("You have not specified a filename.");
        return;
    }
    if (FileExistsQuiet(fileName) &&
        !Confirm(Format("A file already exists by the name, %s. Are you sure you want to overwrite it?", fileName)))
        return;
    const QString states = cbxFields->CheckedStates();
    if (!states.contains(u'1')) {
        ShowInformation("You have not specified any fields to export.");
        return;
    }
    const MemberListChoice choice = Choice().Choice();
    {
        // The scope ends the settings file object before the export starts. The defaults are saved
        // ahead of the run, so they stay even when it fails.
        IniFile ini(GetSettingsIniFileName());
        const ExportDefaults defaults{
            .File = fileName, .Displayed = choice == MemberListChoice::Displayed, .Fields = states};
        defaults.Save(ini, choice);
        // A settings file that cannot be written leaves the defaults as they were.
        ini.UpdateFile();
    }
    // isVisibleTo tells whether the combo itself is hidden, whether or not the dialog is on
    // screen. When no delimiter was offered, the remembered one stays unchanged.
    const bool delimiterOffered = cmbDelimitChar->isVisibleTo(this);
    if (delimiterOffered)
        Instance<ExportDialogMemory>().Delimiter = cmbDelimitChar->currentText();

    // DisplayedOnly is true for Selected as well; the exact choice travels as the second argument
    // of RunMemberListExport.
    const MemberListExport run{.FileName = fileName,
                               .DisplayedOnly = choice != MemberListChoice::All,
                               .ShowErrors = true,
                               .FieldSet = FieldSetOfStates(states),
                               .Cards = true,
                               .Delimiter = ExportDelimiter(fileName, delimiterOffered, cmbDelimitChar->currentText()),
                               .Indent = 5};
    // A run that returns false still closes the window, with the result Rejected.
    if (!RunMemberListExport(run, choice)) {
        reject();
        return;
    }
    accept();
}

void ShowExportDialog()
{
    // The result of exec() is not needed, since btnOKClick has already run the export by then.
    TdlgExport dialog(DialogOwner());
    dialog.exec();
}
