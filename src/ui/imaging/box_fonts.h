#pragma once

#include "imaging/colour_helpers.h"

#include <QFont>
#include <QWidget>

// The font of the histogram and ruler boxes and the two measures of it that their layouts use.

/// Arial at a character height of 11 pixels, the boxes' default.
QFont DefaultBoxFont();
/// The font's character height in pixels, the size its labels are laid out by.
int BoxFontHeight(const QFont& font);
/// The colour of the widget's text, as a TColor.
TColor BoxTextColour(const QWidget& widget);
