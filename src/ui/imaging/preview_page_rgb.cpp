// The preview dialog's RGB page: red, green and blue offsets.

#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QGridLayout>
#include <QLabel>

#include <optional>

namespace {

// The bars are the only store of the three offsets, which the parameters fill and SaveToParams
// reads back. The dialog is held by reference and must outlive the page.
class RgbPage : public TPreviewPage {
public:
    explicit RgbPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet4", grid);
        // The grid is usable only after MakePageWidget has set the pointer, which is why the group
        // is created here and not in the initialiser list.
        bars_.emplace(dialog, *grid);
        // Added in the order red, green, blue, which makes the indexes 0, 1 and 2 used below. Each
        // offset runs from -255 to 255, the full span of an eight-bit channel in either direction.
        bars_->Add("Label7", "TrackBar6", "Edit7", -255, 255);
        bars_->Add("Label8", "TrackBar7", "Edit6", -255, 255);
        bars_->Add("Label9", "TrackBar8", "Edit5", -255, 255);
        // The row after the last one is empty and takes the spare height, so the bars do not drift
        // apart.
        grid->setRowStretch(grid->rowCount(), 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        bars_->Label(0).setText(ChannelLabel(15, 'R'));
        bars_->Label(1).setText(ChannelLabel(16, 'G'));
        bars_->Label(2).setText(ChannelLabel(17, 'B'));
        return GetLanguageWord(135);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        bars_->SetValues({params.RGB_R, params.RGB_G, params.RGB_B});
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The work bitmap must exist, as it is used without a test, and it is adjusted in place
        // over its full width and height.
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        const int r = bars_->Value(0);
        const int g = bars_->Value(1);
        const int b = bars_->Value(2);
        AdjustIntensity(picture, r, g, b, 0, 0, picture.GetWidth(), picture.GetHeight(), progress.OnProgress,
                        progress.Sender);
        // Offsets of 20, 0 and -15 read "RGB 20 0 -15". The text is kept, so it still describes
        // the last run after the bars have moved.
        description_ = QString("RGB %1 %2 %3").arg(r).arg(g).arg(b);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        // Takes the bars as they stand now, whether or not they have been applied.
        params.RGB_R = bars_->Value(0);
        params.RGB_G = bars_->Value(1);
        params.RGB_B = bars_->Value(2);
    }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    std::optional<TrackBarGroup> bars_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeRgbPage(TfPreviews& dialog)
{
    return std::make_unique<RgbPage>(dialog);
}
