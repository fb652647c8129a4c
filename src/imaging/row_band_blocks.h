#pragma once

#include <functional>

class TPVBitmap;

/// Does the rows first .. end − 1 in blocks of a few bands a core, each block shared out among the cores by
/// ShareRowsOut (so work(bandFirst, bandEnd) gets rows of the whole picture, and may run on helpers); after each block
/// the calling thread calls rowDone(k) for each of its rows, k counted from 1 at first. So a routine's progress reports
/// keep the values and order of a pass row by row, and come only from the caller's thread.
void ShareRowsOutInBlocks(TPVBitmap& source, TPVBitmap& dest, int first, int end, int minimumRows,
                          const std::function<void(int bandFirst, int bandEnd)>& work,
                          const std::function<void(int done)>& rowDone);
