#pragma once

#include "imaging/stream.h"

#include <QString>

// The page count of an existing PDF file, found by scanning its text for the root of its page tree: the first
// dictionary that holds "/Count ", no "/Parent" and "/Type /Pages". The count is read from the digits after
// "/Count ", up to the first byte that is not one, so a count that ends its line (as the documents written here have
// it) is read as well as one followed by a space. The file is read from outside and is never trusted: every search is
// bounded by its end, and a count that is missing, is not a number or does not fit gives 0.

/// The count from the stream's start, through a buffer of 8192 bytes; 0 when there is no root page tree.
int GetPDFPageCount(TPVStream& stream);
/// Opens the file for reading and counts its pages; throws EFOpenError when it cannot be opened.
int GetPDFPageCountFromFile(const QString& fileName);
