/*
 * Runs a modal dialog that shows a source picture beside a preview of it and lets tabbed pages
 * apply effects to either. The preview is a copy of the visible part of the source; its unchanged
 * state is kept as an undo state, so that each new setting starts from the same pixels. Changes in
 * a page come in through RequestPreview, at once or after a delay, while a change of tab or of the
 * source view makes the copy anew. The source itself changes when the user presses OK or the copy
 * button, or when ApplyToSource is called. The activated_ flag holds back reactions until the
 * first showing has set everything up, and handlersActive_ is off while a page's controls are
 * being filled.
 */
#include "ui/imaging/preview_dialog.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/language_words.h"
#include "imaging/library_context.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "platform/program_state.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// The deferred preview waits this long after the last change.
constexpr int kPreviewDelayMs = 250;
/// How often a resize by a held button looks whether the button was let go.
constexpr int kReleasePollMs = 50;
/// The form's size at 96 dots per inch.
constexpr int kFormWidth = 548;
constexpr int kFormHeight = 454;

/// One row of the page table: its undo caption and its bit in the offered set.
struct PageInfo {
    // Joined into undoCaption_ as it stands; it does not pass through the language table.
    const char* UndoCaption;
    std::uint32_t Bit;
};

/// By page number.
constexpr std::array<PageInfo, TfPreviews::kPageCount> kPages = {{
    {"Contrast/Brightness", ppeContrast},
    {"HSL adjust", ppeHSL},
    {"RGB adjust", ppeRGB},
    {"Convolution Filter", ppeUserFilter},
    {"HSV adjust", ppeHSV},
    {"Histogram adjust", ppeEqualization},
    {"Bump Map", ppeBumpMap},
    {"Lens effect", ppeLens},
    {"Wave effect", ppeWave},
    {"Morph", ppeMorphFilters},
    {"Rotate", ppeRotate},
    {"FFT", ppeFFT},
    {"Gamma Correction", ppeGammaCorrection},
    {"Sharpen", ppeSharpen},
    {"Resize", ppeResize},
    {"Add Soft Shadow", ppeSoftShadow},
}};

/// The tabs' order, by page number: the order of the offered set's bits.
constexpr std::array<int, TfPreviews::kPageCount> kTabOrder = {0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

/// Whether the source view zooms on the page; on the others (effects placed on the picture, and geometry) it is
/// fitted, so that a point chosen in the preview maps straight to the picture.
bool SourceZoomsOn(int number)
{
    // Page 9 zooms although its neighbours 8 and 10 do not, so the test cannot be reduced to one
    // range.
    return (number >= 0 && number <= 5) || number == 9 || number == 12 || number == 13;
}

/// The page makers by page number; a page not built yet has none and is never offered.
using PageMaker = std::unique_ptr<TPreviewPage> (*)(TfPreviews&);
// The position is the page number, so the entries must follow the order of kPages. Swapping two
// here would give each page the other's undo caption and offered bit.
constexpr std::array<PageMaker, TfPreviews::kPageCount> kPageMakers = {
    MakeContrastPage,
    MakeHslPage,
    MakeRgbPage,
    MakeUserFilterPage,
    MakeHsvPage,
    MakeEqualizationPage,
    MakeBumpMapPage,
    MakeLensPage,
    // Pages 8 to 15
    MakeWavePage,
    MakeMorphPage,
    MakeRotatePage,
    MakeFftPage,
    MakeGammaPage,
    MakeSharpenPage,
    MakeResizePage,
    MakeSoftShadowPage,
};

/// The maker of TfPreviews windows.
class PreviewDialogWindows : public TPVPreviewDialogs {
public:
    std::unique_ptr<TPVPreviewDialog> MakePreviewDialog(const TPVPreviewDialogSetup& setup) override
    {
        // With no active window the parent is null, and a centred dialog then goes to the primary
        // screen.
        return std::make_unique<TfPreviews>(setup, QApplication::activeWindow());
    }
};

}  // namespace

// The order of the build steps matters: the pages are made with a reference to this dialog and go
// into the tab control that BuildForm creates, and Localize writes the titles of tabs that must
// already exist. The controls are loaded only later, in Activate.
TfPreviews::TfPreviews(const TPVPreviewDialogSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup), library_(CurrentLibraryContext())
{
    setObjectName("fPreviews");
    setFont(setup_.Font);
    BuildForm();
    BuildPages();
    Localize();
    // At 120 dots per inch the scale is 1.25, which gives a minimum of 685 by 567, the fraction
    // being cut off.
    const double scale = logicalDpiX() / 96.0;
    setMinimumSize(static_cast<int>(kFormWidth * scale), static_cast<int>(kFormHeight * scale));
    // A wanted size below the minimum is raised in each direction separately. This comes before
    // setFixedSize, which freezes whatever size results here.
    resize(setup_.Size.expandedTo(minimumSize()));
    if (!setup_.Sizeable) {
        setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
        setFixedSize(size());
    } else {
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        setSizeGripEnabled(true);
    }
    if (setup_.Centred) {
        if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        move(setup_.Position);
    }
}

TfPreviews::~TfPreviews()
{
    // The pages' widgets go first, so that no control of theirs reports to a page that is gone.
    delete pageControl_;
}

// Creates the widgets, lays them out and connects them. It runs before any page exists, so the
// handlers connected here must cope with signals that arrive during the rest of the construction.
void TfPreviews::BuildForm()
{
    pictavo1_ = new TPictavoView(this);
    pictavo1_->setObjectName("Pictavo1");
    pictavo2_ = new TPictavoView(this);
    pictavo2_->setObjectName("Pictavo2");
    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    label1_->setBuddy(pictavo1_);
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    label2_->setBuddy(pictavo2_);
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName("PageControl1");
    pageControl_->tabBar()->setMouseTracking(true);
    // The pages keep the height they need; the views take the rest.
    pageControl_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    okButton_ = new QPushButton(this);
    okButton_->setObjectName("OkButton");
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName("CancelButton");
    resultToSourceButton_ = new QToolButton(this);
    resultToSourceButton_->setObjectName("ResultToSourceButton");
    resultToSourceButton_->setIcon(QIcon::fromTheme("go-previous", style()->standardIcon(QStyle::SP_ArrowLeft)));
    previewButton_ = new QPushButton(this);
    previewButton_->setObjectName("PreviewButton");
    resetButton_ = new QPushButton(this);
    resetButton_->setObjectName("ResetButton");
    chkLockPreview_ = new QCheckBox(this);
    chkLockPreview_->setObjectName("chkLockPreview");
    tmrUpdatePreview_ = new QTimer(this);
    tmrUpdatePreview_->setObjectName("tmrUpdatePreview");
    tmrUpdatePreview_->setInterval(kPreviewDelayMs);
    fitTimer_ = new QTimer(this);
    fitTimer_->setInterval(kReleasePollMs);
    // The timer repeats until FitWhenReleased stops it; resizeEvent starts it.
    connect(fitTimer_, &QTimer::timeout, this, [this] { FitWhenReleased(); });

    // Views and their labels over two equal columns that take all the extra space, the copy button between them,
    // the buttons on the right: OK and Cancel at the top, Preview and Reset level with the views' bottom.
    auto* views = new QGridLayout;
    views->addWidget(label1_, 0, 0);
    views->addWidget(label2_, 0, 2);
    views->addWidget(pictavo1_, 1, 0);
    views->addWidget(resultToSourceButton_, 1, 1, Qt::AlignCenter);
    views->addWidget(pictavo2_, 1, 2);
    views->setColumnStretch(0, 1);
    views->setColumnStretch(2, 1);
    views->setRowStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    buttons->addWidget(previewButton_);
    buttons->addWidget(resetButton_);
    views->addLayout(buttons, 0, 3, 2, 1);
    auto* form = new QVBoxLayout(this);
    form->addLayout(views, 1);
    form->addWidget(pageControl_, 0);
    form->addWidget(chkLockPreview_);

    // The views' own settings, as the form makes them.
    pictavo1_->SetLegacyBitmap(false);
    pictavo1_->SetMouseInteract(miZoom | miScroll);
    auto* callersView = dynamic_cast<TPictavoView*>(setup_.AttachedView);
    for (TPictavoView* view : {pictavo1_, pictavo2_}) {
        view->SetZoomFilter(library_.Settings().PreviewResampleFilter);
        view->SetBackground(setup_.Background);
        if (callersView)
            view->SetEnableAlphaChannel(callersView->EnableAlphaChannel());
    }
    TPictavoProc& previewProc = pictavo2_->GetProc();
    // The preview's undo state is managed by hand: RefreshPreview saves the untouched copy and
    // RequestPreview goes back to it. An automatic save by an effect would get in between.
    previewProc.AutoUndo = false;
    previewProc.UndoLocation = pvMemory;

    connect(okButton_, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(resultToSourceButton_, &QToolButton::clicked, this, [this] { ResultToSourceClicked(); });
    connect(previewButton_, &QPushButton::clicked, this, [this] { RequestPreview(true); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { ResetClicked(); });
    connect(chkLockPreview_, &QCheckBox::clicked, this, [this] { LockPreviewClicked(); });
    connect(tmrUpdatePreview_, &QTimer::timeout, this, [this] { PreviewTimerFired(); });
    connect(pageControl_, &QTabWidget::currentChanged, this, [this] {
        // Adding the first tab in BuildPages already changes the current index, long before the
        // pages are loaded, so the signal is ignored until Activate is done.
        if (activated_)
            PageChanged();
    });
    // Scrolling or zooming the source changes which part the preview has to show.
    pictavo1_->OnViewChange = [this](TPictavoView&, int) { SourceViewChanged(); };
    // The filter sits on the viewport because that child widget, not the view around it, receives
    // the mouse events.
    pictavo2_->viewport()->installEventFilter(this);

    setTabOrder(pageControl_, chkLockPreview_);
    setTabOrder(chkLockPreview_, okButton_);
    setTabOrder(okButton_, cancelButton_);
    setTabOrder(cancelButton_, previewButton_);
    setTabOrder(previewButton_, resetButton_);
    setTabOrder(resetButton_, resultToSourceButton_);
}

void TfPreviews::BuildPages()
{
    // Tab positions differ from page numbers: page 4 is added second and gets tab index 1, while
    // page 1 gets index 2. Each slot therefore remembers its own TabIndex, and PageNumberAt turns
    // it back.
    for (const int number : kTabOrder) {
        PageSlot& slot = pages_[number];
        if (!kPageMakers[number])
            continue;
        slot.Page = kPageMakers[number](*this);
        slot.TabIndex = pageControl_->addTab(&slot.Page->Widget(), QString());
    }
}

// Sets the texts of the form and the pages. The tabs were added with empty titles, and each page's
// Localize returns the title for its tab.
void TfPreviews::Localize()
{
    // The form's font takes the face of the library's language, where it names one.
    std::uint8_t language = library_.Settings().Language;
    // The system's locale decides only when the setting asks for it. A language number outside the
    // table is caught below and leaves the font as it is.
    if (language == kLanguageFromLocale)
        language = LanguageFromLocale(QLocale::system());
    if (language < kLanguageCount && !LanguageCharInfo[language].FontName.isEmpty()) {
        QFont face = font();
        face.setFamily(QString::fromLatin1(LanguageCharInfo[language].FontName));
        setFont(face);
    }
    setWindowTitle(GetLanguageWord(0));
    previewButton_->setText(GetLanguageWord(0));
    label1_->setText(WordWithColon(1));
    label2_->setText(WordWithColon(2));
    okButton_->setText(GetLanguageWord(3));
    cancelButton_->setText(GetLanguageWord(4));
    chkLockPreview_->setText(GetLanguageWord(5));
    chkLockPreview_->setToolTip(GetLanguageWord(128));
    resultToSourceButton_->setToolTip(GetLanguageWord(6));
    resultToSourceButton_->setAccessibleName(GetLanguageWord(6));
    resetButton_->setText(GetLanguageWord(86));
    for (PageSlot& slot : pages_)
        if (slot.Page)
            pageControl_->setTabText(slot.TabIndex, slot.Page->Localize());
}

TPVBitmap& TfPreviews::SourcePicture()
{
    return *pictavo1_->GetPVBitmap();
}

// To be called after the bitmap from SourcePicture was changed directly, so that the source view
// redraws and reports a changed image.
void TfPreviews::SourcePictureChanged()
{
    pictavo1_->Update();
    pictavo1_->ImageChange();
}

bool TfPreviews::Execute()
{
    return exec() == QDialog::Accepted;
}

bool TfPreviews::LockPreview()
{
    return chkLockPreview_->isChecked();
}

void TfPreviews::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Together with activated_ this makes the set-up run once, at the first showing.
    if (!activated_ && !event->spontaneous())
        Activate();
}

// Prepares the dialog for its first showing. activated_ stays false until the end, so the tab
// changes and view changes caused on the way start no previews; the closing PageChanged then loads
// the page finally chosen and makes the preview.
void TfPreviews::Activate()
{
    setup_.History.clear();
    handlersActive_ = true;
    // Marks every page as not loaded and fills the current one. If ShowOfferedPages then selects
    // another tab, PageChanged loads that page.
    InitPage(true);
    if (!library_.Settings().UseButtonGlyphs) {
        okButton_->setIcon({});
        cancelButton_->setIcon({});
    } else {
        okButton_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        cancelButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    }
    chkLockPreview_->setChecked(setup_.LockPreview);
    previewButton_->setVisible(!setup_.LockPreview);
    previewButton_->setEnabled(!setup_.LockPreview);
    resetButton_->setVisible(setup_.ShowResetButton);
    ShowOfferedPages();
    for (TPictavoView* view : {pictavo1_, pictavo2_}) {
        view->SetChessboardStyle(12, bsSolid);
        view->SetBackground(library_.Settings().DefaultBackground);
        view->SetBackgroundStyle(ViewBackgroundStyle(library_.Settings().DefaultBackgroundStyle));
    }
    // Fitted while activated_ is still false, so a view change reported from here is ignored by
    // SourceViewChanged.
    pictavo1_->Fit();
    activated_ = true;
    PageChanged();
}

// Counts by the offered set and not by the tabs' state. Pages without a maker do not count, but
// ppeAllPages answers true without counting.
bool TfPreviews::MoreThanOnePageVisible() const
{
    if (setup_.Effects & ppeAllPages)
        return true;
    int visible = 0;
    for (int number = 0; number < kPageCount; ++number)
        if (pages_[number].Page && (setup_.Effects & kPages[number].Bit))
            ++visible;
    return visible > 1;
}

// Shows the tabs in the offered set and selects the first of them in tab order, not in page order:
// with pages 1 and 4 offered, page 4 is selected. With nothing offered, first stays -1 and neither
// the selection nor the caption is touched.
void TfPreviews::ShowOfferedPages()
{
    const bool all = setup_.Effects & ppeAllPages;
    int first = -1;
    for (const int number : kTabOrder) {
        const PageSlot& slot = pages_[number];
        if (!slot.Page)
            continue;
        const bool offered = all || (setup_.Effects & kPages[number].Bit);
        pageControl_->setTabVisible(slot.TabIndex, offered);
        if (offered && first < 0)
            first = slot.TabIndex;
    }
    // Selecting the tab must not report a page change; Activate calls PageChanged itself once the
    // views are ready.
    const QSignalBlocker quiet(pageControl_);
    if (first >= 0)
        pageControl_->setCurrentIndex(first);
    // A single page needs no tabs; the window takes its caption.
    if (!MoreThanOnePageVisible()) {
        pageControl_->tabBar()->hide();
        pageControl_->setDocumentMode(true);
        if (first >= 0)
            setWindowTitle(pageControl_->tabText(first));
    }
}

// Gives -1 for an index that belongs to no page, including the -1 that the tab control reports
// when it has no current tab. Callers have to expect that value.
int TfPreviews::PageNumberAt(int tabIndex) const
{
    for (int number = 0; number < kPageCount; ++number)
        if (pages_[number].Page && pages_[number].TabIndex == tabIndex)
            return number;
    return -1;
}

int TfPreviews::ActivePageNumber() const
{
    return PageNumberAt(pageControl_->currentIndex());
}

// Gives null for a number out of range, so the result of ActivePageNumber can be passed in
// unchecked and only the pointer tested.
TPreviewPage* TfPreviews::Page(int number) const
{
    return number >= 0 && number < kPageCount ? pages_[number].Page.get() : nullptr;
}

QString TfPreviews::PageUndoCaption(int number)
{
    return number >= 0 && number < kPageCount ? QString(kPages[number].UndoCaption) : QString();
}

std::uint32_t TfPreviews::PageEffectBit(int number)
{
    return number >= 0 && number < kPageCount ? kPages[number].Bit : 0;
}

// The order matters: the page must have its values before its effect is applied, and the source
// view must be fitted or left zoomed before the preview copies the part it shows.
void TfPreviews::PageChanged()
{
    InitPage(false);
    UpdateMouseInteract();
    RefreshPreview();
}

// Loads the active page from the parameters unless that was done before, so returning to a tab
// keeps what the user set there. With resetAll the other pages are only marked and are loaded when
// they are next opened.
void TfPreviews::InitPage(bool resetAll)
{
    if (resetAll)
        for (PageSlot& slot : pages_)
            slot.Initialized = false;
    const int number = ActivePageNumber();
    if (number < 0)
        return;
    PageSlot& slot = pages_[number];
    // Filling the controls is not user input; while this is off, PreviewMouse ignores clicks.
    handlersActive_ = false;
    if (!slot.Initialized) {
        slot.Page->InitFromParams(setup_.Params);
        slot.Initialized = true;
    }
    handlersActive_ = true;
}

void TfPreviews::UpdateMouseInteract()
{
    // Only the zoom bit is switched, so the scrolling set in BuildForm survives a change of page.
    const TPVMouseInteract interact = pictavo1_->GetMouseInteract();
    if (SourceZoomsOn(ActivePageNumber())) {
        pictavo1_->SetMouseInteract(interact | miZoom);
    } else {
        pictavo1_->SetMouseInteract(interact & ~miZoom);
        pictavo1_->Fit();
    }
}

void TfPreviews::SourceViewChanged()
{
    if (activated_)
        RefreshPreview();
}

// Makes the preview's copy anew and applies the active page's effect to it. This is needed
// whenever the source or its visible part changes; for a mere change of settings RequestPreview
// reuses the copy.
void TfPreviews::RefreshPreview()
{
    TPVBitmap* source = pictavo1_->GetPVBitmap();
    TPVBitmap* preview = pictavo2_->GetPVBitmap();
    if (!source || !preview)
        return;
    // Holds back repainting, so the plain copy does not flash up before the effect is applied.
    pictavo2_->LockUpdate();
    // The part of the source that its view shows, at the view's zoom: nothing outside it is touched.
    const TPictavoView::RenderInfo shown = pictavo1_->GetRenderInfo();
    // An empty visible area still gives a bitmap of 1 by 1, never one without pixels.
    preview->Allocate(std::max(shown.DrawnWidth, 1), std::max(shown.DrawnHeight, 1), pv24RGB);
    source->CopyZoomedWithAlpha(*preview, 0, 0, preview->GetWidth(), preview->GetHeight(), shown.BitmapX, shown.BitmapY,
                                shown.BitmapWidth, shown.BitmapHeight, library_.Settings().PreviewResampleFilter, 255,
                                1.0);
    // The preview follows the source in having an alpha channel or not. Where it keeps one, the
    // opaque flag is worked out again because the pixels have just been replaced.
    if (!source->HasAlphaChannel())
        preview->RemoveAlphaChannel(false, 0);
    else if (TPVBitmap* alpha = preview->GetAlphaChannel())
        alpha->UpdateOpaqueFlag();
    pictavo2_->Update();
    TPictavoProc& previewProc = pictavo2_->GetProc();
    // Older states belong to an earlier copy. After these two calls the one saved state is the new
    // copy without any effect, and it must be saved before ApplyEffect changes the pixels.
    previewProc.ClearAllUndo();
    previewProc.SaveUndo(pvuImage);
    ApplyEffect(*pictavo2_, true);
    ++previewCount_;
    pictavo2_->UnlockUpdate();
    // Told last, when the new preview is complete and unlocked.
    if (TPreviewPage* page = Page(ActivePageNumber()))
        page->PreviewRefreshed();
}

TPictavoProc& TfPreviews::PreviewProc()
{
    return pictavo2_->GetProc();
}

// Entry for changes of settings. A delayed request restarts the timer, so changes at 0, 100 and
// 200 ms give one preview at about 450 ms. With Lock Preview unchecked a delayed request does
// nothing but cancel a pending one.
void TfPreviews::RequestPreview(bool immediate)
{
    tmrUpdatePreview_->stop();
    if (!immediate) {
        if (chkLockPreview_->isChecked())
            tmrUpdatePreview_->start();
        return;
    }
    TPictavoProc& previewProc = pictavo2_->GetProc();
    // Without a saved state there is no clean copy to return to, so a full refresh makes one.
    if (!previewProc.CanUndo()) {
        RefreshPreview();
        return;
    }
    pictavo2_->LockUpdate();
    // Returns to the plain copy, so effects do not pile up: a brightness of 10 followed by 20
    // shows 20 and not 30.
    previewProc.Undo();
    ApplyEffect(*pictavo2_, true);
    ++previewCount_;
    pictavo2_->UnlockUpdate();
}

void TfPreviews::PreviewTimerFired()
{
    // The timer is a repeating one; RequestPreview stops it first, so it fires once for each
    // start.
    RequestPreview(true);
}

// Shared by the preview and the final application; the flag tells the page which one it is. It
// also renews description_, which the callers that write the history read right afterwards.
// Without an active page or a bitmap the old description stays.
void TfPreviews::ApplyEffect(TPictavoView& view, bool preview)
{
    TPreviewPage* page = Page(ActivePageNumber());
    if (!page || !view.GetPVBitmap())
        return;
    page->Apply(view.GetProc(), preview);
    description_ = page->Description();
    view.Update();
}

ProgressRec TfPreviews::FinalProgress(bool preview) const
{
    // Previews get an empty record, so the component's progress event is raised only for work on
    // the source.
    if (preview)
        return {};
    return {.OnProgress = setup_.Component.OnProgress, .Sender = &setup_.Component};
}

void TfPreviews::FitPreview()
{
    pictavo2_->Fit();
}

TfPreviews::SourceGeometry TfPreviews::SourceViewGeometry() const
{
    const TPVViewGeometry& geometry = pictavo1_->Geometry();
    // The horizontal zoom stands for both directions here.
    return {.Zoom = geometry.ZoomX,
            .ViewX = geometry.ViewX,
            .ViewY = geometry.ViewY,
            .OffsetX = geometry.OffsetX,
            .OffsetY = geometry.OffsetY};
}

// Turns a point in the source view into a picture position: remove the offset, undo the percentage
// zoom, add the scroll position. At zoom 200 with OffsetX 10 and ViewX 30, client x 50 gives 0.5 *
// 40 + 30 = 50. The result is not limited to the picture, so the caller must check its range.
QPoint TfPreviews::SourcePointAt(QPoint clientPoint) const
{
    const SourceGeometry view = SourceViewGeometry();
    return {static_cast<int>(100.0 / view.Zoom * (clientPoint.x() - view.OffsetX)) + view.ViewX,
            static_cast<int>(100.0 / view.Zoom * (clientPoint.y() - view.OffsetY)) + view.ViewY};
}

// Returns false and leaves colour untouched when the point lies outside the preview's bitmap, as
// it can in the margin around a smaller picture.
bool TfPreviews::PreviewColourAt(QPoint clientPoint, TRGB& colour) const
{
    TPVBitmap* preview = pictavo2_->GetPVBitmap();
    if (!preview)
        return false;
    const int x = pictavo2_->ClientToBitmapX(clientPoint.x());
    const int y = pictavo2_->ClientToBitmapY(clientPoint.y());
    if (x < 0 || y < 0 || x >= preview->GetWidth() || y >= preview->GetHeight())
        return false;
    colour = preview->GetPixelAsRGB(x, y);
    return true;
}

// Applies the effect to the source without adding to the history or the undo caption, and leaves
// the page's controls as they are.
void TfPreviews::ApplyToSource()
{
    ApplyEffect(*pictavo1_, false);
    pictavo1_->Update();
    RefreshPreview();
}

void TfPreviews::ResultToSourceClicked()
{
    // The history takes the description of what went to the source: with Lock Preview off the last preview may be
    // older than the settings.
    ApplyEffect(*pictavo1_, false);
    if (!description_.isEmpty())
        setup_.History.append(description_);
    pictavo1_->Update();
    RefreshPreview();
    // SaveParams has not run, so the controls return to the values in setup_.Params and the effect
    // just applied is not carried over as a setting. The refresh that follows shows the new source
    // under those values.
    InitPage(true);
    RefreshPreview();
    // The comma separates this step from the next. Copying on page 0 and then pressing OK on page
    // 1 gives "Contrast/Brightness,HSL adjust".
    undoCaption_ += PageUndoCaption(ActivePageNumber()) + ",";
}

// Applies the active page's effect to the source, then stores the settings and the history entry
// before accept ends Execute. Effects set on other tabs are not applied, although their settings
// are saved.
void TfPreviews::OkClicked()
{
    ApplyEffect(*pictavo1_, false);
    pictavo1_->Update();
    undoCaption_ += PageUndoCaption(ActivePageNumber());
    SaveParams();
    if (!description_.isEmpty())
        setup_.History.append(description_);
    accept();
}

// With HardReset the parameters themselves go back first, and the controls are then filled from
// them. Otherwise the controls return to the values last stored in the parameters.
void TfPreviews::ResetClicked()
{
    if (setup_.HardReset)
        setup_.Params.Reset();
    const int number = ActivePageNumber();
    // InitPage(false) skips a loaded page, so the mark must be removed for the active page to be
    // filled again.
    if (!setup_.ResetAllPages && number >= 0)
        pages_[number].Initialized = false;
    InitPage(setup_.ResetAllPages);
    RequestPreview(true);
}

// Connected to clicked, which setChecked does not emit; that is why Activate sets the preview
// button's state itself.
void TfPreviews::LockPreviewClicked()
{
    RequestPreview(true);
    const bool locked = chkLockPreview_->isChecked();
    previewButton_->setEnabled(!locked);
    previewButton_->setVisible(!locked);
}

void TfPreviews::SaveParams()
{
    // Pages never opened were not filled from the parameters, so saving them would overwrite
    // stored values with whatever their controls happen to hold.
    for (PageSlot& slot : pages_)
        if (slot.Page && slot.Initialized)
            slot.Page->SaveToParams(setup_.Params);
}

void TfPreviews::PreviewMouse(QPoint clientPoint)
{
    if (!handlersActive_)
        return;
    if (TPreviewPage* page = Page(ActivePageNumber()))
        page->PreviewMouse(clientPoint);
}

bool TfPreviews::eventFilter(QObject* watched, QEvent* event)
{
    // A press or a release of the left button on the preview goes to the page, which may take a colour or a
    // position from it.
    if (watched == pictavo2_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            PreviewMouse(mouse->position().toPoint());
    }
    // The event is not consumed for the page's sake, so the view can still handle it as well.
    return QDialog::eventFilter(watched, event);
}

void TfPreviews::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resizes during construction and before the first showing need no fit, since Activate does
    // its own.
    if (!activated_)
        return;
    // The source is fitted again at once, or, while a button holds the frame, once the user lets go.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        pictavo1_->Fit();
    else
        fitTimer_->start();
}

// Polls the mouse buttons, because the release of a button on the window frame may not reach the
// dialog as an event. The timer is stopped before the fit, so one resize ends in one fit.
void TfPreviews::FitWhenReleased()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    fitTimer_->stop();
    pictavo1_->Fit();
}

void ProvidePreviewDialogs()
{
    // Registers the maker, through which dialogs are then created behind the TPVPreviewDialogs
    // interface.
    Provide<TPVPreviewDialogs, PreviewDialogWindows>();
}
