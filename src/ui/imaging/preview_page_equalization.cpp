// The preview dialog's Equalization page: thresholds and an output range for each chosen channel, and the automatic
// equalisation, set by grips on two rulers beside the preview's histogram.

#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/colour_text.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "ui/imaging/histogram_box.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"
#include "ui/imaging/ruler_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The three bytes of each colour are equal, so the value reads the same whichever end red is
// stored at.
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kGray = 0x808080;

/// A grip's value as the labels and limits take it: towards zero.
int Truncated(double value)
{
    // The cast drops the fraction, so a grip at 127.9 counts as 127, both in the label and in the
    // stored setting.
    return static_cast<int>(value);
}

/// The channels of the check list, in its order.
enum Channel { Red = 0, Green = 1, Blue = 2, Gray = 3 };

/// Sets the channels of a triple that the checked channels name (grey: all three).
void SetChecked(TRGB& triple, const std::array<bool, 4>& checked, int value)
{
    // The value is clamped before it is narrowed to a byte: 300 becomes 255, where the bare cast
    // would wrap it to 44.
    const auto byte = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    // Grey wins over the single channels: with grey and red checked all three members are written.
    // With nothing checked the triple stays as it was.
    if (checked[Red] || checked[Gray])
        triple.r = byte;
    if (checked[Green] || checked[Gray])
        triple.g = byte;
    if (checked[Blue] || checked[Gray])
        triple.b = byte;
}

// The four triples are the page's settings; Apply and SaveToParams read them and not the grips. A
// ruler has just one pair of grips for three channels, so it shows the last pair set and not what
// every channel holds. Grip moves reach the triples through GripMoved, for the checked channels
// only.
class EqualizationPage : public TPreviewPage {
public:
    explicit EqualizationPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet6", grid);

        group_ = new QGroupBox(widget_);
        group_->setObjectName("GroupBox4");
        auto* graph = new QVBoxLayout(group_);
        graph->setSpacing(0);
        eqLabel_ = new QLabel(group_);
        eqLabel_->setObjectName("Label19");
        eqRuler_ = new TRulerBox(group_);
        eqRuler_->setObjectName("RulerBox2");
        histogram_ = new THistogramBox(group_);
        histogram_->setObjectName("HistogramBox1");
        thresholdRuler_ = new TRulerBox(group_);
        thresholdRuler_->setObjectName("RulerBox1");
        thresholdLabel_ = new QLabel(group_);
        thresholdLabel_->setObjectName("Label18");
        eqLabel_->setBuddy(eqRuler_);
        thresholdLabel_->setBuddy(thresholdRuler_);
        // The first two labels belong to the threshold ruler and the last two to the output ruler,
        // low before high. The ruler callbacks and ShowGripValues rely on this order.
        for (int i = 0; i < 4; ++i) {
            values_[i] = new QLabel("0", group_);
            values_[i]->setObjectName(QString("Label%1").arg(std::array{16, 17, 20, 21}[i]));
        }
        // The labels beside their rulers; the threshold ruler starts where the graph starts (AlignThresholdRuler).
        auto* graphGrid = new QGridLayout;
        graphGrid->setHorizontalSpacing(6);
        graphGrid->setVerticalSpacing(0);
        graph->addLayout(graphGrid);
        graphGrid->addWidget(eqLabel_, 0, 0);
        graphGrid->addWidget(eqRuler_, 0, 1);
        graphGrid->addLayout(ValuesRow(values_[2], values_[3]), 0, 2);
        graphGrid->addWidget(histogram_, 1, 1);
        // The ruler gets a layout of its own so that AlignThresholdRuler can push it to the right
        // by changing the left margin, without touching the grid's other rows.
        thresholdRow_ = new QHBoxLayout;
        thresholdRow_->addWidget(thresholdRuler_);
        graphGrid->addWidget(thresholdLabel_, 2, 0);
        graphGrid->addLayout(thresholdRow_, 2, 1);
        graphGrid->addLayout(ValuesRow(values_[0], values_[1]), 2, 2);
        graphGrid->setColumnStretch(1, 1);
        histogram_->setFixedHeight(96);

        // Both rulers span the values of a colour byte, and their two grips are the low end (0)
        // and the high end (1).
        for (TRulerBox* ruler : {eqRuler_, thresholdRuler_}) {
            ruler->SetViewMin(0);
            ruler->SetViewMax(255);
            ruler->SetBackground(kSilver);
            ruler->SetFrequency(16);
            ruler->SetLabelFreq(32);
            ruler->SetGripsCount(2);
        }
        eqRuler_->SetRuler(false);
        eqRuler_->SetGripsDir(gdDown);
        eqRuler_->SetFitInView(true);
        eqRuler_->setFixedHeight(eqRuler_->GetRulerSize() + 14);
        thresholdRuler_->SetGripsDir(gdUp);
        thresholdRuler_->SetFitInView(true);
        histogram_->SetBackground(kSilver);
        histogram_->SetLabels(0);
        // The histogram is tied to the dialog's preview processor, so it has to be told when that
        // picture changes; PreviewRefreshed does this.
        histogram_->SetAttachedPictavoProc(&dialog.PreviewProc());
        // The last argument is the index of the ruler's first value label, to which GripMoved adds
        // the grip: grip 1 of this ruler writes label 2 + 1 = 3.
        eqRuler_->OnRulerPosChange = [this](TRulerBox&, int grip) { GripMoved(*eqRuler_, grip, 2); };
        thresholdRuler_->OnRulerPosChange = [this](TRulerBox&, int grip) { GripMoved(*thresholdRuler_, grip, 0); };

        channels_ = new QListWidget(widget_);
        channels_->setObjectName("CheckListBox1");
        for (int i = 0; i < 4; ++i) {
            // An item built with the list as its parent appends itself, so the loop's order is the
            // Channel order. The flags leave out selection: a row can be checked but not selected.
            // The texts come later, from Localize.
            auto* item = new QListWidgetItem(channels_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        channels_->setMaximumHeight(channels_->sizeHintForRow(0) * 4 + 2 * channels_->frameWidth() + 4);
        channels_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Connected after the rows are made, so that setting their first check states does not run
        // the handler.
        QObject::connect(channels_, &QListWidget::itemChanged, channels_, [this] { ChannelsChanged(); });
        equalize_ = new QToolButton(widget_);
        equalize_->setObjectName("SpeedButton3");
        equalize_->setCheckable(true);
        QObject::connect(equalize_, &QToolButton::toggled, equalize_, [this] { EqualizeToggled(); });

        auto* side = new QVBoxLayout;
        side->addWidget(channels_);
        side->addWidget(equalize_);
        side->addStretch(1);
        grid->addWidget(group_, 0, 0);
        grid->addLayout(side, 0, 1);
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(0, 1);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        group_->setTitle(FramedWord(26));
        eqLabel_->setText(GetLanguageWord(23));
        thresholdLabel_->setText(GetLanguageWord(24));
        equalize_->setText(GetLanguageWord(25));
        // A new text raises itemChanged just as a new check mark does; without the blocker each of
        // the four texts could run ChannelsChanged.
        const QSignalBlocker quiet(channels_);
        // In the order of Channel, since the index is also the row.
        const std::array words{15, 16, 17, 27};
        for (int i = 0; i < 4; ++i)
            channels_->item(i)->setText(GetLanguageWord(words[i]));
        // The wider of the longest row and the button decides, so both texts must be set before.
        // With a row of 60, a button of 80 and a frame of 1 the list becomes 80 + 2 + 8 = 90 wide.
        channels_->setFixedWidth(std::max(channels_->sizeHintForColumn(0), equalize_->sizeHint().width()) +
                                 2 * channels_->frameWidth() + 8);
        return GetLanguageWord(23);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The triples are taken over whole, while the grips below are placed by the red member
        // alone. For a lower threshold of 10, 20, 30 the grip stands at 10, and green and blue
        // keep 20 and 30 until a grip of that ruler is moved with them checked.
        thresholdDown_ = params.EQUALIZATION_THRESHOLDDOWN;
        thresholdUp_ = params.EQUALIZATION_THRESHOLDUP;
        eqDown_ = params.EQUALIZATION_EQDOWN;
        eqUp_ = params.EQUALIZATION_EQUP;
        equalizeOn_ = params.EQUALIZATION_EQUALIZEBUTTON != 0;
        {
            // The blocker ends with this block. ChannelsChanged does not run for the four changes,
            // which is why the histogram's kind is set by hand right after, to match the checked
            // grey row.
            const QSignalBlocker quiet(channels_);
            for (int i = 0; i < 4; ++i)
                channels_->item(i)->setCheckState(i == Gray ? Qt::Checked : Qt::Unchecked);
        }
        histogram_->SetHistogramKind(hkGray);
        thresholdRuler_->SetGripsPos(0, thresholdDown_.r);
        thresholdRuler_->SetGripsPos(1, thresholdUp_.r);
        eqRuler_->SetGripsPos(0, eqDown_.r);
        eqRuler_->SetGripsPos(1, eqUp_.r);
        for (TRulerBox* ruler : {thresholdRuler_, eqRuler_})
            for (int grip = 0; grip < 2; ++grip)
                ruler->SetGripsColor(grip, kGray);
        for (int grip = 0; grip < 2; ++grip)
            thresholdRuler_->SetGripsKind(grip, 4);
        // Written here directly, because GripMoved returns before it reaches the labels when the
        // dialog's handlers are off.
        ShowGripValues();
        // equalizeOn_ already holds the value, so the button only has to show it, without
        // EqualizeToggled asking for a preview.
        const QSignalBlocker quiet(equalize_);
        equalize_->setChecked(equalizeOn_);
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The steps change the picture in place and each works on the result of the one before:
        // thresholds, then the output range, then the automatic equalisation. Another order would
        // give another picture. The preview flag only selects the progress reporting.
        TPVBitmap& picture = *target.WorkBitmap();
        const ProgressRec progress = dialog_.FinalProgress(preview);
        const int width = picture.GetWidth();
        const int height = picture.GetHeight();
        ThresholdColors(picture, thresholdDown_, thresholdUp_, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), 0, 0,
                        width, height, progress.OnProgress, progress.Sender);
        StretchLevels(picture, eqDown_, eqUp_, 0, 0, width, height, progress.OnProgress, progress.Sender);
        if (equalizeOn_)
            HistAutoEqualizeRect(picture, 0, 0, width, height, progress.OnProgress, progress.Sender);
        // Composed from the values just applied, so Description gives the text of the last Apply
        // and is empty before the first.
        description_ = "Threshold " + Text(thresholdDown_) + " " + Text(thresholdUp_) + " HistEqualize " +
                       Text(eqDown_) + " " + Text(eqUp_) + (equalizeOn_ ? " (Equalize)" : "");
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        // The triples keep channels that were set apart. Which channels are checked is not kept;
        // InitFromParams starts again with grey.
        params.EQUALIZATION_THRESHOLDDOWN = thresholdDown_;
        params.EQUALIZATION_THRESHOLDUP = thresholdUp_;
        params.EQUALIZATION_EQDOWN = eqDown_;
        params.EQUALIZATION_EQUP = eqUp_;
        params.EQUALIZATION_EQUALIZEBUTTON = equalizeOn_ ? 1 : 0;
    }

    void PreviewRefreshed() override
    {
        // The histogram is updated first, and only then is its graph's position read for the
        // alignment.
        histogram_->Update();
        AlignThresholdRuler();
    }

    void PreviewMouse(QPoint) override {}

private:
    QHBoxLayout* ValuesRow(QLabel* low, QLabel* high)
    {
        // The row is returned without a parent; the caller must add it to a layout, which then
        // owns it.
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(low);
        row->addWidget(new QLabel("–", group_));
        row->addWidget(high);
        for (QLabel* label : {low, high}) {
            // Room for three digits, so that the layout does not shift when a value goes from 7 to
            // 255.
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance("888"));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return row;
    }

    static QString Text(const TRGB& triple) { return QString::fromLatin1(RGBToText(triple)); }

    std::array<bool, 4> Checked() const
    {
        std::array<bool, 4> checked{};
        for (int i = 0; i < 4; ++i)
            checked[i] = channels_->item(i)->checkState() == Qt::Checked;
        return checked;
    }

    void ChannelsChanged()
    {
        // A new choice of channels changes neither the settings nor the grips, so no preview is
        // asked for; it only selects what the histogram shows. The kinds are joined as bits, red
        // and blue giving hkRed | hkBlue, and 0 when nothing is checked.
        if (!dialog_.HandlersActive())
            return;
        const std::array<bool, 4> checked = Checked();
        std::uint8_t kind = 0;
        const std::array kinds{hkRed, hkGreen, hkBlue, hkGray};
        for (int i = 0; i < 4; ++i)
            if (checked[i])
                kind |= kinds[i];
        histogram_->SetHistogramKind(kind);
        AlignThresholdRuler();
    }

    /// The threshold ruler starts where the graph starts and ends with the histogram box, so that its scale lines up
    /// with the graph.
    void AlignThresholdRuler()
    {
        // With the box at 40 and its graph at 52 the ruler is moved in by 12. The lower bound of 0
        // keeps the margin from becoming negative.
        const int indent = std::max(histogram_->HistogramXPos() - histogram_->x(), 0);
        thresholdRow_->setContentsMargins(indent, 0, 0, 0);
    }

    /// Grips never cross: the other grip follows the moved one. The checked channels take both grips' values.
    void GripMoved(TRulerBox& ruler, int grip, int firstLabel)
    {
        // moving_ shuts out the nested call that may come when the other grip is set below.
        if (moving_ || !dialog_.HandlersActive())
            return;
        moving_ = true;
        // If grip 0 is dragged to 150 while grip 1 stands at 100, grip 1 is set to 150 too, so low
        // never exceeds high.
        if (ruler.GripsPos(1) < ruler.GripsPos(0))
            ruler.SetGripsPos(grip == 0 ? 1 : 0, ruler.GripsPos(grip));
        moving_ = false;
        values_[firstLabel + grip]->setText(QString::number(Truncated(ruler.GripsPos(grip))));
        const std::array<bool, 4> checked = Checked();
        // The ruler's address tells which pair of triples the grips stand for.
        TRGB& down = &ruler == thresholdRuler_ ? thresholdDown_ : eqDown_;
        TRGB& up = &ruler == thresholdRuler_ ? thresholdUp_ : eqUp_;
        // Both ends are stored, not just the moved one: the other grip may have been pushed along,
        // and a channel checked since the last move has to take the whole pair. With only red
        // checked and grips at 20 and 200, down.r becomes 20 and up.r 200, while green and blue
        // stay.
        SetChecked(down, checked, Truncated(ruler.GripsPos(0)));
        SetChecked(up, checked, Truncated(ruler.GripsPos(1)));
        // Refreshes the label of a grip that was pushed along as well.
        ShowGripValues();
        dialog_.RequestPreview(false);
    }

    void ShowGripValues()
    {
        values_[0]->setText(QString::number(Truncated(thresholdRuler_->GripsPos(0))));
        values_[1]->setText(QString::number(Truncated(thresholdRuler_->GripsPos(1))));
        values_[2]->setText(QString::number(Truncated(eqRuler_->GripsPos(0))));
        values_[3]->setText(QString::number(Truncated(eqRuler_->GripsPos(1))));
    }

    void EqualizeToggled()
    {
        if (!dialog_.HandlersActive())
            return;
        equalizeOn_ = equalize_->isChecked();
        dialog_.RequestPreview(false);
    }

    TfPreviews& dialog_;
    // The root of the page's widgets: the others are its descendants and are deleted with it by
    // Qt, so the pointers below own nothing.
    QWidget* widget_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLabel* eqLabel_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    std::array<QLabel*, 4> values_{};
    TRulerBox* eqRuler_ = nullptr;
    TRulerBox* thresholdRuler_ = nullptr;
    QHBoxLayout* thresholdRow_ = nullptr;
    THistogramBox* histogram_ = nullptr;
    QListWidget* channels_ = nullptr;
    QToolButton* equalize_ = nullptr;
    TRGB thresholdDown_;
    TRGB thresholdUp_;
    TRGB eqDown_;
    TRGB eqUp_;
    bool equalizeOn_ = false;
    // True while GripMoved itself sets a grip.
    bool moving_ = false;
    QString description_;
};

}  // namespace

// The page class is local to this source, so callers reach it only through the TPreviewPage
// interface. The dialog is held by reference and must outlive the page.
std::unique_ptr<TPreviewPage> MakeEqualizationPage(TfPreviews& dialog)
{
    return std::make_unique<EqualizationPage>(dialog);
}
