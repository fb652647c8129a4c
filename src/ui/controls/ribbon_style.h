#pragma once

#include <QColor>
#include <QPalette>

/// The ribbon's colour styles, by the numbers the settings store.
enum class RibbonStyle { Neutral = 0, Blue = 1, Silver = 2, Black = 3 };

/// A stored style number as a style; numbers outside the range give the neutral style.
RibbonStyle RibbonStyleFromNumber(int number);

/// The colours of a ribbon in one style, built on the program's palette, so that each style has a light and a dark
/// form.
struct RibbonColours {
    QPalette Bar;   ///< The tab row and the quick access bar.
    QPalette Page;  ///< The page of groups under the tabs.
    QColor GroupTitle;
    QColor Separator;
    QColor Accent;  ///< The File button.
};

RibbonColours ColoursOfRibbonStyle(RibbonStyle style, const QPalette& program);
