#pragma once

#include <QPalette>

/// A light and a dark palette, for looking at windows in both.
QPalette LightPalette();
QPalette DarkPalette();

/// Gives the application a palette until the end of the block.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette);
    ~ScopedPalette();
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette m_before;
};
