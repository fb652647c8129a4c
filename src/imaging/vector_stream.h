#pragma once

#include "imaging/vector_objects.h"

class TPVStream;

// The objects block ("PVV", version 85 when written; 49 to 85 read), the vector objects file that holds one (type 25)
// and the layers-and-objects stream (type 27): an offset to the objects block, the layers stream, then the block.
//
// Decisions:
// - The reader reads a whole block into a new store and swaps it in only when all of it is good, so a refused block
//   leaves the objects, the picture table and the scale factor as they were. Every count and length is bounded by the
//   bytes that remain, a picture index by the pictures of the block, a format index by the formats read, FontQuality
//   by its table, RulerUnit by the units, and groups nest at most 64 deep.
// - An extended object whose class is not registered is refused with its block: what its instance writes has no
//   recorded length, so it cannot be skipped.
// - The layers-and-objects offset is relative to the position where the stream begins; a file begins at 0, so its
//   bytes are those of an absolute offset.

/// The version byte written, and the range read.
inline constexpr int kObjectsBlockVersion = 85;
inline constexpr int kObjectsBlockOldestVersion = 49;
/// The deepest nesting of groups a block may hold.
inline constexpr int kObjectsBlockMaxNesting = 64;

/// Writes the objects block at the stream's position: every object (hobj -3) in painting order, or the one object.
/// Packs the picture table first.
void SaveObjectsToStream(TPVVectorObjects& objects, TPVStream& stream, int hobj = kAllObjects);
/// Reads an objects block at the stream's position. With merge the objects read are added to the present ones (their
/// picture indexes past the present entries); without, they replace them. False, with the objects unchanged, for a
/// block that is refused; the stream position is then undefined.
bool LoadObjectsFromStream(TPVVectorObjects& objects, TPVStream& stream, bool merge);
/// Whether a "PVV" signature and an accepted version byte stand at the position, which is kept.
bool IsPVVStream(TPVStream& stream);

/// Writes the layers-and-objects stream at the position: the offset, what writeLayers writes (the layers stream),
/// then the objects block.
void SaveLayersAndObjectsToStream(TPVVectorObjects& objects, TPVStream& stream,
                                  const std::function<void(TPVStream& layersStream)>& writeLayers);
/// Reads it: the layers, then the objects block. False, with layers and objects unchanged, when either is refused.
/// The layers are replaced through replaceLayers, which reads the layers stream and answers whether it took it; the
/// objects are swapped in only after that.
bool LoadLayersAndObjectsFromStream(TPVVectorObjects& objects, TPVStream& stream,
                                    const std::function<bool(TPVStream& layersStream)>& replaceLayers);
/// Whether a layers-and-objects stream starts at the position (its offset within the stream, the layers' test, and
/// an objects block at the offset); the position is kept.
bool IsAllStream(TPVStream& stream);
