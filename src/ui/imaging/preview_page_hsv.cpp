// The preview dialog's HSV page: hue, saturation and value shifted over the whole picture, chosen by the track bars
// or as the difference between a base colour and a new one.

#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "ui/imaging/hsv_box.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

// The shift itself is held by the three bars alone. The two colour boxes are only a way to set
// them: their colours are neither loaded from the parameters nor saved, and Apply does not look at
// them.
class HsvPage : public TPreviewPage {
public:
    explicit HsvPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet2", grid);
        // The bars get a grid of their own, nested in column 0, so that their rows do not line up
        // with the tall colour boxes in the columns beside them.
        auto* bars = new QGridLayout;
        bars_.emplace(dialog, *bars);
        grid->addLayout(bars, 0, 0);
        // Hue, saturation and value take indexes 0, 1 and 2 by the order of these calls. Localize,
        // Apply, SaveToParams and ColourChosen all rely on it.
        bars_->Add("Label10", "TrackBar9", "Edit19", -180, 180);
        bars_->Add("Label11", "TrackBar10", "Edit18", -100, 100);
        bars_->Add("Label12", "TrackBar11", "Edit17", -100, 100);
        bars->setRowStretch(bars->rowCount(), 1);
        baseLabel_ = new QLabel(widget_);
        baseLabel_->setObjectName("Label13");
        newLabel_ = new QLabel(widget_);
        newLabel_->setObjectName("Label14");
        baseBox_ = new THSVBox(widget_);
        baseBox_->setObjectName("HSVBox3");
        newBox_ = new THSVBox(widget_);
        newBox_->setObjectName("HSVBox1");
        // Both boxes share one handler, since the shift depends on the pair and has to be worked
        // out again whichever of them changes. The handler holds this page's pointer, so it may
        // run only while the page lives.
        for (THSVBox* box : {baseBox_, newBox_}) {
            box->setFixedSize(box->sizeHint());
            box->OnChange = [this](THSVBox&) { ColourChosen(); };
        }
        baseLabel_->setBuddy(baseBox_);
        newLabel_->setBuddy(newBox_);
        // Column 0 belongs to the bars, so the base colour's stack lands in column 1 and the new
        // colour's in column 2.
        int column = 1;
        for (const auto& [label, box] : {std::pair{baseLabel_, baseBox_}, {newLabel_, newBox_}}) {
            auto* stack = new QVBoxLayout;
            stack->addWidget(label);
            stack->addWidget(box);
            // The stretch takes the spare height below the box, which keeps each label directly
            // above its own box.
            stack->addStretch(1);
            grid->addLayout(stack, 0, column++);
        }
        // Only the bars' column grows with the page; the boxes have a fixed size and would gain
        // nothing from more width.
        grid->setColumnStretch(0, 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        bars_->Label(0).setText(ChannelLabel(9, 'H'));
        bars_->Label(1).setText(ChannelLabel(10, 'S'));
        bars_->Label(2).setText(ChannelLabel(11, 'V'));
        baseLabel_->setText(WordWithColon(12));
        newLabel_->setText(WordWithColon(13));
        return GetLanguageWord(133);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The values go in by bar index, so this list must keep the order in which the bars were
        // added.
        bars_->SetValues({params.HSV_H, params.HSV_S, params.HSV_V});
    }

    // Needs a target with a work bitmap, which is shifted in place from corner to corner. Only the
    // bars are read, so a shift made with the boxes and one made by hand give the same result.
    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        const int h = bars_->Value(0);
        const int s = bars_->Value(1);
        const int v = bars_->Value(2);
        HSVShift(picture, h, s, v, 0, 0, picture.GetWidth(), picture.GetHeight(), progress.OnProgress, progress.Sender);
        // Built from the same locals as the shift, so the text tells what was done even if the
        // bars move later.
        description_ = QString("HSV %1 %2 %3").arg(h).arg(s).arg(v);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        params.HSV_H = bars_->Value(0);
        params.HSV_S = bars_->Value(1);
        params.HSV_V = bars_->Value(2);
    }

    void PreviewRefreshed() override {}

    /// The preview's colour under the pointer becomes the base colour.
    void PreviewMouse(QPoint clientPoint) override
    {
        // Filled by PreviewColourAt and used only when that returns true; otherwise the base box
        // keeps the colour it had.
        TRGB colour;
        if (dialog_.PreviewColourAt(clientPoint, colour))
            baseBox_->SetRGB(colour.r, colour.g, colour.b);
    }

private:
    /// The shift is the new colour less the base colour, channel by channel.
    void ColourChosen()
    {
        // While the dialog has its handlers switched off, a change of colour must not overwrite
        // the values in the bars.
        if (!dialog_.HandlersActive())
            return;
        // A base hue of 40 and a new hue of 100 put 60 on the hue bar; a base saturation of 80 and
        // a new one of 50 put -30 on the saturation bar. Two equal colours give a shift of
        // nothing.
        bars_->Bar(0).setValue(newBox_->Hue() - baseBox_->Hue());
        bars_->Bar(1).setValue(newBox_->Sat() - baseBox_->Sat());
        bars_->Bar(2).setValue(newBox_->Val() - baseBox_->Val());
    }

    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    std::optional<TrackBarGroup> bars_;
    QLabel* baseLabel_ = nullptr;
    QLabel* newLabel_ = nullptr;
    THSVBox* baseBox_ = nullptr;
    THSVBox* newBox_ = nullptr;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeHsvPage(TfPreviews& dialog)
{
    return std::make_unique<HsvPage>(dialog);
}
