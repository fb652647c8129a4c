/*
 * Fills a category list, a picture list and a preview from the clip-art folder, each step feeding
 * the next: a new category rebuilds the pictures, a new picture redraws the preview. The steps
 * share m_choice, the full path of the selected picture, which is also the dialog's result. The
 * lists stay empty until the first show. While they are rebuilt m_filling mutes the row-change
 * slots, so each fill must call the next step itself. Rows carry their path in Qt::UserRole, and
 * an empty path marks the entry for all categories.
 */
#include "ui/editor/clip_art_dialog.h"

#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/file_formats.h"
#include "imaging/picture_helpers.h"
#include "imaging/raster_image.h"
#include "platform/file_locks.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/controls/list_drawing.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char* const kAllClipArt = "All Clip Art";
// A stored width or height below this is taken as unusable, and the size set by the constructor
// stays.
constexpr int kMinimumStoredSide = 80;
constexpr int kRowHeight = kClipArtThumbHeight + 4;

// Paints rows through the dialog's thumbnail cache, which it holds by reference, so the cache must
// exist for as long as the list paints.
class ClipArtDelegate : public QStyledItemDelegate {
public:
    ClipArtDelegate(QListWidget* list, TVtImageThumbnailCache& cache)
        : QStyledItemDelegate(list), m_list(list), m_cache(cache)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        DrawClipArtItem(*painter, m_list, shown, index.data(Qt::UserRole).toString(), m_cache);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base size covers the caption alone, so the thumbnail's width and a gap are added,
        // and the height never falls below a thumbnail's row.
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + kClipArtThumbWidth + 8, std::max(size.height(), kRowHeight)};
    }

private:
    QListWidget* m_list;
    TVtImageThumbnailCache& m_cache;
};

/// The colour the row is drawn on, as the list's style paints it.
QColor RowColour(const QStyleOptionViewItem& option)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Disabled is tested first and so wins over active. A selected row can change colour when its
    // window loses the focus, which then leads to another cache key.
    const QPalette::ColorGroup group = !option.state.testFlag(QStyle::State_Enabled) ? QPalette::Disabled
                                       : option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                     : QPalette::Inactive;
    return option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
}

bool LessByName(const QString& a, const QString& b)
{
    // Names that differ only in case compare equal here and fall back to the full path, so
    // "/c/A/Sun.png" comes before "/c/B/sun.png" whatever order the scan found them in.
    const int byName = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a < b;
}

}  // namespace

QString ClipArtCaption(const QString& fileName)
{
    // Only the last extension goes: "old_barn.v2.png" becomes "old barn.v2".
    return QFileInfo(fileName).completeBaseName().replace(u'_', u' ');
}

void DrawClipArtItem(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                     const QString& fileName, TVtImageThumbnailCache& cache)
{
    const QColor background = RowColour(option);
    // The thumbnail is made for one background, so a selected and an unselected row need separate
    // entries for the same file.
    const QString key = ClipArtCacheKey(fileName, background);
    // A fractional screen ratio is rounded up: at 1.25 the thumbnail is made at scale 2 and marked
    // with ratio 2 below, which keeps its logical size and its sharpness. Without a control the
    // scale is 1.
    const int scale = std::max(1, static_cast<int>(std::ceil(control ? control->devicePixelRatioF() : 1.0)));
    QImage thumbnail;
    if (!cache.GetThumbnail(thumbnail, key)) {
        thumbnail = MakeClipArtThumbnail(fileName, background, scale);
        // A picture that gave no thumbnail is tried again at the next paint, since nothing was
        // stored for it.
        if (!thumbnail.isNull())
            cache.StoreThumbnail(thumbnail, key);
    }
    ListItemDrawing item{.Text = ClipArtCaption(fileName)};
    if (!thumbnail.isNull()) {
        item.Bitmap = QPixmap::fromImage(thumbnail);
        item.Bitmap.setDevicePixelRatio(scale);
    } else {
        // The text stays where the thumbnails' texts stand.
        item.TextLeft = kClipArtThumbWidth + 7;
    }
    DrawListItemEx(painter, control, option, item);
}

TdlgClipArt::TdlgClipArt(QWidget* owner, const QString& folder)
    : QDialog(owner), lstCategories(new QListWidget(this)), lstClipArt(new QListWidget(this)),
      imgSample(new QLabel(this)), btnOK(nullptr)
{
    setObjectName("dlgClipArt");
    setWindowTitle("Insert Clip Art");
    setSizeGripEnabled(true);
    lstCategories->setObjectName("lstCategories");
    lstCategories->setIconSize(QSize(16, 16));
    lstClipArt->setObjectName("lstClipArt");
    // The view does not take ownership of a delegate; this one is freed as a child of the list.
    lstClipArt->setItemDelegate(new ClipArtDelegate(lstClipArt, m_cache));
    // All rows may be given one size, which spares the view from measuring each row of a long
    // list.
    lstClipArt->setUniformItemSizes(true);
    imgSample->setObjectName("imgSample");
    imgSample->setAlignment(Qt::AlignCenter);
    imgSample->setMinimumSize(160, 160);
    // The label's size hint follows its pixmap. Ignoring it keeps a new preview from pushing the
    // splitter's columns about.
    imgSample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgSample->setFrameShape(QFrame::StyledPanel);

    auto* categoriesLabel = new QLabel("C&ategories:", this);
    categoriesLabel->setBuddy(lstCategories);
    auto* picturesLabel = new QLabel("&Clip Art:", this);
    picturesLabel->setBuddy(lstClipArt);
    auto* previewLabel = new QLabel("Preview:", this);
    const auto column = [this](QLabel* label, QWidget* widget) {
        auto* box = new QWidget(this);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(widget, 1);
        return box;
    };
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splClipArt");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(column(categoriesLabel, lstCategories));
    splitter->addWidget(column(picturesLabel, lstClipArt));
    splitter->addWidget(column(previewLabel, imgSample));
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);
    splitter->setSizes({150, 220, 220});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName("btnOK");
    btnOK->setIcon(ListIcon(ImageList::Buttons, 0));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    cancel->setIcon(ListIcon(ImageList::Buttons, 1));
    // OK goes through Accept, which can refuse to close, and not straight to QDialog::accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgClipArt::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    setTabOrder(lstCategories, lstClipArt);
    setTabOrder(lstClipArt, btnOK);
    setTabOrder(btnOK, cancel);
    resize(620, 420);

    connect(lstCategories, &QListWidget::currentRowChanged, this, &TdlgClipArt::CategoryChanged);
    connect(lstClipArt, &QListWidget::currentRowChanged, this, &TdlgClipArt::PictureChanged);
    connect(lstClipArt, &QListWidget::itemDoubleClicked, this, &TdlgClipArt::Accept);

    m_folder = folder.isEmpty() ? Instance<TClipArtSettings>().GetClipArtFolder() : folder;
    // Paths are built as folder, "/" and name, and PicturesOf compares a file's folder with
    // m_folder as text, so "/clips/" would never match "/clips". The length test keeps the root
    // "/" whole.
    while (m_folder.size() > 1 && m_folder.endsWith(u'/'))
        m_folder.chop(1);
    m_scan.FileMask = ReadableFileMasks();
    m_scan.IncludeHiddenFiles = false;
}

TdlgClipArt::~TdlgClipArt() = default;

void TdlgClipArt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show restores the size and fills the lists; a later one must not discard what
    // the user has selected since.
    if (m_shown)
        return;
    m_shown = true;
    const TClipArtSettings& settings = Instance<TClipArtSettings>();
    if (settings.ClipArtDlgWidth >= kMinimumStoredSide && settings.ClipArtDlgHeight >= kMinimumStoredSide)
        resize(settings.ClipArtDlgWidth, settings.ClipArtDlgHeight);
    if (m_choice.isEmpty())
        m_choice = settings.DefaultClipArtFilename;
    // The category is the name of the folder that holds the picture: "/clips/Animals/cat.png"
    // gives "Animals". An empty name, or one that no category bears, selects the entry for all.
    const QString category =
        settings.ClipArtDlgShowAll || m_choice.isEmpty() ? QString() : QFileInfo(QFileInfo(m_choice).path()).fileName();
    FillCategories(category);
}

void TdlgClipArt::FillCategories(const QString& category)
{
    // Clearing the list and setting the current item both signal a row change. Unmuted,
    // CategoryChanged would clear m_choice and the remembered picture would be lost before
    // FillPictures looks for it.
    m_filling = true;
    lstCategories->clear();
    QDir folder(m_folder);
    const bool listed = !m_folder.isEmpty() && folder.exists() && folder.isReadable();
    const QStringList names =
        listed ? folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase) : QStringList();
    const QIcon folderIcon = QIcon::fromTheme(QStringLiteral("folder"));
    auto* all = new QListWidgetItem(folderIcon, QString::fromLatin1(kAllClipArt), lstCategories);
    // FillPictures knows this entry by its empty path, not by its caption.
    all->setData(Qt::UserRole, QString());
    for (const QString& name : names) {
        if (name.startsWith(u'.'))
            continue;
        auto* item = new QListWidgetItem(folderIcon, name, lstCategories);
        item->setData(Qt::UserRole, m_folder + u'/' + name);
    }
    const QList<QListWidgetItem*> found =
        category.isEmpty() ? QList<QListWidgetItem*>() : lstCategories->findItems(category, Qt::MatchExactly);
    lstCategories->setCurrentItem(found.isEmpty() || found.first() == all ? all : found.first());
    m_filling = false;
    if (!listed)
        ShowError("Your Clip Art cannot be found.  Please reinstall Quorvane");
    FillPictures();
}

// The scanner is shared by all calls, so the start folder and the recursion are set anew each
// time. The result is sorted by LessByName.
QStringList TdlgClipArt::PicturesOf(const QString& folder, bool recurse)
{
    QStringList files;
    m_scan.SetStartDirectory(folder);
    m_scan.RecurseDirectories = recurse;
    m_scan.OnFileFound = [&](TDiskScan&, const QString& file) {
        // Pictures in the collection's own folder belong to no category.
        if (QFileInfo(file).path() != m_folder)
            files << file;
    };
    m_scan.Execute();
    // The callback refers to the local list, so it must not outlive this call.
    m_scan.OnFileFound = nullptr;
    std::sort(files.begin(), files.end(), LessByName);
    return files;
}

const QStringList& TdlgClipArt::AllClipArt()
{
    // A flag, rather than an empty list, records that the scan has run, so a collection without
    // pictures is not scanned again at each visit.
    if (!m_allListed) {
        m_allClipArt = QDir(m_folder).exists() ? PicturesOf(m_folder, true) : QStringList();
        m_allListed = true;
    }
    return m_allClipArt;
}

// Lists the current category and settles m_choice: a choice found among the files stays selected,
// otherwise the first picture takes its place, and with no files the choice becomes empty.
void TdlgClipArt::FillPictures()
{
    const auto hourglass = ShowHourglass();
    m_filling = true;
    lstClipArt->clear();
    const QListWidgetItem* category = lstCategories->currentItem();
    const QString folder = category ? category->data(Qt::UserRole).toString() : QString();
    // The entry for all uses the list kept from its first scan, sub-folders included. A single
    // category is scanned at each visit and gives only the files lying directly in it.
    const QStringList files = category && folder.isEmpty() ? AllClipArt()
                              : folder.isEmpty()           ? QStringList()
                                                           : PicturesOf(folder, false);
    int selected = files.isEmpty() ? -1 : 0;
    for (int row = 0; row < files.size(); ++row) {
        auto* item = new QListWidgetItem(ClipArtCaption(files[row]), lstClipArt);
        item->setData(Qt::UserRole, files[row]);
        item->setToolTip(files[row]);
        if (files[row] == m_choice)
            selected = row;
    }
    // What the list shows selected is what OK gives.
    lstClipArt->setCurrentRow(selected);
    // PictureChanged is muted at this point, so the choice and the preview are brought into line
    // with the row by hand.
    m_choice = selected >= 0 ? files[selected] : QString();
    m_filling = false;
    Preview();
}

void TdlgClipArt::CategoryChanged()
{
    if (m_filling)
        return;
    // Dropping the choice makes the new category start at its first picture, even when it also
    // lists the old one.
    m_choice.clear();
    FillPictures();
}

void TdlgClipArt::PictureChanged()
{
    if (m_filling)
        return;
    const QListWidgetItem* item = lstClipArt->currentItem();
    m_choice = item ? item->data(Qt::UserRole).toString() : QString();
    Preview();
}

void TdlgClipArt::Preview()
{
    imgSample->clear();
    if (m_choice.isEmpty())
        return;
    // A file this process holds open may be an open list's database, whose locks a close of ours would drop.
    if (ProcessHasFileOpen(m_choice))
        return;
    // Qt's reader goes first; the program's own loader is tried for what Qt cannot read.
    QImage picture = QImageReader(m_choice).read();
    if (picture.isNull()) {
        RasterImage bitmap;
        if (LoadBitmapFromFileDefault(bitmap, m_choice))
            picture = bitmap.Image().copy();
    }
    if (picture.isNull()) {
        ShowWarning("An error was encountered showing the preview for your clip art:\n\n" + m_choice +
                    "\n\nThe picture cannot be read.");
        return;
    }
    const qreal ratio = imgSample->devicePixelRatioF();
    // The room is counted in device pixels: a free area of 200 x 200 at ratio 2 gives 400 x 400,
    // into which an 800 x 400 picture is scaled as 400 x 200. Smaller pictures are enlarged. The
    // lower bound of 1 x 1 covers a label with no room left.
    const QSize room = (imgSample->contentsRect().size() - QSize(8, 8)) * ratio;
    QPixmap shown =
        QPixmap::fromImage(picture.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    imgSample->setPixmap(shown);
}

// Serves both OK and a double click. The picture is remembered for next time only here, so
// cancelling leaves the earlier one in the settings.
void TdlgClipArt::Accept()
{
    if (m_choice.isEmpty()) {
        ShowError("You have not selected an image");
        return;
    }
    Instance<TClipArtSettings>().DefaultClipArtFilename = m_choice;
    accept();
}

void TdlgClipArt::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels when the key is let go.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The press is swallowed because QDialog would otherwise reject on it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgClipArt::keyReleaseEvent(QKeyEvent* event)
{
    // Repeats from a key held down are not taken for letting go.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Both accept and reject end here, so the size and the kind of list shown are kept after a cancel
// too.
void TdlgClipArt::done(int result)
{
    TClipArtSettings& settings = Instance<TClipArtSettings>();
    settings.ClipArtDlgWidth = width();
    settings.ClipArtDlgHeight = height();
    // Row 0 is the entry for all, which FillCategories adds first.
    settings.ClipArtDlgShowAll = lstCategories->currentRow() == 0;
    QDialog::done(result);
}

QString PromptForClipArt(QWidget* owner)
{
    TdlgClipArt dialog(owner ? owner : DialogOwner());
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : QString();
}
