#pragma once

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

/// Twips in a point: the letter's documents are laid out in points, its page is kept in twips.
inline constexpr qreal kTwipsPerPoint = 20.0;

/// A length in centimetres or inches, read and set in points or twips.
class LengthEdit : public QDoubleSpinBox {
public:
    LengthEdit(LengthUnit unit, QWidget* parent, const char* objectName, qreal lowestPoints = 0,
               qreal highestPoints = 22 * 72);

    qreal Points() const;
    void SetPoints(qreal points);
    int Twips() const { return qRound(Points() * kTwipsPerPoint); }
    void SetTwips(int twips) { SetPoints(twips / kTwipsPerPoint); }

private:
    qreal m_pointsPerUnit;
};

/// A size in points, with " pt".
QDoubleSpinBox* PointEdit(QWidget* parent, const char* objectName, qreal highest, qreal step = 1);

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
