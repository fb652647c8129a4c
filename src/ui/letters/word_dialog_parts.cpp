/*
 * Supplies the unit conversions, input boxes and layout pieces from which the word processor's
 * dialogs are built. A LengthEdit fixes its unit when it is made and holds its value in that unit,
 * converting only when pixels or twips are read or set. FinishDialog comes after a dialog's other
 * controls, as it adds the button row at the bottom.
 */
#include "ui/letters/word_dialog_parts.h"

#include "ui/controls/editor_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The documents' 96 pixels to an inch, and so about 37.8 to a centimetre.
constexpr qreal kPixelsPerInch = 1440.0 / LetterFormat::TwipsPerPixel;
constexpr qreal kPixelsPerCentimetre = kPixelsPerInch / 2.54;
}  // namespace

LengthUnit UnitOf(const WordProcessor& editor)
{
    return editor.UseInches() ? LengthUnit::Inches : LengthUnit::Centimetres;
}

LengthEdit::LengthEdit(LengthUnit unit, QWidget* parent, const char* objectName, qreal lowestInches,
                       qreal highestInches)
    : QDoubleSpinBox(parent), m_pixelsPerUnit(unit == LengthUnit::Inches ? kPixelsPerInch : kPixelsPerCentimetre)
{
    setObjectName(objectName);
    setDecimals(2);
    setSingleStep(unit == LengthUnit::Inches ? 0.1 : 0.25);
    setSuffix(unit == LengthUnit::Inches ? QString(" in") : QString(" cm"));
    // The limits come in inches whatever the unit shown: 22 inches become a highest value of 55.88
    // in a centimetre box.
    setRange(lowestInches * kPixelsPerInch / m_pixelsPerUnit, highestInches * kPixelsPerInch / m_pixelsPerUnit);
    setAlignment(Qt::AlignRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal LengthEdit::Pixels() const
{
    return value() * m_pixelsPerUnit;
}

void LengthEdit::SetPixels(qreal pixels)
{
    setValue(pixels / m_pixelsPerUnit);
}

QDoubleSpinBox* PointEdit(QWidget* parent, const char* objectName, qreal highest, qreal step)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(objectName);
    // Steps below one point need the second decimal, or a step such as 0.25 would be rounded.
    edit->setDecimals(step < 1 ? 2 : 1);
    edit->setSingleStep(step);
    edit->setRange(0, highest);
    edit->setSuffix(" pt");
    edit->setAlignment(Qt::AlignRight);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return edit;
}

QList<QTextBlock> SelectedBlocks(const QTextCursor& cursor)
{
    QList<QTextBlock> blocks;
    const QTextDocument* document = cursor.document();
    const int start = qMin(cursor.position(), cursor.anchor());
    const int end = qMax(cursor.position(), cursor.anchor());
    // A paragraph that begins just where the selection ends still counts. With paragraphs at 0, 10
    // and 20, a selection from 3 to 10 gives the first two; a cursor without a selection gives its
    // own paragraph alone.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        blocks.append(block);
    return blocks;
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy)
{
    // The label goes into the buddy's parent, so the buddy has to be made, with its parent, before
    // the label.
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

QFormLayout* AddFormGroup(QVBoxLayout& layout, const QString& title, QWidget* parent, const char* objectName)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(objectName);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout.addWidget(group);
    return form;
}

void FinishDialog(QDialog& dialog, QVBoxLayout& layout, int columns, int lines, bool stretch)
{
    if (stretch)
        layout.addStretch(1);
    layout.addLayout(ButtonRow(dialog, {}));
    SetEditorSize(dialog, columns, lines);
}

QWidget* DialogParent(QWidget* owner, QWidget& editor)
{
    if (owner)
        return owner;
    return editor.window();
}
