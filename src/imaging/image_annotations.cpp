/*
 * Converts picture annotations between the bytes of a file's tag and objects in memory, in two
 * unrelated forms. For the first, LoadFromBuffer runs AnnotationReader over the tag: it gathers
 * the named blocks that follow each item's attributes and turns them into a TPVImagingObject when
 * the next item starts or the walk ends. SaveToBuffer goes the other way through AnnotationWriter,
 * and its block sizes must match what the reader checks. The second form, TPVPictavoAnnot, keeps
 * its content as uninterpreted bytes, marked by a signature in buffers and by a length in streams.
 * Numbers are little-endian in both.
 */
#include "imaging/image_annotations.h"

#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/stream_helpers.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace {

constexpr char kSignature[] = "PICTAVOANNOT";
// The signature's characters without the terminating zero that the array also holds.
constexpr qint64 kSignatureSize = 12;

constexpr std::uint32_t kOutsideBlock = 2;
constexpr std::uint32_t kItemStart = 5;
constexpr std::uint32_t kItemBlock = 6;

// Byte offset of the font height inside an item's attributes; the height has no field of its own,
// so it is saved with them.
constexpr int kFontHeightOffset = 48;
constexpr int kPointDataSize = 56;
constexpr int kTextHeaderSize = 16;
// The scale written with each text. The reader converts heights to it, so a loaded item can be
// saved without remembering the scale it came with.
constexpr double kStandardScale = 7500;
/// The resolution, in pixels per inch, of the packed bitmaps of embedded pictures.
constexpr int kEmbeddedDpi = 200;

bool IsLine(std::uint32_t type)
{
    return type == 3 || type == 4;
}
bool IsText(std::uint32_t type)
{
    return type >= 7 && type <= 10;
}

// Reads at any alignment, which matters because blocks follow each other without padding. The
// caller must have checked that four bytes are left.
std::int32_t Int32At(const std::uint8_t* p)
{
    return qFromLittleEndian<qint32>(p);
}

/// The named blocks of one set by name; a block read again replaces the earlier one.
using NamedBlocks = std::map<QByteArray, QByteArray>;

/// Walks the tag's data, bounding every read by the bytes left.
class AnnotationReader {
public:
    AnnotationReader(const std::uint8_t* data, qint64 length, TPVImagingAnnot& target)
        : data_(data), length_(length), target_(target)
    {
    }

    // Walks the blocks after the 8-byte prologue. A malformed or cut block ends the walk without
    // discarding anything: the items before it stay, and the open item is finished with the blocks
    // it has so far.
    void Run()
    {
        if (length_ < 8)
            return;
        // Only the second number of the prologue is used: 0 means that named blocks have 16-byte
        // headers, any other value 12-byte ones.
        format_ = Int32At(data_ + 4);
        position_ = 8;
        while (position_ < length_ && ReadBlock()) {
        }
        // An item is otherwise closed by the start of the next one, so the last needs this call.
        FinishItem();
    }

private:
    qint64 Left() const { return length_ - position_; }

    // Reads one block and moves past it; false stops the walk. Each success advances by at least
    // the 8 bytes of type and size, so the loop in Run must end.
    bool ReadBlock()
    {
        if (Left() < 8)
            return false;
        const auto type = static_cast<std::uint32_t>(Int32At(data_ + position_));
        // Used only to skip unknown types. An item start has a fixed length, and a named block
        // carries the size of its content in its own header.
        const std::int32_t size = Int32At(data_ + position_ + 4);
        position_ += 8;
        switch (type) {
        case kOutsideBlock: return ReadNamedBlock(outside_);
        case kItemStart:
            if (Left() < kImagingAttributeSize)
                return false;
            // The previous item must be built before its blocks and attributes are replaced.
            // Clearing the blocks also keeps content that was checked against one item type from
            // being interpreted under another.
            FinishItem();
            itemBlocks_.clear();
            std::memcpy(attributes_.data(), data_ + position_, kImagingAttributeSize);
            position_ += kImagingAttributeSize;
            return true;
        case kItemBlock: return ReadNamedBlock(itemBlocks_);
        default:
            if (size < 0 || size > Left())
                return false;
            // An unknown type is stepped over whole, so the blocks behind it are still read.
            position_ += size;
            return true;
        }
    }

    std::uint32_t CurrentType() const { return static_cast<std::uint32_t>(Int32At(attributes_.data())); }

    // Checks a named block against the current item's type and keeps its content in set.
    // FinishItem relies on these checks and reads counts and lengths without testing them again.
    bool ReadNamedBlock(NamedBlocks& set)
    {
        const qint64 header = format_ == 0 ? 16 : 12;
        if (Left() < header)
            return false;
        const auto* start = data_ + position_;
        // An eight-letter name such as OiAnoDat fills the field and leaves no room for a zero,
        // hence the bounded length.
        const QByteArray name(reinterpret_cast<const char*>(start), qstrnlen(reinterpret_cast<const char*>(start), 8));
        const std::int32_t size = Int32At(start + 8);
        if (size < 0 || size > Left() - header)
            return false;
        const auto* content = start + header;
        const std::uint32_t type = CurrentType();
        QByteArray kept;
        if (name == "OiAnoDat") {
            if (IsLine(type)) {
                if (size < 8)
                    return false;
                // The first number is passed over and the second is the count of points, 8 bytes
                // each. With a size of 32, at most (32 - 8) / 8 = 3 points are accepted.
                const std::int32_t count = Int32At(content + 4);
                if (count < 0 || count > (size - 8) / 8)
                    return false;
                // Kept from the count onward, so in the stored copy the count is at 0 and the
                // first point at 4.
                kept = QByteArray(reinterpret_cast<const char*>(content) + 4, 4 + qsizetype{count} * 8);
            } else if (type == 1 || type == 2 || type == 12) {
                if (size < kPointDataSize)
                    return false;
                kept = QByteArray(reinterpret_cast<const char*>(content), kPointDataSize);
            } else {
                kept = QByteArray(reinterpret_cast<const char*>(content), size);
            }
        } else if (name == "OiAnText") {
            if (size < kTextHeaderSize)
                return false;
            const std::int32_t textLength = Int32At(content + 12);
            if (textLength < 0 || textLength > size - kTextHeaderSize)
                return false;
            kept = QByteArray(reinterpret_cast<const char*>(content), size);
        } else if (name == "OiDIB") {
            kept = QByteArray(reinterpret_cast<const char*>(content), size);
        } else if (name == "OiFilNam" || name == "OiGroup" || name == "OiIndex") {
            const auto* text = reinterpret_cast<const char*>(content);
            kept = QByteArray(text, qstrnlen(text, size));
        }
        // Null means a name not handled above; such a block is skipped but does not stop the walk.
        // A known block with no content is empty rather than null and is stored.
        if (!kept.isNull())
            set[name] = std::move(kept);
        // Advances by the size in the file, not by what was kept, which may be shorter. With a
        // 12-byte header and a size of 60, the next block is 72 bytes on.
        position_ += header + size;
        return true;
    }

    // Builds an item from the current attributes and blocks. Before the first item start the
    // attributes are all zero, so the type is 0 and nothing is added.
    void FinishItem()
    {
        const std::uint32_t type = CurrentType();
        if (type < 1)
            return;
        auto item = std::make_unique<TPVImagingObject>();
        // The attributes are copied whole for every type, so an item whose blocks are missing or
        // not interpreted still keeps them.
        item->Attributes = attributes_;
        if (type == 1) {
            if (const auto dib = itemBlocks_.find("OiDIB"); dib != itemBlocks_.end()) {
                auto image = std::make_unique<TPVBitmap>();
                // A bitmap that cannot be converted leaves the item in the list without a picture.
                if (DIBToPVBitmap(dib->second.constData(), dib->second.size(), *image) != 0)
                    item->Image = std::move(image);
            }
        } else if (IsLine(type)) {
            if (const auto points = itemBlocks_.find("OiAnoDat"); points != itemBlocks_.end()) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(points->second.constData());
                const std::int32_t count = Int32At(p);
                item->Points.resize(count);
                for (std::int32_t i = 0; i < count; ++i)
                    item->Points[i] = {Int32At(p + 4 + 8 * i), Int32At(p + 8 + 8 * i)};
            }
        } else if (IsText(type)) {
            if (const auto text = itemBlocks_.find("OiAnText"); text != itemBlocks_.end()) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(text->second.constData());
                const std::int32_t length = Int32At(p + 12);
                item->Text = QByteArray(reinterpret_cast<const char*>(p) + kTextHeaderSize, length);
                double scale = Int32At(p + 8);
                if (scale == 0)
                    scale = kStandardScale;
                // Brings the height to the standard scale, rounding twice. A height of -12 at
                // scale 1000 stays -12 in the inner step, times 7.5 gives 90, and is stored as
                // -90. At scale 7500, -90 becomes -12 and then -90 again.
                const long long height = -Round(-static_cast<double>(Round(1000.0 / scale * item->FontHeight())) * 7.5);
                // A small scale can multiply the height beyond 32 bits, so it is clamped before
                // narrowing.
                item->SetFontHeight(static_cast<std::int32_t>(std::clamp<long long>(
                    height, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
            }
        }
        target_.Items.push_back(std::move(item));
    }

    // Borrowed from the caller, and must stay valid until Run returns.
    const std::uint8_t* data_;
    qint64 length_;
    TPVImagingAnnot& target_;
    std::int32_t format_ = 1;
    qint64 position_ = 0;
    NamedBlocks outside_;
    NamedBlocks itemBlocks_;
    std::array<std::uint8_t, kImagingAttributeSize> attributes_{};
};

/// Builds the tag's data in a growing block.
class AnnotationWriter {
public:
    void Int(std::int32_t value)
    {
        const auto little = qToLittleEndian(value);
        data_.append(reinterpret_cast<const char*>(&little), 4);
    }
    void Bytes(const void* bytes, qsizetype count) { data_.append(static_cast<const char*>(bytes), count); }

    /// A block of type 2 or 6 holding one named block: its size field counts the named block's header only.
    void NamedBlock(std::uint32_t type, const char* name, const QByteArray& content)
    {
        Int(static_cast<std::int32_t>(type));
        // Eight bytes of name and four of content size. This is the short header, which the reader
        // expects because SaveToBuffer writes 1 as the format.
        Int(12);
        char padded[8] = {};
        std::memcpy(padded, name, qstrnlen(name, 8));
        Bytes(padded, 8);
        Int(static_cast<std::int32_t>(content.size()));
        data_.append(content);
    }
    /// A named block of a zero-terminated text.
    void TextBlock(std::uint32_t type, const char* name, const QByteArray& text)
    {
        NamedBlock(type, name, QByteArray(text).append('\0'));
    }

    QByteArray Take() { return std::move(data_); }

private:
    QByteArray data_;
};

// Packs numbers for a block's content, which must be complete before NamedBlock can write its
// size.
QByteArray Ints(std::initializer_list<std::int32_t> values)
{
    QByteArray bytes;
    for (const std::int32_t value : values) {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
    }
    return bytes;
}

}  // namespace

TPVImagingObject::TPVImagingObject() = default;
TPVImagingObject::~TPVImagingObject() = default;

std::uint32_t TPVImagingObject::ItemType() const
{
    return qFromLittleEndian<quint32>(Attributes.data());
}

std::int32_t TPVImagingObject::FontHeight() const
{
    return Int32At(Attributes.data() + kFontHeightOffset);
}

void TPVImagingObject::SetFontHeight(std::int32_t height)
{
    qToLittleEndian(height, Attributes.data() + kFontHeightOffset);
}

TPVImagingAnnot::TPVImagingAnnot() = default;

TPVImagingAnnot::~TPVImagingAnnot()
{
    Clear();
}

void TPVImagingAnnot::Clear()
{
    Items.clear();
}

void TPVImagingAnnot::Assign(const TPVImagingAnnot& source)
{
    // Clear would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& from : source.Items) {
        auto item = std::make_unique<TPVImagingObject>();
        item->Attributes = from->Attributes;
        item->Points = from->Points;
        item->Text = from->Text;
        // The picture is copied too, so the two lists share no bitmap and either can be changed or
        // cleared alone.
        if (from->Image) {
            item->Image = std::make_unique<TPVBitmap>();
            item->Image->Assign(*from->Image);
        }
        Items.push_back(std::move(item));
    }
}

void TPVImagingAnnot::SaveToStream(TPVStream&) const {}

void TPVImagingAnnot::LoadFromStream(TPVStream&) {}

// Appends the items read to those already held. Null or empty input changes nothing.
void TPVImagingAnnot::LoadFromBuffer(const void* bytes, qint64 length)
{
    if (bytes == nullptr || length <= 0)
        return;
    AnnotationReader(static_cast<const std::uint8_t*>(bytes), length, *this).Run();
}

// With no items the result is empty, not a prologue without items.
QByteArray TPVImagingAnnot::SaveToBuffer() const
{
    if (Items.empty())
        return {};
    AnnotationWriter out;
    out.Int(0);
    // The format number; it must not be 0, which would make the reader expect 16-byte headers.
    out.Int(1);
    out.TextBlock(kOutsideBlock, "OiGroup", "0");
    out.TextBlock(kOutsideBlock, "OiIndex", "1");
    // Annotations belong to no picture: the screen's resolution is the current context's.
    const TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    for (std::size_t k = 0; k < Items.size(); ++k) {
        const TPVImagingObject& item = *Items[k];
        const std::uint32_t type = item.ItemType();
        out.Int(kItemStart);
        out.Int(kImagingAttributeSize);
        out.Bytes(item.Attributes.data(), kImagingAttributeSize);
        if (type == 1 && item.Image) {
            const GlobalMemoryBlock dib = _CopyBitmaptoDIBEx(*item.Image, 0, 0, 0, 0, kEmbeddedDpi, kEmbeddedDpi);
            // When no packed bitmap could be made, the item is written with its attributes but
            // neither of the two picture blocks.
            if (!dib.IsEmpty()) {
                QByteArray placement = Ints({1, 1000, settings.ScreenDPIX, settings.ScreenDPIY, settings.ScreenDPIX,
                                             settings.ScreenDPIY, 0, 0});
                // Eight numbers make 32 bytes, and 24 zeros bring them to the 56 that the reader
                // requires of this block.
                placement.append(24, '\0');
                out.NamedBlock(kItemBlock, "OiAnoDat", placement);
                out.NamedBlock(kItemBlock, "OiDIB",
                               QByteArray(static_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size())));
            }
        } else if (IsLine(type)) {
            // The count is written twice; the reader takes the second. An item without points
            // still gets its block, with both counts 0.
            QByteArray points = Ints({item.PointCount(), item.PointCount()});
            for (const TPVImagingPoint& point : item.Points)
                points.append(Ints({point.X, point.Y}));
            // A null text means none was loaded or set and writes no block, while an empty one is
            // written with length 0.
            out.NamedBlock(kItemBlock, "OiAnoDat", points);
        } else if (IsText(type) && !item.Text.isNull()) {
            QByteArray text =
                Ints({0, 1000, static_cast<std::int32_t>(kStandardScale), static_cast<std::int32_t>(item.Text.size())});
            // The zero after the text is not in the length given in the header, but it does count
            // in the block's size.
            text.append(item.Text).append('\0');
            out.NamedBlock(kItemBlock, "OiAnText", text);
        }
        out.TextBlock(kItemBlock, "OiGroup", "0");
        out.TextBlock(kItemBlock, "OiIndex", QByteArray::number(static_cast<qulonglong>(k)));
    }
    return out.Take();
}

TPVPictavoAnnot::TPVPictavoAnnot(TPVIOParams* owner) : Owner(owner) {}

TPVPictavoAnnot::~TPVPictavoAnnot() = default;

// The length is tested before the comparison, so a buffer shorter than the signature is never read
// past its end.
bool TPVPictavoAnnot::HasSignature(const void* bytes, qint64 length)
{
    return bytes != nullptr && length >= kSignatureSize && std::memcmp(bytes, kSignature, kSignatureSize) == 0;
}

void TPVPictavoAnnot::SetFromBuffer(const void* bytes, qint64 length)
{
    Clear();
    // Only the bytes after the signature are kept; GetBuffer puts it back.
    if (HasSignature(bytes, length))
        Content = QByteArray(static_cast<const char*>(bytes) + kSignatureSize, length - kSignatureSize);
}

QByteArray TPVPictavoAnnot::GetBuffer() const
{
    // Without content there is no buffer at all, not a bare signature.
    if (Content.isEmpty())
        return {};
    return QByteArray(kSignature, kSignatureSize) + Content;
}

// Writes a 32-bit length and then the content, without the signature. Empty content is a length of
// 0.
bool TPVPictavoAnnot::SaveToStream(TPVStream& stream) const
{
    bool failed = false;
    const auto size = qToLittleEndian(static_cast<qint32>(Content.size()));
    SafeStreamWrite(stream, failed, &size, 4);
    if (!Content.isEmpty())
        SafeStreamWrite(stream, failed, Content.constData(), Content.size());
    return !failed;
}

bool TPVPictavoAnnot::LoadFromStream(TPVStream& stream)
{
    Clear();
    // Read into a local first, so a failed read never puts partial data in Content.
    QByteArray content;
    if (!ReadStringFromStream(stream, content))
        return false;
    Content = std::move(content);
    return true;
}
