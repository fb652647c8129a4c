#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TPVBitmap;
class TPVIOParams;
class TPVStream;

// The two kinds of annotation that travel with a picture through loading and saving.
//
// Imaging annotations are the items (lines, texts, embedded pictures ...) that TIFF files carry in tag 32932. The
// data is a header (4 bytes, then the integer format: 1 gives named-block headers of 12 bytes, 0 of 16), then blocks
// of a 32-bit type, a 32-bit size and data, all little-endian. Type 5 starts an item with its 164-byte attribute
// block; type 6 is a named block of the current item and type 2 one outside any item. A named block is an 8-byte
// name, a 32-bit size n, 4 more bytes in integer format 0, then n bytes. In blocks of types 2 and 6 the size field
// gives only the named block's header (12), so the reader walks named blocks by their own size; other types are
// skipped by their size field.
//
// The data comes from other programs' files, so nothing in it is trusted: every block, named block, attribute block,
// point list and text must lie within the bytes left, and the walk stops at the first block that does not, keeping
// what was read before it (the item being read then keeps its attribute block and the named blocks read so far). An
// embedded picture's packed bitmap is checked by its reader against the named block's size.
//
// Text items keep their font height converted to the creation scale 7500 that the writer states, in steps of 7.5
// (halves rounded to even); a stored scale of 0 stands for 7500.
//
// The library's own block is kept after the 12-byte signature "PICTAVOANNOT" in JPEG APP1 segments and TIFF tags;
// this side carries its bytes without reading them.

/// The size of an item's attribute block, kept as stored.
inline constexpr int kImagingAttributeSize = 164;

/// One point of a line item.
struct TPVImagingPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPVImagingPoint&, const TPVImagingPoint&) = default;
};

/// One annotation item.
class TPVImagingObject {
public:
    TPVImagingObject();
    ~TPVImagingObject();
    TPVImagingObject(const TPVImagingObject&) = delete;
    TPVImagingObject& operator=(const TPVImagingObject&) = delete;

    /// The item type, the 32-bit unsigned value at offset 0 of the attribute block: 1 embedded picture, 3 and 4
    /// lines, 7 to 10 texts; other types carry only their attribute block.
    std::uint32_t ItemType() const;
    /// The font height, the 32-bit signed value at offset 48 (the first field of the font description there).
    std::int32_t FontHeight() const;
    void SetFontHeight(std::int32_t height);
    int PointCount() const { return static_cast<int>(Points.size()); }

    std::array<std::uint8_t, kImagingAttributeSize> Attributes{};
    /// Of line items.
    std::vector<TPVImagingPoint> Points;
    /// Of text items, without its terminating zero; null when the item has none.
    QByteArray Text;
    /// Of embedded-picture items; null when the item has none.
    std::unique_ptr<TPVBitmap> Image;
};

class TPVImagingAnnot {
public:
    TPVImagingAnnot();
    ~TPVImagingAnnot();
    TPVImagingAnnot(const TPVImagingAnnot&) = delete;
    TPVImagingAnnot& operator=(const TPVImagingAnnot&) = delete;
    TPVImagingAnnot(TPVImagingAnnot&&) noexcept = default;
    TPVImagingAnnot& operator=(TPVImagingAnnot&&) noexcept = default;

    /// Frees every item.
    void Clear();
    /// Makes the items copies of source's: attribute blocks, points, texts and pictures.
    void Assign(const TPVImagingAnnot& source);
    /// Imaging annotations are not part of the parameters' stream form: these write and read nothing.
    void SaveToStream(TPVStream& stream) const;
    void LoadFromStream(TPVStream& stream);
    /// Appends the items found in the tag's length bytes; the list is not cleared first.
    void LoadFromBuffer(const void* bytes, qint64 length);
    /// The tag's bytes for the items; empty when there are none.
    QByteArray SaveToBuffer() const;

    /// The parameters that made this object; not owned.
    TPVIOParams* Owner = nullptr;
    std::vector<std::unique_ptr<TPVImagingObject>> Items;
};

class TPVPictavoAnnot {
public:
    explicit TPVPictavoAnnot(TPVIOParams* owner = nullptr);
    ~TPVPictavoAnnot();
    TPVPictavoAnnot(const TPVPictavoAnnot&) = delete;
    TPVPictavoAnnot& operator=(const TPVPictavoAnnot&) = delete;

    /// True when the length is at least 12 and the bytes start with the signature.
    static bool HasSignature(const void* bytes, qint64 length);
    /// Clears the block, then keeps the bytes after the signature when the bytes start with it.
    void SetFromBuffer(const void* bytes, qint64 length);
    /// The signature followed by the content; empty when the content is.
    QByteArray GetBuffer() const;
    bool IsEmpty() const { return Content.isEmpty(); }
    void Clear() { Content.clear(); }
    void Assign(const TPVPictavoAnnot& source) { Content = source.Content; }
    /// The 32-bit content size, then the content; false when the stream took less.
    bool SaveToStream(TPVStream& stream) const;
    /// Clears the block, then reads a size and that many bytes. A negative size or one beyond what the stream holds
    /// is a read error: false, with the block left empty.
    bool LoadFromStream(TPVStream& stream);

    /// The parameters this block belongs to; not owned.
    TPVIOParams* Owner = nullptr;
    /// The bytes that follow the signature.
    QByteArray Content;
};
