// The preview dialog's Contrast page: contrast about the source's average colour, then brightness.

#include "imaging/bitmap.h"
#include "imaging/black_white.h"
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

class ContrastPage : public TPreviewPage {
public:
    explicit ContrastPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet1", grid);
        bars_.emplace(dialog, *grid);
        // The first bar is contrast, index 0, and the second brightness, index 1; Localize, Apply
        // and SaveToParams rely on this order.
        bars_->Add("Label3", "TrackBar1", "Edit1", -100, 100);
        bars_->Add("Label22", "TrackBar12", "Edit21", -100, 100);
        grid->setRowStretch(grid->rowCount(), 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        bars_->Label(0).setText(GetLanguageWord(7) + ":");
        bars_->Label(1).setText(GetLanguageWord(8) + ":");
        return GetLanguageWord(7);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The average comes from the whole source, not from the part that the preview shows, so
        // preview and final application turn about the same colour. It is kept until the page is
        // next initialised, and scrolling does not alter it.
        GetAverageColor(dialog_.SourcePicture(), centreR_, centreG_, centreB_);
        bars_->SetValues({params.CONTRAST_CONTRAST, params.CONTRAST_BRIGHTNESS});
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        const int contrast = bars_->Value(0);
        const int brightness = bars_->Value(1);
        // Contrast must come first, because its centre is the average before any brightness is
        // added. With brightness 20 applied first, an average of 100 would move to about 120 while
        // the centre stayed at 100.
        AdjustContrast(picture, contrast, centreR_, centreG_, centreB_, 0, 0, picture.GetWidth(), picture.GetHeight(),
                       progress.OnProgress, progress.Sender);
        // The same amount for red, green and blue makes the shift one of brightness, not of hue.
        // In the final application both steps report progress, one after the other.
        AdjustIntensity(picture, brightness, brightness, brightness, 0, 0, picture.GetWidth(), picture.GetHeight(),
                        progress.OnProgress, progress.Sender);
        description_ = QString("Contrast %1 Brightness %2").arg(contrast).arg(brightness);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        params.CONTRAST_CONTRAST = bars_->Value(0);
        params.CONTRAST_BRIGHTNESS = bars_->Value(1);
    }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    std::optional<TrackBarGroup> bars_;
    // The middle of the range 0 to 255, which stands until InitFromParams measures the source.
    int centreR_ = 128;
    int centreG_ = 128;
    int centreB_ = 128;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeContrastPage(TfPreviews& dialog)
{
    return std::make_unique<ContrastPage>(dialog);
}
