/*
 * Lets the user edit the attributes of one picture in a modal dialog. EditPictureProperties loads
 * the caller's picture with SetPicture, runs the dialog and, on OK, takes the answer from Picture.
 * The picture as loaded stays in m_picture, which is both the base of the answer and the source of
 * the ratio between width and height. While the sizes are being loaded, or one is following the
 * other, m_adjusting keeps the signals of the two size boxes from starting another calculation.
 */
#include "ui/editor/html_picture_dialog.h"

#include "ui/controls/editor_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// The alignments that a picture offers, with the attribute value that each writes.
constexpr struct {
    const char* Caption;
    // Becomes the data of the list item. The values are in lower case because SetPicture searches
    // for them with a lower-cased alignment.
    const char* Value;
} kAlignments[] = {
    {"None", ""},
    {"Top", "top"},
    {"Text Top", "texttop"},
    {"Left", "left"},
    {"Middle", "middle"},
    {"Text Middle", "absmiddle"},
    {"Right", "right"},
    {"Bottom", "bottom"},
    {"Text Bottom", "absbottom"},
    {"Baseline", "baseline"},
};

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, const QString& unsetText = {})
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    // Qt shows the special text instead of the number when the box is at its minimum, so a box
    // that starts at -1 reads "Not set" there. An empty text turns this off, and the width and
    // height boxes show their minimum as "1 px".
    spin->setSpecialValueText(unsetText);
    spin->setSuffix(" px");
    spin->setAccelerated(true);
    return spin;
}

// QFormLayout gives a buddy only to labels that it makes itself from a string. A label passed in
// ready-made needs its buddy set here, or its Alt key would not reach the field.
QLabel* Buddy(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

HtmlPictureDialog::HtmlPictureDialog(QWidget* owner)
    : QDialog(owner), edtSource(new QLineEdit(this)), edtAlt(new QLineEdit(this)), edtTitle(new QLineEdit(this)),
      cmbAlign(new QComboBox(this)), spnBorder(MakeSpin(this, "spnBorder", -1, 100, "Not set")),
      spnHSpace(MakeSpin(this, "spnHSpace", -1, 500, "Not set")),
      spnVSpace(MakeSpin(this, "spnVSpace", -1, 500, "Not set")), spnWidth(MakeSpin(this, "spnWidth", 1, 10000)),
      spnHeight(MakeSpin(this, "spnHeight", 1, 10000)), chkKeepProportions(new QCheckBox("&Keep proportions", this))
{
    setObjectName("dlgPictureProperties");
    setWindowTitle("Picture Properties");
    edtSource->setObjectName("edtSource");
    edtAlt->setObjectName("edtAlt");
    edtTitle->setObjectName("edtTitle");
    cmbAlign->setObjectName("cmbAlign");
    chkKeepProportions->setObjectName("chkKeepProportions");
    chkKeepProportions->setChecked(true);
    for (const auto& alignment : kAlignments)
        cmbAlign->addItem(alignment.Caption, QString::fromLatin1(alignment.Value));
    edtSource->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 48);
    edtAlt->setToolTip(
        "Shown in place of the picture where it cannot be shown, and read out to those who cannot see it");

    auto* general = new QFormLayout;
    general->addRow(Buddy(this, "Picture &source:", edtSource), edtSource);
    general->addRow(Buddy(this, "&Alternate text:", edtAlt), edtAlt);
    general->addRow(Buddy(this, "&Title:", edtTitle), edtTitle);

    auto* layoutBox = new QGroupBox("Layout", this);
    auto* layoutForm = new QFormLayout(layoutBox);
    layoutForm->addRow(Buddy(layoutBox, "A&lignment:", cmbAlign), cmbAlign);
    layoutForm->addRow(Buddy(layoutBox, "&Border thickness:", spnBorder), spnBorder);
    layoutForm->addRow(Buddy(layoutBox, "&Horizontal spacing:", spnHSpace), spnHSpace);
    layoutForm->addRow(Buddy(layoutBox, "&Vertical spacing:", spnVSpace), spnVSpace);

    auto* sizeBox = new QGroupBox("Size", this);
    auto* sizeForm = new QFormLayout(sizeBox);
    sizeForm->addRow(Buddy(sizeBox, "&Width:", spnWidth), spnWidth);
    sizeForm->addRow(Buddy(sizeBox, "H&eight:", spnHeight), spnHeight);
    sizeForm->addRow(chkKeepProportions);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(layoutBox, 1);
    boxes->addWidget(sizeBox, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(general);
    layout->addLayout(boxes);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(*this, {}));
    // Keeps the user from making the window smaller than its contents need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    setTabOrder(edtSource, edtAlt);
    setTabOrder(edtAlt, edtTitle);
    setTabOrder(edtTitle, cmbAlign);
    setTabOrder(cmbAlign, spnBorder);
    setTabOrder(spnBorder, spnHSpace);
    setTabOrder(spnHSpace, spnVSpace);
    setTabOrder(spnVSpace, spnWidth);
    setTabOrder(spnWidth, spnHeight);
    setTabOrder(spnHeight, chkKeepProportions);

    // QSpinBox reports changes made by code as well as those made by the user, so these handlers
    // also run when SetPicture or SizeChanged sets a value.
    connect(spnWidth, &QSpinBox::valueChanged, this, [this] { SizeChanged(true); });
    connect(spnHeight, &QSpinBox::valueChanged, this, [this] { SizeChanged(false); });
    edtAlt->setFocus();
}

void HtmlPictureDialog::SetPicture(const HtmlPicture& picture)
{
    m_picture = picture;
    // Without this, loading the width would calculate a height, and loading the height would
    // calculate a width, instead of both being shown as given.
    m_adjusting = true;
    edtSource->setText(picture.Source);
    edtAlt->setText(picture.Alt);
    edtTitle->setText(picture.Title);
    // The search is case-sensitive, hence the lower-casing: "LEFT" finds the "left" entry, and
    // Picture then gives it back as "left".
    const int align = cmbAlign->findData(picture.Align.toLower());
    if (align >= 0) {
        cmbAlign->setCurrentIndex(align);
    } else {
        // An alignment of the document's own that the list does not name stays as it is.
        cmbAlign->addItem(picture.Align, picture.Align);
        cmbAlign->setCurrentIndex(cmbAlign->count() - 1);
    }
    spnBorder->setValue(picture.Border);
    spnHSpace->setValue(picture.HSpace);
    spnVSpace->setValue(picture.VSpace);
    spnWidth->setValue(std::max(1, picture.Width));
    spnHeight->setValue(std::max(1, picture.Height));
    m_adjusting = false;
}

HtmlPicture HtmlPictureDialog::Picture() const
{
    // Starts from the loaded picture, so members without a field here keep their values.
    HtmlPicture picture = m_picture;
    picture.Source = edtSource->text().trimmed();
    picture.Alt = edtAlt->text();
    picture.Title = edtTitle->text();
    picture.Align = cmbAlign->currentData().toString();
    picture.Border = spnBorder->value();
    picture.HSpace = spnHSpace->value();
    picture.VSpace = spnVSpace->value();
    picture.Width = spnWidth->value();
    picture.Height = spnHeight->value();
    return picture;
}

// Makes the other size follow the one just changed. The ratio comes from the loaded picture and
// not from the boxes, so rounding does not add up over many steps. For a picture of 400 by 300, a
// width of 200 gives 200 * 300 / 400 = 150 as the height. Sizes of zero or less give no ratio, and
// then the two boxes move independently.
void HtmlPictureDialog::SizeChanged(bool widthChanged)
{
    if (m_adjusting || !chkKeepProportions->isChecked() || m_picture.Width <= 0 || m_picture.Height <= 0)
        return;
    // Setting the other box calls this method again before setValue returns. The flag ends that
    // inner call at once, so the size the user typed is not recalculated from the rounded one.
    m_adjusting = true;
    // The lower limit matters for very flat or narrow pictures: at 1000 by 2, a width of 100 works
    // out at 0.2, which rounds to 0 and is raised to 1.
    if (widthChanged)
        spnHeight->setValue(std::max(1, qRound(spnWidth->value() * double(m_picture.Height) / m_picture.Width)));
    else
        spnWidth->setValue(std::max(1, qRound(spnHeight->value() * double(m_picture.Width) / m_picture.Height)));
    m_adjusting = false;
}

bool EditPictureProperties(QWidget* owner, HtmlPicture& picture)
{
    HtmlPictureDialog dialog(owner ? owner : DialogOwner());
    dialog.SetPicture(picture);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on OK, so cancelling leaves the caller's picture untouched.
    picture = dialog.Picture();
    return true;
}
