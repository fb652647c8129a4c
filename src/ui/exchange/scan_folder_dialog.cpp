/*
 * Lets the user pick one text file, or a folder together with a file type, and hands that choice
 * to the address reader. The constructor builds the controls, fills them from the saved settings
 * and connects them. Next checks the path of the chosen mode, saves the choice and closes the
 * dialog as accepted. RetrieveAddressesFromFiles runs the dialog in a loop, reads the choice back
 * through the getters and shows the same dialog again until the reader returns true or the user
 * cancels.
 */
#include "ui/exchange/scan_folder_dialog.h"

#include "exchange/address_files.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that a control can be made, named and stored in a
// single expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The labels of the filter: every other part of it.
QStringList FilterLabels()
{
    // Labels and patterns alternate between the bars: "Text|*.txt|Any|*.*" splits into four parts,
    // of which 0 and 2 are labels. The position of a label is therefore the number of its pair,
    // and that number is what gets saved as FolderMask.
    const QStringList parts = QString::fromLatin1(kScanFolderFilter).split(u'|');
    QStringList labels;
    // A label counts only when a pattern follows it, so an odd last part is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        labels.append(parts[i]);
    return labels;
}

}  // namespace

// The struct points to the widgets but does not own them: they belong to the dialog through Qt's
// parent chain. Settings is the one member held by value.
struct ScanFolderDialog::Controls {
    QRadioButton* FileMode = nullptr;
    QRadioButton* FolderMode = nullptr;
    QLineEdit* FileName = nullptr;
    QLineEdit* Folder = nullptr;
    QComboBox* Filter = nullptr;
    RetrieveFromFoldersSettings Settings;
};

ScanFolderDialog::ScanFolderDialog(QWidget* parent) : QDialog(parent), m_controls(new Controls)
{
    Controls& c = *m_controls;
    setObjectName("dlgScanFolder");
    setWindowTitle("Retrieve Addresses from Files/Folders (Step 1 of 2)");

    auto* layout = new QVBoxLayout(this);
    auto* note = Named(new QLabel("Retrieve e-mail addresses from unformatted text files\r\nNOTE: Use the Import "
                                  "function instead when retrieving addresses from formatted files (e.g. "
                                  "comma-separated columns or a list of addresses)"),
                       "lblNote");
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* grid = new QGridLayout;
    c.FileMode = Named(new QRadioButton("Retrieve addresses from a &file"), "rdbFilename");
    grid->addWidget(c.FileMode, 0, 0, 1, 3);
    // A row of the grid: the caption, the path's edit and its browse button.
    const auto addPathRow = [grid](int row, const char* caption, QLineEdit* edit, QPushButton* browse) {
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
    };
    c.FileName = Named(new QLineEdit, "edtfilename");
    auto* browseFile = Named(new QPushButton("&Browse..."), "btnBrowseFile");
    addPathRow(1, "File&name:", c.FileName, browseFile);

    c.FolderMode = Named(new QRadioButton("Retrieve addresses from all files in a f&older"), "rdbFolder");
    grid->addWidget(c.FolderMode, 2, 0, 1, 3);
    c.Folder = Named(new QLineEdit, "edtFolder");
    auto* browseFolder = Named(new QPushButton("B&rowse..."), "btnBrowseFolder");
    addPathRow(3, "Fol&der:", c.Folder, browseFolder);
    auto* filterLabel = new QLabel("File &Types:");
    c.Filter = Named(new QComboBox, "cmbFilter");
    c.Filter->addItems(FilterLabels());
    filterLabel->setBuddy(c.Filter);
    grid->addWidget(filterLabel, 4, 0);
    grid->addWidget(c.Filter, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // Keeps the caption column from shrinking below two widths of the letter M, while the stretch
    // gives spare width to the path edits.
    grid->setColumnMinimumWidth(0, fontMetrics().horizontalAdvance('M') * 2);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    auto* next = Named(buttons->addButton("&Next", QDialogButtonBox::AcceptRole), "btnNext");
    next->setDefault(true);
    Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    Named(buttons->addButton(QDialogButtonBox::Help), "btnHelp");
    layout->addWidget(buttons);

    c.Settings.Load();
    c.FileName->setText(c.Settings.FileText);
    c.Folder->setText(c.Settings.FolderText);
    // The saved index may not fit the present list, so it is clamped: 9 with three entries selects
    // entry 2, and -1 selects entry 0.
    c.Filter->setCurrentIndex(std::clamp(c.Settings.FolderMask, 0, int(c.Filter->count()) - 1));
    (c.Settings.LoadFromFile ? c.FileMode : c.FolderMode)->setChecked(true);

    // textEdited reports typing but not setText, so filling the boxes above leaves the saved mode
    // alone. The lambdas refer to the Controls object on the heap, which is why they still work
    // after the constructor has returned.
    connect(c.FileName, &QLineEdit::textEdited, this, [&c] { c.FileMode->setChecked(true); });
    connect(c.Folder, &QLineEdit::textEdited, this, [&c] { c.FolderMode->setChecked(true); });
    connect(browseFile, &QPushButton::clicked, this, [&c] {
        const QString chosen = PromptForOpenFile(
            {.Title = "Select Source File", .Filter = kScanFolderFilter, .InitialPath = c.FileName->text()});
        // A cancelled prompt gives an empty name and leaves both path and mode as they were.
        if (!chosen.isEmpty()) {
            c.FileName->setText(chosen);
            // setText raises no textEdited, so the mode has to be switched here by hand.
            c.FileMode->setChecked(true);
        }
    });
    connect(browseFolder, &QPushButton::clicked, this, [&c] {
        const QString chosen = PromptForFolder({.Caption = "Select Source Folder", .InitialFolder = c.Folder->text()});
        if (!chosen.isEmpty()) {
            c.Folder->setText(chosen);
            c.FolderMode->setChecked(true);
        }
    });
    // The button leads to Next instead of accept, so that a failed check keeps the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Next(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index8.htm"); });

    const int em = fontMetrics().horizontalAdvance('M');
    resize(em * 40, sizeHint().height());
}

ScanFolderDialog::~ScanFolderDialog()
{
    // Frees the struct alone; the widgets it points to go with the dialog as its children.
    delete m_controls;
}

bool ScanFolderDialog::FileMode() const
{
    return m_controls->FileMode->isChecked();
}

QString ScanFolderDialog::FileName() const
{
    return m_controls->FileName->text().trimmed();
}

QString ScanFolderDialog::Folder() const
{
    return m_controls->Folder->text().trimmed();
}

int ScanFolderDialog::FilterIndex() const
{
    return m_controls->Filter->currentIndex();
}

void ScanFolderDialog::Next()
{
    // Only the path of the chosen mode is checked. The other one is saved as it stands, so a
    // half-typed folder does not block the reading of a file.
    if (FileMode() && (FileName().isEmpty() || !FileExistsSafe(FileName()))) {
        ShowInformation("You have not specified a valid file.");
        return;
    }
    if (!FileMode() && (Folder().isEmpty() || !FolderExists(Folder()))) {
        ShowInformation("You have not specified a valid folder.");
        return;
    }
    // Saved before accept, so the next dialog starts with this choice even when the reading that
    // follows finds nothing.
    RetrieveFromFoldersSettings& settings = m_controls->Settings;
    settings.FileText = FileName();
    settings.FolderText = Folder();
    settings.FolderMask = FilterIndex();
    settings.LoadFromFile = FileMode();
    settings.Save();
    accept();
}

void RetrieveAddressesFromFiles(QWidget* parent)
{
    // One dialog object serves all rounds of the loop, so the entries are still there when the
    // reader returns false and the window opens again.
    ScanFolderDialog dialog(parent ? parent : QApplication::activeWindow());
    while (dialog.exec() == QDialog::Accepted) {
        RetrieveFromFoldersSettings choice;
        choice.FileText = dialog.FileName();
        choice.FolderText = dialog.Folder();
        choice.FolderMask = dialog.FilterIndex();
        choice.LoadFromFile = dialog.FileMode();
        if (RetrieveAddressesFromChoice(Instance<ExchangeHost>(), choice))
            return;
    }
}
