#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class TPVStream;
class TPVDICOMTags;

// The data elements of a DICOM picture, kept in DICOM order (ascending by group, then element), the order in which a
// file stores them, so the writer writes the list from first to last. A sequence's record holds the elements of its
// items as a nested list.
//
// Numbers are stored in the machine's byte order, little-endian. A value that the caller sets without a value
// representation takes the one of the DICOM data dictionary. Every value keeps a zero byte after its DataLength bytes
// (QByteArray's own), so a text value reads as a zero-terminated string.
//
// The stream form is a version byte (2), a 32-bit count, and per record its 20 bytes (group, element, the two letters
// of the representation, then 4 unused bytes, the 32-bit length and 4 unused bytes), the value, a nested flag and,
// when it is 1, the nested list in the same form. It comes from stored parameters, so it is not trusted: loading
// stops at the first record that the stream cannot hold and refuses nesting deeper than kMaxDICOMNesting, keeping
// the records read before it.

/// Nested lists that loading follows; real pictures nest a few levels.
constexpr int kMaxDICOMNesting = 64;

struct TPVDICOMTag {
    TPVDICOMTag();
    ~TPVDICOMTag();

    quint16 Group = 0;
    quint16 Element = 0;
    char VR[2] = {0, 0};  ///< Two zero bytes when unknown.
    QByteArray Data;      ///< DataLength bytes.
    qint32 DataLength = 0;
    std::unique_ptr<TPVDICOMTags> Children;
};

class TPVDICOMTags {
public:
    TPVDICOMTags() = default;
    TPVDICOMTags(const TPVDICOMTags&) = delete;
    TPVDICOMTags& operator=(const TPVDICOMTags&) = delete;
    ~TPVDICOMTags() = default;

    int Count() const { return static_cast<int>(Tags.size()); }
    /// The record at index, or null outside the list.
    TPVDICOMTag* GetTag(int index) const;
    /// The first record with the tag, or −1.
    int IndexOf(quint16 group, quint16 element) const;

    /// Takes over data and children. The representation is kept only when it has two letters; a negative length
    /// gives a record without a value, and the value is at most data's bytes. A record with a tag already present
    /// goes just after the first of them; answers its index.
    int AddTag(quint16 group, quint16 element, const QByteArray& vr, QByteArray data, qint32 length,
               std::unique_ptr<TPVDICOMTags> children = {});
    /// Puts the record in its place in DICOM order; with replace it takes the place of every record with its tag.
    int InsertTag(std::unique_ptr<TPVDICOMTag> record, bool replace);

    /// Throw EPVException ("Tag GGGG,EEEE cannot be a number / a string / a byte string") when the tag's
    /// representation holds no such value, leaving the list as it was.
    void SetTagNumber(quint16 group, quint16 element, double value);
    void SetTagString(quint16 group, quint16 element, const QByteArray& text);
    void SetTagByteString(quint16 group, quint16 element, qint32 length, const void* data);

    /// The value as text by its representation; empty without a record or a value, or when the value is shorter
    /// than its number.
    QByteArray GetTagString(int index) const;
    QByteArray GetTagStringByID(quint16 group, quint16 element) const;

    void DeleteTag(int index);
    /// Deletes the first record with the tag, or with all every one.
    void DeleteTagByID(quint16 group, quint16 element, bool all);
    void Clear();
    /// A deep copy of source's records in its order.
    void Assign(const TPVDICOMTags& source);

    void SaveToStream(TPVStream& stream) const;
    /// Appends the records read; false when the stream was cut short or nested too deep.
    bool LoadFromStream(TPVStream& stream);

    std::vector<std::unique_ptr<TPVDICOMTag>> Tags;

private:
    bool LoadFromStream(TPVStream& stream, int depth);
    QByteArray RepresentationOf(quint16 group, quint16 element, const char* otherwise) const;
};
