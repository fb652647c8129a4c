#pragma once

#include "imaging/frame_converters.h"

#include <cstdint>
#include <vector>

class TPVBitmap;

// The Y′UV video frame layouts that packed bitmaps carry under a four-character code, each turned into a pv24RGB
// picture of the frame's size. The frame registry (frame_converters.h) holds them from the start, under the codes of
// their layouts; each Frame…Bytes gives what a frame of a size takes, and the packed-bitmap reader checks that the data
// holds that many before it calls the converter, so a converter reads no further.
//
// The packed layouts store their groups of pixels one after the other, a row of ceil(width / pixels a group) groups;
// the last group of a row may reach past the picture, and then only its pixels inside are written. The planar layouts
// store a luma plane of width x height bytes and chroma planes of (width div 2) x (height div 2) bytes (div 4 for
// YVU9); the last column and row of an odd size reuse the last chroma sample. NV12's rows are padded to four bytes.
//
// topDown: the frame's first row becomes the picture's row 0 and the rows go on downwards; otherwise the first row
// becomes the last and they go upwards. Every converter except YUY2 and NV12 takes each sample through YUVToBGR
// (colour_models.h); those two use integer arithmetic with the clipping tables of BuildYUVClipTables.

/// Six bytes for four pixels: U, Y0, Y1, V, Y2, Y3.
void ConvertIYU1(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Three bytes a pixel: U, Y, V.
void ConvertIYU2(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Four bytes for two pixels: U, Y0, V, Y1.
void ConvertUYVY(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Four bytes for two pixels: Y0, V, Y1, U.
void ConvertYVYU(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Twelve bytes for eight pixels: U0, Y0, V0, Y1, U4, Y2, V4, Y3, Y4, Y5, Y6, Y7; pixels 0 to 3 take U0 and V0,
/// pixels 4 to 7 take U4 and V4.
void ConvertY41P(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Four bytes for four pixels: Y0, U, Y1, V; the pixels take Y0, Y0, Y1, Y1.
void ConvertY211(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// A little-endian 32-bit word for four pixels: the 5-bit luma of pixel i in bits 12 + 5i to 16 + 5i, the 6-bit U in
/// bits 6 to 11 and V in bits 0 to 5, each scaled to eight bits by repeating its high bits.
void ConvertCLJR(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Planes Y, V, U; one chroma sample a 4 x 4 block.
void ConvertYVU9(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Planes Y, V, U; one chroma sample a 2 x 2 block.
void ConvertYV12(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Planes Y, U, V; one chroma sample a 2 x 2 block.
void ConvertI420(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// Four bytes for two pixels: Y0, U, Y1, V. Integer arithmetic.
void ConvertYUY2(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// A luma plane whose rows are the width rounded up to four bytes, then at height times that stride an interleaved
/// U, V plane of (height div 2) rows of (width div 2) pairs, each row rounded up to four bytes. Integer arithmetic.
void ConvertNV12(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// The bytes of an NV12 frame, or -1 below 2 x 2. NV12 has no code in packed bitmaps: its callers check this.
qint64 NV12FrameBytes(int width, int height);

/// Builds the clipping tables of the integer converters; once a process, on first use, from any thread.
void BuildYUVClipTables();

/// The twelve layouts' converters under their codes (I420 and IYUV, YV12, YVU9, IYU1, IYU2, YUY2 and YUNV, UYVY, UYNV
/// and cyuv, YVYU, Y41P, Y211, CLJR), each with the bytes its frames take: -1 for a size below 1 and for a planar
/// frame too small for one chroma sample. Y41P and cyuv run top-down for a negative height. The frame registry starts
/// with these.
std::vector<TPVFrameConverter> YUVFrameConverters();
