#include "imaging/tiff_directory_writer.h"

#include "imaging/float_fraction.h"
#include "imaging/ordered_stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/tiff_field_types.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kRationalTolerance = 5E-9;

bool Passes(TIFFTagFilter filter, uint16_t tag)
{
    return !filter || std::find(filter->begin(), filter->end(), tag) != filter->end();
}

uint32_t FirstFourBytes(const QByteArray& bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData(), static_cast<size_t>(std::min<qsizetype>(4, bytes.size())));
    return value;
}

void AppendLittle32(QByteArray& data, uint32_t value)
{
    const uint32_t little = qToLittleEndian(value);
    data.append(reinterpret_cast<const char*>(&little), 4);
}

void AppendFraction(QByteArray& data, double value)
{
    int32_t numerator = 0, denominator = 1;
    FloatToFraction(value, kRationalTolerance, numerator, denominator);
    AppendLittle32(data, static_cast<uint32_t>(numerator));
    AppendLittle32(data, static_cast<uint32_t>(denominator));
}

}  // namespace

int TPVTIFFIFDWriter::AddTag(uint16_t tag, uint16_t fieldType, uint32_t count, uint32_t value)
{
    entries_.push_back({.Tag = tag, .FieldType = fieldType, .Count = count, .Value = value});
    return static_cast<int>(entries_.size()) - 1;
}

void TPVTIFFIFDWriter::SortTags()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TPVTIFFEntry& a, const TPVTIFFEntry& b) { return a.Tag < b.Tag; });
}

void TPVTIFFIFDWriter::AddLongTag(uint16_t tag, uint32_t value)
{
    AddTag(tag, tftLong, 1, value);
}

void TPVTIFFIFDWriter::AddShortTag(uint16_t tag, uint16_t value, TIFFTagFilter filter)
{
    if (Passes(filter, tag))
        AddTag(tag, tftShort, 1, value);
}

void TPVTIFFIFDWriter::AddByteTag(uint16_t tag, uint8_t value)
{
    AddTag(tag, tftByte, 1, value);
}

void TPVTIFFIFDWriter::AddUndefinedTag(uint16_t tag, uint8_t value, TIFFTagFilter filter)
{
    if (Passes(filter, tag))
        AddTag(tag, tftUndefined, 1, value);
}

void TPVTIFFIFDWriter::AddShortStringTag(uint16_t tag, const QByteArray& text)
{
    AddTag(tag, tftAscii, static_cast<uint32_t>(text.size()), FirstFourBytes(text));
}

void TPVTIFFIFDWriter::AddShortBytesTag(uint16_t tag, const QByteArray& text)
{
    AddTag(tag, tftByte, static_cast<uint32_t>(text.size()), FirstFourBytes(text));
}

void TPVTIFFIFDWriter::AddData(TPVStream& stream, uint16_t tag, uint16_t fieldType, uint32_t count, bool& error,
                               const QByteArray& data)
{
    if (data.size() <= 4) {
        AddTag(tag, fieldType, count, FirstFourBytes(data));
        return;
    }
    const uint32_t position = AlignStreamToWord(stream, error);
    SafeStreamWrite(stream, error, data.constData(), data.size());
    AddTag(tag, fieldType, count, position);
}

void TPVTIFFIFDWriter::AddStringTag(TPVStream& stream, uint16_t tag, bool& error, const QByteArray& text)
{
    if (text.isEmpty())
        return;
    if (text.size() <= 4) {
        AddShortStringTag(tag, text);
        return;
    }
    QByteArray data = text;
    data.append('\0');
    AddData(stream, tag, tftAscii, static_cast<uint32_t>(data.size()), error, data);
}

void TPVTIFFIFDWriter::AddWideStringTag(TPVStream& stream, uint16_t tag, bool& error, const QString& text)
{
    if (text.isEmpty())
        return;
    QByteArray data;
    data.reserve(text.size() * 2 + 2);
    for (const QChar unit : text) {
        const uint16_t little = qToLittleEndian(unit.unicode());
        data.append(reinterpret_cast<const char*>(&little), 2);
    }
    data.append(2, '\0');
    AddData(stream, tag, tftByte, static_cast<uint32_t>(data.size()), error, data);
}

void TPVTIFFIFDWriter::AddRationalTag(TPVStream& stream, uint16_t tag, TIFFTagFilter filter, bool& error, double value)
{
    if (!Passes(filter, tag))
        return;
    QByteArray data;
    AppendFraction(data, value);
    AddData(stream, tag, tftRational, 1, error, data);
}

void TPVTIFFIFDWriter::AddRationalArrayTag(TPVStream& stream, uint16_t tag, bool& error, std::span<const double> values)
{
    QByteArray data;
    for (const double value : values)
        AppendFraction(data, value);
    AddData(stream, tag, tftRational, static_cast<uint32_t>(values.size()), error, data);
}

void TPVTIFFIFDWriter::AddLongArrayTag(TPVStream& stream, uint16_t tag, bool& error, const uint32_t* values, int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        AppendLittle32(data, values[i]);
    AddData(stream, tag, tftLong, static_cast<uint32_t>(std::max(count, 0)), error, data);
}

void TPVTIFFIFDWriter::AddShortArrayTag(TPVStream& stream, uint16_t tag, bool& error, std::span<const uint16_t> values)
{
    QByteArray data;
    for (const uint16_t value : values) {
        const uint16_t little = qToLittleEndian(value);
        data.append(reinterpret_cast<const char*>(&little), 2);
    }
    AddData(stream, tag, tftShort, static_cast<uint32_t>(values.size()), error, data);
}

void TPVTIFFIFDWriter::AddByteArrayTag(TPVStream& stream, uint16_t tag, bool& error, const QByteArray& bytes,
                                       uint16_t fieldType)
{
    if (bytes.isEmpty())
        return;
    AddData(stream, tag, fieldType, static_cast<uint32_t>(bytes.size()), error, bytes);
}
