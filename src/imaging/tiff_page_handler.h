#pragma once

#include "imaging/stream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A whole TIFF file held for its metadata: every page's directory with its entries and their data, so that pages and
// tags can be looked up, replaced, copied from another file and written back without decoding any image. Classic TIFF
// (version 42) and the same container with version 444; entries and data keep the file's byte order in memory and are
// written back in it. Offsets are absolute stream positions: a file handled here starts at position 0 of its stream.
//
// An entry record is 12 bytes laid out and byte-ordered exactly as a classic directory entry of the file. Its value
// field holds the data itself when the data takes 4 bytes or fewer; otherwise the index in Blocks of a block with the
// data; for a sub-directory tag the index of the sub-directory's entry list; for a strip or tile offsets tag (after
// loading, of type LONG) element k is the index of the block of strip k. Indices are in the file's byte order and never
// move: a freed block leaves its slot, and only Clear empties the list.
//
// Strip and tile data are not read into memory: a strip block is a reference (offset and length) into the stream the
// file was loaded from, and writing copies the bytes from there. So rewriting the metadata of a file of any size takes
// little memory, and the bytes written are those of the source. The source must stay readable while the handler holds
// strips: LoadFromFile keeps its file open; a caller of LoadFromStream keeps its stream alive (and unchanged) until it
// has written the handler out or cleared it. SaveToFile writes a new file and puts it in place of the old one only when
// all went well, so a handler may save over the very file it was loaded from.
//
// The file is outside input and nothing it states is trusted. Loading fails (and a caller then leaves the file as it
// was) for a version other than 42 or 444 (BigTIFF among them), and for any directory that cannot be read whole: an
// entry whose data or strips lie outside the stream, a directory running past its end, a sub-directory that loops back
// or nests too deep. Sizes are computed in 64 bits. A page chain ends at a directory already seen, and the data held in
// memory is bounded by a small multiple of the stream's size, so no file makes the handler loop or allocate without
// end.

/// One directory entry: tag, field type, count and value field, each in the file's byte order.
struct TPVTIFFHandlerEntry {
    uint16_t Tag = 0;
    uint16_t FieldType = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};
static_assert(sizeof(TPVTIFFHandlerEntry) == 12);

using TPVTIFFEntryList = std::vector<TPVTIFFHandlerEntry>;

/// The offsets tag and its byte-counts tag, or -1 for both when the tag is not an offsets tag.
struct TIFFOffsetTags {
    int Offsets = -1;
    int ByteCounts = -1;
};

class TPVTIFFHandler {
public:
    TPVTIFFHandler();
    TPVTIFFHandler(const TPVTIFFHandler&) = delete;
    TPVTIFFHandler& operator=(const TPVTIFFHandler&) = delete;
    ~TPVTIFFHandler();

    static std::unique_ptr<TPVTIFFHandler> CreateFromFile(const QString& fileName);
    static std::unique_ptr<TPVTIFFHandler> CreateFromStream(TPVStream& stream);

    /// False when the file does not exist or cannot be opened, else LoadFromStream's result.
    bool LoadFromFile(const QString& fileName);
    /// False for an invalid header, a version other than 42 or 444, or a directory that could not be read whole; the
    /// handler is then empty.
    bool LoadFromStream(TPVStream& stream);
    /// Reads the 8-byte header and seeks to the first directory; true when the byte order is "II" or "MM" and the
    /// version 42 or 444.
    bool ReadHeader(TPVStream& stream);

    void Clear();
    void DeletePage(int page);
    void DeletePageTag(int page, int entryIndex, bool freeStripData = true);
    void DeleteEntry(TPVTIFFEntryList& list, int entryIndex, bool freeStripData);

    int FindTagInList(const TPVTIFFEntryList& list, int tag) const;
    int FindPageTag(int page, int tag) const;
    /// The address of element i: inside the value field, or inside the entry's data block; nullptr when there is no
    /// such block.
    uint8_t* GetElementPointer(TPVTIFFHandlerEntry& entry, int64_t element);
    /// Element i in host order: bytes unsigned (SBYTE signed), SHORT and SSHORT 16 bits unsigned, LONG and SLONG 32
    /// bits; 0 for other types and for elements beyond the count.
    int64_t GetElement(const TPVTIFFEntryList& list, int entryIndex, int64_t element);
    /// GetElement of the first entry with the tag; 0 when there is none.
    int64_t GetTagElement(const TPVTIFFEntryList& list, int tag, int64_t element);

    void SortPage(int page);
    /// Ascending by tag number, read in the file's byte order; entries of one tag keep their order.
    void SortEntries(TPVTIFFEntryList& list);

    /// Replaces the tag's entry by one of the type holding the value: the low byte for BYTE and SBYTE, 16 bits for
    /// SHORT and SSHORT, 32 bits for LONG, SLONG and IFD, value/1 in ten-thousandths for the rationals, FLOAT and
    /// DOUBLE as floating point. Other types (ASCII among them) add nothing.
    void SetTag(TPVTIFFEntryList& list, int tag, double value, uint16_t fieldType);
    /// Replaces the tag's entry by an ASCII one holding the text and a zero byte.
    void SetTag(TPVTIFFEntryList& list, int tag, const QByteArray& text);

    void CopyTag(int sourcePage, int sourceEntryIndex, TPVTIFFHandler& source, int targetPage);
    void CopyEntry(const TPVTIFFEntryList& sourceList, int sourceEntryIndex, TPVTIFFHandler& source,
                   TPVTIFFEntryList& targetList);

    /// Writes a TIFF holding the page, or every page when page is negative or not below the page count; false when a
    /// write failed or a strip could no longer be read from its source.
    bool WriteToStream(TPVStream& stream, int page);
    /// WriteToStream into a new file that replaces fileName only when everything was written.
    bool SaveToFile(const QString& fileName, int page);

    TIFFOffsetTags GetOffsetTags(int tag) const;
    static bool IsSubIFDTag(int tag);

    int PageCount() const { return static_cast<int>(Pages.size()); }
    TPVTIFFEntryList& Page(int page) { return Pages.at(page); }
    /// The entry list of a sub-directory entry, or nullptr when the entry is none.
    TPVTIFFEntryList* SubDirectory(const TPVTIFFHandlerEntry& entry);

    // Host-order views of an entry's fields.
    uint16_t EntryTag(const TPVTIFFHandlerEntry& entry) const;
    uint16_t EntryType(const TPVTIFFHandlerEntry& entry) const;
    uint32_t EntryCount(const TPVTIFFHandlerEntry& entry) const;
    /// The value field read as a 32-bit number in host order (an index or an inline LONG).
    uint32_t EntryValue(const TPVTIFFHandlerEntry& entry) const;
    /// Count × element size, in 64 bits.
    int64_t EntryDataSize(const TPVTIFFHandlerEntry& entry) const;

    bool BigEndian = false;
    uint16_t Version = 42;
    std::vector<TPVTIFFEntryList> Pages;

    // ---- Entries made from data in the little-endian form that EXIF groups keep ----
    /// Replaces the tag's entry by one of the type holding the data, which is given little-endian and turned element
    /// by element into the file's byte order (a rational as its two 32-bit halves): in the value field when it takes 4
    /// bytes or fewer, else in a new block. The count is the number of whole elements; a type of no known size, or
    /// data of no whole element, leaves the tag as it was.
    void SetTagData(TPVTIFFEntryList& list, int tag, uint16_t fieldType, const QByteArray& littleEndianData);
    /// Replaces the tag's entry by an empty sub-directory and answers its entry list, which stays where it is until
    /// the entry is deleted; nullptr, with the list unchanged, for a tag that is not a sub-directory tag.
    TPVTIFFEntryList* SetSubDirectory(TPVTIFFEntryList& list, int tag);

private:
    struct Block;
    struct LoadState;

    bool Load(TPVStream& stream, std::shared_ptr<TPVStream> source);
    bool ReadPage(TPVStream& stream, int64_t start, TPVTIFFEntryList& list, LoadState& state, int depth,
                  uint32_t& nextOffset);
    /// Writes the directory at the current position; the end of its data, and in nextField the place of its
    /// next-directory offset, which it leaves for the caller.
    int64_t WritePage(TPVStream& stream, TPVTIFFEntryList& list, int64_t& nextField, bool& failed);
    /// Writes the entry's data and prepares its copy for the directory; for a JPEG interchange stream, the file
    /// position of its first start-of-scan code goes to scanPosition.
    void WriteEntry(TPVStream& stream, TPVTIFFEntryList& list, int index, TPVTIFFHandlerEntry& copy,
                    int64_t& scanPosition, bool& failed);
    bool IsOffsetsEntry(const TPVTIFFHandlerEntry& entry) const;
    bool IsSubDirectoryEntry(const TPVTIFFHandlerEntry& entry) const;
    bool HoldsBlock(const TPVTIFFHandlerEntry& entry) const;
    int AddBlock(Block block);
    Block* BlockAt(uint32_t index);
    void FreeBlock(uint32_t index);
    /// Writes strip block index with exactly length bytes (zeros after what the block holds); with findScan, the
    /// offset of the first bytes FF DA in what was written, or length when there are none.
    int64_t WriteStrip(TPVStream& stream, uint32_t index, int64_t length, bool findScan, bool& failed);
    void SetElementIndices(TPVTIFFHandlerEntry& entry, const std::vector<uint32_t>& indices);
    uint16_t ToFile16(uint16_t value) const;
    uint32_t ToFile32(uint32_t value) const;

    std::vector<std::unique_ptr<Block>> Blocks;
    uint32_t FirstOffset = 0;
    std::shared_ptr<TPVStream> Source;  ///< What the strip blocks of the last load refer to.
};
