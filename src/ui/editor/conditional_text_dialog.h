#pragma once

#include "ui/editor/condition_value_editors.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDateTimePicker;
class TEvaluatorCombo;
class TVtSpinEdit;

/// "Insert Conditional Text": a field, a comparison and the texts for either outcome, written as one block of
/// conditional text.
class TdlgConditionalText : public QDialog {
public:
    TdlgConditionalText(QWidget* owner, quint8 flags, const QStringList& fields);

    /// The block as it would be inserted now.
    QString BlockText() const;

    QLabel* lblExplanation;
    QComboBox* cmbField;
    TEvaluatorCombo* cmbEvaluator;
    QLineEdit* edtValue;
    TVtSpinEdit* spnValue;
    TDateTimePicker* dtpValue;
    QComboBox* cmbValue;
    QPlainTextEdit* memText;
    QPlainTextEdit* memElseText;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The field as the condition names it: a file's column as written, else the members-table field's name.
    QString FieldPart() const;
    /// The name that decides the value editors: in a file every column holds text.
    QString KindField() const;
    void FieldChosen();
    void EvaluatorChosen();
    bool NeedsValue() const;

    bool m_fileMode;
    ConditionEditors m_editors;
};

/// Shows the condition builder; true on OK, with the complete block.
bool PromptForConditionalText(QWidget* owner, quint8 flags, const QStringList& fields, QString& text);
