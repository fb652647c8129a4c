/*
 * Supplies a light palette taken from the application's style and a dark one set colour by colour,
 * and swaps a palette into the application for the length of a scope. The swap is
 * application-wide, so nested scopes have to end in reverse order for the first palette to come
 * back.
 */
#include "tests/ui/support/palettes.h"

#include <QApplication>
#include <QStyle>

QPalette LightPalette()
{
    return QApplication::style()->standardPalette();
}

QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(120, 120, 120);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, QColor(100, 170, 255));
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Light, QColor(70, 70, 74));
    palette.setColor(QPalette::Midlight, QColor(60, 60, 64));
    palette.setColor(QPalette::Mid, QColor(90, 90, 94));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, Qt::black);
    // A setColor() without a group writes the active, inactive and disabled groups alike, so the
    // greyed text must come after the general colours, which would otherwise overwrite it.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

ScopedPalette::ScopedPalette(const QPalette& palette) : m_before(QApplication::palette())
{
    QApplication::setPalette(palette);
}

ScopedPalette::~ScopedPalette()
{
    QApplication::setPalette(m_before);
}
