#pragma once

#include "imaging/pixel_formats.h"

#include <QByteArray>

/// Red, green and blue in decimal joined by ",": "255,128,0".
QByteArray RGBToText(const TPVRGB& colour);
