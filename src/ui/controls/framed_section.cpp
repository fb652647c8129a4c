#include "ui/controls/framed_section.h"

#include <QPainter>

TVtFixedGroupBox::TVtFixedGroupBox(QWidget* parent) : QFrame(parent)
{
    setContentsMargins(6, 6, 6, 6);
}

void TVtFixedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BorderColor.isValid() ? BorderColor : palette().color(QPalette::Mid), 1));
    painter.setBrush(Color.isValid() ? Color : palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
