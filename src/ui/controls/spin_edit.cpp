#include "ui/controls/spin_edit.h"

#include "foundation/prompts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <limits>

TVtSpinEdit::TVtSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    ApplyRange();
    setValue(0);
    setAccelerated(true);
}

void TVtSpinEdit::ApplyRange()
{
    if (LimitsApply())
        setRange(qMin(m_minValue, m_maxValue), qMax(m_minValue, m_maxValue));
    else
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void TVtSpinEdit::SetMinValue(int value)
{
    m_minValue = value;
    ApplyRange();
}

void TVtSpinEdit::SetMaxValue(int value)
{
    m_maxValue = value;
    ApplyRange();
}

bool TVtSpinEdit::IsZeroText(const QString& text) const
{
    return !m_zeroText.isEmpty() && text.compare(m_zeroText, Qt::CaseInsensitive) == 0;
}

int TVtSpinEdit::Value() const
{
    const QString text = Text();
    if (IsZeroText(text))
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : m_minValue;
}

void TVtSpinEdit::SetValue(int value)
{
    setValue(value);  // the range limits it
    lineEdit()->setText(textFromValue(this->value()));
}

void TVtSpinEdit::SetEditorEnabled(bool enabled)
{
    m_editorEnabled = enabled;
    lineEdit()->setReadOnly(!enabled || isReadOnly());
}

void TVtSpinEdit::SetZeroText(const QString& text)
{
    m_zeroText = text;
    lineEdit()->setText(textFromValue(value()));
}

QString TVtSpinEdit::textFromValue(int value) const
{
    if (value == 0 && !m_zeroText.isEmpty())
        return m_zeroText;
    return QString::number(value);
}

int TVtSpinEdit::valueFromText(const QString& text) const
{
    if (IsZeroText(text))
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : m_minValue;
}

QValidator::State TVtSpinEdit::validate(QString& input, int& pos) const
{
    if (!m_zeroText.isEmpty() && !input.isEmpty() && m_zeroText.startsWith(input, Qt::CaseInsensitive))
        return IsZeroText(input) ? QValidator::Acceptable : QValidator::Intermediate;
    return QSpinBox::validate(input, pos);
}

QAbstractSpinBox::StepEnabled TVtSpinEdit::stepEnabled() const
{
    // A read-only field keeps its arrows, so that a click on them is answered with a beep.
    if (isReadOnly())
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

void TVtSpinEdit::stepBy(int steps)
{
    Step(steps);
}

void TVtSpinEdit::Step(int direction)
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    const qint64 step = static_cast<qint64>(singleStep()) * direction;
    int next = static_cast<int>(
        std::clamp<qint64>(Value() + step, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (!m_zeroText.isEmpty() && Text() == m_zeroText && OnGetDefaultValue)
        OnGetDefaultValue(next);
    SetValue(next);
    selectAll();
}

void TVtSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        Step(key == Qt::Key_Up || key == Qt::Key_PageUp ? +1 : -1);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Beep();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool character = !typed.isEmpty() && typed[0] >= ' ' && !(event->modifiers() & Qt::ControlModifier);
    if (character || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (!m_editorEnabled || isReadOnly()) {
            Beep();
            event->accept();
            return;
        }
    }
    if (character) {
        const QChar c = typed[0];
        const QChar decimal = locale().decimalPoint().front();
        const bool numberChar = c.isDigit() || c == '+' || c == '-' || c == decimal;
        if (!m_zeroText.isEmpty() && !numberChar && c.toLower() == m_zeroText[0].toLower()) {
            SetValue(0);
            selectAll();
            event->accept();
            return;
        }
        if (!numberChar && !(m_zeroText.isEmpty() ? false : c == m_zeroText[0])) {
            Beep();
            event->accept();
            return;
        }
    }
    QSpinBox::keyPressEvent(event);
}
