#pragma once

class TPVIOParams;
class TPVStream;
struct TPVPictavoGlobalSettings;

// Reading the tags of a TIFF-structured file into the parameters, as the TIFF reader does when it reads the parameters
// alone: for files whose pixels another codec decodes (an HD Photo file keeps its tags in the same container, with
// version 444 in place of 42) and for TIFF files whose pictures are not wanted.
//
// What is read, from the main directory (the first page): the EXIF group (every tag that is not one of the picture's
// own structure, with the EXIF and GPS directories and the maker note), the image description, the orientation, the
// XMP packet, the resolution in pixels per inch (282 and 283, by the unit 296: inches unless it says centimetres; no
// unit leaves the resolution alone), and the library's own annotation block. The EXIF thumbnail is emptied: a read of
// the parameters decodes no picture. The file is outside input; every count and offset is bounded by the stream.

/// Reads the tags of the TIFF-structured file that starts at the stream's position into params, and puts the stream
/// back where it stood. Accepts the classic header ("II" or "MM" with 42) and the HD Photo one ("II", 0xBC, 1). False,
/// with params unchanged, when the stream holds neither header or its main directory cannot be read.
/// The library's block is in the tag that the settings name, those of the reading component's context.
bool ReadParamsTags(TPVStream& stream, TPVIOParams& params, const TPVPictavoGlobalSettings& settings);
/// The same with the current context's settings.
bool ReadParamsTags(TPVStream& stream, TPVIOParams& params);
