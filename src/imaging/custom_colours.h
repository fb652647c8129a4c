#pragma once

#include "imaging/colour_helpers.h"

#include <QString>

#include <array>

// The colour dialog's sixteen custom colours as the library's settings keep them: one line "ColorA=D670DA" each,
// the letters A to P naming the slots and the six hexadecimal digits giving the colour with blue first (a TColor).

inline constexpr int kCustomColourCount = 16;
using CustomColours = std::array<TColor, kCustomColourCount>;

/// The text the colour prompt starts with while the settings hold none.
QString DefaultCustomColoursText();

/// The colours of the lines in the text, over the given ones: a line that does not name a slot A to P and a colour of
/// one to six hexadecimal digits leaves its slot alone. Names are read without regard to case; CR LF ends a line too.
CustomColours ReadCustomColours(const QString& text, CustomColours colours);

/// The sixteen lines, joined by line feeds.
QString CustomColoursText(const CustomColours& colours);
