#pragma once

#include <QByteArray>

#include <vector>

class TPVStream;

// The IPTC datasets of a picture: record number, dataset number and data, read from and written to the IPTC binary
// form, bare or inside the IPTC resource of an image resource block ("Photoshop 3.0", then "8BIM" resources). A
// dataset tag is 1C hexadecimal, the record and dataset numbers as one byte each, then a 2-byte big-endian length, or
// for 32768 bytes and more the extended form: 80 04 hexadecimal and the length in 4 bytes.
//
// The binary form comes from picture files and the stream form from stored parameters, so neither is trusted: every
// read and search is bounded by the bytes left, and reading stops quietly at the first dataset that is malformed or
// cut short, keeping the datasets before it. Reading the binary form skips the resource's name and size before it
// looks for the first tag, so a size whose bytes hold 1C is not taken for one.
class TPVIPTCInfoList {
public:
    struct TInfo {
        qint32 RecordNumber;
        qint32 DataSet;
        qint32 Length;
    };

    int GetCount() const { return static_cast<int>(Info.size()); }
    int GetRecordNumber(int index) const { return Info[index].RecordNumber; }
    int GetDataSet(int index) const { return Info[index].DataSet; }
    const QByteArray& GetData(int index) const { return Buffer[index]; }

    /// Appends a copy of length bytes; answers its index.
    int AddItem(int recordNumber, int dataSet, const void* data, int length);
    void Clear();
    /// A copy of every dataset of source; a null source changes nothing.
    void Assign(const TPVIPTCInfoList* source);

    /// A 32-bit version 0 and count, then per dataset its record number, dataset number and length (32 bits each,
    /// little-endian) and its data.
    void SaveToStream(TPVStream& stream) const;
    /// Clears, then reads datasets up to the first that the stream cannot hold; answers false when it stopped early.
    bool LoadFromStream(TPVStream& stream);

    /// The binary form, empty when there is no dataset. With photoshopHeader it is one IPTC image resource whose
    /// size counts the tags and data; without, it begins with the record version dataset 2:0 of value 2. Datasets of
    /// no data and 2:0 itself are left out; an odd length gets one zero byte.
    QByteArray SaveToBuffer(bool photoshopHeader) const;
    /// Replaces the datasets by those of the binary form; true when at least one was read.
    bool LoadFromBuffer(const char* buffer, qint64 size);

    std::vector<QByteArray> Buffer;
    std::vector<TInfo> Info;
    bool UserChanged = false;  ///< Set by every change through the list, cleared after reading the binary form.
};
