#pragma once

#include "imaging/pixel_formats.h"

#include <QByteArray>

#include <cstdint>

// Converting between the library's stored CMYK pixels (bytes cyan, magenta, yellow, black, each 255 - ink) and RGB.
//
// Decisions:
// - With the settings' EnableColorManagement on and a default CMYK press profile at hand, colours go through that
//   profile and the sRGB profile; otherwise the plain formulas apply. The library ships no press profile: the hook
//   DefaultCMYKProfileData answers none until a program that has a licensed one hands its bytes to
//   SetDefaultCMYKProfileData.
// - The pair of profiles and their two transforms are made once, on the first conversion that needs them, and kept
//   for the whole process; a new default profile, or FreeCMYKConversionProfiles, drops them. The conversions run the
//   transforms with buffers of their own, so that pictures may be converted on several threads at once.
// - An alpha value is 0 to 255 shifted left by 10 bits; a blended channel d becomes d + (((v - d) x alpha) >> 18),
//   keeping its low eight bits.

class TPVICC;

/// The stored CMYK value (byte 0 cyan, byte 3 black) as a colour; plain: each channel is its byte times black / 255.
TPVRGB CMYKToRGB(std::uint32_t value);
/// A colour packed as (red << 16) | (green << 8) | blue, as a stored CMYK value; plain: black is the brightest
/// channel, each other byte its channel times 255 / black, and black itself gives 255, 255, 255, 0.
std::uint32_t RGBToCMYK(std::uint32_t color);
/// Converts count four-byte CMYK pixels into three-byte pixels blue, green, red; with alpha (count values, or null)
/// each result is blended into dest instead of written.
void CMYKRowToRGB(const std::uint8_t* source, std::uint8_t* dest, int count, const std::int32_t* alpha = nullptr);
/// The same through profile's transform from pvcfCMYK to pvcfBGR24, made by TPVICC::PrepareTransform. A holder
/// without such a transform converts by the plain formulas.
void CMYKRowToRGBWithProfile(const std::uint8_t* source, std::uint8_t* dest, int count, const TPVICC& profile,
                             const std::int32_t* alpha = nullptr);

/// The bytes of the default CMYK press profile, zlib-compressed or plain; empty when there is none.
QByteArray DefaultCMYKProfileData();
/// Makes bytes the default CMYK press profile (empty for none); the conversions take it up on their next use.
void SetDefaultCMYKProfileData(const QByteArray& bytes);
/// Frees the shared profiles and transforms of the conversions; the next conversion that needs them makes them again.
void FreeCMYKConversionProfiles();
