/*
 * Lets the user browse places that hold stationery, preview an entry and choose a file.
 * ShowStationeryFolder fills m_entries and the list widget row for row, then Select picks a row
 * and Preview shows it in the HTML control. Activate handles OK, double clicks and keys in the
 * list: it opens a place, or accepts the dialog when OK was pressed on another entry.
 * PromptToSelectStationery wraps this in a modal call and can store the choice as the default.
 */
#include "ui/editor/stationery_dialog.h"

#include "compose/stationery_content.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/shell.h"
#include "platform/build_settings.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/editor/html_control.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// Picks the icon by the kind of entry. Files leave the switch and are told apart by name, as style
// sheets or HTML.
QIcon EntryIcon(const StationeryEntry& entry)
{
    switch (entry.Kind) {
    case StationeryEntryKind::None: return {};
    // Icon themes differ in which names they have, so "go-up" stands in where the first one is
    // missing.
    case StationeryEntryKind::ParentFolder: return QIcon::fromTheme("go-parent-folder", QIcon::fromTheme("go-up"));
    case StationeryEntryKind::SpecialPlace:
    case StationeryEntryKind::Folder: return QIcon::fromTheme("folder");
    case StationeryEntryKind::File: break;
    }
    return QIcon::fromTheme(IsCssFile(entry.Text) ? "text-css" : "text-html");
}

}  // namespace

// The folder set is copied into the dialog. btnOK stays null until the button box is made further
// down.
TdlgStationery::TdlgStationery(QWidget* owner, const StationeryFolderSet& folders)
    : QDialog(owner), lstStationery(new QListWidget(this)), webPreview(new HtmlControl(this)),
      chkDefault(new QCheckBox("&Use as my default stationery", this)),
      btnAddFile(new QPushButton("&Add File...", this)), btnRemove(new QPushButton("&Remove", this)),
      btnGetMore(new QPushButton("&Get More Stationery", this)), btnOK(nullptr), m_folders(folders)
{
    setObjectName("dlgStationery");
    setWindowTitle("Select Stationery");
    // Loaded before a place is listed, because ListStationeryPlace is given this list.
    m_userList.Load();

    lstStationery->setObjectName("lstStationery");
    lstStationery->setIconSize(QSize(16, 16));
    // Sends the list's key presses through eventFilter first.
    lstStationery->installEventFilter(this);
    webPreview->setObjectName("webPreview");
    webPreview->SetReadOnly(true);
    webPreview->setMinimumSize(320, 240);
    chkDefault->setObjectName("chkDefault");
    // Hidden unless PromptToSelectStationery is asked to offer the default.
    chkDefault->setVisible(false);
    btnAddFile->setObjectName("btnAddFile");
    btnRemove->setObjectName("btnRemove");
    btnGetMore->setObjectName("btnGetMore");

    auto* listLabel = new QLabel("&Stationery:", this);
    listLabel->setBuddy(lstStationery);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(listLabel);
    leftLayout->addWidget(lstStationery, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(btnAddFile);
    listButtons->addWidget(btnRemove);
    listButtons->addStretch(1);
    leftLayout->addLayout(listButtons);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* previewLabel = new QLabel("Preview:", this);
    rightLayout->addWidget(previewLabel);
    rightLayout->addWidget(webPreview, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splStationery");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({220, 460});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName("btnOK");
    btnOK->setIcon(ListIcon(ImageList::Buttons, 0));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    cancel->setIcon(ListIcon(ImageList::Buttons, 1));
    // OK chooses only a file; on a folder it opens the folder.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Activate(Activation::OkButton); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDefault);
    bottom->addWidget(btnGetMore);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    setTabOrder(lstStationery, btnAddFile);
    setTabOrder(btnAddFile, btnRemove);
    setTabOrder(btnRemove, chkDefault);
    setTabOrder(chkDefault, btnGetMore);
    setTabOrder(btnGetMore, btnOK);
    setTabOrder(btnOK, cancel);
    resize(760, 480);

    // Covers moves made by the user. Changes made by code block this signal and call Preview
    // themselves.
    connect(lstStationery, &QListWidget::currentRowChanged, this, [this] { Preview(); });
    connect(lstStationery, &QListWidget::itemDoubleClicked, this, [this] { Activate(Activation::ListKeyOrClick); });
    connect(btnAddFile, &QPushButton::clicked, this, &TdlgStationery::AddFiles);
    connect(btnRemove, &QPushButton::clicked, this, &TdlgStationery::RemoveFile);
    // The maker's page is a build setting; a build without one has no page to offer.
    btnGetMore->setVisible(!StationeryDownloadPage().isEmpty());
    connect(btnGetMore, &QPushButton::clicked, this, [] { OpenDocument(StationeryDownloadPage()); });

    // Without a folder no place is opened and m_entries stays empty, so OK only reports that
    // nothing is selected. Add File still works and then opens the user's own list.
    if (m_folders.Effective.isEmpty()) {
        ShowInformation("You have not specified a stationery folder!");
        btnRemove->setVisible(false);
        return;
    }
    ShowStationeryFolder(m_folders.Effective);
    lstStationery->setFocus();
}

TdlgStationery::~TdlgStationery()
{
    m_userList.Save();
}

// Gives a pointer into m_entries, which is valid only until ShowStationeryFolder replaces that
// list. The current row must also be selected, since a list can have a current item that is not
// highlighted. Null means there is no selection.
const StationeryEntry* TdlgStationery::CurrentEntry() const
{
    const int row = lstStationery->currentRow();
    return row >= 0 && row < m_entries.size() && lstStationery->currentItem()->isSelected() ? &m_entries[row] : nullptr;
}

// Also empty when a place or nothing is selected, so an empty result alone does not say which case
// it was.
QString TdlgStationery::SelectedFile() const
{
    const StationeryEntry* entry = CurrentEntry();
    return entry && entry->IsFile() ? entry->Text : QString();
}

void TdlgStationery::ShowStationeryFolder(const QString& place)
{
    // Activate can pass a string that lives inside m_entries. It is copied here, and "place" must
    // not be used once m_entries has been replaced below.
    m_place = place;
    const bool mine = place == kMyStationeryPlace;
    // Only files in the user's own list can be removed; the other places just show what is there.
    btnRemove->setVisible(mine);
    m_entries = ListStationeryPlace(place, m_folders, m_userList);
    // Clearing and refilling can move the current row. Without the blocker Preview could run while
    // the rows and m_entries do not match.
    const QSignalBlocker quiet(lstStationery);
    lstStationery->clear();
    for (const StationeryEntry& entry : std::as_const(m_entries)) {
        auto* item = new QListWidgetItem(EntryIcon(entry), entry.Caption, lstStationery);
        item->setToolTip(entry.IsFile() ? entry.Text : QString());
    }
    // Starts on the default stationery when this place lists it, otherwise on the first row.
    Select(Instance<TMessageEditorSettings>().StationeryFile);
}

// Selects the file with exactly this path and previews it. An empty or unknown text gives row 0.
// In an empty list no row becomes current, and the preview is cleared.
void TdlgStationery::Select(const QString& text)
{
    int row = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].IsFile() && !text.isEmpty() && m_entries[i].Text == text) {
            row = i;
            break;
        }
    }
    {
        // Blocked only for this step, so that the call below previews once, also when the row was
        // already current and no signal would come.
        const QSignalBlocker quiet(lstStationery);
        lstStationery->setCurrentRow(row);
    }
    Preview();
}

// A place or an entry without a file leaves the name empty. An HTML file that has disappeared
// gives a blank preview without a message, while ShowCssPreview reports its own errors.
void TdlgStationery::Preview()
{
    const auto hourglass = ShowHourglass();
    const StationeryEntry* entry = CurrentEntry();
    const QString file = entry && entry->IsFile() ? entry->Text : QString();
    if (IsCssFile(file))
        ShowCssPreview(file);
    else if (IsHtmlFileName(file) && FileExistsQuiet(file))
        ShowHtmlPreview(file);
    else
        webPreview->LoadHtml({});
}

void TdlgStationery::ShowHtmlPreview(const QString& htmlFile)
{
    QFile file(htmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        webPreview->LoadHtml({});
        return;
    }
    // The file's bytes in the character set that it names, as the engine would read them.
    const QByteArray bytes = file.readAll();
    // Qt looks for a byte order mark or a charset in the HTML head. The decoder is invalid when
    // the file names a set that Qt cannot decode, and the bytes are then read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    const QString html = decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
    // The base folder ends in a slash so that relative names resolve beside the file: "leaf.gif"
    // in "/s/a.html" becomes "/s/leaf.gif".
    webPreview->LoadHtml(WithSampleMessage(html), QFileInfo(htmlFile).absolutePath() + '/');
}

bool TdlgStationery::ShowCssPreview(const QString& cssFile)
{
    // A failure while building or loading the preview ends here: the old preview is cleared first,
    // then the user is told.
    try {
        webPreview->LoadHtml(MakeCssPreviewDocument(cssFile, CssPreviewTemplateFile()),
                             QFileInfo(cssFile).absolutePath() + '/');
        return true;
    } catch (const std::exception& error) {
        webPreview->LoadHtml({});
        ShowError("An error was encountered loading your CSS Preview: " + ErrorText(error));
        return false;
    }
}

// The way of activation matters only for an entry that is not a place: OK accepts it, while a key
// or double click leaves the dialog open. A place is opened in either case. The entry pointer must
// not be used after ShowStationeryFolder, which replaces m_entries.
void TdlgStationery::Activate(Activation how)
{
    const StationeryEntry* entry = CurrentEntry();
    if (!entry) {
        ShowInformation("You have not made a selection.");
        return;
    }
    if (!entry->IsPlace()) {
        if (how == Activation::OkButton)
            accept();
        return;
    }
    if (entry->Kind == StationeryEntryKind::ParentFolder)
        ShowStationeryFolder(ParentStationeryPlace(m_place, m_folders));
    else
        ShowStationeryFolder(entry->Text);
}

// Return, Enter and Space in the list act like a double click. Returning true stops the key here;
// otherwise Return would go on to the dialog and press its default button.
bool TdlgStationery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstStationery && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Activate(Activation::ListKeyOrClick);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgStationery::AddFiles()
{
    const QStringList files =
        PromptForOpenFiles({.Title = "Specify an HTML Stationery File", .Filter = "HTML Files|*.htm;*.html"});
    QString last;
    for (const QString& file : files) {
        // The filter is only an offer, so each name is checked again. Other files are skipped, and
        // the last one accepted is the one to select.
        if (IsHtmlFileName(file)) {
            m_userList.Add(file);
            last = file;
        }
    }
    if (last.isEmpty())
        return;
    // This first selects the default stationery or the first row, so the added file has to be
    // selected afterwards.
    ShowStationeryFolder(kMyStationeryPlace);
    Select(last);
}

void TdlgStationery::RemoveFile()
{
    // A copy of the path, which stays valid while the list is rebuilt. It is empty for a row that
    // is not a file, and nothing is removed then.
    const QString file = SelectedFile();
    if (file.isEmpty())
        return;
    m_userList.Remove(file);
    ShowStationeryFolder(m_place);
}

// Joins the site and the folder with exactly one slash, whether or not the configured site ends in
// one.
QString StationeryDownloadPage()
{
    const QString site = BuildSettings::WebsiteUrl();
    return site.isEmpty() ? QString() : site + (site.endsWith('/') ? "" : "/") + "stationery/";
}

// On Cancel neither fileName nor the default changes. The default is written only when the box was
// offered and ticked.
bool PromptToSelectStationery(QWidget* owner, bool offerDefault, QString& fileName)
{
    TdlgStationery dialog(owner ? owner : DialogOwner());
    dialog.chkDefault->setVisible(offerDefault);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileName = dialog.SelectedFile();
    if (offerDefault && dialog.chkDefault->isChecked())
        Instance<TMessageEditorSettings>().StationeryFile = fileName;
    return true;
}
