// The preview dialog's HSL page: hue, saturation and lightness shifted over the whole picture.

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

// The three bars hold the page's whole state: loading the parameters fills them, and applying or
// saving reads them back. The dialog is kept by reference, so it must outlive the page.
class HslPage : public TPreviewPage {
public:
    explicit HslPage(TfPreviews& dialog) : dialog_(dialog)
    {
        // MakePageWidget fills this pointer in, so it has to run before the bars take the grid.
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet3", grid);
        bars_.emplace(dialog, *grid);
        // The order of these calls fixes the indexes used in the rest of the class: 0 for hue, 1
        // for saturation, 2 for lightness.
        bars_->Add("Label4", "TrackBar2", "Edit4", -180, 180);
        bars_->Add("Label5", "TrackBar3", "Edit2", -100, 100);
        bars_->Add("Label6", "TrackBar5", "Edit3", -100, 100);
        // rowCount() is one past the last row, so the spare height goes to an empty row below and
        // the bars stay packed at the top.
        grid->setRowStretch(grid->rowCount(), 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        bars_->Label(0).setText(ChannelLabel(9, 'H'));
        bars_->Label(1).setText(ChannelLabel(10, 'S'));
        bars_->Label(2).setText(ChannelLabel(14, 'L'));
        return GetLanguageWord(134);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        bars_->SetValues({params.HSL_H, params.HSL_S, params.HSL_L});
    }

    // The target must already hold a work bitmap, because the pointer is dereferenced at once. The
    // picture is changed in place.
    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        // Each bar is read once, so the shift and the description carry the same numbers: 30, -10
        // and 0 give "HSL 30 -10 0".
        const int h = bars_->Value(0);
        const int s = bars_->Value(1);
        const int l = bars_->Value(2);
        HSLShift(picture, h, s, l, 0, 0, picture.GetWidth(), picture.GetHeight(), progress.OnProgress, progress.Sender);
        description_ = QString("HSL %1 %2 %3").arg(h).arg(s).arg(l);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        params.HSL_H = bars_->Value(0);
        params.HSL_S = bars_->Value(1);
        params.HSL_L = bars_->Value(2);
    }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    // Optional because the group needs the grid, which exists only once the constructor's body has
    // run MakePageWidget.
    std::optional<TrackBarGroup> bars_;
    // Empty until the first Apply; moving a bar does not change it.
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeHslPage(TfPreviews& dialog)
{
    return std::make_unique<HslPage>(dialog);
}
