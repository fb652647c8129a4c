#pragma once

#include <functional>

class TPVBitmap;

// Row work shared out among the processor's cores. Each band of rows is done alone, so the bytes are the same however
// many bands there are; only pictures whose rows may be reached from several threads at once are shared out. The
// helper threads are started once and wait between calls, so that a call costs no thread starts; a call made while
// they work for another (from another thread, or from inside a band) starts threads of its own.

/// Whether the picture's rows may be read and written from several threads at once: a temporary file maps one row at
/// a time, and a virtual picture builds each row in one shared buffer.
bool RowsSafeFromThreads(const TPVBitmap& bitmap);

/// Calls work(first, end) for bands of the rows 0 .. height - 1 of the work (most often the rows of dest, which may
/// differ in size from source): on the calling thread and on helpers, at most one thread a core and no band of fewer
/// than minimumRows rows, when both pictures' rows are safe from threads and every row of both is there. The bands
/// are a few for each thread, each taken by the first thread free; the calling thread takes the first, from row 0.
/// Otherwise it calls work(0, height) once on the calling thread. Returns when every band is done; an exception of a
/// band is raised again here.
void ShareRowsOut(TPVBitmap& source, TPVBitmap& dest, int height, int minimumRows,
                  const std::function<void(int first, int end)>& work);
