#pragma once

#include "imaging/file_formats.h"

// PostScript pictures: the picture as the one page of a level 2 file, written and never read.
//
// The page is the picture at its resolution (the parameters' DpiX and DpiY, else the default resolution of the global
// settings), with the picture filling it from the bottom-left corner. The file follows the document structuring
// conventions of an encapsulated file, with the bounding box of that size, so one file serves both the PS and the EPS
// extension: a program that places it gets the picture at its size, and a printer prints it on its own paper from the
// bottom-left corner. Such a file must not choose its page size, so it does not.
//
// The samples are those of TPVPageImageSamples: one-bit and eight-bit grey, an indexed colour table, or eight-bit
// colour, run-length coded and then ASCII85 text, which keeps the file seven-bit text. The image reads its data
// through filters on the file itself, which are flushed to their end after it, so that the lines after the data are
// read as the program again.

/// Writes the file at the stream's position; false when the picture is empty, the save is stopped or the stream
/// takes fewer bytes.
bool WritePostScript(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
