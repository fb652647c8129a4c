#pragma once

#include "imaging/stream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The entries of a classic little-endian TIFF directory that is being written: of a TIFF page, an EXIF, GPS or
// interoperability directory. Data that does not fit in an entry's four-byte value field goes to the stream at once,
// at an even position, and the entry holds that position; so the data blocks precede the directory, which the caller
// writes afterwards: the entry count as 16 bits, the entries after SortTags, then the 32-bit next-directory offset.
//
// Data of four bytes or fewer always sits in the value field, since that is where every reader looks for it: a byte
// array or a one-value LONG array stored elsewhere would be read as its own offset.
//
// Write failures are only recorded, in the error flag that the caller passes and tests once at the end.

/// A classic directory entry in host order, which is the file's (little-endian): the 12 bytes written.
struct TPVTIFFEntry {
    uint16_t Tag = 0;
    uint16_t FieldType = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};
static_assert(sizeof(TPVTIFFEntry) == 12);

/// The tags a writer may add, for the adders that take one: a tag not in it adds nothing and writes nothing. No filter
/// (nullptr) lets every tag through.
using TIFFTagFilter = const std::vector<uint16_t>*;

class TPVTIFFIFDWriter {
public:
    /// Appends the entry as given; its index in the list.
    int AddTag(uint16_t tag, uint16_t fieldType, uint32_t count, uint32_t value);
    /// Ascending by tag number. Duplicate tags stay.
    void SortTags();
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const TPVTIFFEntry& GetTag(int i) const { return entries_.at(i); }

    // Entries whose value field holds the data
    void AddLongTag(uint16_t tag, uint32_t value);
    void AddShortTag(uint16_t tag, uint16_t value, TIFFTagFilter filter = nullptr);
    void AddByteTag(uint16_t tag, uint8_t value);
    void AddUndefinedTag(uint16_t tag, uint8_t value, TIFFTagFilter filter = nullptr);
    /// ASCII with the text's first four bytes, zero-padded, and its length as the count (no terminator counted).
    void AddShortStringTag(uint16_t tag, const QByteArray& text);
    /// The same as BYTE.
    void AddShortBytesTag(uint16_t tag, const QByteArray& text);

    // Entries whose data may go to the stream
    /// Nothing for an empty text; up to four bytes inline; longer: the text and its zero, count length + 1.
    void AddStringTag(TPVStream& stream, uint16_t tag, bool& error, const QByteArray& text);
    /// UTF-16 little-endian and two zero bytes as BYTE, count 2 × length + 2; nothing for an empty text.
    void AddWideStringTag(TPVStream& stream, uint16_t tag, bool& error, const QString& text);
    /// The value as the fraction FloatToFraction gives with tolerance 5E-9.
    void AddRationalTag(TPVStream& stream, uint16_t tag, TIFFTagFilter filter, bool& error, double value);
    void AddRationalArrayTag(TPVStream& stream, uint16_t tag, bool& error, std::span<const double> values);
    void AddLongArrayTag(TPVStream& stream, uint16_t tag, bool& error, const uint32_t* values, int count);
    /// One value inline; two inline, the first in the low 16 bits; more in the stream.
    void AddShortArrayTag(TPVStream& stream, uint16_t tag, bool& error, std::span<const uint16_t> values);
    /// The bytes as an entry of the given type (BYTE or UNDEFINED); nothing for an empty array.
    void AddByteArrayTag(TPVStream& stream, uint16_t tag, bool& error, const QByteArray& bytes, uint16_t fieldType);

private:
    /// Inline when the data fits in the value field; else written at the next even position.
    void AddData(TPVStream& stream, uint16_t tag, uint16_t fieldType, uint32_t count, bool& error,
                 const QByteArray& data);

    std::vector<TPVTIFFEntry> entries_;
};
