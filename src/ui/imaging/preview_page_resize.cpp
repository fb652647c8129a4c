/*
 * Sets a new size for the picture through four linked numbers, width and height each in pixels and
 * in per cent. An edit copies all the controls into a model, lets the model work out the numbers
 * that depend on the edited one, writes the results back to the controls and then asks for a
 * preview. The model also does the resizing and the saving, so the page only carries values to and
 * fro. Writing back must not start another round, which blocked signals and a flag prevent.
 */
#include "imaging/bitmap.h"
#include "imaging/language_words.h"
#include "imaging/number_helpers.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

// The Resize page: the picture's new width and height, in pixels or per cent of the present ones, which follow each
// other while "Maintain Aspect Ratio" is checked.

namespace {

// The model keeps its numbers as text and the spin boxes hold whole numbers, so each pass between
// them converts: Edited goes from controls to model, ShowModel from model to controls.
class TResizePage final : public TPreviewPage {
public:
    explicit TResizePage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("ResizePage");
        auto* grid = new QGridLayout(widget_);
        resizeLabel_ = new QLabel(widget_);
        currentLabel_ = new QLabel(widget_);
        newLabel_ = new QLabel(widget_);
        scaleLabel_ = new QLabel(widget_);
        widthLabel_ = new QLabel(widget_);
        heightLabel_ = new QLabel(widget_);
        oldWidth_ = ReadOnlyEdit("edtOldWidth");
        oldHeight_ = ReadOnlyEdit("edtOldHeight");
        // The limits are the spin boxes' own: 1 to 32767 pixels, and 1 to 10000 per cent, which is
        // a hundredfold. None of the four can be brought to zero by hand.
        newWidth_ = Spin("edtNewWidth", 1, 32767, 100);
        newHeight_ = Spin("edtNewHeight", 1, 32767, 100);
        widthPercent_ = Spin("edtNewWidthPercent", 1, 10000, 5);
        heightPercent_ = Spin("edtNewHeightPercent", 1, 10000, 5);
        widthLabel_->setBuddy(newWidth_);
        heightLabel_->setBuddy(newHeight_);
        // The present size reads as narrow as the new one beside it.
        oldWidth_->setMaximumWidth(newWidth_->sizeHint().width());
        oldHeight_->setMaximumWidth(newHeight_->sizeHint().width());
        maintainAspect_ = new QCheckBox(widget_);
        maintainAspect_->setObjectName("chkMaintainAR");

        grid->addWidget(resizeLabel_, 0, 0, 1, 4);
        grid->addWidget(currentLabel_, 1, 1);
        grid->addWidget(newLabel_, 1, 2);
        grid->addWidget(scaleLabel_, 1, 3);
        grid->addWidget(widthLabel_, 2, 0);
        grid->addWidget(oldWidth_, 2, 1);
        grid->addWidget(newWidth_, 2, 2);
        grid->addWidget(widthPercent_, 2, 3);
        grid->addWidget(heightLabel_, 3, 0);
        grid->addWidget(oldHeight_, 3, 1);
        grid->addWidget(newHeight_, 3, 2);
        grid->addWidget(heightPercent_, 3, 3);
        // The box spans the three columns of numbers and starts under the present size, leaving
        // the column of row labels free.
        grid->addWidget(maintainAspect_, 4, 1, 1, 3);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(5, 1);

        // Each edit is tied to the model's method for that same number, so the model knows which
        // value leads and which ones have to follow.
        Follow(newWidth_, &TResizePageModel::NewWidthEdited);
        Follow(newHeight_, &TResizePageModel::NewHeightEdited);
        Follow(widthPercent_, &TResizePageModel::WidthPercentEdited);
        Follow(heightPercent_, &TResizePageModel::HeightPercentEdited);
        // Toggling the box is handled like an edit of the width, so the width stays and is the
        // side from which the model works.
        QObject::connect(maintainAspect_, &QCheckBox::toggled, widget_,
                         [this] { Edited(&TResizePageModel::NewWidthEdited); });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        resizeLabel_->setText(WordWithColon(385));
        widthLabel_->setText(QStringLiteral("%1 (%2):").arg(GetLanguageWord(31), GetLanguageWord(139)));
        heightLabel_->setText(QStringLiteral("%1 (%2):").arg(GetLanguageWord(32), GetLanguageWord(139)));
        currentLabel_->setText(GetLanguageWord(388));
        newLabel_->setText(GetLanguageWord(389));
        scaleLabel_->setText(GetLanguageWord(390));
        maintainAspect_->setText(GetLanguageWord(391));
        return GetLanguageWord(387);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The view may have no bitmap; the model is then loaded with a present size of 0 by 0.
        TPVBitmap* source = dialog_.SourceView().GetPVBitmap();
        model_.Load(params, source ? source->GetWidth() : 0, source ? source->GetHeight() : 0);
        oldWidth_->setText(QString::number(model_.OldWidth));
        oldHeight_->setText(QString::number(model_.OldHeight));
        // The box starts checked each time the page is loaded, whatever it was before. If that
        // changes its state, toggled is emitted, and Edited drops the signal while the dialog's
        // handlers are off.
        maintainAspect_->setChecked(true);
        // Comes after Load, since it only copies what the model holds. The spin boxes stay silent
        // meanwhile, so the loaded numbers are not worked out anew.
        ShowModel();
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The model does the resizing and returns the text that describes it.
        description_ = model_.Apply(target, {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
        // The preview is fitted again only after a preview run for which the model returned a
        // description; with an empty one the view is left as it is.
        if (preview && !description_.isEmpty())
            dialog_.FitPreview();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { model_.Save(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    using Edit = void (TResizePageModel::*)();

    // Being read-only, the edit can show the present size and let it be selected and copied, but
    // not changed. The page's widget is its parent and deletes it.
    QLineEdit* ReadOnlyEdit(const char* name)
    {
        auto* edit = new QLineEdit(widget_);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        return edit;
    }

    QSpinBox* Spin(const char* name, int low, int high, int step)
    {
        auto* spin = new QSpinBox(widget_);
        spin->setObjectName(name);
        // The range is set before any value is given, so later values are held within it.
        spin->setRange(low, high);
        spin->setSingleStep(step);
        return spin;
    }

    void Follow(QSpinBox* spin, Edit edit)
    {
        // The member pointer is captured by value, so each spin box keeps its own edit after this
        // call has returned. The spin box's new value is not passed on, because Edited reads all
        // four itself.
        QObject::connect(spin, &QSpinBox::valueChanged, widget_, [this, edit] { Edited(edit); });
    }

    void Edited(Edit edit)
    {
        // Two cases are dropped here: signals sent while the dialog fills the page, and signals
        // caused by this method's own writing.
        if (!dialog_.HandlersActive() || following_)
            return;
        following_ = true;
        // All four numbers and the check box are copied in before the edit runs, so the model
        // never mixes the edited number with older ones. This also replaces any fraction the model
        // held by the whole number shown.
        model_.NewWidth = QString::number(newWidth_->value());
        model_.NewHeight = QString::number(newHeight_->value());
        model_.WidthPercent = QString::number(widthPercent_->value());
        model_.HeightPercent = QString::number(heightPercent_->value());
        model_.MaintainAspect = maintainAspect_->isChecked();
        (model_.*edit)();
        // Must follow the edit, which has just changed the dependent numbers in the model.
        ShowModel();
        following_ = false;
        // Asked for last, when the model is complete and the flag is down again.
        dialog_.RequestPreview(false);
    }

    void ShowModel()
    {
        const auto show = [](QSpinBox* spin, const QString& text) {
            // Blocks only the spin box being written and only for this one call, so the box's
            // valueChanged does not come back through Follow.
            const QSignalBlocker quiet(spin);
            // A text of "66.67" is shown as 67. A text that is no number converts to 0, which the
            // spin box raises to its lowest value, 1.
            spin->setValue(static_cast<int>(Round(text.toDouble())));
        };
        show(newWidth_, model_.NewWidth);
        show(newHeight_, model_.NewHeight);
        show(widthPercent_, model_.WidthPercent);
        show(heightPercent_, model_.HeightPercent);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QLabel* resizeLabel_ = nullptr;
    QLabel* currentLabel_ = nullptr;
    QLabel* newLabel_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QLabel* heightLabel_ = nullptr;
    QLineEdit* oldWidth_ = nullptr;
    QLineEdit* oldHeight_ = nullptr;
    QSpinBox* newWidth_ = nullptr;
    QSpinBox* newHeight_ = nullptr;
    QSpinBox* widthPercent_ = nullptr;
    QSpinBox* heightPercent_ = nullptr;
    QCheckBox* maintainAspect_ = nullptr;
    /// Set while the edits are being written, so that they do not follow each other again.
    bool following_ = false;
    // Apply and SaveToParams use this model and not the controls, so a change counts only once
    // Edited has copied it in.
    TResizePageModel model_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeResizePage(TfPreviews& dialog)
{
    return std::make_unique<TResizePage>(dialog);
}
