#pragma once

#include "imaging/file_formats.h"

// DICOM pictures, read only.
//
// The DICOM toolkit reads the file whole: the file meta group and the data set, every transfer syntax it knows
// (implicit and explicit VR, little and big endian, deflated), and, through its decoders, the JPEG baseline, extended
// and lossless syntaxes, JPEG-LS and RLE. It also renders the pixels: the modality rescale, the VOI window, the
// polarity of MONOCHROME1, palette colour, YBR and planar colour. It is used whole rather than for the pixels alone:
// the decoders need its element tree anyway, and a reader of our own for the values would be a second full parser
// of the same bytes. So the toolkit's element tree is copied into the parameters' DICOMTags: every element of the meta
// group and the data set in file order, a sequence as a record whose nested list holds the elements of all its items,
// numbers in the machine's byte order. The pixel data element itself is left out of that list, as its pixels are the
// picture.
//
// The file comes from outside, and the toolkit makes room for the length an element states before it reads the
// value. So before it sees the file, a walk of our own over the element headers (in the meta group's transfer syntax,
// a deflated data set inflated up to 256 MB) checks that every stated length fits in the bytes after it; a file
// where one does not is refused. A frame larger than its stored pixel data can give (a compressed frame more than
// 1024 samples a stored byte) is refused before the toolkit allocates it, and the tag list stops at the nesting depth
// its own stream form allows. A read of the parameters alone stops before the pixel data.
//
// A grey picture uses the file's first VOI window, or its whole range when it has none; it is read as pv8g, or as
// pv16g when the parameters keep the file's format and more than 8 bits are stored. A colour picture is pv24RGB.
// FrameIndex chooses the image of a multi-frame file.

bool ReadDicom(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
               bool paramsOnly);
/// The images of the file from the stream's position; 0 when it is not a DICOM file that can be read.
int CountDicomImages(TPVStream& stream);
/// Whether the bytes at the stream's position (kept) are a DICOM file: a 128-byte preamble and "DICM".
bool IsDicomStream(TPVStream& stream);
