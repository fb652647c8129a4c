#include "ui/controls/application_look.h"

#include "platform/folders.h"
#include "ui/controls/icons.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>

void SetUpApplicationLook()
{
    SetUpIconTheme(QApplication::palette());
    QApplication::setWindowIcon(ProgramIcon());
}

QString ProgramIconFile()
{
    return SharedDataFolder() + "pictures/quorvane.svg";
}

QIcon ProgramIcon()
{
    return QIcon(ProgramIconFile());
}

QPalette LightPalette()
{
    return QApplication::style()->standardPalette();
}

QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(0x2a, 0x2e, 0x32);
    const QColor base(0x1b, 0x1e, 0x20);
    const QColor text(0xfc, 0xfc, 0xfc);
    const QColor highlight(0x3d, 0xae, 0xe9);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.darker(110));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, text.darker(160));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, text.darker(200));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(130));
    return palette;
}

void ApplyPalette(const QPalette& palette)
{
    QApplication::setPalette(palette);
    SetUpIconTheme(palette);
}
