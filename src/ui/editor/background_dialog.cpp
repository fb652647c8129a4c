/*
 * Lets the user pick a message background, either a plain colour, a generated effect, a texture or
 * an image file, and previews it tiled. Changes in the controls end in RestartPreview, whose timer
 * calls DrawPreview once they pause. OK goes through GetBackgroundFile(true), which for an effect
 * has DrawPreviewWith write the tile to the temporary file. ShowBackgroundDialog runs the dialog,
 * reads the result after it closes and decides whether that temporary file stays. The main colour
 * lives in the shared editor settings, the background colour in m_backColour.
 */
#include "ui/editor/background_dialog.h"

#include "app/program_settings.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/text.h"
#include "imaging/background_tiles.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "imaging/view_backgrounds.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/imaging/colour_prompt.h"
#include "ui/imaging/folder_mview.h"
#include "ui/imaging/open_picture_dialog.h"
#include "ui/imaging/pictavo_mview.h"
#include "ui/imaging/pictavo_view.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Sizes both thumbnail lists and the bitmaps that GenerateEffects makes, so the effects are drawn
// at the size of their cells.
constexpr int kThumbSide = 80;
constexpr int kPreviewDelayMs = 250;
constexpr int kEditMaximum = 1000;

// Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023, or 0x0080FF. Alpha is dropped.
TColor ToTColor(const QColor& colour)
{
    return static_cast<TColor>(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

// The reverse of ToTColor: 0x0080FF gives red 255, green 128, blue 0. The bytes are taken from the
// result of ColorToRGB, not from the value as passed in.
QColor ToQColor(TColor colour)
{
    const TColor plain = ColorToRGB(colour);
    return QColor(plain & 0xFF, (plain >> 8) & 0xFF, (plain >> 16) & 0xFF);
}

// The edit starts at 0, which PatternValue hands on as -1, the same as for an empty edit.
QSpinBox* PatternEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, kEditMaximum);
    edit->setValue(0);
    edit->setToolTip(hint);
    return edit;
}

}  // namespace

TdlgMessageBackground::TdlgMessageBackground(QWidget* owner, const QString& tempFile, const QString& textureFolder)
    : QDialog(owner), pgcBackground(new QTabWidget(this)), pvPreview(new TPictavoView(this)),
      tmrDelayedUpdatePreview(new QTimer(this)), m_tempFile(tempFile),
      m_textureFolder(textureFolder.isEmpty() ? SharedDataFolder() + QStringLiteral("Textures") : textureFolder)
{
    setObjectName("dlgMessageBackground");
    setWindowTitle("Background");
    setSizeGripEnabled(true);

    // The tabs must be added in the order of PageBackground, PageTexture and PageImage, because
    // these serve as tab indexes here and wherever currentIndex() is compared.
    pgcBackground->setObjectName("pgcBackground");
    pgcBackground->addTab(MakeBackgroundPage(), "Background");
    pgcBackground->addTab(MakeTexturePage(), "Texture");
    pgcBackground->addTab(MakeImagePage(), "Image");
    pgcBackground->widget(PageBackground)->setObjectName("tabBackground");
    pgcBackground->widget(PageTexture)->setObjectName("tabTexture");
    pgcBackground->widget(PageImage)->setObjectName("tabImage");
    pgcBackground->setCurrentIndex(PageImage);

    pvPreview->setObjectName("pvPreview");
    pvPreview->setMinimumSize(160, 160);
    pvPreview->SetScrollBars(TPictavoView::ssNone);
    pvPreview->SetWallPaperStyle(pvwoTile);
    auto* previewLabel = new QLabel("Preview:", this);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(previewLabel);
    previewColumn->addWidget(pvPreview, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName("btnOK");
    btnOK->setIcon(ListIcon(ImageList::Buttons, 0));
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setIcon(ListIcon(ImageList::Buttons, 1));
    // OK leads to OkClicked and not straight to accept(), so that the dialog can stay open when
    // there is no usable background.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgMessageBackground::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The pages end where the preview ends, at any size.
    auto* top = new QHBoxLayout;
    top->addWidget(pgcBackground, 5);
    top->addLayout(previewColumn, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    dlgPVOpenImages = std::make_unique<TOpenPictavoDialog>(this);
    dlgPVOpenImages->Title = "Insert Image";
    dlgPVOpenImages->ShowFormats = pvsfImagesOnly;
    dlgPVOpenImages->Options |= ofFileMustExist;

    tmrDelayedUpdatePreview->setObjectName("tmrDelayedUpdatePreview");
    tmrDelayedUpdatePreview->setSingleShot(true);
    tmrDelayedUpdatePreview->setInterval(kPreviewDelayMs);
    connect(tmrDelayedUpdatePreview, &QTimer::timeout, this, &TdlgMessageBackground::DrawPreview);
    // Connected after the tabs are in place, so that adding them does not run UpdateEnabling; the
    // constructor calls it once itself when everything exists.
    connect(pgcBackground, &QTabWidget::currentChanged, this, &TdlgMessageBackground::UpdateEnabling);

    // UpdateEnabling refreshes only the swatch of pnlColor1, so this one needs its first colour
    // here. Without it ColourPanelClicked would find no "colour" property to start from.
    ShowColour(*pnlColor2, m_backColour);
    GenerateEffects();
    ShowTextures();
    UpdateEnabling();
    resize(820, 480);
}

TdlgMessageBackground::~TdlgMessageBackground() = default;

QWidget* TdlgMessageBackground::MakeBackgroundPage()
{
    auto* page = new QWidget(this);
    pvmEffects = new TPictavoMView(page);
    pvmEffects->setObjectName("pvmEffects");
    pvmEffects->SetThumbWidth(kThumbSide);
    pvmEffects->SetThumbHeight(kThumbSide);
    pvmEffects->SetGridWidth(-1);
    // Room for three columns of effects and the bar.
    pvmEffects->setMinimumWidth(3 * (kThumbSide + pvmEffects->HorizBorder()) + pvmEffects->HorizBorder() +
                                style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * pvmEffects->frameWidth());
    pvmEffects->OnImageSelect = [this](TPictavoMView&, int) { EffectSelected(); };

    grpColors = new QGroupBox(" Colors ", page);
    grpColors->setObjectName("grpColors");
    pnlColor1 = new QPushButton(grpColors);
    pnlColor1->setObjectName("pnlColor1");
    pnlColor1->setToolTip("Select the color of the texture effect");
    pnlColor2 = new QPushButton(grpColors);
    pnlColor2->setObjectName("pnlColor2");
    pnlColor2->setToolTip("Select the background color");
    lblColor1 = new QLabel("&Main Color:", grpColors);
    lblColor1->setBuddy(pnlColor1);
    lblColor2 = new QLabel("Back&ground Color:", grpColors);
    lblColor2->setBuddy(pnlColor2);
    auto* colours = new QFormLayout(grpColors);
    colours->addRow(lblColor1, pnlColor1);
    colours->addRow(lblColor2, pnlColor2);
    // Both buttons share one handler, which tells them apart by address.
    connect(pnlColor1, &QPushButton::clicked, this, [this] { ColourPanelClicked(*pnlColor1); });
    connect(pnlColor2, &QPushButton::clicked, this, [this] { ColourPanelClicked(*pnlColor2); });

    grpAdvanced = new QGroupBox("Advanced", page);
    grpAdvanced->setObjectName("grpAdvanced");
    edtSize =
        PatternEdit(grpAdvanced, "edtSize", "Increase the size of the texture effect (not relevant to all effects)");
    edtSpacing = PatternEdit(grpAdvanced, "edtSpacing",
                             "Increase the spacing between lines in the texture effect (not relevant to all effects)");
    edtThickness = PatternEdit(grpAdvanced, "edtThickness",
                               "Increase the thickness of lines in the texture effect (not relevant to all effects)");
    lblSize = new QLabel("&Size:", grpAdvanced);
    lblSize->setBuddy(edtSize);
    lblSpacing = new QLabel("S&pacing:", grpAdvanced);
    lblSpacing->setBuddy(edtSpacing);
    lblThickness = new QLabel("&Thickness:", grpAdvanced);
    lblThickness->setBuddy(edtThickness);
    chkCustomizeBackground = new QCheckBox("&Customize styling of this background", grpAdvanced);
    chkCustomizeBackground->setObjectName("chkCustomizeBackground");
    chkCustomizeBackground->setToolTip("Change the default styling of the selected background effect");
    auto* advanced = new QGridLayout(grpAdvanced);
    advanced->addWidget(chkCustomizeBackground, 0, 0, 1, 2);
    advanced->addWidget(lblSize, 1, 0);
    advanced->addWidget(edtSize, 1, 1);
    advanced->addWidget(lblSpacing, 2, 0);
    advanced->addWidget(edtSpacing, 2, 1);
    advanced->addWidget(lblThickness, 3, 0);
    advanced->addWidget(edtThickness, 3, 1);
    connect(chkCustomizeBackground, &QCheckBox::toggled, this, &TdlgMessageBackground::UpdateEnabling);
    // textChanged also fires while a number is being typed or deleted; the restarted timer keeps
    // the preview from redrawing at each key.
    for (QSpinBox* edit : {edtSize, edtSpacing, edtThickness})
        connect(edit, &QSpinBox::textChanged, this, &TdlgMessageBackground::RestartPreview);

    auto* side = new QVBoxLayout;
    side->addWidget(grpColors);
    side->addWidget(grpAdvanced);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(pvmEffects, 1);
    layout->addLayout(side);
    return page;
}

// The list stays without a folder here; ShowTextures sets it once the constructor has built the
// pages.
QWidget* TdlgMessageBackground::MakeTexturePage()
{
    auto* page = new QWidget(this);
    pvmTextures = new TPictavoFolderMView(page);
    pvmTextures->setObjectName("pvmTextures");
    pvmTextures->SetThumbWidth(kThumbSide);
    pvmTextures->SetThumbHeight(kThumbSide);
    pvmTextures->SetGridWidth(-1);
    pvmTextures->SetShowFolders(false);
    pvmTextures->SetSortOrder(pvsbFilenameWithoutPath);
    pvmTextures->OnImageSelect = [this](TPictavoMView&, int) { RestartPreview(); };
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pvmTextures, 1);
    return page;
}

QWidget* TdlgMessageBackground::MakeImagePage()
{
    auto* page = new QWidget(this);
    edtImageFilename = new QLineEdit(page);
    edtImageFilename->setObjectName("edtImageFilename");
    auto* label = new QLabel("Texture &Image:", page);
    label->setBuddy(edtImageFilename);
    btnbrowse = new QPushButton("&Browse...", page);
    btnbrowse->setObjectName("btnbrowse");
    btnbrowse->setToolTip("Browse for a texture image file on your system");
    pvImage = new TPictavoView(page);
    pvImage->setObjectName("pvImage");
    pvImage->AutoShrink = true;
    pvImage->SetCenter(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtImageFilename, 1);
    fileRow->addWidget(btnbrowse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addWidget(pvImage, 1);
    // Typing, Browse and SetStart all change the text of this edit, so this one connection loads
    // the picture and restarts the preview for each of them.
    connect(edtImageFilename, &QLineEdit::textChanged, this, &TdlgMessageBackground::ImageFilenameChanged);
    connect(btnbrowse, &QPushButton::clicked, this, &TdlgMessageBackground::Browse);
    return page;
}

// The colour is handled before the image, so when both are given the Image tab ends up in front
// while the colour is still kept as the background colour. An invalid colour or a file that does
// not exist leaves its part of the dialog unchanged.
void TdlgMessageBackground::SetStart(const QColor& colour, const QString& imageFile)
{
    if (colour.isValid()) {
        m_backColour = colour;
        ShowColour(*pnlColor2, colour);
        GenerateEffects();
        pgcBackground->setCurrentIndex(PageBackground);
        // Entry 0 stands for the plain colour. It is selected after GenerateEffects, which puts
        // the previous selection back.
        pvmEffects->SetSelectedImage(0);
    }
    if (!imageFile.isEmpty() && QFileInfo(imageFile).isFile()) {
        pgcBackground->setCurrentIndex(PageImage);
        edtImageFilename->setText(imageFile);
    }
    UpdateEnabling();
}

// Show events can come more than once, so m_shown limits this work to the first.
// ImageFilenameChanged loads nothing while the dialog is hidden, so a file name set by SetStart
// gets its picture here.
void TdlgMessageBackground::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ImageFilenameChanged();
    UpdateEnabling();
}

void TdlgMessageBackground::ShowTextures()
{
    const QString& folder = m_textureFolder;
    // Without the folder the Texture tab stays empty and the other tabs still work.
    m_texturesShown = QFileInfo(folder).isDir();
    if (!m_texturesShown) {
        ShowError(QStringLiteral("The texture folder could not be found. Please reinstall %1.").arg("Quorvane"));
        return;
    }
    pvmTextures->SetFolder(folder);
}

// Rebuilds the thumbnails, which are painted in both colours and so go stale when either changes.
// Effects are appended in numeric order from 0, so a list index is also the effect number that
// SelectedEffect returns.
void TdlgMessageBackground::GenerateEffects()
{
    // Read before Clear() empties the list; with nothing selected, entry 0 is taken.
    const int selected = std::max(0, pvmEffects->SelectedImage());
    const TColor colour = ToTColor(Instance<TMessageEditorSettings>().DefaultTextureColor);
    pvmEffects->LockUpdate();
    pvmEffects->Clear();
    for (int effect = 0; effect < kBackgroundEffectCount; ++effect) {
        const std::unique_ptr<RasterImage> thumbnail =
            MakeBackgroundEffectBitmap(effect, colour, ToTColor(m_backColour), kThumbSide);
        pvmEffects->AppendBitmap(thumbnail.get());
    }
    pvmEffects->SetSelectedImage(selected);
    pvmEffects->UnlockUpdate();
    ++m_generations;
}

// No selection, a negative index, counts as effect 0 and therefore as the plain colour.
int TdlgMessageBackground::SelectedEffect() const
{
    return std::max(0, pvmEffects->SelectedImage());
}

void TdlgMessageBackground::EffectSelected()
{
    UpdateEnabling();
}

// The tab matters as well: with entry 0 selected but the Texture or Image tab in front, this is
// false.
bool TdlgMessageBackground::IsPlainColour() const
{
    return pgcBackground->currentIndex() == PageBackground && SelectedEffect() == 0;
}

void TdlgMessageBackground::ShowColour(QPushButton& panel, const QColor& colour)
{
    const int side = fontMetrics().height();
    // The pixmap is made in device pixels: with a line height of 16 and a ratio of 2 it has 128 x
    // 32 pixels and is shown as 64 x 16.
    QPixmap swatch(QSize(side * 4, side) * devicePixelRatioF());
    swatch.setDevicePixelRatio(devicePixelRatioF());
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::Dark));
    // One less than the full width and height, so that the right and bottom lines of the frame
    // fall inside the swatch.
    painter.drawRect(QRectF(0, 0, side * 4 - 1, side - 1));
    painter.end();
    panel.setIcon(QIcon(swatch));
    panel.setIconSize(QSize(side * 4, side));
    // ColourPanelClicked reads this property back as the colour to start the prompt with.
    panel.setProperty("colour", colour);
}

void TdlgMessageBackground::UpdateEnabling()
{
    const bool plain = IsPlainColour();
    lblColor1->setEnabled(!plain);
    pnlColor1->setEnabled(!plain);
    grpAdvanced->setEnabled(!plain);
    chkCustomizeBackground->setEnabled(!plain);
    // The plain colour has no main colour, so the disabled button shows a neutral swatch; the
    // setting itself is not touched.
    ShowColour(*pnlColor1,
               plain ? palette().color(QPalette::Button) : Instance<TMessageEditorSettings>().DefaultTextureColor);
    const bool custom = !plain && chkCustomizeBackground->isChecked();
    // The list type is spelled out because labels and spin boxes have different pointer types,
    // from which none could be deduced.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblSize, edtSize, lblSpacing, edtSpacing, lblThickness, edtThickness})
        control->setEnabled(custom);
    RestartPreview();
}

// Each call starts the wait anew: changes at 0, 100 and 200 ms give one redraw at about 450 ms.
void TdlgMessageBackground::RestartPreview()
{
    tmrDelayedUpdatePreview->stop();
    tmrDelayedUpdatePreview->start();
}

// A cancelled prompt changes nothing. The background colour is kept in the dialog, while the main
// colour goes into the shared settings at once and so remains there even if the dialog is
// cancelled later.
void TdlgMessageBackground::ColourPanelClicked(QPushButton& panel)
{
    TColor colour = ToTColor(panel.property("colour").value<QColor>());
    if (!PromptForColor(colour))
        return;
    const QColor chosen = ToQColor(colour);
    ShowColour(panel, chosen);
    if (&panel == pnlColor2)
        m_backColour = chosen;
    else if (pnlColor1->isEnabled())
        Instance<TMessageEditorSettings>().DefaultTextureColor = chosen;
    GenerateEffects();
    RestartPreview();
}

// Gives -1 for anything but a positive number: "12" gives 12, while "0" and an empty edit give -1.
int TdlgMessageBackground::PatternValue(const QSpinBox& edit)
{
    bool number = false;
    const int value = edit.cleanText().toInt(&number);
    return number && value > 0 ? value : -1;
}

void TdlgMessageBackground::DrawPreview()
{
    DrawPreviewWith(false);
}

// Draws the preview for the current tab and, with writeEffect, saves an effect's tile to
// m_tempFile. The result is false only when that save fails; the plain colour, textures and images
// write nothing and give true.
bool TdlgMessageBackground::DrawPreviewWith(bool writeEffect)
{
    // This drawing covers any redraw still waiting, so the timer need not fire for it.
    tmrDelayedUpdatePreview->stop();
    // A hidden dialog needs no preview, but a requested write must still take place.
    if (!isVisible() && !writeEffect)
        return true;
    bool written = true;
    if (IsPlainColour()) {
        pvPreview->SetBackground(ToTColor(m_backColour));
        pvPreview->SetWallPaper(QImage());
    } else if (pgcBackground->currentIndex() == PageBackground) {
        // The same tile is saved and shown, so the written file comes from the settings seen in
        // the preview.
        const QImage tile = MakeBackgroundTile(
            SelectedEffect(), ToTColor(Instance<TMessageEditorSettings>().DefaultTextureColor), ToTColor(m_backColour),
            PatternValue(*edtSize), PatternValue(*edtSpacing), PatternValue(*edtThickness));
        if (writeEffect)
            written = SaveBackgroundTile(tile, m_tempFile, Instance<TImageSettings>().GetJPEGQuality());
        pvPreview->SetBackground(ToTColor(m_backColour));
        pvPreview->SetWallPaper(tile);
    } else {
        // Only the Texture and Image tabs get here, and for them GetBackgroundFile returns without
        // calling back into this method.
        const QString file = GetBackgroundFile(false);
        // With no file chosen the preview shows the button face colour and no tile.
        pvPreview->SetBackground(file.isEmpty() ? ButtonFaceColour() : ToTColor(m_backColour));
        pvPreview->SetWallPaper(file.isEmpty() ? QImage() : LoadBackgroundTile(file));
    }
    pvPreview->ClearImage();
    pvPreview->Update();
    return written;
}

// An empty result means the plain colour, nothing chosen, or an effect that could not be written.
// With writeEffect false an effect still gives the path of m_tempFile but writes nothing, so the
// file is there only after an earlier successful call with true.
QString TdlgMessageBackground::GetBackgroundFile(bool writeEffect)
{
    if (IsPlainColour())
        return {};
    switch (pgcBackground->currentIndex()) {
    case PageImage: return edtImageFilename->text();
    case PageTexture: {
        const int selected = pvmTextures->SelectedImage();
        // A negative index and an item of kind 2 both count as no choice.
        return selected >= 0 && pvmTextures->GetItemKind(selected) != 2 ? pvmTextures->GetImageFileName(selected)
                                                                        : QString();
    }
    default: break;
    }
    // Only the effects of the Background tab reach this point; the other two tabs have returned
    // their own file above.
    if (writeEffect && !DrawPreviewWith(true))
        return {};
    return m_tempFile;
}

void TdlgMessageBackground::ImageFilenameChanged()
{
    const QString file = edtImageFilename->text();
    if (isVisible() && !file.isEmpty()) {
        const auto hourglass = ShowHourglass();
        // This runs for every edit of the name, so half-typed paths fail to load; the view is then
        // cleared instead of keeping the previous picture.
        if (!LoadImageFromFile(pvImage->GetIO(), file, -1, -1, true))
            pvImage->ClearImage();
        pvImage->Update();
    }
    RestartPreview();
}

void TdlgMessageBackground::Browse()
{
    // A reference to the setting itself, so the assignment at the end stores the folder for the
    // next time. A cancelled dialog returns before that.
    QString& folder = Instance<TProgramSettings>().DefaultImageFolder;
    dlgPVOpenImages->SetFileName(edtImageFilename->text());
    if (FolderExists(folder))
        dlgPVOpenImages->SetInitialDir(folder);
    if (!dlgPVOpenImages->Execute())
        return;
    const QString chosen = dlgPVOpenImages->GetFileName();
    edtImageFilename->setText(chosen);
    folder = AddSlash(QFileInfo(chosen).absolutePath());
}

// Accepts the plain colour straight away with m_chosenFile empty. Otherwise a file is needed, and
// an effect is written here; if none results, a message is shown and the dialog stays open.
void TdlgMessageBackground::OkClicked()
{
    m_chosenFile.clear();
    if (!IsPlainColour()) {
        const bool effect = pgcBackground->currentIndex() == PageBackground;
        m_chosenFile = GetBackgroundFile(true);
        if (m_chosenFile.isEmpty()) {
            if (effect)
                ShowError("The background could not be written to " + m_tempFile + ".");
            else
                ShowInformation("You have not selected a background.");
            return;
        }
    }
    accept();
}

// The colour and imageFile are both input and output, and keep their values when the dialog is
// cancelled. For the plain colour imageFile comes back empty.
bool ShowBackgroundDialog(QColor& colour, QString& imageFile, const QString& tempFile, QWidget* owner)
{
    bool accepted = false;
    QString chosen;
    {
        TdlgMessageBackground dialog(owner ? owner : DialogOwner(), tempFile);
        dialog.SetStart(colour, imageFile);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            colour = dialog.BackgroundColour();
            // OkClicked has already written the effect's tile, so false is enough to get its path.
            chosen = dialog.IsPlainColour() ? QString() : dialog.GetBackgroundFile(false);
            imageFile = chosen;
        }
    }
    // The temporary file is kept only if it is the accepted choice, and the caller then has it to
    // use. After a cancel, a plain colour, a texture or another image it is removed, once the
    // dialog has been destroyed.
    if (!(accepted && chosen == tempFile))
        QFile::remove(tempFile);
    return accepted;
}
