/*
 * Paints the panel in a colour that is kept only in its own palette.
 */
#include "ui/controls/color_panel.h"

TVtColorPanel::TVtColorPanel(QWidget* parent) : QFrame(parent)
{
    setAutoFillBackground(true);
}

void TVtColorPanel::SetColor(const QColor& color)
{
    QPalette shown = palette();
    shown.setColor(QPalette::Window, color);
    setPalette(shown);
}
