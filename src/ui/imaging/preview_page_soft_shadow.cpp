/*
 * Builds the shadow settings page, keeps its choices in a TShadowPageSettings and applies them to
 * the dialog's picture. InitFromParams loads the settings and enables the controls only if the
 * source view shows transparency, and Apply passes the result of the same test on to the settings.
 * Edits of radius, offset and position go through Changed, which stores them and requests a
 * preview. The colour takes another way: it stays in its panel until Apply reads it.
 */
#include "imaging/bitmap.h"
#include "imaging/language_words.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_colour_panel.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

// The Soft Shadow page: a blurred shadow cast by the picture's alpha channel, towards a corner or all round as a glow.
// A picture shown without its alpha channel has nothing to cast one, so the page then offers nothing.

namespace {

/// Whether the view shows an alpha channel that makes part of its picture transparent: the view's switch is on and
/// the picture has one that is not opaque throughout (a view may hold an opaque one that it made itself).
bool ShowsTransparency(TPictavoView& view)
{
    if (!view.EnableAlphaChannel() || !view.HasAlphaChannel())
        return false;
    TPVBitmap* alpha = view.GetAlphaChannel();
    // The pointer is tested although HasAlphaChannel said yes, because Full is read through it.
    return alpha != nullptr && !alpha->Full;
}

class TSoftShadowPage final : public TPreviewPage {
public:
    explicit TSoftShadowPage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("SoftShadowPage");
        auto* grid = new QGridLayout(widget_);
        titleLabel_ = new QLabel(widget_);
        radiusLabel_ = new QLabel(widget_);
        radius_ = Spin("edtShadowRadius", 1, 100);
        radiusLabel_->setBuddy(radius_);
        offsetLabel_ = new QLabel(widget_);
        offset_ = Spin("edtShadowOffset", -30, 30);
        offsetLabel_->setBuddy(offset_);
        colourLabel_ = new QLabel(widget_);
        colour_ = new TPreviewColourPanel(widget_);
        colour_->setObjectName("pnlShadowColor");
        colourLabel_->setBuddy(colour_);
        positionLabel_ = new QLabel(widget_);
        position_ = new QComboBox(widget_);
        position_->setObjectName("cmbShadowPosition");
        // The rows are made empty here and get their words in Localize. Changed casts the row
        // number to TShadowPosition, so the order of the rows must stay that of the enumeration.
        for (int row = 0; row < 5; ++row)
            position_->addItem(QString());
        positionLabel_->setBuddy(position_);

        grid->addWidget(titleLabel_, 0, 0, 1, 4);
        grid->addWidget(radiusLabel_, 1, 0);
        grid->addWidget(radius_, 1, 1);
        grid->addWidget(positionLabel_, 1, 2);
        grid->addWidget(position_, 1, 3);
        grid->addWidget(offsetLabel_, 2, 0);
        grid->addWidget(offset_, 2, 1);
        grid->addWidget(colourLabel_, 2, 2);
        grid->addWidget(colour_, 2, 3);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(3, 1);

        QObject::connect(radius_, &QSpinBox::valueChanged, widget_, [this] { Changed(false); });
        QObject::connect(offset_, &QSpinBox::valueChanged, widget_, [this] { Changed(false); });
        QObject::connect(position_, &QComboBox::currentIndexChanged, widget_, [this] { Changed(true); });
        // The colour is not compared with settings_, so each change reported by the panel asks for
        // a preview directly, without passing through Changed.
        colour_->Changed = [this] {
            if (dialog_.HandlersActive())
                dialog_.RequestPreview(false);
        };
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        titleLabel_->setText(WordWithColon(427));
        radiusLabel_->setText(WordWithColon(428));
        offsetLabel_->setText(WordWithColon(429));
        colourLabel_->setText(WordWithColon(33));
        positionLabel_->setText(WordWithColon(96));
        // One word for each row, in row order. Replacing the text of existing rows keeps the
        // current index, so a change of language does not alter the chosen position.
        const int words[] = {110, 112, 116, 118, 430};
        for (int row = 0; row < 5; ++row)
            position_->setItemText(row, GetLanguageWord(static_cast<std::uint16_t>(words[row])));
        return GetLanguageWord(426);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        settings_ = TShadowPageSettings::FromParams(params);
        radius_->setValue(settings_.Radius);
        offset_->setValue(settings_.EditOffset());
        position_->setCurrentIndex(settings_.Position);
        const bool alphaOn = ShowsTransparency(dialog_.SourceView());
        // The offset and its label are left out of this list, because they depend on the chosen
        // position as well as on the alpha channel.
        for (QWidget* control : std::initializer_list<QWidget*>{titleLabel_, radiusLabel_, radius_, colourLabel_,
                                                                colour_, positionLabel_, position_})
            control->setEnabled(alphaOn);
        // The panel starts from 0 at each initialisation; the colour is not taken from the
        // parameters.
        colour_->SetColour(0);
        // Must come after the loop and after setCurrentIndex, since it reads both the enabled
        // state and the row of position_.
        EnableOffset();
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // Changed does not store the colour, so without this line the run would use the one left
        // in settings_.
        settings_.Color = colour_->Colour();
        description_ = settings_.Apply(target, ShowsTransparency(dialog_.SourceView()),
                                       {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
        // Only a preview run that gave a description fits the preview again; a final run leaves
        // the preview's view alone.
        if (preview && !description_.isEmpty())
            dialog_.FitPreview();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { settings_.ToParams(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    QSpinBox* Spin(const char* name, int low, int high)
    {
        auto* spin = new QSpinBox(widget_);
        spin->setObjectName(name);
        spin->setRange(low, high);
        return spin;
    }

    void EnableOffset()
    {
        // The offset can be edited only when the position box is enabled and its row is not the
        // glow. With a glow chosen, the number stays in the box but is greyed out.
        const bool on = position_->isEnabled() && position_->currentIndex() != kShadowGlow;
        offset_->setEnabled(on);
        offsetLabel_->setEnabled(on);
    }

    void Changed(bool positionChanged)
    {
        if (!dialog_.HandlersActive())
            return;
        // Done before the early return below, so the offset's state follows the controls even if
        // no preview is needed.
        EnableOffset();
        // The controls are read into a copy, so that settings_ still holds the old radius and
        // offset for the comparison.
        TShadowPageSettings now = settings_;
        now.FromControls(radius_->cleanText(), offset_->cleanText(),
                         static_cast<TShadowPosition>(position_->currentIndex()));
        // A new position goes on to the preview even with equal numbers. For the two spin boxes,
        // an edit that leaves both stored values as they were, say radius 5 read again as 5, ends
        // here.
        if (!positionChanged && now.Radius == settings_.Radius && now.Offset == settings_.Offset)
            return;
        settings_ = now;
        dialog_.RequestPreview(false);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QLabel* titleLabel_ = nullptr;
    QLabel* radiusLabel_ = nullptr;
    QSpinBox* radius_ = nullptr;
    QLabel* offsetLabel_ = nullptr;
    QSpinBox* offset_ = nullptr;
    QLabel* colourLabel_ = nullptr;
    TPreviewColourPanel* colour_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QComboBox* position_ = nullptr;
    TShadowPageSettings settings_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeSoftShadowPage(TfPreviews& dialog)
{
    return std::make_unique<TSoftShadowPage>(dialog);
}
