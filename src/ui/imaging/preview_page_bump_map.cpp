// The preview dialog's Bump map page: a light over the picture as if its grey levels were heights, placed by its
// edits or by a click in the preview.

#include "imaging/bitmap.h"
#include "imaging/colour_text.h"
#include "imaging/language_words.h"
#include "imaging/picture_effects.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "ui/imaging/hsv_box.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <optional>

namespace {

/// The rows of the edits.
enum { kLeft, kTop, kWidth, kHeight, kQuantity };

// The edits hold the light's rectangle in pixels of the source picture, whatever the zoom. Apply
// alone converts it for the preview, so the same numbers serve the preview, the final application,
// the description and the saved settings.
class BumpMapPage : public TPreviewPage {
public:
    explicit BumpMapPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet7", grid);
        group_ = new QGroupBox(widget_);
        group_->setObjectName("GroupBox2");
        auto* edits = new QGridLayout(group_);
        // The group is built in place because it needs the grid, which exists only from here on.
        // Its signal handlers capture the group's own address, so it must stay in this optional
        // and never be moved.
        edits_.emplace(dialog, *edits);
        // The order of these Add calls must match the enum kLeft to kQuantity, whose values are
        // the row indexes passed to Value and Label. A row inserted in between would shift every
        // later one.
        edits_->Add("Label27", "Edit22", 0, 32767, 10);
        edits_->Add("Label28", "Edit23", 0, 32767, 10);
        edits_->Add("Label23", "Edit24", 0, 32767, 10);
        edits_->Add("Label24", "Edit25", 0, 32767, 10);
        edits_->Add("Label25", "Edit26", 0, 100, 10);
        colourLabel_ = new QLabel(group_);
        colourLabel_->setObjectName("Label26");
        colourBox_ = new THSVBox(group_);
        colourBox_->setObjectName("HSVBox2");
        colourBox_->setFixedSize(colourBox_->sizeHint());
        colourLabel_->setBuddy(colourBox_);
        colourBox_->OnChange = [this](THSVBox&) { ColourChosen(); };
        edits->addWidget(colourLabel_, 0, 2);
        edits->addWidget(colourBox_, 1, 2, 4, 1, Qt::AlignTop);
        edits->setColumnStretch(3, 1);
        grid->addWidget(group_, 0, 0);
        // The empty row 1 and column 1 take all spare space, which keeps the group at its own size
        // in the top left corner.
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(1, 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        group_->setTitle(FramedWord(28));
        edits_->Label(kLeft).setText(WordWithColon(29));
        edits_->Label(kTop).setText(WordWithColon(30));
        edits_->Label(kWidth).setText(WordWithColon(31));
        edits_->Label(kHeight).setText(WordWithColon(32));
        edits_->Label(kQuantity).setText(GetLanguageWord(34) + " (%):");
        colourLabel_->setText(WordWithColon(33));
        return GetLanguageWord(90);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // With BUMPMAP_AUTO the stored rectangle is ignored and one is worked out from the source:
        // 800 × 600 gives left 400, top 300, and 400 for both width and height.
        const EffectPlacement place =
            params.BUMPMAP_AUTO
                ? CentredPlacement(dialog_)
                : EffectPlacement{params.BUMPMAP_LEFT, params.BUMPMAP_TOP, params.BUMPMAP_WIDTH, params.BUMPMAP_HEIGHT};
        // The colour is kept as the parameters give it and is not read back from the box, so it
        // changes only when the user chooses another.
        colour_ = params.BUMPMAP_COL;
        colourBox_->SetRGB(colour_.r, colour_.g, colour_.b);
        edits_->SetValues({place.Left, place.Top, place.Width, place.Height, params.BUMPMAP_SRC});
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        // Only a preview is scaled: at 50 percent zoom a width of 400 becomes 200. The final
        // application gets the edits' numbers unchanged.
        const EffectPlacement place = PlacementOnTarget(
            dialog_, {edits_->Value(kLeft), edits_->Value(kTop), edits_->Value(kWidth), edits_->Value(kHeight)},
            preview);
        const int quantity = edits_->Value(kQuantity);
        // Packs the colour as 0xRRGGBB, red highest: red 255, green 128, blue 0 gives 0xFF8000.
        const std::uint32_t light = colour_.r << 16 | colour_.g << 8 | colour_.b;
        BumpMapRect(picture, place.Left, place.Top, place.Width, place.Height, quantity, light, 0, 0,
                    picture.GetWidth(), picture.GetHeight(), dialog_.FinalProgress(preview));
        // The text takes the edits' values, not the scaled placement, so it reads the same after a
        // preview as after the final application.
        description_ = QString("Bumpmap %1 %2 %3 %4 %5 %6")
                           .arg(edits_->Value(kLeft))
                           .arg(edits_->Value(kTop))
                           .arg(edits_->Value(kWidth))
                           .arg(edits_->Value(kHeight))
                           .arg(quantity)
                           .arg(QString::fromLatin1(RGBToText(colour_)));
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        params.BUMPMAP_LEFT = edits_->Value(kLeft);
        params.BUMPMAP_TOP = edits_->Value(kTop);
        params.BUMPMAP_WIDTH = edits_->Value(kWidth);
        params.BUMPMAP_HEIGHT = edits_->Value(kHeight);
        params.BUMPMAP_COL = colour_;
        params.BUMPMAP_SRC = edits_->Value(kQuantity);
    }

    void PreviewRefreshed() override {}

    /// The light moves to the picture point under the pointer.
    void PreviewMouse(QPoint clientPoint) override
    {
        // The click is turned into a source point because the edits count in source pixels. A
        // point left of or above the picture ends at 0, since the spin boxes limit what they are
        // given.
        const QPoint point = dialog_.SourcePointAt(clientPoint);
        edits_->SetValues(
            {point.x(), point.y(), edits_->Value(kWidth), edits_->Value(kHeight), edits_->Value(kQuantity)});
        // SetValues keeps the edits' own change handler quiet, so the preview has to be asked for
        // here. Button down and button up both come this way; with Lock Preview on, the second
        // request restarts the wait.
        dialog_.RequestPreview(false);
    }

private:
    void ColourChosen()
    {
        // While the dialog fills its controls, a change of the box is not the user's choice; it
        // must neither replace colour_ nor ask for a preview.
        if (!dialog_.HandlersActive())
            return;
        colour_ = CreateRGB(colourBox_->Red(), colourBox_->Green(), colourBox_->Blue());
        dialog_.RequestPreview(false);
    }

    // The dialog owns its pages, so this reference stays valid for the page's whole life.
    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    QGroupBox* group_ = nullptr;
    std::optional<SpinEditGroup> edits_;
    QLabel* colourLabel_ = nullptr;
    THSVBox* colourBox_ = nullptr;
    TRGB colour_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeBumpMapPage(TfPreviews& dialog)
{
    return std::make_unique<BumpMapPage>(dialog);
}
