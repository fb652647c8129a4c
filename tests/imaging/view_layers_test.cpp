/*
 * Builds layer lists in memory and checks selecting, removing, drawing, merging and storing them.
 * The storage tests share one four-layer list whose fields are set away from plain values, write
 * it to bytes through small helpers, read it back into a fresh list or layer and compare fields
 * and pixels separately. Damage is made by cutting those bytes or overwriting an integer at a
 * computed offset, so the offsets here must change together with the stored layout. A refused load
 * is checked by serialising the target before and after it and comparing the two results.
 */
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "imaging/view_layers.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr TColor kWhite = 0xFFFFFF;

// The folder is a member, so each test gets a new one and it is removed with the fixture once the
// test body has ended.
class ViewLayersTest : public LibraryContextTest {
protected:
    // A failed ASSERT here keeps the test body from running. Library temporaries are sent to the
    // same folder the tests save into, so a directory listing shows a leftover from either use.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Gives each channel its own step, so shifted rows or swapped channels show up in a comparison.
// With seed 1, pixel (1, 0) has the factor 7 + 1 = 8 and the value 8 * 0x010305 = 0x081828.
// Different seeds keep the layers from looking alike.
void FillPattern(TPVBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixel24(x, y, static_cast<std::uint32_t>((x * 7 + y * 13 + seed) * 0x010305));
}

/// A background of 40 x 30, a layer with alpha, a name and user data at (5, -3), a mask above it, and a turned one.
void MakeThreeLayers(TPVLayerList& list)
{
    TPVBitmap& background = *list.Layer(0).Bitmap;
    background.Allocate(40, 30, pv24RGB);
    FillPattern(background, 1);

    // AddSized makes the new layer the current one, which is why CurrentLayer() is read straight
    // after it. Each reference is finished with before the next layer is added.
    list.AddSized(12, 10, pv24RGB, 5, -3);
    TPVLayer& named = list.CurrentLayer();
    FillPattern(*named.Bitmap, 2);
    // Only row 4 gets explicit values, from 0 up to 11 * 20 = 220, which still fits in a byte.
    for (int x = 0; x < 12; ++x)
        named.Bitmap->SetAlphaPixel(x, 4, static_cast<std::uint8_t>(x * 20));
    // The name has five characters but six bytes in UTF-8, so a length counted in characters would
    // misplace the fields after it.
    named.Name = QStringLiteral("Schön");
    // The explicit length of 4 is needed because the third byte is zero; without it the array
    // would end after two bytes.
    named.UserData = QByteArray("\x01\x02\x00\x03", 4);
    named.Transparency = 200;
    named.Opacity = 0.75;
    // The layer's size differs from its 12 x 10 bitmap, so a load that took the size from the
    // picture would be noticed.
    named.Width = 24;
    named.Height = 20;
    named.Magnifier = {true, 3.5, 1, 0};
    named.Operation = 2;
    named.ResampleFilter = rfBicubic;
    named.UseResampleFilter = true;
    named.Cropped = true;
    named.DrawOuter = true;
    named.Selectable = false;

    list.AddSized(8, 8, pv8g, 6, 1);
    TPVLayer& mask = list.CurrentLayer();
    mask.Bitmap->Fill(255);
    mask.IsMask = true;
    mask.Visible = false;
    mask.Locked = true;

    list.AddSized(6, 4, pv24RGB, 20, 10);
    TPVLayer& turned = list.CurrentLayer();
    // The angle is set so that the layers stream can be seen to drop it, while the list still
    // holds a turned layer.
    FillPattern(*turned.Bitmap, 3);
    turned.SetRotate(30);
}

// Serialises the whole list into memory. The check is an EXPECT because a fatal ASSERT returns
// without a value and cannot be used in a function that returns one.
QByteArray Stream(TPVLayerList& list, int compression)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    EXPECT_TRUE(list.SaveLayersToStream(stream, compression));
    return bytes;
}

// Hands the result back unchecked, since callers use it for streams that must load and for streams
// that must be refused.
bool Load(TPVLayerList& list, const QByteArray& bytes)
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    return list.LoadLayersFromStream(stream);
}

// Writes one layer in the single-layer format, which differs from a layer's header in the list
// stream. Two equal records of the same layer are taken as proof that nothing stored in it
// changed.
QByteArray Record(TPVLayer& layer, bool withBitmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    layer.SaveToStream(stream, withBitmap);
    return bytes;
}

// Asks for the record size first and then fills a buffer of exactly that length. The same bytes
// follow the length field in a stream written with compression -2.
QByteArray Raw(TPVBitmap& bitmap)
{
    QByteArray bytes(bitmap.RawRecordSize(), '\0');
    bitmap.SaveRawToStream(bytes.data(), bytes.size(), nullptr, false);
    return bytes;
}

/// The format, size, pixel rows and alpha values (255 without an alpha channel), for comparing what a picture shows.
QByteArray Pixels(TPVBitmap& bitmap)
{
    QByteArray bytes;
    bytes.append(QByteArray::number(bitmap.GetPixelFormat()) + " " + QByteArray::number(bitmap.GetWidth()) + "x" +
                 QByteArray::number(bitmap.GetHeight()) + ":");
    // Bits are rounded up to whole bytes, so 17 pixels of 24 bits take 51 bytes. Reading just
    // these bytes from each scanline leaves row padding out of the comparison.
    const int rowBytes = (bitmap.GetWidth() * bitmap.GetBitCount() + 7) / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.append(reinterpret_cast<const char*>(bitmap.Scanline(y)), rowBytes);
    // A picture without an alpha channel yields the same bytes as a fully opaque one, so the two
    // count as equal here.
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bytes.append(static_cast<char>(bitmap.HasAlphaChannel() ? bitmap.GetAlphaPixel(x, y) : 255));
    return bytes;
}

// Copies the bytes instead of casting the pointer, because the fields start at offsets such as 13
// and 17 that are not aligned for an integer.
std::int32_t IntAt(const QByteArray& bytes, int offset)
{
    std::int32_t v = 0;
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

// Compares the fields that both storage formats keep. The angle, its centre, the GUID and the
// screen rectangle are left to the callers, as the layers stream does not carry them. A new stored
// field belongs here as well.
void ExpectSameFields(TPVLayer& a, TPVLayer& b)
{
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_EQ(a.VisibleBox, b.VisibleBox);
    EXPECT_EQ(a.Transparency, b.Transparency);
    EXPECT_EQ(a.Opacity, b.Opacity);
    EXPECT_EQ(a.PosX, b.PosX);
    EXPECT_EQ(a.PosY, b.PosY);
    EXPECT_EQ(a.Cropped, b.Cropped);
    EXPECT_EQ(a.Locked, b.Locked);
    EXPECT_EQ(a.Selectable, b.Selectable);
    EXPECT_EQ(a.Magnifier, b.Magnifier);
    EXPECT_EQ(a.Operation, b.Operation);
    EXPECT_EQ(a.UserData, b.UserData);
    EXPECT_EQ(a.ResampleFilter, b.ResampleFilter);
    EXPECT_EQ(a.UseResampleFilter, b.UseResampleFilter);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.IsMask, b.IsMask);
    EXPECT_EQ(a.DrawOuter, b.DrawOuter);
}

// Angles are kept as given, not reduced to one turn: 720.5 stays 720.5, while 720 and -360 become
// 0. The comparison is exact, so 359.999 must not be rounded up to a whole turn.
TEST(ViewLayerRecord, SetRotateStoresZeroOnlyForWholeTurns)
{
    const struct {
        double angle;
        double stored;
    } cases[] = {{720, 0}, {-360, 0}, {0, 0}, {720.5, 720.5}, {45, 45}, {359.999, 359.999}};
    for (const auto& [angle, stored] : cases) {
        TPVLayer layer;
        layer.SetRotate(angle);
        EXPECT_EQ(layer.GetRotate(), stored) << angle;
    }
}

TEST(ViewLayerList, HonourSelectableMovesDownPastLayersThatCannotBeSelected)
{
    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(10, 10, pv24RGB);
    list.Add(kWhite);
    list.Add(kWhite);
    list.Layer(1).Selectable = false;
    list.Layer(2).Selectable = false;
    // Adding moved the selection upwards, so it is first put back on layer 0. The request for 2
    // then falls past 2 and 1 to 0 and answers false, because the layer asked for was not reached.
    list.SetCurrent(0);
    EXPECT_FALSE(list.SetCurrent(2));
    EXPECT_EQ(list.Current(), 0);
    list.Settings.HonourSelectable = false;
    EXPECT_TRUE(list.SetCurrent(2));
    EXPECT_EQ(list.Current(), 2);
}

TEST(ViewLayerList, RemovingALayerTakesTheMaskAboveItAndSaysWhichWent)
{
    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(10, 10, pv24RGB);
    for (int i = 0; i < 3; ++i)
        list.Add(kWhite);
    list.Layer(2).IsMask = true;
    list.Layer(3).Name = QStringLiteral("top");
    // Before the call the list is 0, 1, a mask at 2 and "top" at 3, with 3 current. Removing 1
    // takes 2 along, so "top" slides to index 1 and the current index must follow it there.
    const TPVLayersRemoved removed = list.Remove(1);
    EXPECT_EQ(removed.First, 1);
    EXPECT_EQ(removed.Count, 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Layer(1).Name, "top");
    EXPECT_EQ(list.Current(), 1);  // the same layer stays current

    // An index past the end removes nothing and reports a count of 0 instead of failing.
    EXPECT_EQ(list.Remove(5).Count, 0);
    EXPECT_EQ(list.Remove(0).Count, 1);
    EXPECT_EQ(list.Remove(0).Count, 0);  // the last layer stays
    EXPECT_EQ(list.Count(), 1);
}

TEST(ViewLayerList, DrawingWidensForNegativePositionsAndSkipsHiddenLayers)
{
    TPVLayerList list;
    TPVBitmap& background = *list.Layer(0).Bitmap;
    background.Allocate(20, 10, pv24RGB);
    background.Fill(0x0000FF);  // red
    list.AddSized(5, 5, pv24RGB, -10, 2);
    list.CurrentLayer().Bitmap->Fill(0x00FF00);
    list.AddSized(4, 4, pv24RGB, 12, 3);
    list.CurrentLayer().Bitmap->Fill(0xFF0000);
    list.CurrentLayer().Visible = false;

    TPVBitmap dest;
    list.LayersDrawTo(dest, kWhite);
    // The layer at -10 pushes the left edge out by 10, so the result is 10 + 20 = 30 wide and
    // every layer is drawn 10 columns further right. Nothing reaches past the background
    // vertically, so the height stays 10.
    EXPECT_EQ(dest.GetWidth(), 30);
    EXPECT_EQ(dest.GetHeight(), 10);
    // A TColor holds red in its low byte, while this puts red on top. A fill of 0x0000FF is
    // therefore read back as 0xFF0000, and the hidden layer's blue would read 0x0000FF.
    const auto colourAt = [&](int x, int y) {
        const TPVRGB p = dest.GetPixel24(x, y);
        return p.r << 16 | p.g << 8 | p.b;
    };
    EXPECT_EQ(colourAt(9, 0), 0xFFFFFF);   // background colour left of layer 0
    EXPECT_EQ(colourAt(10, 0), 0xFF0000);  // layer 0 starts at x = 10
    EXPECT_EQ(colourAt(2, 4), 0x00FF00);   // the layer at -10
    EXPECT_EQ(colourAt(23, 5), 0xFF0000);  // the hidden layer is not drawn

    // The hit test finds what the view last drew; a hidden layer is never found.
    class Plain final : public TPVLayerViewGeometry {
    public:
        // With identity conversions, 100 % zoom and no offset, client, bitmap and screen
        // coordinates are the same numbers, so the points below can be read directly as list
        // positions.
        int ClientToBitmapX(int x) override { return x; }
        int ClientToBitmapY(int y) override { return y; }
        int BitmapToClientX(int x) override { return x; }
        int BitmapToClientY(int y) override { return y; }
        double ZoomX() override { return 100; }
        double ZoomY() override { return 100; }
        int OffsetX() override { return 0; }
        int OffsetY() override { return 0; }
        int ViewX() override { return 0; }
        int ViewY() override { return 0; }
    } geometry;
    TPVBitmap screen(20, 10, pv24RGB);
    TPVLayersRender render;
    render.Dest = &screen;
    render.Geometry = &geometry;
    render.Clip = {0, 0, 20, 10};
    render.VisibleBitmapRect = {0, 0, 20, 10};
    render.DrawnRect = {0, 0, 20, 10};
    // Render has to run before each hit test, and again after Visible changes. Point (13, 4) lies
    // both in layer 0 and in the 4 x 4 layer at (12, 3), so the answer moves from 0 to 2 once the
    // upper one has been drawn.
    list.Render(render);
    EXPECT_EQ(list.FindLayerAt(13, 4, false, geometry, false), 0);
    list.Layer(2).Visible = true;
    list.Render(render);
    EXPECT_EQ(list.FindLayerAt(13, 4, false, geometry, false), 2);
}

TEST(ViewLayerList, MergingOneLayerKeepsItsSizeAndManyGiveOnePicture)
{
    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(17, 9, pv24RGB);
    FillPattern(*list.Layer(0).Bitmap, 4);
    const QByteArray before = Pixels(*list.Layer(0).Bitmap);
    list.LayersMergeAll(kWhite);
    EXPECT_EQ(list.Layer(0).Bitmap->GetWidth(), 17);
    EXPECT_EQ(list.Layer(0).Bitmap->GetHeight(), 9);
    EXPECT_EQ(Pixels(*list.Layer(0).Bitmap), before);

    // The new layer ends at 15 + 4 = 19 and 7 + 4 = 11, past the 17 x 9 background, so the merged
    // picture has to grow to 19 x 11.
    list.AddSized(4, 4, pv24RGB, 15, 7);
    list.CurrentLayer().Bitmap->Fill(0x00FF00);
    list.LayersMergeAll(kWhite);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Layer(0).Bitmap->GetWidth(), 19);
    EXPECT_EQ(list.Layer(0).Bitmap->GetHeight(), 11);
    EXPECT_EQ(list.Layer(0).Bitmap->GetPixel24(16, 8).g, 255);
}

TEST(ViewLayerList, AMaskLayerCutsTheLayerBelowAndTheOutsideModesMarkWhatLiesBeyondTheBackground)
{
    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(10, 10, pv24RGB);
    list.Layer(0).Bitmap->Fill(0x000000);
    list.AddSized(6, 6, pv24RGB, 2, 2);
    list.CurrentLayer().Bitmap->Fill(0x00FF00);
    list.AddSized(3, 6, pv8g, 2, 2);  // opaque over the layer's left half only
    list.CurrentLayer().Bitmap->Fill(255);
    list.CurrentLayer().IsMask = true;
    // Hiding the mask does not stop it from cutting: the checks below still expect the layer under
    // it to end where the mask does.
    list.CurrentLayer().Visible = false;
    list.AddSized(4, 4, pv24RGB, -2, 0);
    list.CurrentLayer().Bitmap->Fill(0x0000FF);

    TPVBitmap dest;
    ASSERT_TRUE(list.LayersDrawTo(dest, kWhite));
    const auto green = [&](int x, int y) { return dest.GetPixel24(x + 2, y).g; };  // 2 columns left of layer 0
    // The green layer spans columns 2 to 7 and the mask 2 to 4, so (3, 4) is covered by both and
    // (6, 4) only by the layer. The first check allows 254 to leave room for rounding when
    // blending.
    EXPECT_GE(green(3, 4), 254) << "under the mask";
    EXPECT_EQ(green(6, 4), 0) << "beyond the mask the background shows";

    const struct {
        int mode;
        int outside;  ///< red at (-1, 1), outside layer 0 on the layer at -2
        int dots[2];  ///< red at (-2, 5) and (-1, 5), outside both
    } cases[] = {{0, 255, {255, 255}}, {2, 128, {255, 128}}, {3, 255, {255, 255}}};
    // Mode 0 leaves the colours alone. Mode 2 darkens some pixels and spares others, hence two
    // neighbouring points in one row. Mode 3 lightens, which cannot show in a red value already at
    // 255, so it is tested again below on a darker colour.
    for (const auto& c : cases) {
        list.Settings.OutsideMode = c.mode;
        list.FreeCaches();
        ASSERT_TRUE(list.LayersDrawTo(dest, kWhite));
        EXPECT_EQ(dest.GetPixel24(1, 1).r, c.outside) << c.mode;
        EXPECT_EQ(dest.GetPixel24(0, 5).r, c.dots[0]) << c.mode;
        EXPECT_EQ(dest.GetPixel24(1, 5).r, c.dots[1]) << c.mode;
    }
    list.Settings.OutsideMode = 3;
    list.Settings.OutsideAmount = 60;
    ASSERT_TRUE(list.LayersDrawTo(dest, 0x404040));
    // Each channel of the background colour rises by the amount: 64 + 60 = 124. The second point
    // is (8, 8) in the list, inside layer 0 but clear of the green layer, so it stays black.
    EXPECT_EQ(dest.GetPixel24(0, 5).g, 0x40 + 60) << "lightened outside layer 0";
    EXPECT_EQ(dest.GetPixel24(10, 8).g, 0) << "inside it nothing changes";
}

TEST(ViewLayerList, ATurnedLayerKeepsItsTurnedPictureUntilItsAngleOrPictureChanges)
{
    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(40, 30, pv24RGB);
    list.AddSized(10, 6, pv24RGB, 5, 5);
    TPVLayer& layer = list.CurrentLayer();
    layer.Bitmap->Fill(0x00FF00);
    layer.SetRotate(30);
    TPVBitmap dest;
    ASSERT_TRUE(list.LayersDrawTo(dest, kWhite));
    TPVBitmap* turned = layer.Turned.Bitmap.get();
    ASSERT_NE(turned, nullptr);
    // Turned by 30 degrees, a 10 x 6 picture needs about 10 * 0.87 + 6 * 0.5 = 11.7 columns, so a
    // width above 10 shows that the kept bitmap really is the turned one.
    EXPECT_GT(turned->GetWidth(), 10);
    list.LayersDrawTo(dest, kWhite);
    EXPECT_EQ(layer.Turned.Bitmap.get(), turned) << "drawn again without turning again";

    // A new angle or a new source size makes the next drawing turn the picture again. The pointer
    // taken above is not used from here on, since the kept bitmap may be replaced.
    layer.SetRotate(45);
    list.LayersDrawTo(dest, kWhite);
    EXPECT_EQ(layer.Turned.Angle, 45);
    layer.Bitmap->Allocate(12, 6, pv24RGB);
    list.LayersDrawTo(dest, kWhite);
    EXPECT_EQ(layer.Turned.SourceWidth, 12);
    list.FreeCaches();
    EXPECT_EQ(layer.Turned.Bitmap, nullptr);
}

TEST_F(ViewLayersTest, TheLayersStreamRoundTripsEverySavedFieldInEachCompression)
{
    for (const int compression : {-1, -2, 8}) {
        TPVLayerList list;
        MakeThreeLayers(list);
        const QByteArray bytes = Stream(list, compression);
        EXPECT_EQ(QByteArray(bytes.constData(), 13), "PICTAVOLAYERS");
        // The signature takes 13 bytes without a terminator, then come three 4-byte integers:
        // version at 13, compression at 17 and layer count at 21. The first layer header therefore
        // starts at 25.
        EXPECT_EQ(IntAt(bytes, 13), 7);
        EXPECT_EQ(IntAt(bytes, 17), compression);
        EXPECT_EQ(IntAt(bytes, 21), 4);

        TPVLayerList read;
        ASSERT_TRUE(Load(read, bytes)) << compression;
        ASSERT_EQ(read.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            ExpectSameFields(list.Layer(i), read.Layer(i));
            // The last layer was turned by 30 degrees before saving, so a zero here shows that the
            // angle was dropped, not merely that it was never set.
            EXPECT_EQ(read.Layer(i).GetRotate(), 0) << "rotation is not stored";
            EXPECT_EQ(Pixels(*read.Layer(i).Bitmap), Pixels(*list.Layer(i).Bitmap)) << compression << " layer " << i;
        }
    }
}

TEST_F(ViewLayersTest, CompressionOneIsWrittenAsPngAndImagesLieAfterTheHeaders)
{
    TPVLayerList list;
    MakeThreeLayers(list);
    const QByteArray bytes = Stream(list, 1);
    EXPECT_EQ(IntAt(bytes, 17), 8);

    // Each header ends with its picture's position: they rise, and the first lies past the last header.
    const QByteArray raw = Stream(list, -2);
    // Compression -2 is used for this part because each picture's stored size is then known in
    // advance from its raw record.
    std::vector<std::int64_t> positions;
    qint64 offset = 25;
    for (int i = 0; i < 4; ++i) {
        TPVLayer& layer = list.Layer(i);
        // The fixed fields come to 57 bytes. The named layer adds 6 bytes of name and 4 of user
        // data, so its picture position lies 67 bytes into its header and takes 8 more.
        offset += 1 + 1 + 4 + 8 + 4 + 4 + 1 + 1 + 1 + 8 + 1 + 1 + 1 + 4 + 4 + 1 + 1 + 4 + layer.Name.toUtf8().size() +
                  4 + layer.UserData.size() + 1 + 1 + 1;
        std::int64_t position = 0;
        std::memcpy(&position, raw.constData() + offset, 8);
        positions.push_back(position);
        offset += 8;
    }
    // After the loop the offset is the end of the last header, where the first picture must start.
    // Each later one follows after a 4-byte length and the raw record, with no gaps.
    EXPECT_EQ(positions[0], offset);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(positions[i], positions[i - 1] + 4 + Raw(*list.Layer(i - 1).Bitmap).size());
}

TEST_F(ViewLayersTest, AVersionThreeStreamLeavesTheLaterFieldsAtTheirDefaults)
{
    // Written here from the format's table: no Opacity, Selectable or DrawOuter.
    TPVBitmap picture(3, 2, pv24RGB);
    FillPattern(picture, 5);
    const QByteArray raw = Raw(picture);
    QByteArray bytes("PICTAVOLAYERS");
    auto i32 = [&](std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto u8 = [&](std::uint8_t v) { bytes.append(static_cast<char>(v)); };
    auto f64 = [&](double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); };
    // Version 3, compression -2 and one layer. The fields after these must be appended in exactly
    // this order, as nothing in the stream names them.
    i32(3);
    i32(-2);
    i32(1);
    u8(1), u8(0), i32(128), i32(4), i32(5), u8(0), u8(1), u8(0), f64(2.0), u8(0), u8(1), u8(0), i32(0), i32(0);
    u8(rfTriangle), u8(1), i32(1), bytes.append('L'), i32(0), u8(0);
    // Positions count from the start of the stream and point past the position field itself. Here
    // 25 bytes of stream header and 48 of layer fields come first, so the picture starts at 73 + 8
    // = 81.
    const std::int64_t position = bytes.size() + 8;
    bytes.append(reinterpret_cast<const char*>(&position), 8);
    i32(static_cast<std::int32_t>(raw.size()));
    bytes.append(raw);

    TPVLayerList list;
    ASSERT_TRUE(Load(list, bytes));
    TPVLayer& layer = list.Layer(0);
    EXPECT_EQ(layer.Transparency, 128);
    EXPECT_EQ(layer.PosX, 4);
    EXPECT_EQ(layer.Name, "L");
    EXPECT_EQ(layer.ResampleFilter, rfTriangle);
    EXPECT_EQ(layer.Opacity, 1.0);
    EXPECT_TRUE(layer.Selectable);
    EXPECT_FALSE(layer.DrawOuter);
    EXPECT_EQ(Raw(*layer.Bitmap), raw);
}

TEST_F(ViewLayersTest, EveryCutOrDamagedLayersStreamIsRefusedWithTheLayersUnchanged)
{
    TPVLayerList source;
    MakeThreeLayers(source);
    const QByteArray bytes = Stream(source, -1);

    TPVLayerList list;
    list.Layer(0).Bitmap->Allocate(5, 5, pv24RGB);
    list.AddSized(2, 2, pv24RGB, 1, 1);
    // The snapshot holds the stored fields and raw pictures, but not which layer is current, so
    // that index is remembered separately.
    const QByteArray before = Stream(list, -2);
    const int current = list.Current();
    // Tries each prefix, from no bytes at all to one byte short, so a cut inside the signature, a
    // header, a length and a picture are all covered.
    for (int length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(Load(list, bytes.left(length))) << length;

    // Works on a copy each time, so damages do not add up and the intact bytes remain for the
    // final load.
    const auto damaged = [&](int offset, std::int32_t value) {
        QByteArray copy = bytes;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    EXPECT_FALSE(Load(list, damaged(13, 0)));                // version 0
    EXPECT_FALSE(Load(list, damaged(21, 0x7FFFFFFF)));       // layer count
    EXPECT_FALSE(Load(list, damaged(21, -1)));               // negative count
    // In a version 7 header the width follows 36 bytes of fields, and the name's length comes 10
    // bytes later, after width, height and two single bytes. Both offsets count from the first
    // header at 25.
    EXPECT_FALSE(Load(list, damaged(25 + 46, 0x7FFFFFF0)));  // the first name's length
    EXPECT_FALSE(Load(list, damaged(25 + 36, 0x7FFFFFF0)));  // the first display width, beyond a picture's pixels
    QByteArray signature = bytes;
    signature[0] = 'X';
    EXPECT_FALSE(Load(list, signature));
    EXPECT_EQ(Stream(list, -2), before);
    EXPECT_EQ(list.Current(), current);

    // Loading the intact bytes into the same list shows that the refusals came from the damage and
    // left the list usable.
    EXPECT_TRUE(Load(list, bytes));
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(ViewLayersTest, TheSingleLayerRecordRoundTripsAndRefusesWhatIsCut)
{
    TPVLayerList list;
    MakeThreeLayers(list);
    // This layer has an alpha channel, a name and user data. The angle, centre and screen
    // rectangle set next are kept by this record, unlike in the layers stream.
    TPVLayer& source = list.Layer(1);
    source.SetRotate(12.5);
    source.RotateCenterX = 0.25;
    source.ScreenRect = {1, 2, 3, 4};
    const QByteArray withBitmap = Record(source, true);
    // The record opens with its own total length, which counts the four bytes of that field too.
    EXPECT_EQ(IntAt(withBitmap, 0), withBitmap.size());

    TPVLayer target;
    // The address is kept to show that loading fills the existing bitmap object, so a pointer
    // taken before the load still refers to the layer's picture.
    TPVBitmap* object = target.Bitmap;
    {
        TPVMemStream stream(withBitmap.constData(), withBitmap.size());
        ASSERT_TRUE(target.LoadFromStream(stream));
        EXPECT_EQ(stream.Position(), withBitmap.size());
    }
    ExpectSameFields(source, target);
    EXPECT_EQ(target.GUID, source.GUID);
    EXPECT_EQ(target.GetRotate(), 12.5);
    EXPECT_EQ(target.RotateCenterX, 0.25);
    EXPECT_EQ(target.ScreenRect, source.ScreenRect);
    EXPECT_EQ(target.Bitmap, object) << "the bitmap object is reused";
    EXPECT_EQ(Raw(*target.Bitmap), Raw(*source.Bitmap));

    // Without its picture the record keeps the layer's own.
    target.Name = QStringLiteral("changed");
    const QByteArray withoutBitmap = Record(source, false);
    TPVMemStream plain(withoutBitmap.constData(), withoutBitmap.size());
    ASSERT_TRUE(target.LoadFromStream(plain));
    EXPECT_EQ(target.Name, source.Name);
    EXPECT_EQ(Raw(*target.Bitmap), Raw(*source.Bitmap));

    TPVLayer untouched;
    const QByteArray before = Record(untouched, true);
    // A refused record must also leave the stream where it began, at 0, so that a caller can go on
    // from the same place.
    for (int length = 0; length < withBitmap.size(); ++length) {
        QByteArray cut = withBitmap.left(length);
        TPVMemStream stream(cut.constData(), cut.size());
        EXPECT_FALSE(untouched.LoadFromStream(stream)) << length;
        EXPECT_EQ(stream.Position(), 0);
    }
    QByteArray longName = withBitmap;
    const std::int32_t huge = 0x7FFFFFF0;
    // The terms add up to 104, the offset of the name's length in this format. The value written
    // is 16 below 2^31, far more than the stream holds.
    std::memcpy(longName.data() + 4 + 16 + 8 + 3 + 4 + 8 + 8 + 16 + 2 + 24 + 1 + 4 + 4 + 2, &huge, 4);
    TPVMemStream stream(longName.constData(), longName.size());
    EXPECT_FALSE(untouched.LoadFromStream(stream));
    EXPECT_EQ(Record(untouched, true), before);
}

TEST_F(ViewLayersTest, SavingAFileReplacesItWholeOrNotAtAll)
{
    const QString name = folder.filePath("picture.lyr");
    TPVLayerList list;
    MakeThreeLayers(list);
    // The bytes of this good save are the reference: after the failing save below, the file must
    // hold exactly the same ones.
    ASSERT_TRUE(list.SaveLayersToFile(name, -1));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    // A format without a writer fails after the headers went: the old file stays, and no temporary is left.
    EXPECT_FALSE(list.SaveLayersToFile(name, kFileTypeWMF));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"picture.lyr"});

    TPVLayerList read;
    ASSERT_TRUE(read.LoadLayersFromFile(name));
    EXPECT_EQ(read.Count(), 4);
}

TEST_F(ViewLayersTest, TheInputOutputComponentKnowsLayersFilesAndMergesThemWithoutAView)
{
    const QString name = folder.filePath("three.lyr");
    TPVLayerList list;
    MakeThreeLayers(list);
    ASSERT_TRUE(list.SaveLayersToFile(name, -1));
    EXPECT_EQ(DetectFileFormat(name), kFileTypeLayers);
    EXPECT_TRUE(IsKnownFileFormat(name));

    TPictavoIO io;
    // The expected picture is drawn from the file, not from the list in memory. That list still
    // has a layer turned by 30 degrees, which the file does not store, so its drawing would
    // differ.
    TPVLayerList again;
    ASSERT_TRUE(again.LoadLayersFromFile(name));
    TPVBitmap expected;
    // Uses the component's own background colour, because the merge during loading fills uncovered
    // places with it.
    again.LayersDrawTo(expected, static_cast<TColor>(io.Background));

    ASSERT_TRUE(io.LoadFromFileAuto(name));
    EXPECT_EQ(io.Params.Width, 40);
    EXPECT_EQ(io.Params.Height, 30);
    EXPECT_EQ(io.Params.FileType, kFileTypeLayers);
    EXPECT_EQ(Pixels(io.AttachedBitmap()), Pixels(expected));

    // A merged picture beyond what a picture file may ask for is refused, and the picture stays.
    Settings().MaxFilePixels = 40 * 30 - 1;
    // The merged picture has 40 x 30 = 1,200 pixels, one more than the limit of 1,199, so the load
    // that succeeded above must now fail on the limit alone.
    EXPECT_FALSE(io.LoadFromFileAuto(name));
    EXPECT_EQ(Pixels(io.AttachedBitmap()), Pixels(expected));
}

}  // namespace
