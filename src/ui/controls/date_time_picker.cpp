/*
 * Lays a check box over the left end of the date field and keeps it in step with m_checked, which
 * also disables the text when unchecked. The state outlives the box, so a box shown later starts
 * from it.
 */
#include "ui/controls/date_time_picker.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateTimeEdit(parent) {}

void TDateTimePicker::SetShowCheckbox(bool show)
{
    if (show == ShowCheckbox())
        return;
    if (show) {
        m_checkbox = new QCheckBox(this);
        m_checkbox->setFocusPolicy(Qt::NoFocus);
        // Set before connecting, so that taking over the state doesn't call SetChecked.
        m_checkbox->setChecked(m_checked);
        connect(m_checkbox, &QCheckBox::toggled, this, &TDateTimePicker::SetChecked);
        m_checkbox->show();
    } else {
        delete m_checkbox;
        m_checkbox = nullptr;
        lineEdit()->setTextMargins(0, 0, 0, 0);
    }
    PlaceCheckbox();
}

void TDateTimePicker::SetChecked(bool checked)
{
    // Changing the box re-enters this method through toggled, and the inner call does the work.
    // The outer one then finds m_checked already equal and returns, so CheckedChanged goes out
    // once.
    if (m_checkbox && m_checkbox->isChecked() != checked)
        m_checkbox->setChecked(checked);
    if (checked == m_checked)
        return;
    m_checked = checked;
    lineEdit()->setEnabled(checked);
    Q_EMIT CheckedChanged(checked);
}

void TDateTimePicker::resizeEvent(QResizeEvent* event)
{
    QDateTimeEdit::resizeEvent(event);
    PlaceCheckbox();
}

void TDateTimePicker::PlaceCheckbox()
{
    if (!m_checkbox)
        return;
    const QSize box = m_checkbox->sizeHint();
    const QRect field = lineEdit()->geometry();
    m_checkbox->setGeometry(field.left(), (height() - box.height()) / 2, box.width(), box.height());
    // The text starts to the right of the box, which would otherwise cover it.
    lineEdit()->setTextMargins(box.width(), 0, 0, 0);
}
