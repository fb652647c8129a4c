/*
 * Turns and flips the picture, with the angle shown both on a slider and in a text edit. Either
 * control passes its change to the model, which holds the angle and tells what the other control
 * should show; a preview is then requested. The flips and the corner colour take a shorter way:
 * they only ask for a preview, and the model reads them when the page is applied. Handlers do
 * nothing while the dialog has them switched off, so the code that loads the page updates the
 * dependent controls itself.
 */
#include "imaging/bitmap.h"
#include "imaging/language_words.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_colour_panel.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

// The Rotate page: a turn by whole degrees with its track bar and edit, the two flips, and the colour of the corners
// that a turn uncovers.

namespace {

/// Whether the view shows an alpha channel that makes part of its picture transparent: the view's switch is on and
/// the picture has one that is not opaque throughout (a view may hold an opaque one that it made itself).
bool ShowsTransparency(TPictavoView& view)
{
    // The switch and the channel's presence are tested first, so the channel is fetched only when
    // it is in use. A null channel counts as no transparency.
    if (!view.EnableAlphaChannel() || !view.HasAlphaChannel())
        return false;
    TPVBitmap* alpha = view.GetAlphaChannel();
    return alpha != nullptr && !alpha->Full;
}

class TRotatePage final : public TPreviewPage {
public:
    explicit TRotatePage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("RotatePage");
        auto* grid = new QGridLayout(widget_);
        rotateLabel_ = new QLabel(widget_);
        rotateLabel_->setObjectName("LabelRotate");
        trackBar_ = new QSlider(Qt::Horizontal, widget_);
        trackBar_->setObjectName("TrackBarRotate");
        // The slider counts in hundredths of a degree, so the ends are 180 degrees either way. An
        // arrow key moves it by 100, one degree, and a page step or a tick is 500, five degrees.
        trackBar_->setRange(-18000, 18000);
        trackBar_->setTickPosition(QSlider::TicksBelow);
        trackBar_->setTickInterval(500);
        trackBar_->setSingleStep(100);
        trackBar_->setPageStep(500);
        edit_ = new QLineEdit(widget_);
        edit_->setObjectName("edtRotate");
        // Twice the width of the longest usual text leaves room for typing without letting the
        // edit take space from the slider.
        edit_->setMaximumWidth(edit_->fontMetrics().horizontalAdvance("-180.00") * 2);
        rotateLabel_->setBuddy(edit_);
        flipLabel_ = new QLabel(widget_);
        flipLabel_->setObjectName("lblFlip");
        horizontal_ = new QCheckBox(widget_);
        horizontal_->setObjectName("CheckBox3");
        vertical_ = new QCheckBox(widget_);
        vertical_->setObjectName("CheckBox4");
        flipLabel_->setBuddy(horizontal_);
        backgroundLabel_ = new QLabel(widget_);
        backgroundLabel_->setObjectName("lblBackground");
        background_ = new TPreviewColourPanel(widget_);
        background_->setObjectName("pnlBackgroundColor");
        backgroundLabel_->setBuddy(background_);
        // Hidden until ShowBackground has decided from the angle's text and the source picture
        // whether the colour matters.
        backgroundLabel_->hide();
        background_->hide();

        grid->addWidget(rotateLabel_, 0, 0);
        grid->addWidget(trackBar_, 0, 1);
        grid->addWidget(edit_, 0, 2);
        grid->addWidget(flipLabel_, 1, 0);
        auto* flips = new QHBoxLayout;
        flips->addWidget(horizontal_);
        flips->addWidget(vertical_);
        flips->addStretch();
        grid->addLayout(flips, 1, 1, 1, 2);
        grid->addWidget(backgroundLabel_, 2, 0);
        auto* colour = new QHBoxLayout;
        colour->addWidget(background_);
        colour->addStretch();
        grid->addLayout(colour, 2, 1, 1, 2);
        // The slider's column takes the spare width, which gives the long range of positions as
        // many pixels as possible.
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(3, 1);
        // The colour's row keeps its height while it is hidden, so that the page does not jump.
        grid->setRowMinimumHeight(2, background_->sizeHint().height());

        // The slider and the edit are each connected to a handler that may write to the other, so
        // one change can pass through both handlers.
        QObject::connect(trackBar_, &QSlider::valueChanged, widget_, [this](int position) { TrackBarMoved(position); });
        QObject::connect(edit_, &QLineEdit::textChanged, widget_, [this](const QString& text) { EditChanged(text); });
        QObject::connect(horizontal_, &QCheckBox::toggled, widget_, [this] { OptionChanged(); });
        QObject::connect(vertical_, &QCheckBox::toggled, widget_, [this] { OptionChanged(); });
        // The colour panel reports through a callback and not a Qt signal. The callback holds this
        // page's pointer and may be called only while the page lives.
        background_->Changed = [this] { OptionChanged(); };
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        rotateLabel_->setText(WordWithColon(79));
        flipLabel_->setText(WordWithColon(80));
        backgroundLabel_->setText(WordWithColon(62));
        horizontal_->setText(GetLanguageWord(81));
        vertical_->setText(GetLanguageWord(82));
        return GetLanguageWord(79);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The dialog's background is taken on the first load only, so a colour the user has picked
        // since then survives a later load.
        if (!backgroundTaken_) {
            background_->SetColour(dialog_.Setup().Background);
            backgroundTaken_ = true;
        }
        // The model is loaded first, because both the edit's text and the slider's position are
        // derived from it.
        model_.Load(params);
        edit_->setText(model_.EditText());
        trackBar_->setValue(model_.TrackBarPosition());
        // The flips start unchecked at each load, so an earlier flip is not carried over.
        horizontal_->setChecked(false);
        vertical_->setChecked(false);
        // Called directly, since the edit's signal cannot be relied on here: setText sends none
        // when the text is unchanged, and EditChanged returns early while the handlers are off.
        ShowBackground(edit_->text());
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The flips and the colour reach the model only at this point. The angle is already there,
        // put in by Load or by the two handlers.
        model_.FlipHorizontal = horizontal_->isChecked();
        model_.FlipVertical = vertical_->isChecked();
        model_.Background = background_->Colour();
        description_ = model_.Apply(target, {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
        // A flip alone leaves the picture's size as it was, so the preview is fitted again only
        // when there is an angle.
        if (preview && model_.Angle != 0)
            dialog_.FitPreview();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { model_.Save(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    // Runs when the slider moves and is also called by EditChanged. It stops when the model
    // reports no change, which also cuts short a change that comes back from the edit.
    void TrackBarMoved(int position)
    {
        if (!dialog_.HandlersActive() || !model_.TrackBarChanged(position))
            return;
        // A new text sends textChanged and so enters EditChanged before this call returns; the
        // preview is requested after that.
        edit_->setText(model_.EditText());
        dialog_.RequestPreview(false);
    }

    void EditChanged(const QString& text)
    {
        if (!dialog_.HandlersActive())
            return;
        // Done before the text is converted, so the colour's row is brought up to date even for a
        // half-typed text that gives no position.
        ShowBackground(text);
        // Without a position the slider stays where it is and no preview is requested from here.
        const std::optional<int> position = model_.EditChanged(text);
        if (!position)
            return;
        // A slider set to the value it already has sends no valueChanged, so the handler is called
        // by hand; otherwise the edit's change would never lead to a preview.
        if (trackBar_->value() == *position)
            TrackBarMoved(*position);
        else
            trackBar_->setValue(*position);
    }

    // Serves both flips and the colour. Nothing is stored here, because Apply reads the controls
    // themselves.
    void OptionChanged()
    {
        if (dialog_.HandlersActive())
            dialog_.RequestPreview(false);
    }

    void ShowBackground(const QString& text)
    {
        TPictavoView& source = dialog_.SourceView();
        // The decision needs both the angle's text and the source's transparency. The text is
        // passed in as typed, so the row can follow the edit before the model has accepted an
        // angle.
        const bool shows = TRotatePageModel::BackgroundShows(text, ShowsTransparency(source));
        backgroundLabel_->setVisible(shows);
        background_->setVisible(shows);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QLabel* rotateLabel_ = nullptr;
    QSlider* trackBar_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* flipLabel_ = nullptr;
    QCheckBox* horizontal_ = nullptr;
    QCheckBox* vertical_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    TPreviewColourPanel* background_ = nullptr;
    // Set by the first InitFromParams and not cleared again, so the dialog's background is read
    // once for each page object.
    bool backgroundTaken_ = false;
    // Holds the angle that the slider and the edit share; SaveToParams writes from here and not
    // from the controls.
    TRotatePageModel model_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeRotatePage(TfPreviews& dialog)
{
    return std::make_unique<TRotatePage>(dialog);
}
