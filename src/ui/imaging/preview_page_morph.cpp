/*
 * Lets the user pick one of four window filters and a window size, and runs the choice on the
 * dialog's picture. A change in either control is gathered into one settings value, and a new
 * preview is asked for only if that value differs from the last. Applying, describing and saving
 * all work from the stored settings and not from the controls. The controls' signals count only
 * while the dialog has its handlers active, so loading and translating the page depend on that
 * switch or on blocked signals.
 */
#include "imaging/language_words.h"
#include "imaging/preview_effect_pages.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

// The Morph filters page: the maximum, minimum, opening or closing of each pixel's window.

namespace {

class TMorphPage final : public TPreviewPage {
public:
    explicit TMorphPage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("MorphPage");
        auto* outer = new QVBoxLayout(widget_);
        group_ = new QGroupBox(widget_);
        group_->setObjectName("GroupBox7");
        outer->addWidget(group_);
        outer->addStretch();
        auto* grid = new QGridLayout(group_);
        filterLabel_ = new QLabel(group_);
        filter_ = new QListWidget(group_);
        filter_->setObjectName("ListBox2");
        filterLabel_->setBuddy(filter_);
        windowLabel_ = new QLabel(group_);
        windowSize_ = new QSpinBox(group_);
        windowSize_->setObjectName("Edit35");
        // The spin box itself keeps the window between 1 and 64, so Changed can take its value
        // without a check.
        windowSize_->setRange(1, 64);
        windowLabel_->setBuddy(windowSize_);
        grid->addWidget(filterLabel_, 0, 0, Qt::AlignTop);
        grid->addWidget(filter_, 0, 1, 2, 1);
        grid->addWidget(windowLabel_, 0, 2, Qt::AlignTop);
        grid->addWidget(windowSize_, 0, 3, Qt::AlignTop);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(1, 1);
        // The page's widget is the context object, so Qt drops both connections when the widget is
        // destroyed and the lambdas are not called after that.
        QObject::connect(filter_, &QListWidget::currentRowChanged, widget_, [this] { Changed(); });
        QObject::connect(windowSize_, &QSpinBox::valueChanged, widget_, [this] { Changed(); });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        group_->setTitle(FramedWord(73));
        filterLabel_->setText(WordWithColon(66));
        windowLabel_->setText(WordWithColon(74));
        // The list is rebuilt in the language; the chosen row stays.
        const int row = filter_->currentRow();
        // Clearing and refilling the list moves the current row, which would reach Changed as if
        // the user had chosen another filter. The blocker lasts to the end of the method, so it
        // covers setCurrentRow as well.
        const QSignalBlocker quiet(filter_);
        filter_->clear();
        // The order of the words is the order of the filters, because the row number is stored as
        // the filter's number.
        for (int word : {75, 76, 77, 78})
            filter_->addItem(GetLanguageWord(static_cast<std::uint16_t>(word)));
        // An empty list has the current row -1, as on the first call, and then the first filter is
        // chosen.
        filter_->setCurrentRow(row < 0 ? 0 : row);
        // Four rows and no more, so that the page leaves the views their room.
        filter_->setFixedHeight(filter_->sizeHintForRow(0) * filter_->count() + 2 * filter_->frameWidth());
        // The size hints are taken from the items, so the list has to be filled before its height
        // and width are set.
        filter_->setMaximumWidth(filter_->sizeHintForColumn(0) * 3);
        return GetLanguageWord(73);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        // The dialog's handlers must be off here. Otherwise setting the row would call Changed
        // while the spin box still held the old size, and that old size would replace the one just
        // loaded.
        settings_ = TMorphPageSettings::FromParams(params);
        filter_->setCurrentRow(settings_.Filter);
        windowSize_->setValue(settings_.WindowSize);
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        // The description is fetched after the run, so it belongs to the settings that were last
        // applied.
        settings_.Apply(target, {.Preview = preview, .Progress = dialog_.FinalProgress(preview)});
        description_ = settings_.Description();
    }

    QString Description() override { return description_; }
    void SaveToParams(TIPDialogParams& params) override { settings_.ToParams(params); }
    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    void Changed()
    {
        if (!dialog_.HandlersActive())
            return;
        // A list without a current row reports -1, which is taken as filter 0.
        const TMorphPageSettings now{.Filter = std::max(filter_->currentRow(), 0), .WindowSize = windowSize_->value()};
        if (now == settings_)
            return;
        // Stored before the request, because Apply reads the settings from here.
        settings_ = now;
        dialog_.RequestPreview(false);
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QGroupBox* group_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QListWidget* filter_ = nullptr;
    QLabel* windowLabel_ = nullptr;
    QSpinBox* windowSize_ = nullptr;
    // The settings last loaded or chosen; Changed compares against them to tell a real change from
    // a repeated signal.
    TMorphPageSettings settings_;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeMorphPage(TfPreviews& dialog)
{
    return std::make_unique<TMorphPage>(dialog);
}
