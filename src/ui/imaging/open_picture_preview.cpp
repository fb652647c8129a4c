/*
 * Builds the preview pane and information panel once and moves them into and out of each dialog
 * window. A selection passes from DoSelectionChange through PreviewFile, which turns exceptions
 * into a failed load, to TryPreviewFile, which fills either the single view or the frames view and
 * then applies the zoom. A first load may be reduced to the view's size; fullSize_ records this,
 * and ApplyZoom and ShowPreviewWindow then load the file again in full. previewFrameCount_ and
 * fileSize_ must be set before UpdateInfo, which builds its lines from them.
 */
#include "ui/imaging/open_picture_preview.h"

#include "foundation/hourglass.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/language_words.h"
#include "imaging/library_context.h"
#include "imaging/multi_picture_io.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/video_playback.h"
#include "platform/file_locks.h"
#include "ui/imaging/pictavo_mview.h"
#include "ui/imaging/pictavo_vect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordPreview = 0;
constexpr int kWordAnimate = 87;
constexpr int kWordFit = 145;

/// The picture panel's width, the views' size and the information lines' alignment for each preview size.
struct PreviewSizeRow {
    int PanelWidth;
    int ViewWidth;
    int ViewHeight;
    Qt::Alignment LineAlignment;
};
// Indexed by TPVPreviewSize, so the rows follow the order default, tall, large; SetPreviewSize
// refuses values beyond the last row.
constexpr PreviewSizeRow kPreviewSizes[] = {
    {233, 233, 217, Qt::AlignLeft},
    {233, 233, 283, Qt::AlignRight},
    {381, 381, 283, Qt::AlignRight},
};

/// Runs the handler on a double click in the watched widget.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            handler_();
            // Consumes the double click, so the watched widget does not act on it as well; other
            // events go on as usual.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

// Shared by the small view and the large preview window. Attach calls it for each showing, so
// settings changed since the last one take effect.
void SetUpPictureView(TPictavoView& view)
{
    const TPVPictavoGlobalSettings& settings = view.LibraryContext().Settings();
    view.SetBackground(settings.DefaultBackground);
    view.SetBackgroundStyle(ViewBackgroundStyle(settings.DefaultBackgroundStyle));
    view.SetEnableAlphaChannel(true);
    view.SetCenter(true);
}

/// How many pictures a file of the type holds, for the lines.
int FrameCountOf(const QString& fileName, const TPVIOParams& params)
{
    // Needs the file type, so params must have been read before. An AVI file's count comes with
    // its parameters, the listed types are counted from the file, and the rest hold one picture.
    switch (params.FileType) {
    case kFileTypeAVI: return params.AviFrameCount;
    case kFileTypeGIF:
    case kFileTypeTIFF:
    case kFileTypeICO:
    case kFileTypeMultiPagePCX:
    case kFileTypeDICOM:
    case kFileTypeHDPhoto: return GetFrameCount(fileName);
    default: return 1;
    }
}

}  // namespace

TPVOpenPicturePreview::TPVOpenPicturePreview(TOpenPictavoDialog& dialog)
    : dialog_(dialog), library_(CurrentLibraryContext())
{
    // Must come first, as the calls after it work on the widgets made here.
    MakeControls();
    SetZoomFilter(library_.Settings().DefaultResampleFilter);
    ApplySizes();
    UpdateCaptions();
}

TPVOpenPicturePreview::~TPVOpenPicturePreview()
{
    // Outside a window the panels have no owner but this.
    delete picturePanel_;
    delete infoPanel_;
}

void TPVOpenPicturePreview::MakeControls()
{
    // Made without a parent, like the information panel: both outlive the windows they are shown
    // in, and the destructor deletes them.
    picturePanel_ = new QFrame;
    picturePanel_->setObjectName(QStringLiteral("PicturePanel"));
    auto* pictureLayout = new QVBoxLayout(picturePanel_);
    pictureLayout->setContentsMargins(6, 6, 6, 6);

    auto* tools = new QHBoxLayout;
    zoomCombo_ = new QComboBox(picturePanel_);
    zoomCombo_->setObjectName(QStringLiteral("ZoomCombo"));
    zoomCombo_->setToolTip(QStringLiteral("Zoom"));
    zoomCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QObject::connect(zoomCombo_, &QComboBox::currentIndexChanged, picturePanel_, [this] { ApplyZoom(); });
    previewButton_ = new QToolButton(picturePanel_);
    previewButton_->setObjectName(QStringLiteral("PreviewButton"));
    previewButton_->setAutoRaise(true);
    previewButton_->setIcon(QIcon::fromTheme(QStringLiteral("document-preview")));
    previewButton_->setEnabled(false);
    QObject::connect(previewButton_, &QToolButton::clicked, picturePanel_, [this] { ShowPreviewWindow(); });
    playButton_ = new QToolButton(picturePanel_);
    playButton_->setObjectName(QStringLiteral("PlayButton"));
    playButton_->setAutoRaise(true);
    playButton_->setCheckable(true);
    playButton_->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    playButton_->setEnabled(false);
    // clicked rather than toggled, because setChecked does not raise it: resetting the button in
    // Attach, Detach and TryPreviewFile must not run PlayClick.
    QObject::connect(playButton_, &QToolButton::clicked, picturePanel_, [this] { PlayClick(); });
    tools->addWidget(zoomCombo_);
    tools->addWidget(previewButton_);
    tools->addWidget(playButton_);
    tools->addStretch();
    pictureLayout->addLayout(tools);

    views_ = new QStackedWidget(picturePanel_);
    view_ = new TPictavoVect(views_);
    view_->setObjectName(QStringLiteral("PictavoView"));
    view_->SetLegacyBitmap(false);
    view_->SetBorderStyle(TPVView::bsSingle);
    view_->SetMouseInteract(miScroll);
    SetUpPictureView(*view_);
    view_->DelayZoomFilter = false;
    view_->SetChessboardStyle(12, bsSolid);
    // Previews show the file's own colours.
    view_->GetIO().Params.GetDefaultICC().Clear();
    // progressBar_ is created further down; the callback reads the member when it runs, not here.
    // It leaves a hidden bar alone, so loads outside a preview do not touch it.
    view_->SetOnProgress([this](void*, int percent) {
        if (progressBar_->isVisible())
            progressBar_->setValue(percent);
    });
    // Watches the viewport, where a scroll area receives its mouse events. The view owns the
    // filter, so both go together.
    view_->viewport()->installEventFilter(new DoubleClickFilter(view_, [this] { ShowPreviewWindow(); }));
    views_->addWidget(view_);

    mview_ = new TPictavoMView(views_);
    mview_->setObjectName(QStringLiteral("PictavoMView"));
    mview_->SetBorderStyle(TPVView::bsSingle);
    mview_->MouseInteract = TPictavoMView::mmiScroll | TPictavoMView::mmiSelect;
    mview_->KeyInteract = TPictavoMView::mkiMoveSelected;
    mview_->SetScrollBars(TPictavoMView::ssHorizontal);
    mview_->SetBackground(library_.Settings().DefaultBackground);
    mview_->SetBackgroundStyle(ViewBackgroundStyle(library_.Settings().DefaultBackgroundStyle));
    mview_->SetEnableAlphaChannel(true);
    mview_->SetFillThumbnail(false);
    mview_->SetStyle(TPictavoMView::pvmsFlat);
    mview_->SetChessboardStyle(12, bsSolid);
    mview_->SoftShadow.Enabled = true;
    SetFrameThumbnails(false);
    mview_->OnImageSelect = [this](TPictavoMView&, int index) { FrameSelected(index); };
    mview_->OnAllDisplayed = [this](TPictavoMView&) { AllDisplayed(); };
    mview_->SetOnProgress([this](void*, int percent) {
        if (progressBar_->isVisible())
            progressBar_->setValue(percent);
    });
    views_->addWidget(mview_);
    pictureLayout->addWidget(views_, 1);

    // The parent is provisional: ShowProgress moves the bar into whichever view is loading.
    progressBar_ = new QProgressBar(view_);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressBar_->hide();

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = new QLabel(picturePanel_);
        lines_[i]->setObjectName(QStringLiteral("InfoLine%1").arg(i + 1));
        lines_[i]->setWordWrap(true);
        pictureLayout->addWidget(lines_[i]);
    }

    infoPanel_ = new QFrame;
    infoPanel_->setObjectName(QStringLiteral("InfoPanel"));
    auto* infoLayout = new QHBoxLayout(infoPanel_);
    infoLayout->setContentsMargins(6, 0, 6, 6);
    for (std::size_t i = 0; i < infoLabels_.size(); ++i) {
        infoLabels_[i] = new QLabel(infoPanel_);
        infoLabels_[i]->setObjectName(QStringLiteral("InfoLabel%1").arg(i + 1));
        infoLayout->addWidget(infoLabels_[i]);
    }
    infoLayout->addStretch();
    previewCheck_ = new QCheckBox(infoPanel_);
    previewCheck_->setObjectName(QStringLiteral("PreviewCheck"));
    previewCheck_->setChecked(true);
    previewCheck_->hide();
    QObject::connect(previewCheck_, &QCheckBox::clicked, infoPanel_, [this] { PreviewCheckClick(); });
    infoLayout->addWidget(previewCheck_);
}

void TPVOpenPicturePreview::UpdateCaptions()
{
    previewButton_->setToolTip(GetLanguageWord(kWordPreview));
    previewButton_->setAccessibleName(GetLanguageWord(kWordPreview));
    playButton_->setToolTip(GetLanguageWord(kWordAnimate));
    playButton_->setAccessibleName(GetLanguageWord(kWordAnimate));
    previewCheck_->setText(GetLanguageWord(kWordPreview));
}

void TPVOpenPicturePreview::Prepare()
{
    playButton_->setVisible(!dialog_.AlwaysAnimate());
    currentFrame_ = 0;
    // Undoes the hiding in MakeControls. The check mark itself is not reset, so a preview the user
    // switched off stays off in the next showing.
    previewCheck_->show();
    selected_.clear();
}

void TPVOpenPicturePreview::ApplySizes()
{
    const PreviewSizeRow& row = kPreviewSizes[previewSize_];
    // The 12 is the layout's margin of 6 on both sides: a panel width of 233 gives 245.
    picturePanel_->setFixedWidth(row.PanelWidth + 12);
    views_->setMinimumSize(row.ViewWidth, row.ViewHeight);
    for (QLabel* line : lines_)
        line->setAlignment(row.LineAlignment | Qt::AlignVCenter);
}

void TPVOpenPicturePreview::SetPreviewSize(TPVPreviewSize value)
{
    if (value == previewSize_ || value > pvspLarge)
        return;
    previewSize_ = value;
    ApplySizes();
}

void TPVOpenPicturePreview::SetPreviewBorderStyle(TPVDBorderStyle value)
{
    // The range test also guards kStyles below, which is indexed by the value.
    if (value == borderStyle_ || value > pvpsSoftShadow)
        return;
    borderStyle_ = value;
    static constexpr TPVBackgroundStyle kStyles[] = {pvbsSolid, pvbsCropped, pvbsCropShadow, pvbsSoftShadow};
    view_->SetBackgroundStyle(kStyles[value]);
    // The default style is framed by the view's own border; the others draw their edge through the
    // background style, and a border would double it.
    view_->SetBorderStyle(value == pvpsDefault ? TPVView::bsSingle : TPVView::bsNone);
}

TResampleFilter TPVOpenPicturePreview::ZoomFilter() const
{
    return view_->ZoomFilter();
}

void TPVOpenPicturePreview::SetZoomFilter(TResampleFilter value)
{
    view_->SetZoomFilter(value);
}

void TPVOpenPicturePreview::Attach(QFileDialog& window)
{
    // Without a grid the panels stay parentless, and DoSelectionChange then skips the preview,
    // since it asks for the panel's parent.
    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    if (!grid)
        return;
    // Counted before the panel goes in, as adding it enlarges the grid. With 4 rows and 3 columns
    // the picture panel takes column 3 beside rows 0 to 3, and the information panel takes row 4
    // across all 4 columns.
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    grid->addWidget(picturePanel_, 0, columns, rows, 1);
    picturePanel_->show();

    // Filling the box changes its current entry, which would otherwise run ApplyZoom on a view
    // that is not set up yet.
    const QSignalBlocker blocked(zoomCombo_);
    zoomCombo_->clear();
    // Each entry carries its percentage as data, with -1 for fitting; GetZoomValue reads the data,
    // so the captions can be in any language.
    zoomCombo_->addItem(GetLanguageWord(kWordFit), -1);
    for (const int percent : {25, 50, 75, 100, 125, 150, 175, 200, 300, 400})
        zoomCombo_->addItem(QString::number(percent) + u'%', percent);
    zoomCombo_->setCurrentIndex(0);

    SetUpPictureView(*view_);
    playButton_->setChecked(false);
    playButton_->setEnabled(false);
    ClearViews();
    DisableControls();
    UpdateInfo(nullptr);

    if (dialog_.ExtendedDialog) {
        grid->addWidget(infoPanel_, rows, 0, 1, columns + 1);
        infoPanel_->show();
    }
    zoomCombo_->setVisible(dialog_.ExtendedDialog);
    for (QLabel* line : lines_)
        line->setVisible(dialog_.ExtendedDialog);
    // Widened by the panel, so that the file list keeps its room; the height grows when the
    // panel's height plus 80 exceeds it.
    window.resize(window.width() + picturePanel_->sizeHint().width(),
                  std::max(window.height(), picturePanel_->sizeHint().height() + 80));
}

// Can be called repeatedly: DoClose and both guards in Execute do so. Later calls find the panels
// without a parent and leave them there.
void TPVOpenPicturePreview::Detach()
{
    playButton_->setChecked(false);
    ClearViews();
    UpdateInfo(nullptr);
    DisableControls();
    selected_.clear();
    currentFile_.clear();
    for (QWidget* panel : {static_cast<QWidget*>(picturePanel_), static_cast<QWidget*>(infoPanel_)}) {
        if (panel->parentWidget()) {
            panel->hide();
            // Gives the panel back to this object. Left in the window it would be deleted with the
            // window's other children, and the next Execute would use a dangling pointer.
            panel->setParent(nullptr);
        }
    }
}

void TPVOpenPicturePreview::ClearViews()
{
    // Playback stops before its frames are taken away.
    mview_->SetPlaying(false);
    mview_->Clear();
    mview_->SetBackground(library_.Settings().DefaultBackground);
    view_->SetBackground(library_.Settings().DefaultBackground);
    view_->LayersClear();
    view_->ClearImage();
    view_->Update();
    view_->viewport()->update();
}

void TPVOpenPicturePreview::DisableControls()
{
    previewButton_->setEnabled(false);
    zoomCombo_->setEnabled(false);
    playButton_->setEnabled(false);
}

void TPVOpenPicturePreview::DoSelectionChange(const QString& path)
{
    // Stored before the test for nesting: a selection that arrives during a load is just recorded,
    // while the running load goes on with its own copy of the earlier name.
    selected_ = path;
    if (handlingSelection_)
        return;
    handlingSelection_ = true;
    // The panel has a parent only while it is attached to a window. A failed load empties the
    // pane, and OnSelectionChange follows in either case.
    if (dialog_.ShowPreview && picturePanel_->parentWidget() && !PreviewFile(IsZoomed())) {
        UpdateInfo(nullptr);
        DisableControls();
        ClearViews();
    }
    handlingSelection_ = false;
    if (dialog_.OnSelectionChange)
        dialog_.OnSelectionChange(dialog_);
}

bool TPVOpenPicturePreview::PreviewFile(bool zoomed)
{
    // A handler of the caller's may throw where the library's readers answer false: either is a failed load.
    try {
        return TryPreviewFile(zoomed);
    } catch (...) {
        // The exception skipped the HideProgress call in TryPreviewFile, so the bar would stay
        // over the view.
        HideProgress();
        return false;
    }
}

bool TPVOpenPicturePreview::TryPreviewFile(bool zoomed)
{
    const QString name = selected_;
    const QFileInfo file(name);
    // Folders end here too, as well as names of files that have gone since; the caller then
    // empties the pane.
    if (name.isEmpty() || !file.isFile())
        return false;
    // The engine's locks on a database go with any descriptor of it that this process closes.
    if (ProcessHoldsDatabaseFile(name))
        return false;
    currentFile_ = name;
    // Assumed until ShowSinglePicture loads at the view's size, so it has to be set before that
    // call.
    fullSize_ = true;
    fileSize_ = file.size();

    // With the preview switched off, just the parameters are read, and the frame count is taken as
    // 1 without counting. The answer is true even if reading failed, since a null pointer to
    // UpdateInfo has then emptied the lines already.
    if (!previewCheck_->isChecked()) {
        TPictavoIO& io = view_->GetIO();
        bool read = true;
        if (dialog_.OnPreviewFile)
            dialog_.OnPreviewFile(dialog_, view_, name, true);
        else
            read = io.ParamsFromFile(name);
        previewFrameCount_ = 1;
        UpdateInfo(read && !io.Aborting() && io.Params.FileType != 0 ? &io.Params : nullptr);
        return true;
    }

    // Held until the method returns, so it also covers the second load that ApplyZoom may start.
    const auto hourglass = ShowHourglass();
    ClearViews();
    playButton_->setChecked(false);
    const bool shown = HasFrames(name, DetectFileFormat(name)) ? ShowFrames(name) : ShowSinglePicture(name, zoomed);
    HideProgress();
    if (!shown)
        return false;
    ApplyZoom();
    return true;
}

bool TPVOpenPicturePreview::ShowSinglePicture(const QString& name, bool zoomed)
{
    playButton_->setEnabled(false);
    zoomCombo_->setEnabled(true);
    views_->setCurrentWidget(view_);
    ShowProgress(*view_);

    TPictavoIO& io = view_->GetIO();
    TPVIOParams& params = io.Params;
    const qreal ratio = view_->devicePixelRatioF();
    if (zoomed) {
        // A zoomed load takes the screen's size in device pixels as its target, or 1920 by 1080
        // when no screen is known.
        const QScreen* screen = view_->screen() ? view_->screen() : QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1080);
        params.Width = size.width();
        params.Height = size.height();
        params.JpegScale = 1;
        params.SetUseEmbeddedThumbnail(false);
        params.SetFrameThumbnail(false);
    } else {
        // The size is asked for in device pixels: a viewport 200 wide at a ratio of 2 gives 400,
        // so the picture stays sharp on a dense screen.
        params.Width = static_cast<int>(Round(view_->viewport()->width() * ratio));
        params.Height = static_cast<int>(Round(view_->viewport()->height() * ratio));
        // The decoder reduces a JPEG file to the least size that still covers the view.
        params.JpegScale = 0;
        params.SetUseEmbeddedThumbnail(dialog_.GetExifThumbnail);
        fullSize_ = false;
    }
    io.AutoAdjustDPI = dialog_.AutoAdjustDPI;
    io.FilteredAdjustDPI = dialog_.FilteredAdjustDPI;
    view_->RemoveAllObjects();
    view_->LayersClear();
    // A handler gives no answer, so loaded stays true for it and Aborting alone tells of its
    // failure.
    bool loaded = true;
    if (dialog_.OnPreviewFile)
        dialog_.OnPreviewFile(dialog_, view_, name, false);
    else
        loaded = io.LoadFromFileAuto(name);
    // A reader that fails says so by its answer or by stopping: both are a failed load.
    if (!loaded || io.Aborting())
        return false;

    previewFrameCount_ = FrameCountOf(name, params);
    // Among these types a load at the view's size may be reduced. The other types count as
    // complete even then, so zooming in on them needs no second load.
    if (params.FileType != kFileTypeJPEG && params.FileType != kFileTypeCameraRAW && params.FileType != 4096)
        fullSize_ = true;
    view_->Update();
    UpdateInfo(&params);
    previewButton_->setEnabled(true);
    zoomCombo_->setEnabled(true);
    return true;
}

bool TPVOpenPicturePreview::HasFrames(const QString& name, int fileType) const
{
    if (!dialog_.ShowAllFrames)
        return false;
    const QString extension = QFileInfo(name).suffix().toLower();
    const TPVPictavoGlobalSettings& settings = library_.Settings();
    // These types go to the frames view without a count, even with a single picture inside.
    if (fileType == kFileTypeAVI || fileType == kFileTypeMultiPagePCX)
        return true;
    // The suffix was lowered above and the comparison is exact, so an entry of the settings'
    // comma-separated list matches when it is in lower case.
    if (settings.VideoExtensions.split(u',', Qt::SkipEmptyParts).contains(extension))
        return true;
    switch (fileType) {
    // A GIF file with one picture goes to the single view, where it can be zoomed; one with 12
    // goes to the frames view if reading GIF is enabled.
    case kFileTypeGIF: return settings.EnableGIFRead && GetFrameCount(name) > 1;
    case kFileTypeTIFF:
    case kFileTypeDICOM: return GetFrameCount(name) > 1;
    case kFileTypeHDPhoto: return IsWICAvailable() && GetFrameCount(name) >= 2;
    default: return false;
    }
}

void TPVOpenPicturePreview::SetFrameThumbnails(bool wholeView)
{
    const TPVPictavoGlobalSettings& settings = library_.Settings();
    // Painting is held back over the four changes, so that the half-changed layout is not shown.
    mview_->LockPaint();
    if (wholeView) {
        // One frame fills the view less an edge on both sides: a viewport of 233 with an edge of 1
        // gives 231. The lower limit of 1 keeps the size positive when the view is smaller than
        // its edges.
        mview_->SetThumbWidth(std::max(1, mview_->viewport()->width() - 2 * settings.EdgeWidth));
        mview_->SetThumbHeight(std::max(1, mview_->viewport()->height() - 2 * settings.EdgeHeight));
        mview_->SetHorizBorder(0);
        mview_->SetVertBorder(0);
    } else {
        mview_->SetThumbWidth(175);
        mview_->SetThumbHeight(189);
        mview_->SetHorizBorder(4);
        mview_->SetVertBorder(4);
    }
    mview_->UnlockPaint();
}

bool TPVOpenPicturePreview::ShowFrames(const QString& name)
{
    SetFrameThumbnails(false);
    playButton_->setEnabled(true);
    // Zoom acts on the single view alone, so the box is off while frames are shown.
    zoomCombo_->setEnabled(false);
    views_->setCurrentWidget(mview_);
    ShowProgress(*mview_);
    TPictavoMIO& io = mview_->GetMIO();
    io.AutoAdjustDPI = dialog_.AutoAdjustDPI;
    io.FilteredAdjustDPI = dialog_.FilteredAdjustDPI;
    if (dialog_.OnPreviewFile)
        dialog_.OnPreviewFile(dialog_, mview_, name, false);
    else
        mview_->LoadFramePlaceholders(name, false);
    previewFrameCount_ = io.GetParamsCount();
    // False sends the caller through its clean-up, which also disables the play button enabled
    // above.
    if (mview_->GetImageCount() == 0)
        return false;
    // The first frame now, so that the lines tell of it at once.
    mview_->LoadImageNow(0);
    mview_->MoveSelected(4);
    currentFrame_ = 0;
    previewButton_->setEnabled(true);
    // A caller's handler may add pictures without parameters, so the count is tested apart from
    // the number of images.
    if (previewFrameCount_ > 0)
        UpdateInfo(io.GetParams(0));
    const QString extension = QFileInfo(name).suffix().toLower();
    // Starts by itself for these two extensions; other files with frames stay still. PlayClick is
    // called directly because setChecked does not raise clicked.
    if (dialog_.AlwaysAnimate() &&
        (extension == u"avi" || (extension == u"gif" && library_.Settings().EnableGIFRead))) {
        playButton_->setChecked(true);
        PlayClick();
    }
    return true;
}

void TPVOpenPicturePreview::ShowProgress(QWidget& inView)
{
    // Changing the parent hides a widget, so show has to come after it.
    progressBar_->setParent(&inView);
    progressBar_->setGeometry(0, 90, std::min(227, inView.width()), 19);
    progressBar_->setValue(0);
    progressBar_->show();
}

void TPVOpenPicturePreview::HideProgress()
{
    progressBar_->hide();
}

void TPVOpenPicturePreview::UpdateInfo(const TPVIOParams* params)
{
    if (!params) {
        for (QLabel* line : lines_)
            line->clear();
        for (QLabel* label : infoLabels_)
            label->clear();
        return;
    }
    // Takes the count and size from the members, not from params, so the caller must have updated
    // them for this file.
    const TPVPictureInfoLines lines = PictureInfoLines(*params, previewFrameCount_, fileSize_);
    lines_[0]->setText(lines.Format);
    lines_[1]->setText(lines.Dimensions);
    lines_[2]->setText(lines.Sizes);
    // Beside the picture panel, which shows both, the information panel's labels stay empty.
    infoLabels_[0]->setText(dialog_.ShowPreview ? QString() : lines.Format);
    infoLabels_[1]->setText(dialog_.ShowPreview ? QString() : lines.Sizes);
}

int TPVOpenPicturePreview::GetZoomValue() const
{
    const int row = zoomCombo_->currentIndex();
    // No current row, as before the first Attach, counts as fitting.
    return row < 0 ? -1 : zoomCombo_->itemData(row).toInt();
}

void TPVOpenPicturePreview::ApplyZoom()
{
    const int zoom = GetZoomValue();
    // Fitting needs no more than the reduced picture, so this way out never loads again.
    if (zoom <= 0) {
        view_->AutoFit = true;
        view_->Update();
        return;
    }
    view_->LockPaint();
    // Going from fit to 200% on a reduced JPEG loads it again in full. That load ends in a nested
    // ApplyZoom, which finds fullSize_ set and so does not load a third time. If it fails, the
    // lines and controls are cleared, but the lock taken above is still released below.
    if (!fullSize_ && IsZoomed() && !PreviewFile(true)) {
        UpdateInfo(nullptr);
        DisableControls();
    }
    view_->AutoFit = false;
    view_->SetZoom(zoom);
    view_->UnlockPaint();
}

void TPVOpenPicturePreview::PreviewCheckClick()
{
    if (previewCheck_->isChecked()) {
        // Loads the selection recorded while the preview was off; OnSelectionChange is raised
        // again as well.
        DoSelectionChange(selected_);
        return;
    }
    // selected_ is kept, so that checking the box again can bring the preview back.
    UpdateInfo(nullptr);
    view_->ClearImage();
    view_->SetBackground(library_.Settings().DefaultBackground);
    view_->AutoFit = false;
    view_->SetZoom(100);
    view_->Update();
    mview_->SetPlaying(false);
    mview_->Clear();
    mview_->SetBackground(library_.Settings().DefaultBackground);
    views_->setCurrentWidget(view_);
    previewButton_->setEnabled(false);
    zoomCombo_->setEnabled(false);
}

void TPVOpenPicturePreview::PlayClick()
{
    // The button has already changed its state when this runs. The frame size is enlarged before
    // playback starts and restored after it stops, so that it does not change in between.
    const bool play = playButton_->isChecked();
    if (play)
        SetFrameThumbnails(true);
    mview_->SetPlaying(play);
    if (!play)
        SetFrameThumbnails(false);
    // A still frame is needed for the large window, so its button is off during playback.
    previewButton_->setEnabled(!play && mview_->GetImageCount() > 0);
}

void TPVOpenPicturePreview::FrameSelected(int index)
{
    // An index of -1, for no selection, falls back to the first frame, so currentFrame_ can be
    // passed to GetBitmap. The lines change only for a frame that has parameters.
    currentFrame_ = std::max(index, 0);
    if (index >= 0 && index < mview_->GetMIO().GetParamsCount())
        UpdateInfo(mview_->GetMIO().GetParams(index));
}

void TPVOpenPicturePreview::AllDisplayed()
{
    // Frames start as placeholders, so the parameters of the selected one may have been filled in
    // since it was chosen; the lines are written again from them.
    const int selected = mview_->SelectedImage();
    if (selected >= 0 && selected < mview_->GetMIO().GetParamsCount())
        UpdateInfo(mview_->GetMIO().GetParams(selected));
}

void TPVOpenPicturePreview::ShowPreviewWindow()
{
    // The button's state is tested because a double click in the view comes here without going
    // through the button.
    if (currentFile_.isEmpty() || !previewButton_->isEnabled())
        return;
    const bool frames = views_->currentWidget() == mview_;
    // A reduced picture is loaded in full first, as the window shows it at 100%. Frames are taken
    // from the frames view as they are.
    if (!frames && !fullSize_ && !PreviewFile(true))
        return;

    QDialog form(picturePanel_->window());
    form.setObjectName(QStringLiteral("PreviewForm"));
    form.setWindowFlag(Qt::Tool);
    form.setSizeGripEnabled(true);
    form.setWindowTitle(currentFile_);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* big = new TPictavoVect(&form);
    big->setObjectName(QStringLiteral("PictavoView"));
    big->SetMouseInteract(miZoom | miScroll);
    big->SetScrollBars(TPictavoView::ssBoth);
    SetUpPictureView(*big);
    layout->addWidget(big);
    if (frames) {
        // The frame is copied before it is released, and the pointer is not used afterwards.
        // Without a bitmap the window opens with an empty view.
        if (TPVBitmap* frame = mview_->GetBitmap(currentFrame_)) {
            big->GetPVBitmap()->Assign(*frame);
            mview_->ReleaseBitmap(currentFrame_, false);
        }
    } else {
        big->Assign(view_);
    }
    big->SetZoom(100);
    big->Update();

    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(1024, 768);
    // On a screen side of 1000, a picture side of 60 gives 100, 640 stays 640, and both 1000 and
    // 3000 give 800.
    const auto side = [](int picture, int screenSide) {
        if (picture <= 100)
            return 100;
        if (picture < screenSide)
            return picture;
        return static_cast<int>(Round(screenSide * 0.8));
    };
    TPVBitmap* bitmap = big->GetPVBitmap();
    const int width = bitmap ? bitmap->GetWidth() : 100;
    const int height = bitmap ? bitmap->GetHeight() : 100;
    const QMargins frame = big->contentsMargins();
    // The view's margins are added on top, so that its frame does not cover the edge of the
    // picture.
    form.resize(side(width, available.width()) + frame.left() + frame.right(),
                side(height, available.height()) + frame.top() + frame.bottom());
    // Comes after the resize, since the centre is worked out from the window's final size.
    if (screen)
        form.move(screen->availableGeometry().center() - form.rect().center());
    // Blocks until the window is closed; form lives on the stack and takes the large view with it
    // on return.
    form.exec();
}
