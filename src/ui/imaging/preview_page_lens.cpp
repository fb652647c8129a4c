// The preview dialog's Lens page: an elliptic lens over the picture, placed by its edits or by a click in the
// preview.

#include "imaging/bitmap.h"
#include "imaging/language_words.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_effects.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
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

/// The rows of the edits; the refraction's edit shows it as Trunc(refraction x 10 - 10).
enum { kLeft, kTop, kWidth, kHeight, kRefraction };

// The five edits hold the page's state, with the position and size in the coordinates of the
// source picture rather than of the preview. They are turned into the target's coordinates only
// while the lens is applied.
class LensPage : public TPreviewPage {
public:
    explicit LensPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet8", grid);
        group_ = new QGroupBox(widget_);
        group_->setObjectName("GroupBox5");
        // Giving the group box to the layout's constructor installs the layout there, so the edits
        // are laid out inside the frame and not on the page's own grid.
        auto* edits = new QGridLayout(group_);
        edits_.emplace(dialog, *edits);
        // The edits must be added in the order of the enum above, because kLeft to kRefraction are
        // used as indexes into the group.
        edits_->Add("Label32", "Edit27", 0, 32767, 10);
        edits_->Add("Label33", "Edit28", 0, 32767, 10);
        edits_->Add("Label29", "Edit29", 0, 32767, 10);
        edits_->Add("Label30", "Edit30", 0, 32767, 10);
        edits_->Add("Label31", "Edit31", 0, 32767, 1);
        edits->setColumnStretch(2, 1);
        grid->addWidget(group_, 0, 0);
        // The empty row 1 and column 1 take all the spare room, so the group stays in the top left
        // corner at its natural size.
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(1, 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        group_->setTitle(FramedWord(35));
        edits_->Label(kLeft).setText(WordWithColon(29));
        edits_->Label(kTop).setText(WordWithColon(30));
        edits_->Label(kWidth).setText(WordWithColon(31));
        edits_->Label(kHeight).setText(WordWithColon(32));
        edits_->Label(kRefraction).setText(WordWithColon(36));
        return GetLanguageWord(35);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // With LENS_AUTO set, the four stored numbers are ignored and the placement is worked out
        // from the dialog instead.
        const EffectPlacement place = params.LENS_AUTO ? CentredPlacement(dialog_)
                                                       : EffectPlacement{params.LENS_LEFT, params.LENS_TOP,
                                                                         params.LENS_WIDTH, params.LENS_HEIGHT};
        // The refraction becomes a whole number of tenths above 1: a stored 1.5 gives 1.5 x 10 -
        // 10 = 5. The cast drops any finer fraction.
        edits_->SetValues(
            {place.Left, place.Top, place.Width, place.Height, static_cast<int>(params.LENS_REF * 10 - 10)});
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        // The edits speak of the source picture, while a preview run may work on another bitmap,
        // so the placement is converted for the target before it is used.
        const EffectPlacement place = PlacementOnTarget(
            dialog_, {edits_->Value(kLeft), edits_->Value(kTop), edits_->Value(kWidth), edits_->Value(kHeight)},
            preview);
        const double refraction = Refraction();
        LensRect(picture, place.Left, place.Top, place.Width, place.Height, refraction, dialog_.FinalProgress(preview));
        // The description quotes the edits and not the converted placement, so a preview and a
        // final run with the same settings read alike. The refraction is given as the factor, 1.5,
        // and not as the edit's 5.
        description_ = QString("Lens %1 %2 %3 %4 %5")
                           .arg(edits_->Value(kLeft))
                           .arg(edits_->Value(kTop))
                           .arg(edits_->Value(kWidth))
                           .arg(edits_->Value(kHeight))
                           .arg(QString::fromLatin1(FloatToStrDot(refraction)));
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        params.LENS_LEFT = edits_->Value(kLeft);
        params.LENS_TOP = edits_->Value(kTop);
        params.LENS_WIDTH = edits_->Value(kWidth);
        params.LENS_HEIGHT = edits_->Value(kHeight);
        // Stored as the factor, the form that InitFromParams expects, so the edit's 5 is saved as
        // 1.5 and comes back as 5.
        params.LENS_REF = Refraction();
    }

    void PreviewRefreshed() override {}

    /// The lens moves to the picture point under the pointer.
    void PreviewMouse(QPoint clientPoint) override
    {
        // The pointer's position is converted first, because the left and top edits count in
        // source coordinates.
        const QPoint point = dialog_.SourcePointAt(clientPoint);
        // SetValues takes the whole row of edits, so the size and the refraction are handed back
        // unchanged.
        edits_->SetValues(
            {point.x(), point.y(), edits_->Value(kWidth), edits_->Value(kHeight), edits_->Value(kRefraction)});
        dialog_.RequestPreview(false);
    }

private:
    // The inverse of the conversion in InitFromParams: 5 gives 5 / 10.0 + 1 = 1.5, and 0 gives 1.
    // The divisor has to be 10.0, since a whole-number division would turn 5 / 10 into 0.
    double Refraction() const { return edits_->Value(kRefraction) / 10.0 + 1; }

    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    QGroupBox* group_ = nullptr;
    // Made in the constructor's body, as it needs the layout of the group box.
    std::optional<SpinEditGroup> edits_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeLensPage(TfPreviews& dialog)
{
    return std::make_unique<LensPage>(dialog);
}
