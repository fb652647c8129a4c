#pragma once

#include "imaging/file_formats.h"

// PDF pictures: the picture as the one page of a PDF 1.4 document, written and never read, and the page count of a
// PDF file for the registry's frame count.
//
// The page is the picture at its resolution (the parameters' DpiX and DpiY, else the default resolution of the global
// settings), which it fills. The picture is one image object with the samples of TPVPageImageSamples (one-bit and
// eight-bit grey, an indexed colour table, or eight-bit colour), compressed losslessly with zlib; the page's
// contents only draw it.
//
// The document's offsets count from where it starts in the stream, so that it can be written after other data and
// still be read once cut out. The compressed samples stay in memory up to a few megabytes and then move to a
// temporary file of the library, so that a picture kept on disk is not brought into memory whole by its file.

/// Writes the document at the stream's position; false when the picture is empty, the save is stopped or the stream
/// takes fewer bytes.
bool WritePdf(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
