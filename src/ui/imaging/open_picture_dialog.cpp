/*
 * Runs showings of the open-picture dialog around a component that outlives them. Execute builds a
 * window, fills its type list, connects its signals and hands it to the chooser; the window calls
 * back through DoShow, CanClose and DoClose. While it is up, handle_ points to it, and GetFileName
 * and GetFilterIndex answer from the running showing instead of the stored values. TakeAnswer
 * stores the result after acceptance, and guard objects in Execute and TaskModalDialog undo the
 * set-up also when an exception ends the showing.
 */
#include "ui/imaging/open_picture_dialog.h"

#include "imaging/dialog_placement.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "ui/controls/file_chooser.h"
#include "ui/imaging/open_picture_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>

/// The window of one showing: Qt's file dialog, which tells the component when it is set up, when the user presses
/// Open (after its own checks) and when it goes.
class TPVOpenFileWindow : public QFileDialog {
public:
    TPVOpenFileWindow(QWidget* owner, const QString& title, TOpenPictavoDialog& dialog)
        : QFileDialog(owner, title, FileChooser::EmptyFolder()), dialog_(dialog), library_(CurrentLibraryContext())
    {
        setObjectName(QStringLiteral("OpenPictureDialog"));
        // The code below finds the dialog's parts by name (fileNameEdit, sidebar, listView,
        // fileTypeCombo); a native dialog would have no such child widgets.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

    void accept() override
    {
        // Must come before the base call, which reads the name line for its own checks.
        AddDefaultExtension();
        QFileDialog::accept();
    }

    void done(int result) override
    {
        // A refusal returns before DoClose, so the window stays open with its preview in place.
        // Cancelling skips the question.
        if (result == QDialog::Accepted && !dialog_.CanClose(selectedFiles()))
            return;
        // Keeps OnClose to one call per window should done run again. DoClose comes before the
        // base call, so Handle is still set for the handler.
        if (!closed_) {
            closed_ = true;
            dialog_.DoClose();
        }
        QFileDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        // The set-up belongs to the first show: attaching the pane again would widen the window a
        // second time.
        if (shown_)
            return;
        shown_ = true;
        dialog_.DoShow();
        // Placed after DoShow, because the pane may have enlarged the window by then.
        PlaceDialogOnMonitor(windowHandle(), library_.Settings().OnPlaceDialog);
    }

private:
    /// A single name typed without a point that names no file gets the default extension when the file with it
    /// exists, as the type list promises.
    void AddDefaultExtension()
    {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString extension = dialog_.CurrentDefaultExt();
        if (!edit || extension.size() < 2 || extension.contains(u'*') || extension.contains(u'?'))
            return;
        const QString typed = edit->text().trimmed();
        // A quotation mark means a list of several names, which is left alone. The point is looked
        // for in the last part only, so "a.b/beach" still counts as a name without one.
        if (typed.isEmpty() || typed.contains(u'"') || QFileInfo(typed).fileName().contains(u'.'))
            return;
        const QDir folder = directory();
        if (QFileInfo::exists(folder.absoluteFilePath(typed)))
            return;
        // With ".jpg" as the extension, "beach" becomes "beach.jpg" if that file is in the folder
        // shown; otherwise the text stays as typed for the base class to judge.
        if (QFileInfo(folder.absoluteFilePath(typed + extension)).isFile())
            edit->setText(typed + extension);
    }

    TOpenPictavoDialog& dialog_;
    /// The library context the window was made in, whose settings may place it.
    TPVLibraryContext& library_;
    bool shown_ = false;
    bool closed_ = false;
};

// ---- TPVCommonDialog ----

TPVCommonDialog::~TPVCommonDialog() = default;

bool TPVCommonDialog::TaskModalDialog(FileChooser& chooser)
{
    // A guarded pointer, since the window that was active may be destroyed while the dialog is
    // open.
    const QPointer<QWidget> active = QApplication::activeWindow();
    struct Shown {
        TPVCommonDialog& Dialog;
        const QPointer<QWidget>& Active;
        ~Shown()
        {
            Dialog.handle_ = nullptr;
            if (Active)
                Active->activateWindow();
        }
    } shown{*this, active};
    handle_ = &chooser.Dialog();
    return chooser.Run();
}

void TPVCommonDialog::ApplyWindowSettings()
{
    // Null outside TaskModalDialog, so a call made while Execute is still setting up the window
    // changes nothing.
    QFileDialog* window = handle_;
    if (!window)
        return;
    if (auto* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar")))
        sidebar->setVisible(ShowPlacesBar);
    if (FileView == pvdvDefault)
        return;
    if (FileView == pvdvDetails) {
        window->setViewMode(QFileDialog::Detail);
        return;
    }
    window->setViewMode(QFileDialog::List);
    auto* list = window->findChild<QListView*>(QStringLiteral("listView"));
    if (!list)
        return;
    // Sizes above 16 mean icon mode; pvdvSmallIcons and pvdvList keep 16 and so get the plain
    // list.
    int size = 16;
    switch (FileView) {
    case pvdvMediumIcons: size = 32; break;
    case pvdvLargeIcons:
    case pvdvTiles: size = 48; break;
    case pvdvExtraLargeIcons: size = 96; break;
    default: break;
    }
    const bool icons = size > 16;
    list->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    list->setIconSize(QSize(size, size));
    list->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    // An icon cell leaves room for two lines of text: at size 48 it is 48 * 2 + 24 = 120 wide and
    // 56 plus two text heights high. The invalid size in the other branch switches the grid off
    // again.
    if (icons)
        list->setGridSize(QSize(size * 2 + 24, size + list->fontMetrics().height() * 2 + 8));
    else
        list->setGridSize(QSize());
}

void TPVCommonDialog::DoShow()
{
    ApplyWindowSettings();
    if (OnShow)
        OnShow(*this);
}

void TPVCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(*this);
}

// ---- TOpenPictavoDialog ----

TOpenPictavoDialog::TOpenPictavoDialog(QWidget* owner)
    : owner_(owner), preview_(std::make_unique<TPVOpenPicturePreview>(*this))
{
    Filter = BuildFilter(-1);
}

TOpenPictavoDialog::~TOpenPictavoDialog() = default;

QString TOpenPictavoDialog::BuildFilter(int fileType) const
{
    // The :: reaches the free function; without it the name would find this member, which takes
    // other arguments.
    return ::BuildFilter(fileType, ShowFormats, ExtraFilter);
}

QString TOpenPictavoDialog::GetFileName() const
{
    // An empty string when nothing is selected, as value(0) does not fail on an empty list.
    if (Handle())
        return Handle()->selectedFiles().value(0);
    return fileName_;
}

void TOpenPictavoDialog::SetInitialDir(const QString& value)
{
    initialDir_ = NormalizeInitialDir(value);
}

int TOpenPictavoDialog::GetFilterIndex() const
{
    return Handle() ? typeIndex_ : FilterIndex;
}

int TOpenPictavoDialog::FilterIndexOfExtension(const QString& extension) const
{
    return ::FilterIndexOfExtension(Filter, extension);
}

int TOpenPictavoDialog::FilterIndexOfFileType(int fileType) const
{
    return ::FilterIndexOfFileType(Filter, fileType);
}

void TOpenPictavoDialog::SetAlwaysAnimate(bool value)
{
    alwaysAnimate_ = value;
    // Works one way: setting false later leaves ShowAllFrames on.
    if (value)
        ShowAllFrames = true;
}

TPVDBorderStyle TOpenPictavoDialog::PreviewBorderStyle() const
{
    return preview_->PreviewBorderStyle();
}

void TOpenPictavoDialog::SetPreviewBorderStyle(TPVDBorderStyle value)
{
    preview_->SetPreviewBorderStyle(value);
}

TPVPreviewSize TOpenPictavoDialog::PreviewSize() const
{
    return preview_->PreviewSize();
}

void TOpenPictavoDialog::SetPreviewSize(TPVPreviewSize value)
{
    preview_->SetPreviewSize(value);
}

TResampleFilter TOpenPictavoDialog::ZoomFilter() const
{
    return preview_->ZoomFilter();
}

void TOpenPictavoDialog::SetZoomFilter(TResampleFilter value)
{
    preview_->SetZoomFilter(value);
}

QString TOpenPictavoDialog::StartFolder() const
{
    // A folder that was set wins over the one in the file name. Without it, "/pics/a.png" gives
    // "/pics", and the relative "a.png" gives an empty string.
    if (!initialDir_.isEmpty())
        return initialDir_;
    const QFileInfo named(fileName_);
    return named.isAbsolute() ? named.absolutePath() : QString();
}

bool TOpenPictavoDialog::Execute()
{
    if (OnCreateCustomControls)
        OnCreateCustomControls(*this);
    // Whatever happens in the window, the custom controls' owner hears of its end.
    struct EndOfExecute {
        TOpenPictavoDialog& Dialog;
        ~EndOfExecute()
        {
            Dialog.preview_->Detach();
            if (Dialog.OnDestroyCustomControls)
                Dialog.OnDestroyCustomControls(Dialog);
        }
    } end{*this};
    preview_->UpdateCaptions();
    // Replaces a Filter that the caller assigned; to keep their own, callers turn AutoSetFilter
    // off first.
    if (AutoSetFilter)
        Filter = BuildFilter(AutoSetFilterFileType);
    preview_->Prepare();
    Files.clear();

    auto window = MakeWindow();
    TPVOpenFileWindow& shown = *window;
    SetUpTypeList(shown);
    QObject::connect(&shown, &QFileDialog::currentChanged, &shown,
                     [this](const QString& path) { preview_->DoSelectionChange(path); });
    // Because the settings are applied again in each folder entered, a view the user switched to
    // is replaced there unless FileView is pvdvDefault.
    QObject::connect(&shown, &QFileDialog::directoryEntered, &shown, [this] {
        ApplyWindowSettings();
        if (OnFolderChange)
            OnFolderChange(*this);
    });
    FileChooser chooser(std::move(window), StartFolder());
    // The panels leave the window before it goes, also when the showing ends by an exception.
    struct Detached {
        // Declared after chooser and therefore destroyed before it, while the window still exists;
        // keep the two in this order.
        TPVOpenPicturePreview& Preview;
        ~Detached() { Preview.Detach(); }
    } detached{*preview_};
    // A relative name is cut to its last part: "sub/a.png" selects "a.png" in the starting folder.
    if (!fileName_.isEmpty())
        shown.selectFile(QFileInfo(fileName_).isAbsolute() ? fileName_ : QFileInfo(fileName_).fileName());
    const bool accepted = TaskModalDialog(chooser);
    // The handle is null again by now, so TakeAnswer gets the window as an argument.
    if (accepted)
        TakeAnswer(shown);
    return accepted;
}

std::unique_ptr<TPVOpenFileWindow> TOpenPictavoDialog::MakeWindow()
{
    auto window = std::make_unique<TPVOpenFileWindow>(owner_, Title, *this);
    // Tested first because ExistingFiles already demands existing names, which covers the two
    // must-exist options as well.
    if (Options & ofAllowMultiSelect)
        window->setFileMode(QFileDialog::ExistingFiles);
    else if (Options & (ofFileMustExist | ofPathMustExist))
        window->setFileMode(QFileDialog::ExistingFile);
    else
        window->setFileMode(QFileDialog::AnyFile);
    if (Options & ofNoDereferenceLinks)
        window->setOption(QFileDialog::DontResolveSymlinks);
    if (Options & ofForceShowHidden)
        window->setFilter(window->filter() | QDir::Hidden);
    return window;
}

void TOpenPictavoDialog::SetUpTypeList(TPVOpenFileWindow& window)
{
    // The type list shows the entries' descriptions; the list of files is filtered by the entries' masks in any
    // letter case, set on the model after the dialog has set its own.
    const std::vector<TPVFilterEntry> entries = SplitFilter(Filter);
    QStringList descriptions;
    for (const TPVFilterEntry& entry : entries)
        descriptions << entry.Description;
    window.setNameFilters(descriptions);
    auto* model = window.findChild<QFileSystemModel*>();
    // Holds its own copy of the entries, since the connection below uses it after this method has
    // returned. Indexes count from 1, as in FilterIndex; one outside the list leaves the masks
    // alone.
    const auto applyMasks = [entries, model](int index) {
        if (model && index >= 1 && index <= static_cast<int>(entries.size()))
            model->setNameFilters(CaseBlindNamePatterns(entries[index - 1].Masks));
    };
    // Capped at the number of entries: a start of 9 among 5 becomes 5. An empty filter caps it at
    // 1, which applyMasks then ignores.
    const int start =
        std::min(StartingFilterIndex(Filter, fileName_, FilterDefault), std::max(1, static_cast<int>(entries.size())));
    typeIndex_ = start;
    currentDefaultExt_ = DefaultExt;
    // The order of choice is DefaultExt, then the suffix of the file name for the old style, then
    // the extension of the starting type.
    if (currentDefaultExt_.isEmpty() && (Options & ofOldStyleDialog) && !QFileInfo(fileName_).suffix().isEmpty())
        currentDefaultExt_ = u'.' + QFileInfo(fileName_).suffix();
    if (currentDefaultExt_.isEmpty())
        currentDefaultExt_ = FilterDefaultExtension(Filter, start);
    if (auto* types = window.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        // Set before the signal is connected, so that the starting entry is not reported through
        // OnTypeChange.
        types->setCurrentIndex(start - 1);
        QObject::connect(types, &QComboBox::currentIndexChanged, &window, [this, applyMasks, shown = &window](int row) {
            // After the dialog's own handling of the change, which sets its patterns from the description.
            QTimer::singleShot(0, shown, [this, applyMasks, row] {
                // Rows of the box count from 0, filter indexes from 1. The window is the timer's
                // context, so a call still waiting is dropped when it goes.
                applyMasks(row + 1);
                TypeChanged(row + 1);
            });
        });
    }
    applyMasks(start);
}

void TOpenPictavoDialog::TakeAnswer(QFileDialog& window)
{
    Files = JoinChosenNames(window.directory().absolutePath(), window.selectedFiles());
    fileName_ = Files.value(0);
    const QString extension = QFileInfo(fileName_).suffix();
    // With ".jpg" wanted, "a.JPG" clears the option and "a.png" sets it. An empty wanted extension
    // or one with "*" also clears it.
    const QString wanted = currentDefaultExt_.startsWith(u'.') ? currentDefaultExt_.mid(1) : currentDefaultExt_;
    const bool different =
        !wanted.isEmpty() && !wanted.contains(u'*') && extension.compare(wanted, Qt::CaseInsensitive) != 0;
    Options = different ? Options | ofExtensionDifferent : Options & ~TOpenOptions{ofExtensionDifferent};
    FilterIndex = typeIndex_;
}

bool TOpenPictavoDialog::CanClose(const QStringList& chosen)
{
    // The names are in Files just for the handler's use; they are cleared below whatever it
    // answers, and TakeAnswer fills the list again after acceptance.
    Files = JoinChosenNames(Handle() ? Handle()->directory().absolutePath() : QString(), chosen);
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(*this, canClose);
    Files.clear();
    return canClose;
}

void TOpenPictavoDialog::TypeChanged(int index)
{
    // Updated even when the index is unchanged, so the type's extension replaces a DefaultExt from
    // the start; OnTypeChange needs a real change.
    currentDefaultExt_ = FilterDefaultExtension(Filter, index);
    if (index == typeIndex_)
        return;
    typeIndex_ = index;
    if (OnTypeChange)
        OnTypeChange(*this);
}

void TOpenPictavoDialog::DoShow()
{
    // The pane goes in before the base call, so an OnShow handler finds it in place; DoClose keeps
    // the reverse order for OnClose.
    if (ShowPreview && Handle())
        preview_->Attach(*Handle());
    TPVCommonDialog::DoShow();
}

void TOpenPictavoDialog::DoClose()
{
    TPVCommonDialog::DoClose();
    preview_->Detach();
    QToolTip::hideText();
}
