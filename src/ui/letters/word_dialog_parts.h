#pragma once

#include "compose/letter_document.h"
#include "ui/letters/word_processor_dialogs.h"

#include <QDoubleSpinBox>
#include <QList>
#include <QTextBlock>

class QDialog;
class QFormLayout;
class QLabel;
class QTextCursor;
class QVBoxLayout;

// What the word processor's dialogs share: lengths shown in the editor's unit, the paragraphs of a selection, and
// the dialogs' frame.

class WordProcessor;

/// The unit in which a dialog shows lengths.
enum class LengthUnit { Centimetres, Inches };
/// The unit of the editor's rulers.
LengthUnit UnitOf(const WordProcessor& editor);

/// The letter's page and borders are kept in twips; the documents' formats in pixels at 96 dpi (LetterFormat).
inline constexpr qreal kTwipsPerPoint = 20.0;
inline constexpr qreal kPixelsPerPoint = kTwipsPerPoint / LetterFormat::TwipsPerPixel;

/// A length in centimetres or inches, read and set in the documents' pixels or in twips.
class LengthEdit : public QDoubleSpinBox {
public:
    LengthEdit(LengthUnit unit, QWidget* parent, const char* objectName, qreal lowestInches = 0,
               qreal highestInches = 22);

    qreal Pixels() const;
    void SetPixels(qreal pixels);
    int Twips() const { return qRound(Pixels() * LetterFormat::TwipsPerPixel); }
    void SetTwips(int twips) { SetPixels(twips / LetterFormat::TwipsPerPixel); }

private:
    qreal m_pixelsPerUnit;
};

/// A size in points, with " pt"; PointsOf and PixelsOf turn the documents' pixels into its value and back.
QDoubleSpinBox* PointEdit(QWidget* parent, const char* objectName, qreal highest, qreal step = 1);
inline qreal PointsOf(qreal pixels)
{
    return pixels / kPixelsPerPoint;
}
inline qreal PixelsOf(qreal points)
{
    return points * kPixelsPerPoint;
}

/// The paragraphs that the cursor's selection touches, or the cursor's paragraph.
QList<QTextBlock> SelectedBlocks(const QTextCursor& cursor);

/// A label with the mnemonic for the control, as its buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy);
/// A titled group of form rows, in the word processor's dialogs' style.
QFormLayout* AddFormGroup(QVBoxLayout& layout, const QString& title, QWidget* parent, const char* objectName);
/// The OK and Cancel row at the bottom, and the first size. Without a stretch the controls above take what room the
/// dialog has to spare.
void FinishDialog(QDialog& dialog, QVBoxLayout& layout, int columns, int lines, bool stretch = true);
/// The owner to show a dialog over: the one given, else the editor's window.
QWidget* DialogParent(QWidget* owner, QWidget& editor);
