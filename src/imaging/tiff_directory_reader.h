#pragma once

#include "imaging/stream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One image file directory of a TIFF chain, loaded from a stream: of a TIFF file, of the EXIF block inside another
// picture file, of a camera's maker note. Both byte orders, classic TIFF and BigTIFF.
//
// The caller reads the file's header and sets the byte order, the variant and the base position (the stream position
// that the file's offsets count from: 0 for a TIFF file, the TIFF header's position for EXIF data) before loading.
// After loading, tag, type and count of every entry are in host order, and so is a value field that holds an offset;
// a value field that holds the data itself stays in file order, and each element read from it is swapped by its type,
// so that a SHORT held in the first two bytes of a big-endian field reads as that SHORT.
//
// The files are outside input, so nothing they state is trusted: the walk along the chain stops at a directory it has
// already seen (a chain of any length that loops back), and no count makes the reader allocate or read more than the
// stream holds. An entry whose data would not fit in the stream gives no data at all; data that runs past the end of
// the stream reads as zeros where the stream ends, as single elements do.

class TPVTIFFIFDReader {
public:
    bool LittleEndian = true;     ///< False: every multi-byte field of the file is swapped.
    TPVStream* Stream = nullptr;  ///< Not owned.
    int64_t BasePosition = 0;
    bool IsBigTIFF = false;
    int InlineSize = 4;  ///< The bytes of data a value field holds: 4, or 8 for BigTIFF.

    /// The other reader's settings and loaded entries.
    void Assign(const TPVTIFFIFDReader& source);
    void FreeEntries();

    /// Loads directory number index (0 the first) of the chain that starts at firstOffset, and counts the directories
    /// of the whole chain into directoryCount, so that one call gives a file's page count. False when no entries were
    /// loaded: index beyond the chain, or an empty directory.
    bool ReadIFD(int index, int& directoryCount, int64_t firstOffset);

    /// The number of entries loaded.
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    /// The first entry with the tag in directory order; -1 when there is none.
    int FindTag(uint16_t tag) const;
    // Entry i, which must be a valid index. A classic count is widened with its sign, a classic value with zeros.
    int64_t GetTagCount(int i) const;
    uint16_t GetTagType(int i) const;
    uint64_t GetTagValue(int i) const;
    /// Count × element size; INT64_MAX when that overflows, and negative for a negative count.
    int64_t GetTagDataSize(int i) const;

    /// Element number element of entry i, zero-extended to 64 bits; 0 when there is no such element.
    uint64_t ReadTagData(int i, int64_t element);
    /// Element number element of the tag's entry, or defaultValue when the tag is absent.
    int64_t ReadInteger(uint16_t tag, int64_t element, int64_t defaultValue);
    /// The element as a fraction: its low 32 bits the numerator and its high 32 bits the denominator, both signed, a
    /// denominator of 0 counting as 1 (so a SHORT or LONG reads as itself); defaultValue when the tag is absent.
    double ReadRational(uint16_t tag, int64_t element, double defaultValue);

    /// Every element of the tag's entry (strip and tile offsets and byte counts); the count, 0 and an empty block
    /// when the tag is absent or its data does not fit in the stream.
    int64_t ReadIntegerArray(uint16_t tag, std::vector<uint64_t>& block);
    /// The tag's count of bytes of data (image resources, image source data); empty when the tag is absent or the
    /// data does not fit in the stream.
    void ReadBytes(uint16_t tag, QByteArray& bytes);
    /// The tag's count of bytes of data (JPEG tables), or nothing when the tag is absent or the data does not fit.
    std::optional<QByteArray> ReadRawData(uint16_t tag);
    /// The low byte of each element, ending before the first zero when cutAtZero (ordinary ASCII tags; the EXIF user
    /// comment is read whole). Empty when the tag is absent or its data does not fit.
    void ReadString(uint16_t tag, bool cutAtZero, QByteArray& text);
    /// UTF-16 little-endian in byte elements whatever the file's byte order, its two terminating zero bytes dropped
    /// (the Windows text tags).
    void ReadWideString(uint16_t tag, QString& text);

    // ---- Entries that a caller decoded itself (the copy of a maker note) ----
    /// Replaces the loaded entries with count classic 12-byte records: tag, type and count in host order, then the
    /// value field's four bytes, which are the data in the file's order when it fits and else the data's position in
    /// host order.
    void LoadClassicEntries(const char* records, int count);
    /// The tag of entry i, which must be a valid index.
    uint16_t GetTag(int i) const { return entries_.at(static_cast<size_t>(i)).Tag; }

private:
    struct Entry {
        uint16_t Tag = 0;
        uint16_t Type = 0;
        int64_t Count = 0;
        uint64_t Value = 0;  ///< The value field's bytes, a classic one followed by four zero bytes.
    };

    bool FitsInline(const Entry& entry) const;
    std::optional<QByteArray> EntryData(const Entry& entry);
    uint64_t ElementAt(const Entry& entry, const char* data) const;
    int64_t StreamSize();

    std::vector<Entry> entries_;
};
