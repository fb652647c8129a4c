#pragma once

#include <QComboBox>

#include <functional>

class QLineEdit;
class QPainter;
class QStyleOptionViewItem;
class TCheckListCombo;
class TDateTimePicker;
class TVtSpinEdit;
class TVtjvCheckTreeViewComboBox;

// The value editors of a condition row (search and custom filters, the replace dialog's condition, the conditional
// text and personalization editors): a field combo, an evaluator combo and several value editors in one place, of
// which exactly one shows, the one that fits the field's kind of value and the evaluator.

/// The evaluator combo of a condition row: its entries are the evaluator symbols, which callers read and set, and it
/// shows each as its caption for the field of the row ("Before" rather than "Less than" for dates).
class TEvaluatorCombo : public QComboBox {
public:
    explicit TEvaluatorCombo(QWidget* parent = nullptr);

    /// The field of the row, which the captions follow; set by PrepareConditionEditors.
    QString FieldName;
    /// The caption that the entry shows.
    QString Caption(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// Draws one entry of an evaluator combo as the caption of its symbol for the field.
void DrawEvaluatorComboItem(QPainter& painter, const QComboBox& combo, int index, const QString& fieldName,
                            const QStyleOptionViewItem& option);

/// The editors of one condition row. The check-list combo, the group picker and the evaluator combo may be absent;
/// the pick lists then fall back to the plain combo.
struct ConditionEditors {
    QLineEdit* Edit = nullptr;
    TVtSpinEdit* SpinEdit = nullptr;
    TDateTimePicker* DatePicker = nullptr;
    QComboBox* Combo = nullptr;
    TCheckListCombo* CheckCombo = nullptr;
    TVtjvCheckTreeViewComboBox* TreeCombo = nullptr;
    QComboBox* EvaluatorCombo = nullptr;
};

/// Sets the row up for a newly chosen field: shows the editor of its kind of value, filled with the kind's values,
/// and offers the evaluators that fit, keeping the chosen one when the offer is the same as before and choosing
/// "contains" otherwise (the first evaluator when that is not offered). Ranges only with allowRange.
void PrepareConditionEditors(bool allowRange, const QString& fieldName, const ConditionEditors& editors);
/// For the fields with a pick list: the pick list for "is" and "is not", the free-text edit for the others.
void ShowConditionValueEditor(const QString& fieldName, const QString& evaluator, const ConditionEditors& editors);

/// The value of the shown editor: a date in the short date format, a whole number, a combo's text, or the edit's.
QString GetConditionValue(const ConditionEditors& editors);
/// Puts a stored value back into the shown editor; a value that it cannot take leaves it as it was, and a fixed
/// list without that entry loses its selection.
void SetConditionValue(const ConditionEditors& editors, const QString& value);
