#include "ui/controls/link_label.h"

#include "foundation/shell.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    ApplyLinkColour();
}

void TLinkLabel::SetLink(const QString& link)
{
    m_link = link;
    setToolTip(link);
}

void TLinkLabel::ApplyLinkColour()
{
    QPalette shown = palette();
    // A disabled link keeps the greyed text of its group, so that it does not look as if it could be followed.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        shown.setColor(group, QPalette::WindowText, shown.color(group, QPalette::Link));
        // On a page that paints its children as text on a base (a wizard's opening page) the label draws with Text.
        shown.setColor(group, QPalette::Text, shown.color(group, QPalette::Link));
    }
    setPalette(shown);
}

void TLinkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        ApplyLinkColour();
}

void TLinkLabel::Click()
{
    if (!m_link.isEmpty() && window()) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        OpenDocument(m_link);
        QGuiApplication::restoreOverrideCursor();
    }
    Q_EMIT Clicked();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Click();
        return;
    }
    QLabel::keyPressEvent(event);
}
