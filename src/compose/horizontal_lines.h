#pragma once

#include <QColor>
#include <QString>

// The horizontal lines that the message editor inserts: the last line chosen, the ready-made lines of its menu and
// the HTML of a line.

/// Stored values of the line style.
enum class LineStyle { Solid = 0, Dashed = 1, Dotted = 2 };

struct TLineSettings {
    int Size = 1;     ///< in pixels; 0 or less is the standard rule
    int Width = 100;  ///< percent of the page width
    QColor Color = Qt::black;
    LineStyle Style = LineStyle::Solid;

    bool operator==(const TLineSettings&) const = default;
};

/// The ready-made lines of the line menu; the values are the menu items' tags.
enum class LineChoice { ThinGray = 1, ThinBlack = 2, Standard = 3, Custom = 4 };

inline const QColor kThinLineGray{169, 169, 169};

/// The settings of a ready-made line; Custom keeps the given settings.
TLineSettings LineSettingsFor(LineChoice choice, const TLineSettings& current);
/// The ready-made line that the settings describe, else Custom.
LineChoice LineChoiceOf(const TLineSettings& settings);
/// The HTML of the line; empty for the standard rule, which the editor inserts by its own command.
QString HorizontalLineHtml(const TLineSettings& settings);
