#include "ui/imaging/pictavo_vect.h"

void TPictavoVect::ResetInteraction() {}

void TPictavoVect::mousePressEvent(QMouseEvent* event)
{
    TPictavoView::mousePressEvent(event);
}

void TPictavoVect::mouseMoveEvent(QMouseEvent* event)
{
    TPictavoView::mouseMoveEvent(event);
}

void TPictavoVect::mouseReleaseEvent(QMouseEvent* event)
{
    TPictavoView::mouseReleaseEvent(event);
}

void TPictavoVect::mouseDoubleClickEvent(QMouseEvent* event)
{
    TPictavoView::mouseDoubleClickEvent(event);
}

void TPictavoVect::keyPressEvent(QKeyEvent* event)
{
    TPictavoView::keyPressEvent(event);
}

void TPictavoVect::keyReleaseEvent(QKeyEvent* event)
{
    TPictavoView::keyReleaseEvent(event);
}
