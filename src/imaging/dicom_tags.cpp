/*
 * Keeps a list of DICOM elements by tag, turns values into little-endian bytes and back, and
 * stores the list in a binary stream. The setters get a representation from the data dictionary,
 * encode the value and hand a finished record to InsertTag, which replaces what was there; AddTag
 * goes the same way but keeps duplicates. GetTagString decodes by the letters stored in the
 * record, not by the dictionary. Loading and Assign append records in the order they arrive
 * without sorting, so after them the order is that of the source.
 */
#include "imaging/dicom_tags.h"

#include "imaging/dicom_dictionary.h"
#include "imaging/library_errors.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr quint8 kStreamVersion = 2;
constexpr qint64 kRecordBytes = 20;

// Builds the exception and leaves the throw to the caller. Each half of the tag is padded to four
// upper-case hex digits, so group 0x28 and element 0x10 read "Tag 0028,0010".
EPVException KindError(quint16 group, quint16 element, const char* what)
{
    const auto hex = [](quint16 value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); };
    return EPVException(QStringLiteral("Tag %1,%2 cannot be %3").arg(hex(group), hex(element), QLatin1String(what)));
}

// VR has no terminating zero, so the two letters are compared one by one rather than as a C
// string.
bool IsVR(const char vr[2], const char* wanted)
{
    return vr[0] == wanted[0] && vr[1] == wanted[1];
}

// The low bits of a value truncated towards zero, as a machine integer wraps it; NaN gives 0.
qint64 WrappedInteger(double value)
{
    // Infinity is caught as well, because neither it nor NaN can be cast to an integer.
    if (std::isnan(value) || std::isinf(value))
        return 0;
    // The remainder keeps its sign and stays below 2^32 in magnitude, so the cast fits 64 bits.
    // The caller then narrows it: as quint16, 65537 becomes 1 and -1 becomes 65535.
    return static_cast<qint64>(std::fmod(std::trunc(value), 4294967296.0));
}

template <typename T>
QByteArray NumberBytes(T value)
{
    QByteArray bytes(sizeof value, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The caller must first make sure that Data holds at least sizeof(T) bytes, as GetTagString does
// through its needs check.
template <typename T>
T ValueOf(const TPVDICOMTag& tag)
{
    return qFromLittleEndian<T>(tag.Data.constData());
}

std::unique_ptr<TPVDICOMTag> CopyOf(const TPVDICOMTag& source)
{
    auto copy = std::make_unique<TPVDICOMTag>();
    copy->Group = source.Group;
    copy->Element = source.Element;
    copy->VR[0] = source.VR[0];
    copy->VR[1] = source.VR[1];
    copy->Data = source.Data;
    copy->DataLength = source.DataLength;
    // Assign calls CopyOf for each nested record, so the copy recurses through all levels. A
    // missing list stays missing rather than becoming an empty one, since SaveToStream sets the
    // nested flag by the pointer.
    if (source.Children) {
        copy->Children = std::make_unique<TPVDICOMTags>();
        copy->Children->Assign(*source.Children);
    }
    return copy;
}

}  // namespace

// Both are defined here because the header only declares TPVDICOMTags before this struct, and the
// unique_ptr to it needs the complete type to delete it.
TPVDICOMTag::TPVDICOMTag() = default;
TPVDICOMTag::~TPVDICOMTag() = default;

TPVDICOMTag* TPVDICOMTags::GetTag(int index) const
{
    return index >= 0 && index < Count() ? Tags[index].get() : nullptr;
}

// A plain scan from the front, so it finds a tag even in a list that was loaded out of order.
int TPVDICOMTags::IndexOf(quint16 group, quint16 element) const
{
    for (int i = 0; i < Count(); ++i)
        if (Tags[i]->Group == group && Tags[i]->Element == element)
            return i;
    return -1;
}

int TPVDICOMTags::AddTag(quint16 group, quint16 element, const QByteArray& vr, QByteArray data, qint32 length,
                         std::unique_ptr<TPVDICOMTags> children)
{
    auto record = std::make_unique<TPVDICOMTag>();
    record->Group = group;
    record->Element = element;
    if (vr.size() == 2) {
        record->VR[0] = vr[0];
        record->VR[1] = vr[1];
    }
    // The length is cut to the bytes at hand: 10 with 6 bytes of data gives 6. Data is then
    // trimmed to match, because SaveToStream writes DataLength bytes from it.
    record->DataLength = length < 0 ? 0 : static_cast<qint32>(qMin<qsizetype>(length, data.size()));
    data.truncate(record->DataLength);
    record->Data = std::move(data);
    record->Children = std::move(children);
    return InsertTag(std::move(record), false);
}

// Finds the first record whose tag is equal or higher and places the new one there, or at the end
// when there is none. The record must not be null.
int TPVDICOMTags::InsertTag(std::unique_ptr<TPVDICOMTag> record, bool replace)
{
    // The tag is copied out now because the record pointer is empty once it has been moved into
    // the list.
    const quint16 group = record->Group;
    const quint16 element = record->Element;
    int index = Count();
    for (int i = 0; i < Count(); ++i) {
        const TPVDICOMTag& tag = *Tags[i];
        if ((tag.Group == group && tag.Element >= element) || tag.Group > group) {
            index = i;
            break;
        }
    }
    // The plain pointer stays valid when ownership moves into the list, and later tells the new
    // record from others with the same tag.
    TPVDICOMTag* placed = record.get();
    if (index < Count() && Tags[index]->Group == group && Tags[index]->Element == element) {
        if (replace) {
            Tags[index] = std::move(record);
        } else {
            // With records A1 and A2 of one tag, adding A3 gives A1, A3, A2.
            ++index;
            Tags.insert(Tags.begin() + index, std::move(record));
        }
    } else {
        Tags.insert(Tags.begin() + index, std::move(record));
    }
    if (replace) {
        // AddTag or a stream can leave several records with one tag; all but the one just placed
        // are dropped.
        std::erase_if(Tags, [&](const std::unique_ptr<TPVDICOMTag>& tag) {
            return tag.get() != placed && tag->Group == group && tag->Element == element;
        });
        for (int i = 0; i < Count(); ++i)
            if (Tags[i].get() == placed)
                index = i;
    }
    return index;
}

// The dictionary has the first say, and otherwise serves only for tags it does not know, such as
// private ones.
QByteArray TPVDICOMTags::RepresentationOf(quint16 group, quint16 element, const char* otherwise) const
{
    if (const TDICOMDictionaryEntry* entry = LookupDICOMTag(group, element))
        return QByteArray(entry->VR, 2);
    return otherwise;
}

void TPVDICOMTags::SetTagNumber(quint16 group, quint16 element, double value)
{
    QByteArray vr = RepresentationOf(group, element, "FD");
    // The sign picks between the two: 40000 is stored as US and -5 as SS. NaN fails the comparison
    // and so ends as SS with the value 0.
    if (vr == "xs")
        vr = value >= 0 ? "US" : "SS";
    // Signed and unsigned kinds of one width share a branch because their wrapped bits are the
    // same: -1 as SL and 4294967295 as UL both give four FF bytes.
    QByteArray bytes;
    if (vr == "FL")
        bytes = NumberBytes(static_cast<float>(value));
    else if (vr == "FD")
        bytes = NumberBytes(value);
    else if (vr == "SL" || vr == "UL")
        bytes = NumberBytes(static_cast<quint32>(WrappedInteger(value)));
    else if (vr == "SS" || vr == "US")
        bytes = NumberBytes(static_cast<quint16>(WrappedInteger(value)));
    else
        throw KindError(group, element, "a number");
    auto record = std::make_unique<TPVDICOMTag>();
    record->Group = group;
    record->Element = element;
    std::memcpy(record->VR, vr.constData(), 2);
    record->DataLength = static_cast<qint32>(bytes.size());
    record->Data = std::move(bytes);
    InsertTag(std::move(record), true);
}

void TPVDICOMTags::SetTagString(quint16 group, quint16 element, const QByteArray& text)
{
    // DS and IS hold numbers written as decimal text, so they are set here and refused by
    // SetTagNumber.
    static const QByteArrayList kTextRepresentations{"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO",
                                                     "LT", "PN", "SH", "ST", "TM", "UI", "UT"};
    const QByteArray vr = RepresentationOf(group, element, "CS");
    if (!kTextRepresentations.contains(vr))
        throw KindError(group, element, "a string");
    QByteArray value = text;
    // DICOM values have an even length. "ABC" gains a space and the UI value "1.2.3" a zero byte,
    // and the padding counts in DataLength.
    if (value.size() % 2)
        value.append(vr == "UI" ? '\0' : ' ');
    auto record = std::make_unique<TPVDICOMTag>();
    record->Group = group;
    record->Element = element;
    std::memcpy(record->VR, vr.constData(), 2);
    record->DataLength = static_cast<qint32>(value.size());
    record->Data = std::move(value);
    InsertTag(std::move(record), true);
}

void TPVDICOMTags::SetTagByteString(quint16 group, quint16 element, qint32 length, const void* data)
{
    // An unknown tag counts as OB; a known tag with any other representation, OW included, is
    // refused.
    const QByteArray vr = RepresentationOf(group, element, "OB");
    if (vr != "OB")
        throw KindError(group, element, "a byte string");
    // A negative length is taken as 0 and gives an empty value.
    QByteArray value(static_cast<const char*>(data), qMax(length, 0));
    if (value.size() % 2)
        value.append('\0');
    auto record = std::make_unique<TPVDICOMTag>();
    record->Group = group;
    record->Element = element;
    std::memcpy(record->VR, vr.constData(), 2);
    record->DataLength = static_cast<qint32>(value.size());
    record->Data = std::move(value);
    InsertTag(std::move(record), true);
}

QByteArray TPVDICOMTags::GetTagString(int index) const
{
    const TPVDICOMTag* tag = GetTag(index);
    // This also covers the index -1 that GetTagStringByID passes on for a tag that is not in the
    // list.
    if (!tag || tag->DataLength <= 0)
        return {};
    const qint32 length = tag->DataLength;
    const char* vr = tag->VR;
    // A number whose value is shorter than the number reads as no value.
    const auto needs = [&](qint32 bytes) { return length >= bytes; };
    if (IsVR(vr, "FL")) {
        if (!needs(4))
            return {};
        // The user's decimal separator, and no group separators.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Six decimals are written each time, so 1.5 gives "1.500000", or "1,500000" where the
        // locale uses a comma.
        return locale.toString(double{ValueOf<float>(*tag)}, 'f', 6).toUtf8();
    }
    if (IsVR(vr, "SL") || IsVR(vr, "AT"))
        return needs(4) ? QByteArray::number(ValueOf<qint32>(*tag)) : QByteArray();
    // A record from AddTag or a stream may still carry "xs". It is read as signed, so the bytes FF
    // FF give -1, while US gives 65535.
    if (IsVR(vr, "SS") || IsVR(vr, "xs"))
        return needs(2) ? QByteArray::number(ValueOf<qint16>(*tag)) : QByteArray();
    if (IsVR(vr, "UL"))
        return needs(4) ? QByteArray::number(ValueOf<quint32>(*tag)) : QByteArray();
    if (IsVR(vr, "US"))
        return needs(2) ? QByteArray::number(ValueOf<quint16>(*tag)) : QByteArray();
    // Text ends at the first zero byte or at the end of the data. That drops the zero padding of a
    // UI value, while a padding space stays in the result.
    return QByteArray(tag->Data.constData(), qstrnlen(tag->Data.constData(), tag->Data.size()));
}

QByteArray TPVDICOMTags::GetTagStringByID(quint16 group, quint16 element) const
{
    return GetTagString(IndexOf(group, element));
}

void TPVDICOMTags::DeleteTag(int index)
{
    if (index >= 0 && index < Count())
        Tags.erase(Tags.begin() + index);
}

void TPVDICOMTags::DeleteTagByID(quint16 group, quint16 element, bool all)
{
    // With all set, the loop ends through the return once no record with the tag is left;
    // otherwise it runs once.
    do {
        const int index = IndexOf(group, element);
        if (index < 0)
            return;
        DeleteTag(index);
    } while (all);
}

void TPVDICOMTags::Clear()
{
    Tags.clear();
}

void TPVDICOMTags::Assign(const TPVDICOMTags& source)
{
    // Without this check, Clear would destroy the records that are about to be copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& tag : source.Tags)
        Tags.push_back(CopyOf(*tag));
}

void TPVDICOMTags::SaveToStream(TPVStream& stream) const
{
    stream.Write(&kStreamVersion, 1);
    const qint32 count = qToLittleEndian(static_cast<qint32>(Count()));
    stream.Write(&count, 4);
    for (const auto& tag : Tags) {
        // Group is at offset 0, element at 2, the representation at 4 and the length at 12. Bytes
        // 6 to 11 and 16 to 19 stay zero.
        char record[kRecordBytes] = {};
        qToLittleEndian(tag->Group, record);
        qToLittleEndian(tag->Element, record + 2);
        std::memcpy(record + 4, tag->VR, 2);
        qToLittleEndian(tag->DataLength, record + 12);
        stream.Write(record, kRecordBytes);
        if (tag->DataLength > 0)
            stream.Write(tag->Data.constData(), tag->DataLength);
        // The flag is written for every record, even when 0, because the loader reads one after
        // each value in version 2.
        const quint8 nested = tag->Children ? 1 : 0;
        stream.Write(&nested, 1);
        if (tag->Children)
            tag->Children->SaveToStream(stream);
    }
}

bool TPVDICOMTags::LoadFromStream(TPVStream& stream)
{
    return LoadFromStream(stream, 0);
}

// Reads one list and calls itself for each nested one; depth is 0 for the outermost list.
bool TPVDICOMTags::LoadFromStream(TPVStream& stream, int depth)
{
    quint8 version = 0;
    if (stream.Read(&version, 1) != 1)
        return false;
    // Version 0 stands for an empty list: nothing follows it and the load succeeds.
    if (version == 0)
        return true;
    qint32 count = 0;
    if (stream.Read(&count, 4) != 4)
        return false;
    count = qFromLittleEndian(count);
    // A negative count gives no records. The count reserves no memory, so a huge one simply ends
    // with the first record that cannot be read.
    for (qint32 i = 0; i < count; ++i) {
        char bytes[kRecordBytes];
        if (stream.Read(bytes, kRecordBytes) != kRecordBytes)
            return false;
        auto record = std::make_unique<TPVDICOMTag>();
        record->Group = qFromLittleEndian<quint16>(bytes);
        record->Element = qFromLittleEndian<quint16>(bytes + 2);
        std::memcpy(record->VR, bytes + 4, 2);
        const qint32 length = qFromLittleEndian<qint32>(bytes + 12);
        // A zero or negative length leaves the record without a value, and no value bytes are read
        // for it.
        if (length > 0) {
            if (!ReadExactly(stream, length, record->Data))
                return false;
            record->DataLength = length;
        }
        // Version 1 has no nested flag; reading one there would swallow the first byte of the next
        // record.
        if (version >= 2) {
            quint8 nested = 0;
            if (stream.Read(&nested, 1) != 1)
                return false;
            if (nested == 1) {
                // Lists at depths 1 to 64 load; a nested flag of 1 inside a list at depth 64 fails
                // the load.
                if (depth >= kMaxDICOMNesting)
                    return false;
                record->Children = std::make_unique<TPVDICOMTags>();
                if (!record->Children->LoadFromStream(stream, depth + 1))
                    return false;
            }
        }
        // The record joins the list only when it is complete, so a failure inside its nested list
        // drops it along with the children already read.
        Tags.push_back(std::move(record));
    }
    return true;
}
