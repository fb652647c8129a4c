/*
 * Lets the user choose a turn or a mirror and shows the result on a reduced copy of the picture.
 * The first show loads that copy at the view's size and stores it as the undo state; each later
 * change of a control ends in Preview, which goes back to that state and applies the current
 * choice afresh. Transform and Background compute the answer from the controls, and
 * PromptToTransformImage reads them once the dialog has been accepted.
 */
#include "ui/editor/picture_transform_dialog.h"

#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "ui/controls/color_combo_box.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/imaging/pictavo_view.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// White has the same value in either byte order, so it needs no conversion by ToTColor.
constexpr TColor kWhite = 0xFFFFFF;

TColor ToTColor(const QColor& colour)
{
    // A QColor may be held in another colour model, so it is brought to RGB first. Red goes into
    // the lowest byte and blue into the third: red 255, green 128, blue 0 gives 0x0080FF.
    const QColor rgb = colour.toRgb();
    return static_cast<TColor>(rgb.red()) | static_cast<TColor>(rgb.green()) << 8 |
           static_cast<TColor>(rgb.blue()) << 16;
}

}  // namespace

TdlgRotateImage::TdlgRotateImage(const QString& fileName, QWidget* owner) : QDialog(owner), m_fileName(fileName)
{
    setObjectName("dlgRotateImage");
    setWindowTitle(tr("Transform Image"));

    ImageView = new TPictavoView(this);
    ImageView->setObjectName("ImageView");
    ImageView->SetBorderStyle(TPVView::bsSingle);
    ImageView->SetScrollBars(TPictavoView::ssNone);
    ImageView->AutoShrink = true;
    ImageView->SetCenter(true);
    ImageView->setMinimumSize(320, 240);
    ImageView->setFocusPolicy(Qt::NoFocus);

    rbRotate = new QRadioButton(tr("&Rotate"), this);
    rbRotate->setObjectName("rbRotate");
    // The starting choice and angle are set before any signal is connected, so building the dialog
    // triggers no preview. The three radio buttons exclude each other because they share this
    // dialog as parent.
    rbRotate->setChecked(true);
    edtDegrees = new QSpinBox(this);
    edtDegrees->setObjectName("edtDegrees");
    edtDegrees->setRange(-360, 360);
    edtDegrees->setSingleStep(90);
    edtDegrees->setValue(90);
    edtDegrees->setAccessibleName(tr("Degrees clockwise"));
    lblDegrees = new QLabel(tr("degrees clockwise"), this);
    lblDegrees->setObjectName("lblDegrees");
    // The label is a separate widget from the radio button, so a click on it has to be caught in
    // eventFilter to select the turn.
    lblDegrees->installEventFilter(this);
    rbFlipHorizontal = new QRadioButton(tr("Flip &horizontally"), this);
    rbFlipHorizontal->setObjectName("rbFlipHorizontal");
    rbFlipVertical = new QRadioButton(tr("Flip &vertically"), this);
    rbFlipVertical->setObjectName("rbFlipVertical");
    lblBackground = new QLabel(tr("&Background color:"), this);
    lblBackground->setObjectName("lblBackground");
    cmbBackground = new TColorComboBox(this);
    cmbBackground->setObjectName("cmbBackground");
    lblBackground->setBuddy(cmbBackground);
    // The box comes and goes with the angle; the dialog keeps its place, so nothing else moves.
    for (QWidget* widget : {static_cast<QWidget*>(lblBackground), static_cast<QWidget*>(cmbBackground)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("btnButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* rotateRow = new QHBoxLayout;
    rotateRow->addWidget(rbRotate);
    rotateRow->addWidget(edtDegrees);
    rotateRow->addWidget(lblDegrees);
    rotateRow->addStretch(1);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(lblBackground);
    backgroundRow->addWidget(cmbBackground, 1);

    auto* choices = new QVBoxLayout;
    choices->addLayout(rotateRow);
    choices->addWidget(rbFlipHorizontal);
    choices->addWidget(rbFlipVertical);
    choices->addSpacing(8);
    choices->addLayout(backgroundRow);
    choices->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(ImageView, 1);
    body->addLayout(choices);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    setTabOrder(rbRotate, edtDegrees);
    setTabOrder(edtDegrees, rbFlipHorizontal);
    setTabOrder(rbFlipHorizontal, rbFlipVertical);
    setTabOrder(rbFlipVertical, cmbBackground);

    for (QRadioButton* choice : {rbRotate, rbFlipHorizontal, rbFlipVertical})
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice emits toggled twice, once from the button going off and once from
            // the one going on; acting only on the latter draws the preview once.
            if (on)
                Preview();
        });
    // Changing the angle while a mirror is chosen switches back to the turn.
    connect(edtDegrees, &QSpinBox::valueChanged, this, [this] {
        if (!rbRotate->isChecked())
            rbRotate->setChecked(true);  // previews through its toggle
        else
            Preview();
    });
    connect(cmbBackground, &TColorComboBox::Changed, this, [this] { Preview(); });
    // With the initial 90 degrees no corners are uncovered, so the colour box starts hidden.
    UpdateBackgroundBox();
}

TdlgRotateImage::~TdlgRotateImage() = default;

int TdlgRotateImage::Transform() const
{
    // Angles run from 0 to 720 for the box's range of 360 to -360, so the negative mirror codes
    // cannot be mistaken for one. 90 clockwise gives 270, and -90 gives 450.
    if (rbFlipHorizontal->isChecked())
        return kTransformFlipHorizontal;
    if (rbFlipVertical->isChecked())
        return kTransformFlipVertical;
    return CounterClockwiseAngle(edtDegrees->value());
}

TColor TdlgRotateImage::Background() const
{
    return ToTColor(cmbBackground->ColorValue());
}

void TdlgRotateImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading waits for the show because the viewport has its laid-out size only then. After a
    // failed load the flag stays false, so the next show tries again.
    if (!m_loaded)
        LoadPreview();
}

bool TdlgRotateImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblDegrees && event->type() == QEvent::MouseButtonPress)
        rbRotate->setChecked(true);
    // The press is passed on rather than consumed, so the label still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void TdlgRotateImage::LoadPreview()
{
    const QSize box = ImageView->viewport()->size();
    TPictavoProc& proc = ImageView->GetProc();
    ImageView->LockUpdate();
    if (LoadImageFromFile(ImageView->GetIO(), m_fileName, box.width(), box.height(), false)) {
        proc.Resample(box.width(), -1, rfFastLinear);
        // These steps leave one undo state, the untouched reduced picture. Preview returns to it
        // each time without saving again, so it must stay the only one, and automatic saving is
        // turned off before the first transform.
        proc.AutoUndo = false;
        proc.ClearAllUndo();
        proc.SaveUndo();
        m_loaded = true;
    }
    ImageView->UnlockUpdate();
    Preview();
}

void TdlgRotateImage::Preview()
{
    // This runs before the early return, so the colour box follows the angle even when there is no
    // picture to draw.
    UpdateBackgroundBox();
    if (!m_loaded || !isVisible())
        return;
    TPictavoProc& proc = ImageView->GetProc();
    ImageView->LockUpdate();
    // Going back first keeps choices from adding up: a mirror picked after a 45 degree turn shows
    // the mirror alone. The lock spans both steps so that the restored picture in between is not
    // drawn.
    proc.Undo(false);
    const int transform = Transform();
    if (transform == kTransformFlipHorizontal)
        proc.Flip(0);
    else if (transform == kTransformFlipVertical)
        proc.Flip(1);
    else if (transform % 360 != 0)
        proc.Rotate(transform, 3, Background());
    ImageView->UnlockUpdate();
}

void TdlgRotateImage::UpdateBackgroundBox()
{
    // Only a turn that is not a multiple of 90 needs a fill colour: 45 and -45 show the box, 180
    // hides it. C++ gives a negative remainder for -45, hence the test against 0 and not for a
    // positive value.
    const bool shown = rbRotate->isChecked() && edtDegrees->value() % 90 != 0;
    lblBackground->setVisible(shown);
    cmbBackground->setVisible(shown);
}

int PromptToTransformImage(const QString& fileName, TColor& background)
{
    TdlgRotateImage dialog(fileName, DialogOwner());
    if (dialog.exec() != QDialog::Accepted) {
        background = kWhite;
        return kTransformCancelled;
    }
    background = dialog.Background();
    return dialog.Transform();
}
