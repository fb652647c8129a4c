#pragma once

#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <vector>

// The camera maker's note of an EXIF block (tag 37500), kept so that it survives when the EXIF data is read and
// written again. A note is a directory in the maker's own layout: the maker is told by the bytes that begin it, and
// its row says what follows those bytes and what the data offsets inside the note count from. Copying the bytes would
// leave every offset pointing at where the note used to be, so the handler makes a normalised copy (entries in host
// order, their data gathered behind them, no gaps) and writes the note back with every offset recomputed.
//
// The normalised copy: a 16-bit entry count, the 12-byte entries (tag, type, count, value, each in host order; an
// out-of-line value is the position of its data inside the copy), then the data blocks in entry order, in the note's
// byte order. Its Reader answers queries over it.
//
// The note is outside input. Every count, size and position is checked in 64 bits against the note, an entry whose
// data lies outside it keeps its tag and type with count and value 0, and the copy counts only the entries that were
// really read. Entries and data are always written in one byte order: when the note's own order is not the one it is
// written in, every data block (and every value held in an entry) is turned element by element by its type. A note
// read big-endian without a header of its own that says so is written back big-endian when its maker's row asks for
// big-endian, and little-endian, turned, when its order only came from the enclosing block.
//
// Offsets that count from the note (OffsetMode 1) count from its TIFF header when it has one and from its first byte
// otherwise, in reading and in writing alike, so that a written note reads back as it was read.

/// A maker's row: how its note is laid out.
struct TPVEXIFMakerNoteDeviceInfo {
    QByteArray Signature;       ///< The bytes that begin the maker's note; empty for an unknown maker.
    uint8_t OffsetMode = 0;     ///< Data offsets count from: 0 the stream, 1 the note after its signature, 2 a base.
    uint8_t HeaderKind = 0;     ///< After the signature: 0 the directory, 1 a TIFF header, 2 the directory's offset.
    char TIFFHeader[8] = {};    ///< The note's own TIFF header (HeaderKind 1).
    uint8_t ByteOrderMode = 0;  ///< 0 the enclosing block's, 1 by the note's TIFF header, 2 little-, 3 big-endian.
};

class TPVTagsHandler {
public:
    TPVTagsHandler();
    TPVTagsHandler(const TPVTagsHandler& other);
    TPVTagsHandler& operator=(const TPVTagsHandler& other);
    ~TPVTagsHandler() = default;

    void Clear();
    void Assign(const TPVTagsHandler& source);
    /// Takes the block as the raw note.
    void SetData(const QByteArray& block);
    /// Sets DeviceInfo to the first maker whose signature begins the note (a note shorter than a signature matches on
    /// the bytes it has), or to the unknown maker's row.
    void IdentifyMaker();
    /// Reads the note of size bytes at the stream's position. littleEndian is the enclosing EXIF block's byte order
    /// and basePosition the position its offsets count from. A note that cannot be read leaves the handler empty.
    void ReadFromStream(TPVStream& stream, int64_t size, bool littleEndian, int64_t basePosition);
    /// Loads the Reader's entries from the normalised copy (which a caller may also have filled itself).
    void LoadEntries();
    /// Writes the note at the stream's position and answers its size, the stream standing at its end; 0, with nothing
    /// written, when the copy is empty, the note would exceed 65000 bytes or the stream took less.
    int64_t WriteToStream(TPVStream& stream, int64_t basePosition);

    int64_t DataSize() const { return Data.size(); }
    /// The normalised copy's bytes; empty when no note was read.
    const QByteArray& NoteBytes() const { return noteBytes_; }
    /// Replaces the normalised copy (a reader of another picture format fills it), then loads the entries.
    void SetNoteBytes(const QByteArray& bytes);

    QByteArray Data;  ///< The raw note.
    TPVEXIFMakerNoteDeviceInfo DeviceInfo;

private:
    QByteArray noteBytes_;
    QBuffer noteBuffer_;

public:
    /// Over the normalised copy, read-only: a query that seeks past its end must not grow it.
    TPVDeviceStream NoteStream;
    TPVTIFFIFDReader Reader;  ///< Over NoteStream, base 0, classic entries, in the note's byte order.
};

/// The known makers' rows, in the order they are tried.
const std::vector<TPVEXIFMakerNoteDeviceInfo>& KnownMakerNoteDevices();
