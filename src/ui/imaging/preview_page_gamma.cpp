/*
 * Lets the user choose a gamma from 0.1 to 10.0 and the channels it applies to, and shows the
 * resulting curve. The track bar's position, in tenths, is the only store of the value: the
 * read-only edit, the curve, Apply and SaveToParams all derive from it. Moving the bar rewrites
 * the edit, redraws the curve and asks the dialog for a preview, and the dialog's call of Apply
 * then passes position and channel bits to ApplyGammaPage. The curve is also redrawn when its view
 * changes size, because it is drawn to the view's exact pixels.
 */
#include "imaging/bitmap.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QWidget>

// The Gamma Correction page: the gamma in tenths, the channels it corrects, and its curve drawn in a view of its own.

namespace {

class TGammaPage final : public TPreviewPage {
public:
    explicit TGammaPage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("GammaPage");
        auto* grid = new QGridLayout(widget_);
        gammaLabel_ = new QLabel(widget_);
        trackBar_ = new QSlider(Qt::Horizontal, widget_);
        trackBar_->setObjectName("trkGamma");
        // Tenths of gamma, 0.1 to 10.0; starting at 1 keeps the gamma from ever being 0.
        trackBar_->setRange(1, 100);
        trackBar_->setTickPosition(QSlider::TicksBelow);
        trackBar_->setTickInterval(10);
        gammaLabel_->setBuddy(trackBar_);
        edit_ = new QLineEdit(widget_);
        edit_->setObjectName("edtGamma");
        edit_->setReadOnly(true);
        edit_->setMaximumWidth(edit_->fontMetrics().horizontalAdvance("10.0") * 3);
        channels_ = new QListWidget(widget_);
        channels_->setObjectName("cbxGamma");
        for (int row = 0; row < 3; ++row) {
            auto* item = new QListWidgetItem(channels_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        curve_ = new TPictavoView(widget_);
        curve_->setObjectName("PictavoView2");
        // The curve keeps a small square-ish box, so that the page leaves the views their room.
        curve_->setMinimumSize(128, 96);
        curve_->setMaximumHeight(128);
        curve_->SetScrollBars(TPictavoView::ssNone);
        // The viewport is watched and not the view, since DrawCurve takes the viewport's size for
        // the picture.
        curve_->viewport()->installEventFilter(&resizeWatch_);
        resizeWatch_.Resized = [this] { DrawCurve(); };

        grid->addWidget(gammaLabel_, 0, 0);
        grid->addWidget(trackBar_, 0, 1);
        grid->addWidget(edit_, 0, 2);
        grid->addWidget(channels_, 1, 0, Qt::AlignTop);
        grid->addWidget(curve_, 1, 1, 2, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(2, 1);

        QObject::connect(trackBar_, &QSlider::valueChanged, widget_, [this] { TrackBarMoved(); });
        // Connected after the rows were made and checked. Localize and InitFromParams change the
        // items as well, and each change raises this signal; the test below ignores those made
        // while the handlers are off.
        QObject::connect(channels_, &QListWidget::itemChanged, widget_, [this] {
            if (!dialog_.HandlersActive())
                return;
            DrawCurve();
            dialog_.RequestPreview(false);
        });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        gammaLabel_->setText(WordWithColon(102));
        const int words[] = {15, 16, 17};
        for (int row = 0; row < 3; ++row)
            channels_->item(row)->setText(GetLanguageWord(static_cast<std::uint16_t>(words[row])));
        // Measured after the texts are set, as the size hints depend on them.
        channels_->setFixedHeight(channels_->sizeHintForRow(0) * 3 + 2 * channels_->frameWidth());
        channels_->setFixedWidth(channels_->sizeHintForColumn(0) + 2 * channels_->frameWidth() + 8);
        return GetLanguageWord(102);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The parameters keep the gamma but no channels, so the page starts with all three
        // checked.
        for (int row = 0; row < 3; ++row)
            channels_->item(row)->setCheckState(Qt::Checked);
        const int position = GammaTrackBarPosition(params.GAMMACORRECTION_VALUE);
        // The track bar's handler runs even when the position stays, and while the handlers are off.
        if (trackBar_->value() == position)
            TrackBarMoved();
        else
            trackBar_->setValue(position);
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The position goes in as it is, in tenths: 22 stands for a gamma of 2.2. The text
        // returned is kept for Description.
        description_ = ApplyGammaPage(target, trackBar_->value(), Channels(),
                                      {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
    }

    QString Description() override { return description_; }

    // The counterpart of GammaTrackBarPosition in InitFromParams: position 22 is stored as 2.2.
    void SaveToParams(TIPDialogParams& params) override { params.GAMMACORRECTION_VALUE = trackBar_->value() / 10.0; }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    /// Calls Resized when the watched widget changes its size.
    struct ResizeWatch : QObject {
        std::function<void()> Resized;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize && Resized)
                Resized();
            // False passes the event on, so the viewport still handles its own resize.
            return false;
        }
    };

    int Channels() const
    {
        // One bit per row, the first row lowest: rows 0 and 2 checked give 1 + 4 = 5, none checked
        // gives 0.
        int channels = 0;
        for (int row = 0; row < 3; ++row)
            if (channels_->item(row)->checkState() == Qt::Checked)
                channels |= 1 << row;
        return channels;
    }

    void TrackBarMoved()
    {
        // No test of the dialog's handlers here, unlike in the list's handler: InitFromParams
        // relies on this method to fill the edit and draw the curve while they are off.
        edit_->setText(PreviewFloatText(trackBar_->value() / 10.0));
        DrawCurve();
        dialog_.RequestPreview(false);
    }

    void DrawCurve()
    {
        TPVBitmap* picture = curve_->GetPVBitmap();
        const QSize size = curve_->viewport()->size();
        // Before the view has a size there is nothing to draw into; the resize watch calls again
        // once it gets one.
        if (picture == nullptr || size.isEmpty())
            return;
        DrawGammaCurve(*picture, size.width(), size.height(), trackBar_->value() / 10.0);
        curve_->Update();
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QLabel* gammaLabel_ = nullptr;
    QSlider* trackBar_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QListWidget* channels_ = nullptr;
    TPictavoView* curve_ = nullptr;
    // A member and not a child of the widget, so its callback, which captures the page, goes away
    // together with the page; Qt drops a destroyed filter from the viewport by itself.
    ResizeWatch resizeWatch_;
    QString description_;
};

}  // namespace

// The only way to the page class from outside. The dialog is kept by reference and must outlive
// the page.
std::unique_ptr<TPreviewPage> MakeGammaPage(TfPreviews& dialog)
{
    return std::make_unique<TGammaPage>(dialog);
}
