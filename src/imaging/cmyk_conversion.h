#pragma once

#include "imaging/pixel_formats.h"

#include <cstdint>

// Converting between the library's stored CMYK pixels (bytes cyan, magenta, yellow, black, each 255 - ink) and RGB.
//
// Decisions:
// - With the settings' EnableColorManagement on and a default CMYK press profile at hand, colours go through that
//   profile and the sRGB profile; otherwise the plain formulas apply. The default profile is the settings'
//   DefaultCMYKProfile, which starts as BuiltInCMYKProfileData (colour_profile.h): the library ships no press profile,
//   so that answers none, and a program that has a licensed one puts its bytes into the setting.
// - The pair of profiles and their two transforms are made on the first conversion that needs them and kept by the
//   settings object, so that they go with it; they are made again when the setting holds other bytes. The
//   conversions run the transforms with buffers of their own, so that pictures may be converted on several threads.
// - An alpha value is 0 to 255 shifted left by 10 bits; a blended channel d becomes d + (((v - d) x alpha) >> 18),
//   keeping its low eight bits.

// - A conversion for a picture takes the settings of the picture's library context; the forms without settings, for
//   a colour or row of no picture, take the current context's.

class TPVICC;
struct TPVPictavoGlobalSettings;

/// The stored CMYK value (byte 0 cyan, byte 3 black) as a colour; plain: each channel is its byte times black / 255.
TPVRGB CMYKToRGB(TPVPictavoGlobalSettings& settings, std::uint32_t value);
TPVRGB CMYKToRGB(std::uint32_t value);
/// A colour packed as (red << 16) | (green << 8) | blue, as a stored CMYK value; plain: black is the brightest
/// channel, each other byte its channel times 255 / black, and black itself gives 255, 255, 255, 0.
std::uint32_t RGBToCMYK(TPVPictavoGlobalSettings& settings, std::uint32_t color);
std::uint32_t RGBToCMYK(std::uint32_t color);
/// Converts count four-byte CMYK pixels into three-byte pixels blue, green, red; with alpha (count values, or null)
/// each result is blended into dest instead of written.
void CMYKRowToRGB(TPVPictavoGlobalSettings& settings, const std::uint8_t* source, std::uint8_t* dest, int count,
                  const std::int32_t* alpha = nullptr);
void CMYKRowToRGB(const std::uint8_t* source, std::uint8_t* dest, int count, const std::int32_t* alpha = nullptr);
/// The same through profile's transform from pvcfCMYK to pvcfBGR24, made by TPVICC::PrepareTransform. A holder
/// without such a transform converts by the plain formulas.
void CMYKRowToRGBWithProfile(const std::uint8_t* source, std::uint8_t* dest, int count, const TPVICC& profile,
                             const std::int32_t* alpha = nullptr);

/// The shared profiles and transforms of the conversions, which the settings object keeps.
struct CMYKConversionProfiles;
