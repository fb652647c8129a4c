#include "ui/sending/run_figures.h"

#include <QLabel>

#include <algorithm>

void FixFigureSize(QLabel& label, int width)
{
    label.setFixedSize(width, std::max(label.sizeHint().height(), label.fontMetrics().height()));
}

void SetFigure(QLabel& label, const QString& text)
{
    const QString shown = label.fontMetrics().elidedText(text, Qt::ElideRight, label.width());
    label.setText(shown);
    label.setToolTip(shown == text ? QString() : text);
}
