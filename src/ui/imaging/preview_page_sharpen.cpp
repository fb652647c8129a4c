/*
 * Builds a settings page for the preview dialog and turns edits of its controls into the
 * TSharpenPageSettings that Apply runs on the picture. The track bar holds the amount that counts:
 * the spin box beside it passes its value to the bar, and ValuesChanged reads the bar and the
 * window size, stores them and asks the dialog for a preview. Apply works from the stored
 * settings, not from the controls. While the dialog's HandlersActive answers false, changes to the
 * controls are neither stored nor previewed.
 */
#include "imaging/language_words.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

// The Sharpen page: the unsharp mask's amount, with its track bar and edit, and its window size.

namespace {

class TSharpenPage final : public TPreviewPage {
public:
    explicit TSharpenPage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("SharpenPage");
        auto* grid = new QGridLayout(widget_);
        amountLabel_ = new QLabel(widget_);
        trackBar_ = new QSlider(Qt::Horizontal, widget_);
        trackBar_->setObjectName("TrackBar4");
        trackBar_->setRange(1, 50);
        trackBar_->setTickPosition(QSlider::TicksBelow);
        trackBar_->setTickInterval(10);
        amount_ = new QSpinBox(widget_);
        amount_->setObjectName("Edit36");
        amount_->setRange(1, 50);
        amountLabel_->setBuddy(amount_);
        windowLabel_ = new QLabel(widget_);
        windowSize_ = new QSpinBox(widget_);
        windowSize_->setObjectName("Edit37");
        windowSize_->setRange(1, 64);
        windowLabel_->setBuddy(windowSize_);
        grid->addWidget(amountLabel_, 0, 0);
        grid->addWidget(trackBar_, 0, 1);
        grid->addWidget(amount_, 0, 2);
        grid->addWidget(windowLabel_, 1, 0);
        grid->addWidget(windowSize_, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(2, 1);
        QObject::connect(trackBar_, &QSlider::valueChanged, widget_, [this] { ValuesChanged(); });
        QObject::connect(windowSize_, &QSpinBox::valueChanged, widget_, [this] { ValuesChanged(); });
        QObject::connect(amount_, &QSpinBox::valueChanged, widget_, [this](int value) {
            // Typing 20 moves the bar to 20, and the bar's own signal then runs ValuesChanged, so
            // the amount is stored in one place. A value equal to the stored amount has nothing to
            // pass on.
            if (dialog_.HandlersActive() && value != settings_.Amount)
                trackBar_->setValue(value);
        });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        amountLabel_->setText(WordWithColon(68));
        windowLabel_->setText(WordWithColon(74));
        return GetLanguageWord(137);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        settings_ = TSharpenPageSettings::FromParams(params);
        // The controls are set one by one and each can signal. The handlers must be inactive here,
        // or the bar's signal would store the new amount together with the old window size.
        trackBar_->setValue(settings_.Amount);
        amount_->setValue(settings_.Amount);
        windowSize_->setValue(settings_.WindowSize);
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        settings_.Apply(target, {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
        // Taken after the run, so Description tells what was last applied, not what was edited
        // since.
        description_ = settings_.Description();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { settings_.ToParams(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    void ValuesChanged()
    {
        if (!dialog_.HandlersActive())
            return;
        const TSharpenPageSettings now{.Amount = trackBar_->value(), .WindowSize = windowSize_->value()};
        if (now == settings_)
            return;
        settings_ = now;
        // The edit follows the bar without signalling back; the stored amount already matches, so
        // its signal would add nothing.
        const QSignalBlocker quiet(amount_);
        amount_->setValue(settings_.Amount);
        dialog_.RequestPreview(false);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QLabel* amountLabel_ = nullptr;
    QSlider* trackBar_ = nullptr;
    QSpinBox* amount_ = nullptr;
    QLabel* windowLabel_ = nullptr;
    QSpinBox* windowSize_ = nullptr;
    TSharpenPageSettings settings_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeSharpenPage(TfPreviews& dialog)
{
    return std::make_unique<TSharpenPage>(dialog);
}
