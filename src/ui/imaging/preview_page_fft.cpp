#include "imaging/bitmap.h"
#include "imaging/fourier_image.h"
#include "imaging/language_words.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/preview_effect_pages.h"
#include "imaging/processing_component.h"
#include "imaging/selection_mask.h"
#include "imaging/stream.h"
#include "imaging/view_interaction.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/preview_page.h"
#include "ui/imaging/preview_page_controls.h"

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The FFT page: the user selects zones of the preview's spectrum, which are removed from the picture's frequencies.
//
// The transform is of the whole source reduced to the preview's size, so it changes only with the source picture and
// with "Gray scale"; the page makes it again when it is shown (another page may have changed the source meanwhile),
// when the box changes and after it applied itself to the source, and otherwise keeps it between previews.

namespace {

class TFftPage final : public TPreviewPage {
public:
    explicit TFftPage(TfPreviews& dialog) : dialog_(dialog)
    {
        widget_->setObjectName("FftPage");
        auto* row = new QGridLayout(widget_);
        regionGroup_ = new QGroupBox(widget_);
        regionGroup_->setObjectName("GroupBox8");
        auto* region = new QGridLayout(regionGroup_);
        spectrum_ = new TPictavoView(regionGroup_);
        spectrum_->setObjectName("PictavoView1");
        // A small box, so that the page leaves the preview views their room; the spectrum is fitted into it.
        spectrum_->setMinimumSize(128, 96);
        spectrum_->setMaximumHeight(140);
        spectrum_->SetMouseInteract(miZoom | miSelect);
        // The zones are kept and cleared as pixels of the spectrum, whatever its zoom.
        spectrum_->SelectionBase = pvsbBitmap;
        progress_ = new QProgressBar(regionGroup_);
        progress_->setObjectName("pbrFFT");
        progress_->setRange(0, 100);
        // Its room stays while it is hidden: a layout that changes during a preview would leave the source view no
        // longer fitted.
        QSizePolicy keepRoom = progress_->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        progress_->setSizePolicy(keepRoom);
        progress_->hide();
        clear_ = new QPushButton(regionGroup_);
        clear_->setObjectName("Clear");
        reset_ = new QPushButton(regionGroup_);
        reset_->setObjectName("Button7");
        region->addWidget(spectrum_, 0, 0, 3, 1, Qt::AlignTop);
        region->addWidget(clear_, 0, 1);
        region->addWidget(reset_, 1, 1);
        region->addWidget(progress_, 3, 0, 1, 2);
        region->setColumnStretch(0, 1);
        region->setRowStretch(2, 1);
        channelsGroup_ = new QGroupBox(widget_);
        channelsGroup_->setObjectName("GroupBox9");
        auto* channels = new QVBoxLayout(channelsGroup_);
        grey_ = new QCheckBox(channelsGroup_);
        grey_->setObjectName("CheckBox1");
        grey_->setChecked(true);
        channels->addWidget(grey_);
        channels->addStretch();
        row->addWidget(regionGroup_, 0, 0);
        row->addWidget(channelsGroup_, 0, 1);
        row->setColumnStretch(0, 1);

        transform_.OnProgress = [this](void*, int percent) { PictavoProc2Progress(percent); };
        widget_->installEventFilter(&showWatch_);
        showWatch_.Shown = [this] { stale_ = true; };
        QObject::connect(clear_, &QPushButton::clicked, widget_, [this] { dialog_.RequestPreview(true); });
        QObject::connect(reset_, &QPushButton::clicked, widget_, [this] {
            spectrum_->DeSelect();
            dialog_.RefreshPreview();
        });
        QObject::connect(grey_, &QCheckBox::toggled, widget_, [this] {
            stale_ = true;
            if (dialog_.HandlersActive())
                dialog_.RefreshPreview();
        });
    }

    QWidget& Widget() override { return *widget_; }

    QString Localize() override
    {
        regionGroup_->setTitle(FramedWord(84));
        channelsGroup_->setTitle(FramedWord(138));
        clear_->setText(GetLanguageWord(85));
        reset_->setText(GetLanguageWord(86));
        grey_->setText(GetLanguageWord(41));
        return GetLanguageWord(136);
    }

    void InitFromParams(const TIPDialogParams& params) override
    {
        grey_->setChecked(params.FFT_GRAYSCALE);
        stale_ = true;
        TPVBitmap* source = dialog_.SourceView().GetPVBitmap();
        const int n = source ? FftSpectrumSize(source->GetWidth(), source->GetHeight()) : 1;
        TPVBitmap* picture = spectrum_->GetPVBitmap();
        if (picture == nullptr)
            return;
        picture->Allocate(n, n, pv24RGB);
        picture->Fill(0);
        spectrum_->Update();
        spectrum_->Fit();
        spectrum_->DeSelect();
        if (!params.SelectionStream().isEmpty()) {
            QByteArray kept = params.SelectionStream();
            QBuffer device(&kept);
            device.open(QIODevice::ReadOnly);
            TPVDeviceStream stream(device);
            spectrum_->LoadSelectionFromStream(stream, 0);
        } else if (params.FFT_LEFT() >= 0) {
            // The kept bounds are inclusive, as the selection's getters give them; Select takes the right and bottom
            // past the last pixel.
            spectrum_->Select(params.FFT_LEFT(), params.FFT_TOP(), params.FFT_RIGHT() + 1, params.FFT_BOTTOM() + 1);
        }
    }

    void Apply(TPictavoProc& target, bool preview) override
    {
        TPVMask* zone = spectrum_->IsSelected() ? &spectrum_->GetSelectionMask() : nullptr;
        description_ = FftDescription(grey_->isChecked(), zone);
        if (!preview) {
            ApplyFftToSource(target, zone, grey_->isChecked(), dialog_.FinalProgress(false));
            progress_->hide();
            stale_ = true;
            return;
        }
        if (stale_)
            MakeTransform();
        // Showing the spectrum replaces the spectrum view's picture; the zones the user drew stay.
        QByteArray kept;
        if (zone != nullptr) {
            QBuffer device(&kept);
            device.open(QIODevice::WriteOnly);
            TPVDeviceStream stream(device);
            spectrum_->SaveSelectionToStream(stream);
        }
        ApplyFftPreview(transform_, zone, spectrum_->GetProc(), target);
        progress_->hide();
        spectrum_->Fit();
        // The picture transformed back has the transform's preview size, not the view's.
        dialog_.FitPreview();
        if (!kept.isEmpty()) {
            QBuffer device(&kept);
            device.open(QIODevice::ReadOnly);
            TPVDeviceStream stream(device);
            spectrum_->LoadSelectionFromStream(stream, 0);
        }
    }

    QString Description() override { return description_; }

    void SaveToParams(TIPDialogParams& params) override
    {
        if (spectrum_->IsSelected()) {
            TPVMask& zone = spectrum_->GetSelectionMask();
            // The four setters empty the kept selection, so it is written after them.
            params.SetFFTLeft(zone.X1);
            params.SetFFTTop(zone.Y1);
            params.SetFFTRight(zone.X2);
            params.SetFFTBottom(zone.Y2);
            params.SelectionStream().clear();
            QBuffer device(&params.SelectionStream());
            device.open(QIODevice::WriteOnly);
            TPVDeviceStream stream(device);
            spectrum_->SaveSelectionToStream(stream);
            spectrum_->DeSelect();
        } else {
            params.SetFFTLeft(-1);
            params.SetFFTTop(-1);
            params.SetFFTRight(-1);
            params.SetFFTBottom(-1);
            params.SelectionStream().clear();
        }
        params.FFT_GRAYSCALE = grey_->isChecked();
    }

    void PreviewRefreshed() override {}
    void PreviewMouse(QPoint) override {}

private:
    /// The progress of the page's own transform moves the page's bar and shows it.
    void PictavoProc2Progress(int percent)
    {
        progress_->setValue(percent);
        progress_->show();
    }

    /// Calls Shown when the watched widget is shown.
    struct ShowWatch : QObject {
        std::function<void()> Shown;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show && Shown)
                Shown();
            return false;
        }
    };

    void MakeTransform()
    {
        stale_ = false;
        TPVBitmap* source = dialog_.SourceView().GetPVBitmap();
        if (source == nullptr)
            return;
        progress_->setValue(0);
        BuildFftPreviewTransform(transform_, *source, grey_->isChecked());
        progress_->setValue(0);
        progress_->hide();
    }

    TfPreviews& dialog_;
    /// Owned by the dialog once it holds the page.
    QWidget* widget_ = new QWidget;
    QGroupBox* regionGroup_ = nullptr;
    QGroupBox* channelsGroup_ = nullptr;
    TPictavoView* spectrum_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* reset_ = nullptr;
    QCheckBox* grey_ = nullptr;
    ShowWatch showWatch_;
    /// The frequency-domain image of the preview, made on first use.
    TPVFtImage transform_;
    bool stale_ = true;
    QString description_;
};

}  // namespace

std::unique_ptr<TPreviewPage> MakeFftPage(TfPreviews& dialog)
{
    return std::make_unique<TFftPage>(dialog);
}
