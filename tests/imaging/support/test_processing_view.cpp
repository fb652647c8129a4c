/*
 * Keeps a view's layers, selection and objects in memory, and writes them to and reads them from
 * streams as little-endian records. Each save method has a load method that reads the same fields
 * in the same order, so a change to one needs the same change in the other. Changing the current
 * layer, replacing its picture or loading the layer list calls the registered callbacks once the
 * new state is in place. Two free functions make patterned pictures and compare pictures.
 */
#include "tests/imaging/support/test_processing_view.h"

#include "imaging/stream.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Shifts put the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01.
void WriteInt(TPVStream& stream, std::int32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    stream.Write(bytes, 4);
}

std::int32_t ReadInt(TPVStream& stream)
{
    // Starts at zero, so bytes a short stream does not deliver count as 0 and an exhausted stream
    // reads as 0.
    std::uint8_t b[4] = {};
    stream.Read(b, 4);
    // The top byte is made unsigned before the shift, as a value of 128 or more would not fit a
    // signed int.
    return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// Sixteen bytes: data1, data2 and data3 with the low byte first, then the eight bytes of data4 in
// order.
void WriteGUID(TPVStream& stream, const QUuid& id)
{
    WriteInt(stream, static_cast<std::int32_t>(id.data1));
    const std::uint8_t words[4] = {static_cast<std::uint8_t>(id.data2), static_cast<std::uint8_t>(id.data2 >> 8),
                                   static_cast<std::uint8_t>(id.data3), static_cast<std::uint8_t>(id.data3 >> 8)};
    stream.Write(words, 4);
    stream.Write(id.data4, 8);
}

QUuid ReadGUID(TPVStream& stream)
{
    const auto data1 = static_cast<std::uint32_t>(ReadInt(stream));
    std::uint8_t words[4] = {};
    stream.Read(words, 4);
    std::uint8_t rest[8] = {};
    stream.Read(rest, 8);
    return QUuid(data1, static_cast<std::uint16_t>(words[0] | words[1] << 8),
                 static_cast<std::uint16_t>(words[2] | words[3] << 8), rest[0], rest[1], rest[2], rest[3], rest[4],
                 rest[5], rest[6], rest[7]);
}

void WriteString(TPVStream& stream, const QString& text)
{
    // The length written counts UTF-8 bytes, not characters: "é" writes 2.
    const QByteArray bytes = text.toUtf8();
    WriteInt(stream, static_cast<std::int32_t>(bytes.size()));
    stream.Write(bytes.constData(), bytes.size());
}

QString ReadString(TPVStream& stream)
{
    // A negative length reads as an empty string, and the upper limit of 1048576 bounds what a
    // damaged length can allocate.
    const std::int32_t size = std::clamp<std::int32_t>(ReadInt(stream), 0, 1 << 20);
    QByteArray bytes(size, '\0');
    stream.Read(bytes.data(), size);
    return QString::fromUtf8(bytes);
}

}  // namespace

// Even a PictureOnly view gets this one layer, as Picture() and GetPVBitmap() take the picture
// from it.
TestProcessingView::TestProcessingView(Kind kind, int width, int height, TPVPixelFormat format) : kind_(kind)
{
    AddLayer(width, height, format);
    Mask.AllocateBits(width, height, 1);
}

TestProcessingView::~TestProcessingView()
{
    // Called in the destructor's body, while the layers and the mask still exist for the
    // callbacks.
    events_.CallDestroying(this);
}

int TestProcessingView::AddLayer(int width, int height, TPVPixelFormat format, TColor colour)
{
    Layer layer;
    layer.Picture = std::make_unique<TPVBitmap>(width, height, format);
    layer.Picture->Fill(colour);
    layer.GUID = QUuid::createUuid();
    // Numbered by the count before the layer is added, so the name carries the layer's index: the
    // first is "Layer 0".
    layer.Name = QStringLiteral("Layer %1").arg(Layers.size());
    // Growing the vector moves the Layer records, but the pictures are on the heap and pointers to
    // them stay valid.
    Layers.push_back(std::move(layer));
    return static_cast<int>(Layers.size()) - 1;
}

// The index must be that of an existing layer; it is stored unchecked and Picture() uses it
// directly.
void TestProcessingView::SetCurrentLayer(int index)
{
    current_ = index;
    events_.Call(this);
}

void TestProcessingView::ReplacePicture(std::unique_ptr<TPVBitmap> picture)
{
    // The old picture is destroyed here, before the callbacks run, so they must fetch the new one
    // and not use a pointer they kept.
    Layers[current_].Picture = std::move(picture);
    events_.Call(this);
}

void TestProcessingView::SelectBox(int x, int y, int width, int height)
{
    // The far corners lie at x + width and y + height: a box of 10 x 20 at (5, 5) has them at 15
    // and 25.
    SelectPolygon({QPoint(x, y), QPoint(x + width, y), QPoint(x + width, y + height), QPoint(x, y + height)});
}

void TestProcessingView::SelectPolygon(std::vector<QPoint> points)
{
    // Allocated again because the current picture may differ in size from the one the mask was
    // made for.
    Mask.AllocateBits(Picture().GetWidth(), Picture().GetHeight(), 1);
    Polygon = std::move(points);
    Mask.FillPolygon(1, Polygon);
    Selected = true;
}

void TestProcessingView::Deselect()
{
    Mask.Clear();
    Polygon.clear();
    Selected = false;
}

TPVViewLink::TPVBitmapChangeHandle TestProcessingView::AddBitmapChangeEvent(TPVBitmapChangeEvent callback)
{
    return events_.Add(std::move(callback));
}

void TestProcessingView::RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle)
{
    events_.Remove(handle);
}

TPVBitmap* TestProcessingView::GetLayerBitmap(int index)
{
    // For a PictureOnly view GetLayersCount() is 0, so the answer is null for any index, although
    // a layer exists.
    return index >= 0 && index < GetLayersCount() ? Layers[index].Picture.get() : nullptr;
}

QUuid TestProcessingView::GetLayerGUID(int index)
{
    return index >= 0 && index < GetLayersCount() ? Layers[index].GUID : QUuid();
}

void TestProcessingView::SaveLayerToStream(int index, TPVStream& stream, bool withBitmap)
{
    if (index < 0 || index >= GetLayersCount())
        return;
    Layer& layer = Layers[index];
    const qint64 start = stream.Position();
    // Holds the place of the length, known only when the record is complete; the stream must
    // therefore be able to seek.
    WriteInt(stream, 0);
    WriteGUID(stream, layer.GUID);
    WriteString(stream, layer.Name);
    WriteInt(stream, layer.Opacity);
    const std::uint8_t flag = withBitmap ? 1 : 0;
    stream.Write(&flag, 1);
    if (withBitmap)
        layer.Picture->SaveRawToStream(nullptr, 0, &stream, false);
    const qint64 end = stream.Position();
    stream.Seek(start, SeekOrigin::Beginning);
    // The length includes its own four bytes: "Layer 0" without a picture gives 4 + 16 + 4 + 7 + 4
    // + 1 = 36.
    WriteInt(stream, static_cast<std::int32_t>(end - start));
    // Back to the end, so that the next record follows this one instead of overwriting it.
    stream.Seek(end, SeekOrigin::Beginning);
}

bool TestProcessingView::LoadLayerFromStream(int index, TPVStream& stream)
{
    if (index < 0 || index >= GetLayersCount())
        return false;
    Layer& layer = Layers[index];
    const qint64 start = stream.Position();
    const std::int32_t length = ReadInt(stream);
    // Read only to move past it: the layer keeps its own GUID, and LoadLayersFromStream sets the
    // stored one itself.
    ReadGUID(stream);
    const QString name = ReadString(stream);
    const std::int32_t opacity = ReadInt(stream);
    std::uint8_t flag = 0;
    // Nothing in the layer has changed yet, so a record with a bad length or a missing flag leaves
    // it as it was.
    if (length < 4 || length > stream.Size() - start || stream.Read(&flag, 1) != 1)
        return false;
    if (flag) {
        // Read into a separate bitmap first, so a picture that fails to load does not cost the
        // layer its present one.
        TPVBitmap picture;
        if (!picture.LoadRawFromStream(nullptr, 0, &stream))
            return false;
        // Only the storage is exchanged; the layer's TPVBitmap object stays, and with it the
        // pointers GetLayerBitmap gave out.
        layer.Picture->FreeImage(true);
        picture.MoveStorageTo(*layer.Picture);
    }
    layer.Name = name;
    layer.Opacity = opacity;
    // Goes by the stored length, so the stream ends up at the next record however much of this one
    // was read.
    stream.Seek(start + length, SeekOrigin::Beginning);
    return true;
}

void TestProcessingView::SaveLayersToStream(TPVStream& stream, int compression)
{
    (void)compression;
    WriteInt(stream, GetLayersCount());
    WriteInt(stream, current_);
    for (int i = 0; i < GetLayersCount(); ++i)
        SaveLayerToStream(i, stream, true);
}

bool TestProcessingView::LoadLayersFromStream(TPVStream& stream)
{
    const int count = std::clamp(ReadInt(stream), 0, 1000);
    const int current = ReadInt(stream);
    std::vector<Layer> layers;
    for (int i = 0; i < count; ++i) {
        Layer layer;
        layer.Picture = std::make_unique<TPVBitmap>();
        layers.push_back(std::move(layer));
    }
    // LoadLayerFromStream works on the member by index, so the empty layers go in now and the old
    // ones wait in the local list.
    std::swap(Layers, layers);
    for (int i = 0; i < count; ++i) {
        const qint64 start = stream.Position();
        // Looks ahead past the length for the GUID, then returns to the start for the full read.
        stream.Seek(4, SeekOrigin::Current);
        Layers[i].GUID = ReadGUID(stream);
        stream.Seek(start, SeekOrigin::Beginning);
        if (!LoadLayerFromStream(i, stream)) {
            // Puts the old layers back; current_ has not changed and no callback has run.
            std::swap(Layers, layers);
            return false;
        }
    }
    // An index of 5 with three layers becomes 2; with no layers it becomes 0.
    current_ = std::clamp(current, 0, std::max(count - 1, 0));
    events_.Call(this);
    return true;
}

void TestProcessingView::SaveSelectionToStream(TPVStream& stream)
{
    const std::uint8_t selected = Selected ? 1 : 0;
    stream.Write(&selected, 1);
    // The point count goes before the points, so the reader knows where the mask's seven numbers
    // begin.
    WriteInt(stream, static_cast<std::int32_t>(Polygon.size()));
    for (const QPoint& p : Polygon) {
        WriteInt(stream, p.x());
        WriteInt(stream, p.y());
    }
    for (int value : {Mask.Width, Mask.Height, Mask.BitsPerPixel, Mask.X1, Mask.Y1, Mask.X2, Mask.Y2})
        WriteInt(stream, value);
    const qint64 bytes = Mask.RowLen * Mask.Height;
    if (bytes > 0)
        stream.Write(Mask.GetBits(), bytes);
}

void TestProcessingView::LoadSelectionFromStream(TPVStream& stream, int mode)
{
    (void)mode;
    std::uint8_t selected = 0;
    stream.Read(&selected, 1);
    Selected = selected != 0;
    Polygon.resize(std::clamp(ReadInt(stream), 0, 1 << 20));
    for (QPoint& p : Polygon) {
        // x is read in a statement of its own because C++ does not fix the order in which
        // arguments are evaluated.
        const int x = ReadInt(stream);
        p = QPoint(x, ReadInt(stream));
    }
    const int width = ReadInt(stream);
    const int height = ReadInt(stream);
    const int bits = ReadInt(stream);
    // Must come before the bits are read, as they go straight into the mask's storage and RowLen
    // has to belong to the new size.
    Mask.AllocateBits(width, height, bits);
    Mask.X1 = ReadInt(stream);
    Mask.Y1 = ReadInt(stream);
    Mask.X2 = ReadInt(stream);
    Mask.Y2 = ReadInt(stream);
    const qint64 bytes = Mask.RowLen * Mask.Height;
    if (bytes > 0)
        stream.Read(Mask.GetBits(), bytes);
}

void TestProcessingView::SaveObjectsToStream(TPVStream& stream, int objectIndex)
{
    (void)objectIndex;
    WriteInt(stream, static_cast<std::int32_t>(Objects.size()));
    for (int object : Objects)
        WriteInt(stream, object);
}

bool TestProcessingView::LoadObjectsFromStream(TPVStream& stream, bool merge)
{
    // With merge the stored numbers are appended: 1, 2 in the list and 3 in the stream give 1, 2,
    // 3.
    if (!merge)
        Objects.clear();
    const int count = std::clamp(ReadInt(stream), 0, 1 << 20);
    for (int i = 0; i < count; ++i)
        Objects.push_back(ReadInt(stream));
    return true;
}

void TestProcessingView::SaveToStream(TPVStream& stream, int compression)
{
    // Objects come before layers, the order LoadFromStream relies on; the selection is not part of
    // this record.
    SaveObjectsToStream(stream, -3);
    SaveLayersToStream(stream, compression);
}

bool TestProcessingView::LoadFromStream(TPVStream& stream)
{
    return LoadObjectsFromStream(stream, false) && LoadLayersFromStream(stream);
}

std::unique_ptr<TPVBitmap> PatternBitmap(int width, int height, TPVPixelFormat format)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, format);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->Scanline(y);
        // Fills the full row length. Byte 4 of row 2 gets 28 + 26 + 2 = 56, larger sums wrap at
        // 256, and the y % 5 term varies the step between rows.
        const std::int64_t bytes = bitmap->RowLen64();
        for (std::int64_t i = 0; i < bytes; ++i)
            row[i] = static_cast<std::uint8_t>(i * 7 + y * 13 + (i / 3) * (y % 5));
    }
    return bitmap;
}

bool SamePixels(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat())
        return false;
    // Only bytes that carry pixels are compared, rounded up: 10 pixels of 1 bit take 2 bytes. Row
    // padding is left out.
    const std::int64_t used = (static_cast<std::int64_t>(a.GetWidth()) * a.GetBitCount() + 7) / 8;
    std::vector<std::uint8_t> row;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const std::uint8_t* first = a.Scanline(y);
        // Copied, so the comparison does not depend on the first pointer staying valid through the
        // next Scanline call.
        row.assign(first, first + used);
        if (std::memcmp(row.data(), b.Scanline(y), static_cast<std::size_t>(used)) != 0)
            return false;
    }
    if (a.AlphaChannel || b.AlphaChannel) {
        TPVBitmap* alphaA = a.GetAlphaChannel();
        TPVBitmap* alphaB = b.GetAlphaChannel();
        return alphaA && alphaB && SamePixels(*alphaA, *alphaB);
    }
    return true;
}
