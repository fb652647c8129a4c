#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>

// The run-length compression of packed bitmaps, at eight bits a pixel (one byte an index) and at four (two indices a
// byte, the high nibble first). The stream is a series of byte pairs:
//   n, i      n > 0: a run of n pixels of index i; at four bits the two nibbles of i take turns.
//   0, 0      end of line: the next line starts at its first pixel.
//   0, 1      end of bitmap.
//   0, 2      a move: the next two bytes say how many pixels right and lines up the next pixel is.
//   0, n      n > 2: n indices follow as they are, in bytes padded to an even count.
// Lines are counted from the first stored one, which is the bottom row of a bitmap with a positive height.
//
// The stream comes from other programs, so nothing in it is trusted: pixels past the width are dropped (some writers
// encode each row's padding too), a move or a line past the last ends the picture, and a stream that stops short,
// also inside a run of indices, keeps every pixel it gave. Pixels that no run reaches keep index 0.

/// What stopped the decoding.
enum class TRunLengthEnd {
    EndOfBitmap,  // the end-of-bitmap pair
    LastLine,     // the picture's last line was left
    Damaged,      // the bytes ran out first
};

/// Decodes size bytes of run-length data (bitsPerPixel 8 or 4) of a picture width pixels wide and height lines high.
/// Each line that the stream reaches is handed, once and in order, to line(index of the line, width indices).
TRunLengthEnd DecodeDibRunLength(const std::uint8_t* data, qint64 size, int width, int height, int bitsPerPixel,
                                 const std::function<void(int line, const std::uint8_t* indices)>& line);
