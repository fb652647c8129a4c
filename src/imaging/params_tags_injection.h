#pragma once

class TPVIOParams;
class TPVStream;

// Giving a TIFF-structured file that another writer made (an HD Photo file, a TIFF) the metadata of the parameters it
// was written from. The file is loaded for its metadata alone (its strips stay in the stream and are copied as they
// are), its main directory (the first page) gets the parameters' standard tags and their EXIF and GPS directories,
// and the whole file is written again in its own byte order and version, every page with it.
//
// The standard tags, 23 of them, in the main directory:
//   270 ImageDescription, 271 Make, 272 Model, 274 Orientation, 282 XResolution, 283 YResolution,
//   296 ResolutionUnit, 305 Software, 306 DateTime, 315 Artist, 318 WhitePoint, 319 PrimaryChromaticities,
//   529 YCbCrCoefficients, 531 YCbCrPositioning, 532 ReferenceBlackWhite, 18246 Rating, 18249 RatingPercent,
//   33432 Copyright, and the Windows texts 40091 XPTitle, 40092 XPComment, 40093 XPAuthor, 40094 XPKeywords,
//   40095 XPSubject.
// Their values are those of the parameters' EXIF group, except that the orientation is the parameters' own, the
// resolution (in pixels per inch) their DpiX and DpiY when above 0, and the description their image description when
// it is not empty. A tag the parameters do not give keeps the value the file has, so a writer's own tags survive where
// the parameters say nothing. The EXIF directory (34665) and the GPS directory (34853) are made by the EXIF block
// writer from the parameters and replace those of the file; when the parameters have none, the file's stay. The maker
// note is written again at the place it takes in the new file, so that offsets counting from the file's start stay
// true; a note that follows the byte order of its surroundings is written in the file's.
//
// The file is outside input and is read as the page handler reads it: a file that cannot be read whole (no TIFF
// header, another version than 42 or 444, a directory or data running past its end, a loop) is not touched at all.
// The new file is written to a private temporary file first and copied over the old one only once it is complete;
// a longer file is cut to its new end where the stream can change its size.

/// Rewrites the TIFF-structured file that starts at the stream's position (and runs to its end) so that it carries
/// the parameters' standard tags and EXIF data. True when the file was rewritten whole: the stream then stands at the
/// new file's end. False when it could not be read whole, the new file could not be made (or would pass the 4 GiB
/// that its offsets can reach), or copying it back failed: in the first two cases the stream's bytes are unchanged
/// and it stands where it stood; after a failed copy the file may be partly overwritten.
bool InjectParamsTags(TPVStream& stream, const TPVIOParams& params);
