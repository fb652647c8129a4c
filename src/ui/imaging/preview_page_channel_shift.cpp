// The preview dialog's HSL and RGB pages: three channels shifted over the whole picture, one track bar each. The two
// pages differ only in their controls' names, ranges and words, their settings and the shift they run.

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

#include <array>
#include <optional>

namespace {

/// One channel's row: its controls' names, its range, its label's word and letter, and its setting.
struct ChannelRow {
    // The row's place in ChannelShiftKind::Rows is also its track bar's index and its value's
    // place among the arguments of Shift.
    const char* LabelName;
    const char* BarName;
    const char* EditName;
    int Minimum;
    int Maximum;
    int Word;
    char Letter;
    // A pointer to the member of TIPDialogParams that stores this channel. It lets InitFromParams
    // and SaveToParams serve both pages without knowing which settings they handle.
    std::int32_t TIPDialogParams::*Setting;
};

/// What one page of three channels is.
struct ChannelShiftKind {
    const char* PageName;
    std::array<ChannelRow, 3> Rows;
    int TitleWord;
    const char* DescriptionName;  ///< The description's first word, before the three values.
    // HSLShift and AdjustIntensity are both called through this one signature, so a function for a
    // further kind must match it exactly.
    void (*Shift)(TPVBitmap& bitmap, int first, int second, int third, int x1, int y1, int x2, int y2,
                  const TPVProgressEvent& onProgress, void* sender);
};

// Designated initialisers must follow the order of the struct's members. In Rows the outer braces
// are for std::array, the next for the array inside it, and the innermost for one ChannelRow each.
const ChannelShiftKind kHsl{.PageName = "TabSheet3",
                            .Rows = {{{"Label4", "TrackBar2", "Edit4", -180, 180, 9, 'H', &TIPDialogParams::HSL_H},
                                      {"Label5", "TrackBar3", "Edit2", -100, 100, 10, 'S', &TIPDialogParams::HSL_S},
                                      {"Label6", "TrackBar5", "Edit3", -100, 100, 14, 'L', &TIPDialogParams::HSL_L}}},
                            .TitleWord = 134,
                            .DescriptionName = "HSL",
                            .Shift = HSLShift};

// Every channel runs from -255 to 255, the full span of an 8-bit value in either direction, and 0
// stands in the middle.
const ChannelShiftKind kRgb{.PageName = "TabSheet4",
                            .Rows = {{{"Label7", "TrackBar6", "Edit7", -255, 255, 15, 'R', &TIPDialogParams::RGB_R},
                                      {"Label8", "TrackBar7", "Edit6", -255, 255, 16, 'G', &TIPDialogParams::RGB_G},
                                      {"Label9", "TrackBar8", "Edit5", -255, 255, 17, 'B', &TIPDialogParams::RGB_B}}},
                            .TitleWord = 135,
                            .DescriptionName = "RGB",
                            .Shift = AdjustIntensity};

class ChannelShiftPage : public TPreviewPage {
public:
    // The kind is kept by reference, not copied, so it must outlive the page; kHsl and kRgb are
    // constants that last as long as the program.
    ChannelShiftPage(TfPreviews& dialog, const ChannelShiftKind& kind) : dialog_(dialog), kind_(kind)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget(kind.PageName, grid);
        bars_.emplace(dialog, *grid);
        for (const ChannelRow& row : kind.Rows)
            bars_->Add(row.LabelName, row.BarName, row.EditName, row.Minimum, row.Maximum);
        // The stretch goes to the first row below the track bars, which holds them at the top.
        // Setting it enlarges the grid, and Add places its row by the grid's row count, so all
        // bars must be added first.
        grid->setRowStretch(grid->rowCount(), 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        for (int i = 0; i < 3; ++i)
            bars_->Label(i).setText(ChannelLabel(kind_.Rows[i].Word, kind_.Rows[i].Letter));
        return GetLanguageWord(kind_.TitleWord);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The member operators bind tighter than .*, so each item reads as
        // params.*(kind_.Rows[i].Setting). SetValues raises no preview request of its own.
        bars_->SetValues({params.*kind_.Rows[0].Setting, params.*kind_.Rows[1].Setting, params.*kind_.Rows[2].Setting});
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        // The values are read once, so the shift and the description are sure to agree. They go to
        // the preview unscaled, because a colour shift does not depend on the picture's size.
        const int first = bars_->Value(0);
        const int second = bars_->Value(1);
        const int third = bars_->Value(2);
        kind_.Shift(picture, first, second, third, 0, 0, picture.GetWidth(), picture.GetHeight(), progress.OnProgress,
                    progress.Sender);
        // Values 10, -5 and 0 on the HSL page give "HSL 10 -5 0".
        description_ = QString("%1 %2 %3 %4").arg(kind_.DescriptionName).arg(first).arg(second).arg(third);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        // Writes through the same member pointers that InitFromParams reads, so each channel
        // returns to the setting it came from.
        for (int i = 0; i < 3; ++i)
            params.*kind_.Rows[i].Setting = bars_->Value(i);
    }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    TfPreviews& dialog_;
    const ChannelShiftKind& kind_;
    QWidget* widget_ = nullptr;
    // Optional because the group needs the grid made in the constructor's body. The bars' handlers
    // hold its address, so it is created in place and stays there.
    std::optional<TrackBarGroup> bars_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeHslPage(TfPreviews& dialog)
{
    return std::make_unique<ChannelShiftPage>(dialog, kHsl);
}

std::unique_ptr<TPreviewPage> MakeRgbPage(TfPreviews& dialog)
{
    return std::make_unique<ChannelShiftPage>(dialog, kRgb);
}
