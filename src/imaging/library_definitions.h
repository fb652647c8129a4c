#pragma once

#include <cstdint>

// The library's version text and the background its preview dialogs paint.
//
// Only the library's start-up writes the background style, and always 0, so it is a constant here; the start-up and
// shutdown routines of this unit remain for the library's start-up sequence and have nothing left to do, since the
// word table fills itself on first use and frees itself at exit.

/// What the components' version property returns.
inline constexpr char PictavoVersionText[] = "1.0.0";

/// The backgrounds that the preview dialogs can paint into their picture controls when resized.
enum : std::uint8_t {
    kPreviewBackgroundNone = 0,
    kPreviewBackgroundStriped = 1,  // PaintStripedBackground
    kPreviewBackgroundBrushed = 2,  // PaintBrushedBackground
};

/// The background that the preview dialogs paint.
inline constexpr std::uint8_t PreviewBackgroundStyle = kPreviewBackgroundNone;

/// This file's share of the library's start-up.
void DefinitionsStaticInit();
/// This file's share of the library's shutdown.
void DefinitionsStaticFinal();
