#include "compose/horizontal_lines.h"

#include "foundation/html_text.h"

TLineSettings LineSettingsFor(LineChoice choice, const TLineSettings& current)
{
    switch (choice) {
    case LineChoice::ThinGray: return {.Size = 1, .Width = 100, .Color = kThinLineGray, .Style = LineStyle::Solid};
    case LineChoice::ThinBlack: return {.Size = 1, .Width = 100, .Color = QColor(Qt::black), .Style = LineStyle::Solid};
    case LineChoice::Standard: {
        TLineSettings standard = current;
        standard.Size = 0;
        return standard;
    }
    case LineChoice::Custom: break;
    }
    return current;
}

LineChoice LineChoiceOf(const TLineSettings& settings)
{
    if (settings.Size < 1)
        return LineChoice::Standard;
    if (settings.Size == 1 && settings.Width == 100 && settings.Style == LineStyle::Solid) {
        if (settings.Color.rgb() == kThinLineGray.rgb())
            return LineChoice::ThinGray;
        if (settings.Color.rgb() == QColor(Qt::black).rgb())
            return LineChoice::ThinBlack;
    }
    return LineChoice::Custom;
}

QString HorizontalLineHtml(const TLineSettings& settings)
{
    if (settings.Size <= 0)
        return {};
    const QString color = ColorToHtml(settings.Color);
    switch (settings.Style) {
    case LineStyle::Dashed:
        return QString("<hr style=\"width:%1%;border:dashed %2; border-width:%3px 0 0; height:0\">")
            .arg(settings.Width)
            .arg(color)
            .arg(settings.Size);
    case LineStyle::Dotted:
        return QString("<hr style=\"width:%1%;border:dotted %2; border-width:%3px 0 0; height:0\">")
            .arg(settings.Width)
            .arg(color)
            .arg(settings.Size);
    case LineStyle::Solid: break;
    }
    return QString("<hr style=\"width:%1%;color:%2;background-color:%2;height:%3px;border:none;\">")
        .arg(settings.Width)
        .arg(color)
        .arg(settings.Size);
}
