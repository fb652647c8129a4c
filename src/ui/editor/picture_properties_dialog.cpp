/*
 * Fills a form from a copy of an HtmlPicture and hands back a changed copy, so the control is
 * untouched while the dialog is open. EditSelectedPicture drives it: it reads the selected
 * picture, runs the dialog modally, and passes Picture() to the control only after OK. The fields
 * are the sole store of the edits, and Picture() reads them on demand, so the dialog must still
 * exist when it is called.
 */
#include "ui/editor/picture_properties_dialog.h"

#include "ui/controls/editor_dialog_parts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// A spin box whose lowest value reads "Not set", for attributes that a picture need not have.
QSpinBox* OptionalNumber(QWidget* parent, const char* name, int value, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range starts one below zero so that "not set" stays distinct from a real 0: QSpinBox
    // shows the special text only at its minimum. A value of -5 becomes -1 and reads "Not set",
    // while 0 shows as 0. Values above the maximum are held to it by setValue, so a border of 150
    // appears, and is returned, as 100.
    box->setRange(-1, maximum);
    box->setSpecialValueText(PicturePropertiesDialog::tr("Not set"));
    box->setValue(value < 0 ? -1 : value);
    return box;
}

// The values are in lower case because the lookup lowers the picture's own value before comparing.
// "Not set" has to stay first, as index 0 is the fallback for a value that is not in the list.
const struct {
    const char* Value;
    const char* Caption;
} kAlignments[] = {{"", "Not set"},      {"left", "Left"},     {"right", "Right"},      {"top", "Top"},
                   {"middle", "Middle"}, {"bottom", "Bottom"}, {"baseline", "Baseline"}};

}  // namespace

PicturePropertiesDialog::PicturePropertiesDialog(QWidget* parent, const HtmlPicture& picture)
    : QDialog(parent), m_picture(picture)
{
    setObjectName(QStringLiteral("dlgPictureProperties"));
    setWindowTitle(tr("Picture Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto* source = new QLabel(QFileInfo(picture.Source).fileName(), this);
    source->setObjectName(QStringLiteral("lblSource"));
    source->setToolTip(picture.Source);
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Picture:"), source);

    m_alt = new QLineEdit(picture.Alt, this);
    m_alt->setObjectName(QStringLiteral("edtAlt"));
    form->addRow(tr("&Alternative text:"), m_alt);
    m_title = new QLineEdit(picture.Title, this);
    m_title->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(tr("&Tooltip:"), m_title);

    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("spnWidth"));
    m_width->setRange(1, 10000);
    m_width->setSuffix(tr(" px"));
    // Unlike the border and spacing, a size has no "not set" state here: a picture with a width of
    // 0 or less shows 1 and gets 1 back on OK.
    m_width->setValue(qMax(1, picture.Width));
    form->addRow(tr("&Width:"), m_width);
    m_height = new QSpinBox(this);
    m_height->setObjectName(QStringLiteral("spnHeight"));
    m_height->setRange(1, 10000);
    m_height->setSuffix(tr(" px"));
    m_height->setValue(qMax(1, picture.Height));
    form->addRow(tr("&Height:"), m_height);

    m_align = new QComboBox(this);
    m_align->setObjectName(QStringLiteral("cmbAlign"));
    for (const auto& alignment : kAlignments)
        m_align->addItem(tr(alignment.Caption), QString::fromLatin1(alignment.Value));
    // findData gives -1 for an alignment that the table lacks, and qMax turns that into row 0.
    // "LEFT" is found as "left"; "absmiddle" is shown as "Not set", and OK then returns that row's
    // value in its place.
    m_align->setCurrentIndex(qMax(0, m_align->findData(picture.Align.toLower())));
    form->addRow(tr("A&lignment:"), m_align);

    m_border = OptionalNumber(this, "spnBorder", picture.Border, 100);
    form->addRow(tr("&Border:"), m_border);
    m_hspace = OptionalNumber(this, "spnHSpace", picture.HSpace, 500);
    form->addRow(tr("Hori&zontal spacing:"), m_hspace);
    m_vspace = OptionalNumber(this, "spnVSpace", picture.VSpace, 500);
    form->addRow(tr("&Vertical spacing:"), m_vspace);

    for (int row = 0; row < form->rowCount(); ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        if (label && field && field != source)
            label->setBuddy(field);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsDialog"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetEditorSize(*this, 48, 12);
}

HtmlPicture PicturePropertiesDialog::Picture() const
{
    // Starting from the stored copy carries over what the form cannot edit, such as Source; only
    // the members assigned below come from the fields.
    HtmlPicture picture = m_picture;
    picture.Alt = m_alt->text();
    picture.Title = m_title->text();
    picture.Width = m_width->value();
    picture.Height = m_height->value();
    picture.Align = m_align->currentData().toString();
    picture.Border = m_border->value();
    picture.HSpace = m_hspace->value();
    picture.VSpace = m_vspace->value();
    return picture;
}

bool EditSelectedPicture(QWidget* parent, HtmlControl& control)
{
    const HtmlPicture picture = control.SelectedPicture();
    if (!picture.Selected)
        return false;
    PicturePropertiesDialog dialog(parent, picture);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // OK writes all the attributes back and reports true even if the user altered none of them.
    control.SetPictureAttributes(dialog.Picture());
    return true;
}
