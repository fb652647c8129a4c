#pragma once

#include "imaging/colour_helpers.h"

/// Asks the user for a colour in the colour dialog, starting from color (red in the low byte; a system colour is
/// resolved first). True, with color set, when the user confirms; false, with color unchanged, otherwise. Either way
/// the dialog's custom colours go back into the library's settings, so that the colours the user defined come back at
/// the next call; while the settings hold none, the dialog starts with the library's sixteen.
bool PromptForColor(TColor& color);
