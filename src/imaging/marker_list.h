#pragma once

#include <QByteArray>

#include <vector>

class TPVStream;

// The marker segments of a JPEG picture (APP1 for EXIF and XMP, APP2 for colour profile chunks, COM ...), kept with
// the picture's parameters between its reader and its writer. Each marker is its type byte (the second byte of its
// code, 225 for APP1) and its data, without the code and the two length bytes of the file, so a marker holds at most
// 65535 bytes.
//
// The stream form is a version byte 0, a 32-bit count, then per marker its type byte, a 32-bit length and the data,
// little-endian. It is read from stored parameters, so a count or length is never trusted: loading stops at the first
// marker that the stream cannot hold, keeping the markers before it.
class TPVMarkerList {
public:
    int GetCount() const { return static_cast<int>(Types.size()); }
    const char* GetMarkerData(int index) const { return Streams[index].constData(); }
    quint8 GetMarkerType(int index) const { return Types[index]; }
    int GetMarkerLength(int index) const { return static_cast<int>(Streams[index].size()); }
    /// The first marker of that type, or −1.
    int IndexOfType(quint8 type) const;

    void AddMarker(quint8 type, const void* data, quint16 length);
    void SetMarker(int index, quint8 type, const void* data, quint16 length);
    void DeleteMarker(int index);
    void DeleteMarkersOfType(quint8 type);
    void Clear();
    /// A copy of every marker of source in order; a null source changes nothing.
    void Assign(const TPVMarkerList* source);

    void SaveToStream(TPVStream& stream) const;
    /// Clears, then reads markers up to the first that is cut short or longer than a marker can be; answers false
    /// when it stopped early.
    bool LoadFromStream(TPVStream& stream);

    /// Orders the markers for writing: by type, colour profile chunks by their sequence number, and an EXIF APP1
    /// before the other APP1 markers. Markers of equal type may change places otherwise.
    void Sort();
    int CompareMarkers(int a, int b) const;
    void SwapMarkers(int a, int b);

    std::vector<QByteArray> Streams;
    std::vector<quint8> Types;
};
