#include "ui/editor/picture_crop_dialog.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/view_interaction.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/imaging/pictavo_view.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TdlgCropImage::TdlgCropImage(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgCropImage");
    setWindowTitle(tr("Crop Image"));

    ImageView = new TPictavoView(this);
    ImageView->setObjectName("ImageView");
    ImageView->SetBorderStyle(TPVView::bsSingle);
    ImageView->AutoShrink = true;
    ImageView->SetCenter(true);
    ImageView->setMinimumSize(480, 360);
    ImageView->SelectionBase = pvsbBitmap;
    ImageView->SetSelectionOptions(kDefaultSelectionOptions | pvsoMarkOuter);
    // The part that goes is shaded grey; the ants run black on white.
    ImageView->MarkOuterColor = 0x808080;
    ImageView->MarkOuterAmount = 150;
    ImageView->SetAntsColor1(0x000000);
    ImageView->SetAntsColor2(0xFFFFFF);
    ImageView->SetMouseInteract(miSelect);
    ImageView->setFocusPolicy(Qt::StrongFocus);
    ImageView->OnSelectionChanging = [this](TPictavoView&) { SelectionChanged(); };
    ImageView->OnSelectionChange = [this](TPictavoView&) { SelectionChanged(); };
    ImageView->OnSpecialKey = [](TPictavoView&, int key, Qt::KeyboardModifiers, bool& handled) {
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            handled = true;
    };
    ImageView->OnVirtualKey = [this](TPictavoView&, int key, Qt::KeyboardModifiers modifiers, bool keyDown) {
        if (keyDown)
            ArrowKey(key, modifiers);
    };

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName("btnButtons");
    Buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(Buttons, &QDialogButtonBox::accepted, this, &TdlgCropImage::OkClicked);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImageView, 1);
    layout->addWidget(Buttons);
    resize(640, 520);
}

TdlgCropImage::~TdlgCropImage() = default;

bool TdlgCropImage::LoadPicture(const QString& fileName)
{
    return LoadImageFromFile(ImageView->GetIO(), fileName, 0, 0, false);
}

void TdlgCropImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The middle three fifths; Select takes the right and bottom exclusive.
    TPVBitmap& picture = *ImageView->GetPVBitmap();
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    ImageView->Update();
    ImageView->Select(width / 5, height / 5, width - width / 5, height - height / 5);
    SelectionChanged();
    ImageView->setFocus(Qt::OtherFocusReason);
}

bool TdlgCropImage::CropRect(int& left, int& top, int& right, int& bottom)
{
    if (!ImageView->IsSelected())
        return false;
    left = ImageView->GetSelectionLeft();
    top = ImageView->GetSelectionTop();
    right = ImageView->GetSelectionRight();
    bottom = ImageView->GetSelectionBottom();
    return right >= left && bottom >= top;
}

void TdlgCropImage::SelectionChanged()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (ImageView->IsSelected()) {
        left = ImageView->GetSelectionLeft();
        top = ImageView->GetSelectionTop();
        right = ImageView->GetSelectionRight();
        bottom = ImageView->GetSelectionBottom();
        setWindowTitle(tr("Crop Image (%1, %2, %3, %4)").arg(left).arg(top).arg(right).arg(bottom));
    } else {
        setWindowTitle(tr("Crop Image"));
    }
}

void TdlgCropImage::ArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    int left, top, right, bottom;
    if (!CropRect(left, top, right, bottom))
        return;
    // The getters give the right and bottom inclusive: one more makes them exclusive again for Select.
    ++right;
    ++bottom;
    const bool grow = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Left:
        left -= 1;
        right -= grow ? 0 : 1;
        break;
    case Qt::Key_Right:
        left += grow ? 0 : 1;
        right += 1;
        break;
    case Qt::Key_Up:
        top -= 1;
        bottom -= grow ? 0 : 1;
        break;
    case Qt::Key_Down:
        top += grow ? 0 : 1;
        bottom += 1;
        break;
    default: return;
    }
    ImageView->Select(left, top, right, bottom);
    SelectionChanged();
}

void TdlgCropImage::OkClicked()
{
    int left, top, right, bottom;
    if (!CropRect(left, top, right, bottom)) {
        ShowInformation(tr("You have not made a valid selection"));
        return;
    }
    accept();
}

bool TdlgCropImage::SaveCrop(const QString& fileName)
{
    int left, top, right, bottom;
    if (!CropRect(left, top, right, bottom))
        return false;
    TPictavoProc& proc = ImageView->GetProc();
    proc.AutoUndo = false;
    proc.Crop(left, top, right, bottom);
    return SavePVBitmapToFile(*ImageView->GetPVBitmap(), fileName, Instance<TImageSettings>().GetJPEGQuality());
}

bool PromptToCropImage(const QString& source, const QString& target)
{
    TdlgCropImage dialog(DialogOwner());
    if (!dialog.LoadPicture(source)) {
        AddToDebugLog("PromptToCropImage", u"Cannot load %s", source);
        ShowError(TdlgCropImage::tr("An error was encountered cropping your image."));
        return false;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!dialog.SaveCrop(target)) {
        AddToDebugLog("PromptToCropImage", u"Cannot save %s", target);
        ShowError(TdlgCropImage::tr("An error was encountered cropping your image."));
        return false;
    }
    return true;
}
