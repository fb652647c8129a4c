/*
 * Builds the wave settings page and keeps its four values in a TWavePageSettings. Every control
 * reports to the one method Changed, which takes a snapshot of all of them, compares it with the
 * stored settings and requests a preview only if something differs. Apply hands the stored
 * settings to the picture, together with the source view's zoom. InitFromParams and SaveToParams
 * carry the values between the dialog's parameters and the page.
 */
#include "imaging/language_words.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

// The Wave page: rings of a given amplitude, wave length and phase around the picture's centre.

namespace {

class TWavePage final : public TPreviewPage {
public:
    explicit TWavePage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("WavePage");
        auto* outer = new QVBoxLayout(widget_);
        group_ = new QGroupBox(widget_);
        group_->setObjectName("GroupBox6");
        outer->addWidget(group_);
        outer->addStretch();
        auto* form = new QFormLayout(group_);
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        amplitude_ = AddSpin(form, "Edit32", 0, 32767, amplitudeLabel_);
        waveLength_ = AddSpin(form, "Edit33", 0, 32767, waveLengthLabel_);
        phase_ = AddSpin(form, "Edit34", 0, 359, phaseLabel_);
        reflective_ = new QCheckBox(group_);
        reflective_->setObjectName("CheckBox2");
        form->addRow(reflective_);
        QObject::connect(reflective_, &QCheckBox::toggled, widget_, [this] { Changed(); });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        group_->setTitle(FramedWord(67));
        amplitudeLabel_->setText(WordWithColon(68));
        waveLengthLabel_->setText(WordWithColon(69));
        phaseLabel_->setText(WordWithColon(70));
        reflective_->setText(GetLanguageWord(71));
        return GetLanguageWord(67);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        settings_ = TWavePageSettings::FromParams(params);
        // The dialog's handlers must be inactive while these four lines run. Otherwise the first
        // signal would make Changed store the new amplitude with the old values of the other three
        // controls, and the next lines would then show those old values.
        amplitude_->setValue(settings_.Amplitude);
        waveLength_->setValue(settings_.WaveLength);
        phase_->setValue(settings_.Phase);
        reflective_->setChecked(settings_.Reflective);
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The zoom is asked for at each run, so a view zoomed since the last one is taken into
        // account.
        settings_.Apply(target, {.Preview = preview,
                                 .Zoom = dialog_.SourceViewGeometry().Zoom,
                                 .Progress = dialog_.FinalProgress(preview)});
        description_ = settings_.Description();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { settings_.ToParams(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    // Adds one labelled row to the form, returning the spin box and handing the label out through
    // the reference, so that Localize can set its text later. The signal is connected last, so
    // setRange cannot reach Changed, which reads all four controls while some are still null
    // during construction.
    QSpinBox* AddSpin(QFormLayout* form, const char* name, int low, int high, QLabel*& label)
    {
        auto* spin = new QSpinBox(group_);
        spin->setObjectName(name);
        spin->setRange(low, high);
        label = new QLabel(group_);
        label->setBuddy(spin);
        form->addRow(label, spin);
        QObject::connect(spin, &QSpinBox::valueChanged, widget_, [this] { Changed(); });
        return spin;
    }

    void Changed()
    {
        if (!dialog_.HandlersActive())
            return;
        const TWavePageSettings now{.Amplitude = amplitude_->value(),
                                    .WaveLength = waveLength_->value(),
                                    .Phase = phase_->value(),
                                    .Reflective = reflective_->isChecked()};
        // Equal values end here. Switching the check box on and off again gives two previews, as
        // each state differs from the one stored before it.
        if (now == settings_)
            return;
        settings_ = now;
        dialog_.RequestPreview(false);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QGroupBox* group_ = nullptr;
    QLabel* amplitudeLabel_ = nullptr;
    QLabel* waveLengthLabel_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QSpinBox* amplitude_ = nullptr;
    QSpinBox* waveLength_ = nullptr;
    QSpinBox* phase_ = nullptr;
    QCheckBox* reflective_ = nullptr;
    TWavePageSettings settings_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeWavePage(TfPreviews& dialog)
{
    return std::make_unique<TWavePage>(dialog);
}
