#pragma once

#include <QString>

#include <cstdint>

// The library's own clipboard formats. A format is registered by name and known by a number, the same number for the
// same name however often it is registered; on this desktop the name itself is the type under which the clipboard
// carries the data, and ClipboardFormatName gives it back for a number. Names compare without regard to case.

/// The number of the first registered format; lower numbers are the desktop's predefined formats.
inline constexpr std::uint32_t kFirstClipboardFormat = 0xC000;

/// The format's number, kept in the library's settings; 0 for an empty name.
std::uint32_t RegisterClipboardFormat(const QString& name);
/// The name registered under the number; empty when there is none.
QString ClipboardFormatName(std::uint32_t format);
