#pragma once

#include <tiffio.h>

class TPVIOParams;
struct TPVPictavoGlobalSettings;

// The two annotation tags of a TIFF page. The imaging annotations are kept in tag 32932 and the library's own block,
// with its signature, in the tag that the given settings name (40101 unless changed), those of the context that reads
// or of the picture written; both are stored as bytes.

/// Reads the annotation tags of the current directory into the parameters. An imaging-annotation tag is appended to
/// the parameters' imaging annotations (made when the tag is there); a library block replaces theirs. A tag of a type
/// that does not hold bytes is ignored. Without withImaging the imaging annotations are left alone: a read of the
/// parameters alone decodes none of their pictures.
void ReadTiffAnnotationTags(TIFF* tif, TPVIOParams& params, bool withImaging, const TPVPictavoGlobalSettings& settings);
/// Sets the annotation tags of the directory being written from the parameters: each one only when it holds
/// something.
void WriteTiffAnnotationTags(TIFF* tif, TPVIOParams& params, const TPVPictavoGlobalSettings& settings);
