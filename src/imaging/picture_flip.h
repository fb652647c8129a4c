#pragma once

class TPVBitmap;

// Mirroring a picture and its alpha channel.
//
// Every pixel format is mirrored both ways. Left-right, a pixel of one, two, three, four or six bytes keeps its bytes
// in order and only moves; a one-bit row is mirrored bit by bit, and the bits past the picture's width stay clear.
// Top-bottom only the order of the rows changes.

/// Mirrors the picture in place: direction 0 left-right (every row reversed), 1 top-bottom (the row order reversed).
/// The alpha channel, when there is one, is mirrored the same way. Other directions and empty pictures are left alone.
void FlipBitmap(TPVBitmap& bitmap, int direction);
