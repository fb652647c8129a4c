#pragma once

#include "imaging/font_records.h"

#include <QString>

#include <cstdint>

/// The word that the word transition effect cuts its shapes from, and how it is drawn. The library's settings hold one.
struct TPVWordTransitionParams {
    /// The word; enclosed in double quotes it is always shown whole.
    QString Word = QStringLiteral("A");
    QString FontName = QStringLiteral("Arial");
    /// FontStyleBits.
    std::uint8_t Style = FontStyleBold;
    /// The largest text height, in pixels, at which the word is drawn before it is scaled.
    std::uint16_t RenderHeight = 200;
};
