// The preview dialog's User filter page: a 3 x 3 convolution typed in, taken from the registered presets, or loaded
// from a filter file.

#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "imaging/bitmap.h"
#include "imaging/convolution_filter.h"
#include "imaging/filter_registry.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <array>

namespace {

constexpr char kFilterFileMask[] = "Filter (*.flt)|*.flt";

// Keeps the current filter in filter_ and offers three ways to fill it: typing in the grid,
// clicking a preset, or loading a file. Typing goes from the edits to filter_ through EditChanged;
// the other two replace filter_ whole and then write it back to the edits through ShowUserFilter.
// Each way ends in a request for a preview, and Apply and SaveClicked both use filter_ as it then
// stands.
class UserFilterPage : public TPreviewPage {
public:
    explicit UserFilterPage(TfPreviews& dialog) : dialog_(dialog)
    {
        QGridLayout* grid = nullptr;
        widget_ = MakePageWidget("TabSheet5", grid);
        values_ = new QGroupBox(widget_);
        values_->setObjectName("GroupBox1");
        auto* cells = new QGridLayout(values_);
        // Tags 0 to 8 are the cells of the matrix, row by row, and tag 9 is the divisor. Tag 5,
        // for example, lands in row 5 / 3 = 1, column 5 % 3 = 2 and is named FilterValue12.
        for (int tag = 0; tag < 10; ++tag) {
            auto* edit = new QSpinBox(values_);
            edit->setRange(-100, 100);
            edit->setProperty("Tag", tag);
            edits_[tag] = edit;
            if (tag < 9) {
                edit->setObjectName(QString("FilterValue%1%2").arg(tag / 3).arg(tag % 3));
                cells->addWidget(edit, tag / 3, tag % 3);
            }
            QObject::connect(edit, &QSpinBox::valueChanged, edit, [this, tag] { EditChanged(tag); });
        }
        edits_[9]->setObjectName("Edit20");
        divisorLabel_ = new QLabel(values_);
        divisorLabel_->setObjectName("Label15");
        divisorLabel_->setBuddy(edits_[9]);
        cells->addWidget(divisorLabel_, 3, 0, 1, 2, Qt::AlignRight);
        cells->addWidget(edits_[9], 3, 2);

        presets_ = new QGroupBox(widget_);
        presets_->setObjectName("GroupBox3");
        auto* presetLayout = new QGridLayout(presets_);
        list_ = new QListWidget(presets_);
        list_->setObjectName("ListBox1");
        // The names go in by registry index, so a row number can be handed straight to
        // GetFilter3x3 in PresetClicked. Sorting the list would break that.
        for (int i = 0; i < Filter3x3Count(); ++i)
            list_->addItem(GetFilter3x3Name(i));
        loadButton_ = new QPushButton(presets_);
        loadButton_->setObjectName("Button4");
        saveButton_ = new QPushButton(presets_);
        saveButton_->setObjectName("Button5");
        presetLayout->addWidget(list_, 0, 0, 1, 2);
        presetLayout->addWidget(loadButton_, 1, 0);
        presetLayout->addWidget(saveButton_, 1, 1);
        // Bound to the click and not to a change of row, so clicking the current preset again
        // brings its values back after they were edited.
        QObject::connect(list_, &QListWidget::itemClicked, list_, [this] { PresetClicked(); });
        QObject::connect(loadButton_, &QPushButton::clicked, loadButton_, [this] { LoadClicked(); });
        QObject::connect(saveButton_, &QPushButton::clicked, saveButton_, [this] { SaveClicked(); });

        grid->addWidget(values_, 0, 0, Qt::AlignTop);
        grid->addWidget(presets_, 0, 1);
        grid->setColumnStretch(1, 1);
        // Room for five rows; a list that cannot measure its rows yet (it says -1) gets five lines of its font.
        list_->setMinimumHeight(std::max(list_->sizeHintForRow(0), list_->fontMetrics().height()) * 5);
        // The list's own height hint is ignored; the minimum height above is its lower limit and
        // the layout decides the rest.
        list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        values_->setTitle(FramedWord(18));
        presets_->setTitle(FramedWord(19));
        divisorLabel_->setText(GetLanguageWord(20));
        loadButton_->setText(GetLanguageWord(21));
        saveButton_->setText(GetLanguageWord(22));
        return GetLanguageWord(72);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        filter_ = params.USERFILTER;
        {
            const QSignalBlocker quiet(list_);
            // The first preset is only highlighted. The filter shown and applied is the one from
            // the parameters.
            list_->setCurrentRow(0);
        }
        ShowUserFilter();
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVBitmap& picture = *target.WorkBitmap();
        // The filter runs over the whole work bitmap, from 0, 0 to its full width and height. A
        // preview and a final run differ here only in the progress object asked for.
        ApplyFilter24(picture, filter_, 0, 0, picture.GetWidth(), picture.GetHeight(), dialog_.FinalProgress(preview));
        description_ = "Filter " + FilterSignature(filter_);
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override { params.USERFILTER = filter_; }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    void ShowUserFilter()
    {
        // Each setValue below can signal EditChanged, which copies the divisor edit into filter_.
        // Without this flag, a new filter with divisor 9 shown over an old divisor of 1 would get
        // the 1 back as soon as the first cell changed, and the last line would then show 1.
        showing_ = true;
        for (int tag = 0; tag < 9; ++tag)
            edits_[tag]->setValue(filter_.Values[tag]);
        edits_[9]->setValue(filter_.Divisor);
        showing_ = false;
    }

    void EditChanged(int tag)
    {
        if (showing_ || !dialog_.HandlersActive())
            return;
        // The divisor is read on every edit, whichever box changed. Tag 9 has no place in Values,
        // hence the test before the cell is stored.
        filter_.Divisor = edits_[9]->value();
        if (tag < 9)
            filter_.Values[tag] = edits_[tag]->value();
        dialog_.RequestPreview(false);
    }

    void PresetClicked()
    {
        if (!dialog_.HandlersActive())
            return;
        const int row = list_->currentRow();
        // currentRow is -1 when no row is current, and that must not reach the registry.
        if (row < 0 || row >= Filter3x3Count())
            return;
        filter_ = GetFilter3x3(row);
        ShowUserFilter();
        dialog_.RequestPreview(false);
    }

    /// A file that is no filter file, or is cut short, leaves the current filter: read as zeros it would turn the
    /// picture black.
    void LoadClicked()
    {
        const QString fileName =
            PromptForOpenFile({.Title = GetLanguageWord(88), .Filter = kFilterFileMask, .InitialPath = StartFolder()});
        if (fileName.isEmpty())
            return;
        // The file is read into a copy, so a load that fails half way cannot leave a mixed filter
        // behind. Both failures, a false answer and an EError, return before the copy is taken
        // over.
        TFilter3x3 loaded = filter_;
        try {
            if (!LoadFilterFromFile(fileName, loaded)) {
                ShowWarning(QString("\"%1\" is not a filter file.").arg(QFileInfo(fileName).fileName()));
                return;
            }
        } catch (const EError& error) {
            ShowError(error.Message());
            return;
        }
        filter_ = loaded;
        // The edits are refreshed before the preview is requested, so the grid shows the values
        // that the preview will use.
        ShowUserFilter();
        dialog_.RequestPreview(false);
    }

    void SaveClicked()
    {
        QString fileName =
            PromptForSaveFile({.Title = GetLanguageWord(89), .Filter = kFilterFileMask, .InitialPath = StartFolder()});
        if (fileName.isEmpty())
            return;
        // A name typed without an extension gets one: "soft" becomes "soft.flt", while "soft.txt"
        // stays as typed.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += ".flt";
        try {
            SaveFilterToFile(fileName, filter_);
        } catch (const EError& error) {
            ShowError(error.Message());
        }
    }

    QString StartFolder() const
    {
        const QString folder = dialog_.FilterFolder();
        // The closing slash marks the path as a folder with no file name: "filters" becomes
        // "filters/". An empty folder stays empty, since a lone slash would mean the root.
        return folder.isEmpty() || folder.endsWith('/') ? folder : folder + "/";
    }

    TfPreviews& dialog_;
    QWidget* widget_ = nullptr;
    QGroupBox* values_ = nullptr;
    QGroupBox* presets_ = nullptr;
    std::array<QSpinBox*, 10> edits_{};
    QLabel* divisorLabel_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    TFilter3x3 filter_;
    // True while ShowUserFilter writes to the edits; EditChanged then ignores their signals.
    bool showing_ = false;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeUserFilterPage(TfPreviews& dialog)
{
    return std::make_unique<UserFilterPage>(dialog);
}
