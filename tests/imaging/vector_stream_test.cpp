/*
 * Saves vector objects to byte arrays in memory, loads them back and compares the result field for
 * field, so that a change to the block format shows up as a difference. Save and Load carry most
 * of the traffic, while AddEveryKind fills a store and ExpectSameSavedFields compares two objects
 * through the stores that own their pictures. Versions the saver does not write, and damaged or
 * inconsistent current blocks, are assembled byte by byte with OldWriter and wrapped by OldBlock
 * or Block85, which compress the object count and entries behind a plain header. The last tests
 * put layers in front of the objects and render both kinds of file into a bitmap.
 */
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "imaging/unit_startups.h"
#include "imaging/vector_objects.h"
#include "imaging/vector_stream.h"
#include "imaging/view_layers.h"
#include "imaging/zlib_streams.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Collects the block of all objects in memory. The buffer writes straight into bytes, so the array
// already holds the whole block when it is returned.
QByteArray Save(TPVVectorObjects& objects)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    SaveObjectsToStream(objects, stream, kAllObjects);
    return bytes;
}

// Reads the block from a memory stream over the caller's array, which must stay alive for the
// call. With merge the loaded objects are added behind those already in the store; without it they
// replace them.
bool Load(TPVVectorObjects& objects, const QByteArray& bytes, bool merge = false)
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    return LoadObjectsFromStream(objects, stream, merge);
}

// Reads a 32-bit value in host byte order. The copy is needed because a field can lie at an
// unaligned address; there is no bounds check, so at + 4 must not exceed the size of the array.
std::int32_t IntAt(const QByteArray& bytes, qsizetype at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

// Builds a font whose italic flag and 45-degree escapement (450 tenths) differ from zero, so that
// losing either in a round trip is noticed. At most 31 units of the face name are copied.
LogFontW Font(const char16_t* face, int height, int weight)
{
    LogFontW font;
    font.Height = height;
    font.Weight = weight;
    font.Italic = 1;
    font.Escapement = 450;
    for (int i = 0; face[i] != 0 && i < 31; ++i)
        font.FaceName[i] = face[i];
    return font;
}

/// An object of every kind with every field that the block saves set to something other than its default.
void AddEveryKind(TPVVectorObjects& objects)
{
    // Counts the objects made so far, which gives each its own position, name and Tag: the third
    // one, with tag 2, gets X1 = 12, X2 = 112, Layer 2 and Tag 1002. Entries that were swapped or
    // skipped would therefore not compare equal.
    int tag = 0;
    auto base = [&tag](TPVVObjectKind kind) {
        TPVVObject o;
        o.Kind = kind;
        o.X1 = 10 + tag;
        o.Y1 = 20 + tag;
        o.X2 = 110 + tag;
        o.Y2 = 90 + tag;
        o.KeepAspect = true;
        o.BlendOperation = 3;
        o.Layer = static_cast<std::uint32_t>(tag % 3);
        o.SoftShadow = {true, 4.5, -3, 6, 70, 0x102030};
        o.Name = "name " + QByteArray::number(tag);
        o.Tag = 1000 + tag;
        o.PenColor = 0x123456;
        o.PenStyle = 2;
        o.PenWidth = 3;
        o.BrushColor = 0x654321;
        o.BrushStyle = 0;
        o.Style = pvosSelectable | pvosVisible | pvosNoGrips;
        o.Transparency = 200;
        o.Highlight = kind == pvokBOX;
        o.FontQuality = 5;
        // The length is passed explicitly because the data has a zero byte in the middle; taken as
        // a plain C string it would end after the first byte.
        o.UserBlock = QByteArray("\x01\x00\x02", 3);
        o.UserDataLength = 3;
        o.TextEditable = false;
        ++tag;
        return o;
    };
    // Adds the object and then sets the user block and its length on the stored object itself, so
    // the test has this data in the store whatever AddNewObject does with it. Returns the handle,
    // which the picture and the memo need afterwards.
    auto add = [&objects](TPVVObject o) {
        const QByteArray block = o.UserBlock;
        const int n = objects.AddNewObject(o);
        objects.GetObj(n)->UserBlock = block;
        objects.GetObj(n)->UserDataLength = static_cast<int>(block.size());
        return n;
    };
    add(base(pvokBOX));
    add(base(pvokELLIPSE));
    TPVVObject line = base(pvokLINE);
    line.BeginShape = 1;
    line.EndShape = 2;
    line.ShapeWidth = 7;
    line.ShapeLength = 13;
    // The line now runs from right to left, X1 = 112 to X2 = 12. A saver or loader that sorted the
    // corners into a rectangle would lose this direction and with it the end each arrow head
    // belongs to.
    std::swap(line.X1, line.X2);
    add(line);
    TPVVObject arc = base(pvokARC);
    arc.ArcStartAngle = 0.5;
    arc.ArcEndAngle = 2.25;
    add(arc);
    TPVVObject picture = base(pvokBITMAP);
    picture.BitmapBorder = true;
    const int p = add(picture);
    // Width and height differ and one pixel has its own colour, so swapped dimensions or a
    // mirrored image would not pass as equal. The object is added first because SetObjBitmap needs
    // its handle.
    TPVBitmap pixels(5, 4, pv24RGB);
    pixels.Fill(0x00FF00);
    pixels.SetPixel24(1, 2, 0x0000FF);
    objects.SetObjBitmap(p, &pixels);
    TPVVObject text = base(pvokTEXT);
    text.TextAlign = 1;
    text.AutoSize = true;
    // Greek, Cyrillic and euro characters together fit no single-byte Windows code page, so this
    // text survives only if it is stored as Unicode, whatever character set the font names.
    text.Text = QStringLiteral("Ωж€ text");
    text.Font = Font(u"Liberation Sans", -20, 700);
    text.Font->CharSet = 161;  // Greek
    text.CurvePoints = {{0, 0.5}, {0.5, 0.25}, {1, 0.75}};
    text.CurveCharAngle = 120;
    text.TextFlip180 = true;
    add(text);
    TPVVObject ruler = base(pvokRULER);
    ruler.RulerUnit = pvuCENTIMETERS;
    ruler.RulerType = 3;
    ruler.Font = Font(u"Arial", -11, 400);
    ruler.Font->CharSet = 204;  // Cyrillic
    add(ruler);
    TPVVObject polyline = base(pvokPOLYLINE);
    polyline.Points = {{0, 0}, {5, 9}, {-3, 4}};
    // The bounds match the points above: x runs from -3 to 5 and y from 0 to 9. PointsTop keeps
    // its initial value.
    polyline.PointsLeft = -3;
    polyline.PointsRight = 5;
    polyline.PointsBottom = 9;
    polyline.Closed = true;
    add(polyline);
    TPVVObject angle = base(pvokANGLE);
    angle.AnglePoints[0] = {1, 2};
    angle.AnglePoints[1] = {3, 4};
    angle.AnglePoints[2] = {5, 6};
    angle.Font = Font(u"Arial", -9, 400);
    add(angle);
    TPVVObject memo = base(pvokMEMO);
    memo.Text = QStringLiteral("ab\ncd");
    memo.Font = Font(u"Arial", -12, 400);
    // One index for each of the five characters of "ab\ncd", the line break included. Each value
    // selects an entry of Formats, so with two formats only 0 and 1 are valid.
    memo.FormatIndexes = std::vector<std::int32_t>{0, 1, 1, 0, 1};
    TPVCharFormat bold;
    bold.FontName = QStringLiteral("Liberation Serif");
    bold.FontHeight = -15;
    bold.FontStyle = 1;
    bold.FontColor = 0x0000FF;
    bold.Alignment = taJustified;
    memo.Formats = {TPVCharFormat{}, bold};
    memo.MemoSingleFormat = false;
    memo.AutoSize = true;
    memo.MemoLineSpacing = 4;
    memo.MemoBorderColor = 0x00FF00;
    memo.MemoBorderStyle = 1;
    memo.TextAlign = 2;
    memo.MemoFixedLineHeight = 17;
    memo.MemoHasBitmap = true;
    memo.BitmapBorder = true;
    memo.MemoMargins[0] = 1.5;
    memo.MemoMargins[3] = 2.5;
    memo.MemoTextBrushStyle = 1;
    const int m = add(memo);
    // The memo takes over the index of the picture object's entry instead of a copy, so one stored
    // bitmap has two users when the block is saved. This needs the picture to have been added
    // before.
    objects.SetObjBitmapIndex(m, objects.GetObj(p)->BitmapIndex);
    TPVVObject label = base(pvokLINELABEL);
    label.LabelBrushColor = 0x00FFFF;
    label.LabelBrushStyle = 1;
    label.LabelPosition = 0;
    label.LabelBorder = 3;
    label.BeginShape = 2;
    label.Text = QStringLiteral("label");
    label.Font = Font(u"Arial", -10, 400);
    add(label);
    add(base(pvokEXTENDED));
}

/// Every field the block saves.
void ExpectSameSavedFields(const TPVVObject& a, const TPVVObject& b, TPVVectorObjects& ta, TPVVectorObjects& tb)
{
    SCOPED_TRACE(static_cast<int>(a.Kind));
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(std::tie(a.X1, a.Y1, a.X2, a.Y2), std::tie(b.X1, b.Y1, b.X2, b.Y2));
    EXPECT_EQ(a.KeepAspect, b.KeepAspect);
    EXPECT_EQ(a.BlendOperation, b.BlendOperation);
    EXPECT_EQ(a.Layer, b.Layer);
    EXPECT_EQ(a.SoftShadow, b.SoftShadow);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Tag, b.Tag);
    EXPECT_EQ(std::tie(a.PenColor, a.PenStyle, a.PenWidth), std::tie(b.PenColor, b.PenStyle, b.PenWidth));
    EXPECT_EQ(std::tie(a.BrushColor, a.BrushStyle, a.Style), std::tie(b.BrushColor, b.BrushStyle, b.Style));
    EXPECT_EQ(std::tie(a.Transparency, a.Highlight, a.FontQuality),
              std::tie(b.Transparency, b.Highlight, b.FontQuality));
    EXPECT_EQ(a.UserBlock, b.UserBlock);
    EXPECT_EQ(a.UserDataLength, b.UserDataLength);
    EXPECT_EQ(a.TextEditable, b.TextEditable);
    switch (a.Kind) {
    case pvokLINELABEL:
        EXPECT_EQ(std::tie(a.LabelBrushColor, a.LabelBrushStyle, a.LabelPosition, a.LabelBorder),
                  std::tie(b.LabelBrushColor, b.LabelBrushStyle, b.LabelPosition, b.LabelBorder));
        // A line label carries the arrow head fields of a line as well, so its comparison goes on
        // into that case.
        [[fallthrough]];
    case pvokLINE:
        EXPECT_EQ(std::tie(a.BeginShape, a.EndShape, a.ShapeWidth, a.ShapeLength),
                  std::tie(b.BeginShape, b.EndShape, b.ShapeWidth, b.ShapeLength));
        break;
    case pvokARC: EXPECT_EQ(std::tie(a.ArcStartAngle, a.ArcEndAngle), std::tie(b.ArcStartAngle, b.ArcEndAngle)); break;
    case pvokRULER: EXPECT_EQ(std::tie(a.RulerUnit, a.RulerType), std::tie(b.RulerUnit, b.RulerType)); break;
    case pvokPOLYLINE:
        EXPECT_EQ(a.Points, b.Points);
        EXPECT_EQ(std::tie(a.PointsLeft, a.PointsTop, a.PointsRight, a.PointsBottom, a.Closed),
                  std::tie(b.PointsLeft, b.PointsTop, b.PointsRight, b.PointsBottom, b.Closed));
        break;
    case pvokANGLE:
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a.AnglePoints[i], b.AnglePoints[i]);
        break;
    case pvokMEMO:
        // The indexes are optional, so this also tells a missing list from an empty one.
        EXPECT_EQ(a.FormatIndexes, b.FormatIndexes);
        // The sizes must agree before the loop indexes both vectors. A failing ASSERT returns only
        // from this helper; the calling test goes on with its next object.
        ASSERT_EQ(a.Formats.size(), b.Formats.size());
        // Formats are compared through CharFormatRecord, the same record the hand-written memo
        // entries put into a block, so just what that record holds is compared.
        for (std::size_t i = 0; i < a.Formats.size(); ++i)
            EXPECT_EQ(CharFormatRecord(a.Formats[i]), CharFormatRecord(b.Formats[i]));
        EXPECT_EQ(std::tie(a.MemoSingleFormat, a.AutoSize, a.MemoLineSpacing, a.MemoBorderColor, a.MemoBorderStyle),
                  std::tie(b.MemoSingleFormat, b.AutoSize, b.MemoLineSpacing, b.MemoBorderColor, b.MemoBorderStyle));
        EXPECT_EQ(std::tie(a.TextAlign, a.MemoFixedLineHeight, a.MemoHasBitmap, a.MemoTextBrushStyle),
                  std::tie(b.TextAlign, b.MemoFixedLineHeight, b.MemoHasBitmap, b.MemoTextBrushStyle));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a.MemoMargins[i], b.MemoMargins[i]);
        break;
    default: break;
    }
    if (a.Kind == pvokTEXT || a.Kind == pvokLINELABEL || a.Kind == pvokEXTENDED) {
        EXPECT_EQ(std::tie(a.TextAlign, a.AutoSize, a.TextFlip180), std::tie(b.TextAlign, b.AutoSize, b.TextFlip180));
        EXPECT_EQ(a.CurvePoints, b.CurvePoints);
        // The angle is compared only for text on a path. An entry with no curve points holds just
        // their count of 0 and no angle, so a different angle on such an object would not survive
        // saving.
        if (!a.CurvePoints.empty()) {
            EXPECT_EQ(a.CurveCharAngle, b.CurveCharAngle);
        }
    }
    if (a.Kind == pvokTEXT || a.Kind == pvokLINELABEL || a.Kind == pvokEXTENDED || a.Kind == pvokMEMO) {
        // Missing and empty text count as equal here, because the extended object is added without
        // any text and an entry stores no more than a length of 0 for it.
        EXPECT_EQ(a.Text.value_or(QString()), b.Text.value_or(QString()));
    }
    if (a.Kind == pvokTEXT || a.Kind == pvokLINELABEL || a.Kind == pvokMEMO || a.Kind == pvokRULER ||
        a.Kind == pvokANGLE) {
        ASSERT_EQ(a.Font.has_value(), b.Font.has_value());
        if (a.Font) {
            // Compares the raw bytes of the whole font, so the units of FaceName behind its
            // terminating zero have to match too.
            EXPECT_EQ(std::memcmp(&*a.Font, &*b.Font, sizeof(LogFontW)), 0);
        }
    }
    if (a.Kind == pvokBITMAP || (a.Kind == pvokMEMO && a.MemoHasBitmap)) {
        EXPECT_EQ(a.BitmapBorder, b.BitmapBorder);
        // A bitmap index has a meaning only within its own store and may change on loading. Each
        // index is therefore looked up in the store it came from, and the pictures are compared by
        // content.
        TPVBitmap* pa = ta.GetBitmapByIndex(a.BitmapIndex);
        TPVBitmap* pb = tb.GetBitmapByIndex(b.BitmapIndex);
        ASSERT_TRUE(pa && pb);
        EXPECT_TRUE(SameBitmapContent(*pa, *pb));
    }
}

class VectorStreamTest : public LibraryContextTest {
protected:
};

TEST_F(VectorStreamTest, ABlockOfEveryKindRoundTripsFieldForFieldInPaintingOrder)
{
    TPVVectorObjects source;
    source.ScaleFactor = 2.5;
    AddEveryKind(source);
    // A hole in the store: the handles read back are 0, 1, 2... all the same.
    source.RemoveObject(1);
    // The header starts with three letters and a version byte; 'U' is 85. The next four bytes hold
    // the length of the whole block, header included.
    const QByteArray block = Save(source);
    EXPECT_EQ(block.left(4), QByteArray("PVVU"));
    EXPECT_EQ(IntAt(block, 4), block.size());

    TPVVectorObjects read;
    ASSERT_TRUE(Load(read, block));
    EXPECT_EQ(read.ScaleFactor, 2.5);
    ASSERT_EQ(read.ObjectCount(), source.ObjectCount());
    for (int i = 0; i < read.ObjectCount(); ++i) {
        // Position i in painting order has handle i in the loaded store, while the source still
        // has its gap: the line keeps handle 2 there and is read back as 1. That is why the source
        // side goes through GetObjFromIndex.
        EXPECT_EQ(read.GetObjFromIndex(i), i);
        ExpectSameSavedFields(*source.GetObj(source.GetObjFromIndex(i)), *read.GetObj(i), source, read);
    }
    // Saved and read again, the block is the same.
    const QByteArray again = Save(read);
    // The second save is compared with a third one, made from a store read from it. Comparing the
    // bytes works only as long as saving the same content yields the same compressed data.
    TPVVectorObjects twice;
    ASSERT_TRUE(Load(twice, again));
    EXPECT_EQ(Save(twice), again);
}

TEST_F(VectorStreamTest, SharedPicturesAreSavedOnceWithTheirUseCount)
{
    TPVVectorObjects source;
    // Only the default object's picture: one entry of count 0 and no image.
    QByteArray block = Save(source);
    // The offsets follow from the header: 4 bytes of signature and version, 4 of length and 8 of
    // scale factor put the number of picture entries at 16 and the use count of the first entry at
    // 20.
    EXPECT_EQ(IntAt(block, 16), 1);
    EXPECT_EQ(IntAt(block, 20), 0);
    TPVVectorObjects empty;
    ASSERT_TRUE(Load(empty, block));
    // The entry had no image, yet the loaded store still has a default picture to give out.
    EXPECT_EQ(empty.GetBitmapByIndex(empty.DefaultObject().BitmapIndex)->GetWidth(), 64);

    TPVBitmap pixels(3, 3, pv24RGB);
    pixels.Fill(0x808080);
    TPVVObject picture;
    picture.Kind = pvokBITMAP;
    // Both objects are given the same pixels by separate calls. The store is expected to recognise
    // them as equal and keep one entry with two users, not two entries.
    for (int i = 0; i < 2; ++i)
        source.SetObjBitmap(source.AddNewObject(picture), &pixels);
    block = Save(source);
    EXPECT_EQ(IntAt(block, 16), 2);
    // An entry of count 0 is just its 4 bytes, so the next count follows at 24 and, being 2, is
    // followed at 28 by its image data.
    EXPECT_EQ(IntAt(block, 20), 0);  // the default picture
    EXPECT_EQ(IntAt(block, 24), 2);  // then its PNG
    EXPECT_EQ(block.mid(28, 4), QByteArray("\x89PNG"));

    TPVVectorObjects read;
    ASSERT_TRUE(Load(read, block));
    const int index = read.GetObj(0)->BitmapIndex;
    EXPECT_EQ(read.GetObj(1)->BitmapIndex, index);
    EXPECT_EQ(read.Bitmaps()[static_cast<std::size_t>(index)].UseCount, 2);

    // Merged into a store that has a picture, the indexes go past its entries.
    TPVVectorObjects merged;
    TPVBitmap other(2, 2, pv24RGB);
    other.Fill(0x0000FF);
    merged.SetObjBitmap(merged.AddNewObject(picture), &other);
    // Loaded indexes are relative to the block's own picture table and have to be shifted by the
    // number of entries already in the store. Without the shift the merged objects would point at
    // pictures of the objects that were there before.
    const int before = static_cast<int>(merged.Bitmaps().size());
    ASSERT_TRUE(Load(merged, block, true));
    ASSERT_EQ(merged.ObjectCount(), 3);
    EXPECT_GE(merged.GetObj(1)->BitmapIndex, before);
    EXPECT_EQ(merged.GetBitmapByIndex(merged.GetObj(0)->BitmapIndex)->GetWidth(), 2);
    EXPECT_TRUE(SameBitmapContent(*merged.GetBitmapByIndex(merged.GetObj(2)->BitmapIndex), pixels));
}

TEST_F(VectorStreamTest, AMemoWithoutFormatIndexesRoundTripsWithoutThem)
{
    TPVVectorObjects source;
    TPVVObject memo;
    memo.Kind = pvokMEMO;
    memo.Text = QStringLiteral("plain");
    memo.Formats = {TPVCharFormat{}};
    source.AddNewObject(memo);
    TPVVectorObjects read;
    ASSERT_TRUE(Load(read, Save(source)));
    // The list has to come back as absent, not as an empty one.
    EXPECT_FALSE(read.GetObj(0)->FormatIndexes.has_value());
    EXPECT_EQ(read.GetObj(0)->Text, QStringLiteral("plain"));
}

TEST_F(VectorStreamTest, OneEntryIsWrittenAndReadOnItsOwn)
{
    TPVVectorObjects source;
    AddEveryKind(source);
    QByteArray bytes;
    {
        // The stream and buffer live only in this inner scope and are gone before the array is
        // read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        SaveObjectToStream(source, stream, 4);  // the picture
        SaveObjectToStream(source, stream, 5);  // the text
        // Writing the default object on its own adds no bytes: below, the stream is at its end
        // after two entries although three were saved.
        SaveObjectToStream(source, stream, kDefaultObject);
    }
    TPVVectorObjects read;
    TPVMemStream stream(bytes.constData(), bytes.size());
    // With the last argument false the object comes back without a picture, index -1, but its
    // entry is still read to its end. Otherwise the next call would not find the text at its
    // start.
    EXPECT_EQ(LoadObjectFromStream(read, stream, kObjectsBlockVersion, 0, false), 0);
    EXPECT_EQ(read.GetObj(0)->BitmapIndex, -1);
    EXPECT_EQ(LoadObjectFromStream(read, stream, kObjectsBlockVersion, 0, true), 1);
    EXPECT_EQ(read.GetObj(1)->Text, QStringLiteral("Ωж€ text"));
    EXPECT_EQ(stream.Position(), bytes.size());
    // At the end of the stream the call returns kNoObject and leaves the number of objects as it
    // is.
    EXPECT_EQ(LoadObjectFromStream(read, stream, kObjectsBlockVersion, 0, true), kNoObject);
    EXPECT_EQ(read.ObjectCount(), 2);
}

// ---- Old versions, written from the block's table ----

class OldWriter {
public:
    // The version decides which of the fields Common and TextEditable write. The fields go out
    // back to back, without tags or padding, so one written too many or too few shifts everything
    // after it.
    explicit OldWriter(int version) : v(version) {}
    void Int(std::int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }
    void Byte(int value) { bytes.append(static_cast<char>(value)); }
    void Double(double value) { bytes.append(reinterpret_cast<const char*>(&value), 8); }
    // Writes the length in bytes and then the text without a terminating zero.
    void Ansi(const QByteArray& text)
    {
        Int(static_cast<std::int32_t>(text.size()));
        bytes.append(text);
    }
    // Writes 61 bytes: a flag that a font follows, five integers starting with the height and
    // ending with the weight 400, eight single-byte fields left at zero, and the name padded with
    // zeros to 32 bytes.
    void FontA(const char* face, int height)
    {
        Byte(1);
        for (std::int32_t value : {height, 0, 0, 0, 400})
            Int(value);
        for (int i = 0; i < 8; ++i)
            Byte(0);
        QByteArray name(face);
        name.resize(32, '\0');
        bytes.append(name);
    }
    /// The fields common to all kinds.
    void Common(int kind, int x1, int y1, int x2, int y2)
    {
        // Each condition marks the version in which a field entered the block, and the fields must
        // stay in this order. A version 49 entry passes all these conditions by and is 41 bytes
        // long; the ones from 50 on grow step by step.
        if (v > 59)
            Int(0);
        for (int value : {x1, y1, x2, y2})
            Int(value);
        Byte(kind);
        // The KeepAspect flag; OldVersionsLoadWithTheirDefaults expects it set only above version
        // 76.
        if (v > 76)
            Byte(1);
        if (v > 81)
            Byte(0);
        if (v > 82)
            Int(0);
        // The soft shadow came in two steps: switch, radius and offsets from 61, intensity and
        // colour from 79. A block between the two, such as 64, has a radius of 5.0 but takes the
        // default intensity of 100.
        if (v >= 61) {
            Byte(1);
            Double(5.0);
            Int(4);
            Int(4);
        }
        if (v >= 79) {
            Int(50);
            // The colour takes three bytes with the lowest one last, so 0, 0, 0xFF is read as
            // 0x0000FF.
            Byte(0);
            Byte(0);
            Byte(0xFF);
        }
        Ansi("n");
        Int(9);
        Int(0x0000FF);
        Byte(0);
        Int(2);
        Int(0xFFFFFF);
        Byte(1);
        Byte(15);
        if (v >= 61)
            Int(128);
        if (v > 63)
            Byte(0);
        if (v > 80)
            Byte(0);
        if (v > 72)
            Int(0);
    }
    // Kept apart from Common because its place depends on the kind: directly after the common
    // fields for a ruler or an angle, but behind all text fields for a text. Group entries do not
    // write it at all.
    void TextEditable()
    {
        if (v >= 74)
            Byte(1);
    }
    int v;
    QByteArray bytes;
};

QByteArray OldBlock(int version, int objectCount, const QByteArray& entries)
{
    QByteArray block("PVV");
    block.append(static_cast<char>(version));
    // The length field stays zero, and these blocks are still expected to load.
    block.append(QByteArray(4, '\0'));
    OldWriter head(version);
    // Version 49 stores the scale factor as an integer, the later versions tested here as a
    // double. With the wrong type the picture count behind it would be read from the wrong place.
    if (version == 49)
        head.Int(3);
    else
        head.Double(3.0);
    head.Int(0);  // no pictures
    block.append(head.bytes);
    QByteArray plain;
    // The object count belongs to the compressed part, in front of the entries, and not to the
    // plain header.
    plain.append(reinterpret_cast<const char*>(&objectCount), 4);
    plain.append(entries);
    QByteArray packed;
    {
        QBuffer buffer(&packed);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        TZCompressionStream deflate(out);
        deflate.Write(plain.constData(), plain.size());
        // Finish writes out the end of the compressed data. It has to run before packed is
        // appended, or the block would be cut short.
        deflate.Finish();
    }
    block.append(packed);
    return block;
}

/// A ruler, an angle, a text and a box as a block of the version writes them.
QByteArray OldEntries(int v)
{
    // The order of the entries fixes the handles the version test uses: ruler 0, angle 1, text 2,
    // box 3.
    OldWriter w(v);
    w.Common(pvokRULER, 0, 0, 100, 0);
    w.TextEditable();
    if (v > 52) {
        w.Byte(pvuINCHES);
        w.Byte(1);
    }
    if (v > 64)
        w.FontA("Arial", -14);

    w.Common(pvokANGLE, 0, 0, 50, 50);
    w.TextEditable();
    // Six integers make the three points (10, 0), (0, 0) and (0, 10). Up to version 57 they are
    // absent and the points stay unset.
    if (v > 57)
        for (int value : {10, 0, 0, 0, 0, 10})
            w.Int(value);
    if (v > 74)
        w.FontA("Arial", -16);

    w.Common(pvokTEXT, 5, 5, 60, 20);
    if (v > 51)
        w.Byte(1);
    if (v > 56)
        w.Byte(1);
    // The bytes are UTF-8, with two for the last letter, so the length written is 5 for four
    // characters.
    w.Ansi("caf\xc3\xa9");
    w.FontA("Arial", -18);
    if (v > 62)
        w.Int(0);
    if (v > 83)
        w.Byte(0);
    w.TextEditable();

    w.Common(pvokBOX, 30, 30, 40, 40);
    w.TextEditable();
    return w.bytes;
}

TEST_F(VectorStreamTest, OldVersionsLoadWithTheirDefaults)
{
    // Several of these versions lie on either side of a change: 52 and 53 for the ruler's unit, 64
    // and 70 for its font, 74 and 77 for the angle's font and KeepAspect.
    for (int v : {49, 52, 53, 55, 62, 64, 70, 74, 77, 84}) {
        SCOPED_TRACE(v);
        TPVVectorObjects read;
        ASSERT_TRUE(Load(read, OldBlock(v, 4, OldEntries(v))));
        ASSERT_EQ(read.ObjectCount(), 4);
        EXPECT_EQ(read.ScaleFactor, 3.0);
        const TPVVObject& ruler = *read.GetObj(0);
        const TPVVObject& angle = *read.GetObj(1);
        const TPVVObject& text = *read.GetObj(2);
        const TPVVObject& box = *read.GetObj(3);
        // A ruler has three stages: up to 52 neither unit nor font, from 53 to 64 a stored unit
        // with a default Arial of height 12, and above 64 the stored font of height -14.
        if (v <= 52) {
            EXPECT_EQ(ruler.RulerUnit, 0);
            EXPECT_EQ(ruler.RulerType, 0);
            EXPECT_FALSE(ruler.Font.has_value());
        } else {
            EXPECT_EQ(ruler.RulerUnit, pvuINCHES);
            EXPECT_EQ(ruler.RulerType, 1);
            ASSERT_TRUE(ruler.Font.has_value());
            EXPECT_EQ(ruler.Font->Height, v <= 64 ? 12 : -14);
            EXPECT_EQ(QString::fromUtf16(ruler.Font->FaceName), QStringLiteral("Arial"));
        }
        ASSERT_TRUE(angle.Font.has_value());
        EXPECT_EQ(angle.Font->Height, v <= 74 ? 10 : -16);
        EXPECT_EQ(angle.AnglePoints[0], v > 57 ? QPoint(10, 0) : QPoint(kAnglePointUnset, 0));
        EXPECT_EQ(text.Text, QStringLiteral("café"));
        EXPECT_EQ(text.Font->Height, -18);
        EXPECT_EQ(text.TextAlign, v > 51 ? 1 : 0);
        EXPECT_EQ(text.AutoSize, v > 56);
        // No version here writes curve points, so the angle is the default in each of them.
        EXPECT_EQ(text.CurveCharAngle, -10);
        EXPECT_EQ(box.KeepAspect, v > 76);
        EXPECT_EQ(box.Transparency, v >= 61 ? 128 : 255);
        EXPECT_EQ(box.SoftShadow.Enabled, v >= 61);
        EXPECT_EQ(box.SoftShadow.Radius, v >= 61 ? 5.0 : 3.0);
        EXPECT_EQ(box.SoftShadow.OffsetX, v >= 61 ? 4 : 2);
        EXPECT_EQ(box.SoftShadow.Intensity, v >= 79 ? 50 : 100);
        EXPECT_EQ(box.SoftShadow.ShadowColor, v >= 79 ? 0x0000FFu : 0u);
        EXPECT_TRUE(box.TextEditable);
        EXPECT_EQ(box.Name, "n");
        EXPECT_EQ(box.Tag, 9);
    }
}

// ---- Refused blocks ----

/// The saved form of a store, to tell that nothing changed.
QByteArray State(TPVVectorObjects& objects)
{
    return Save(objects);
}

TEST_F(VectorStreamTest, RefusedBlocksLeaveTheObjectsAsTheyWere)
{
    TPVVectorObjects source;
    AddEveryKind(source);
    const QByteArray good = Save(source);

    TPVVectorObjects target;
    TPVVObject keep;
    keep.Kind = pvokBOX;
    keep.Tag = 77;
    target.AddNewObject(keep);
    const QByteArray before = State(target);

    QByteArray version = good;
    // One above the current version 85, so a block from a newer version is refused as a whole.
    version[3] = 86;
    QByteArray signature = good;
    signature[1] = 'X';
    for (const QByteArray& bad : {version, signature}) {
        TPVMemStream stream(bad.constData(), bad.size());
        EXPECT_FALSE(IsPVVStream(stream));
        // Testing the signature must put the stream back where it was, since a caller goes on
        // reading from the same place.
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_FALSE(Load(target, bad));
    }
    // Every block cut short is refused, whatever it loses.
    for (qsizetype length = 0; length < good.size(); length += length < 200 ? 1 : 97) {
        EXPECT_FALSE(Load(target, good.left(length))) << length;
        EXPECT_FALSE(Load(target, good.left(length), true)) << length;
    }
    EXPECT_EQ(State(target), before);
    ASSERT_EQ(target.ObjectCount(), 1);
    EXPECT_EQ(target.GetObj(0)->Tag, 77);
}

/// A version-85 block of the entries, with pictureCount empty pictures.
QByteArray Block85(const QByteArray& entries, int count, int pictureCount = 0)
{
    // The same layout as OldBlock with a fixed version. The object count is written as given and
    // not checked against the entries, which lets a test claim more objects than there are.
    QByteArray block("PVVU");
    block.append(QByteArray(4, '\0'));
    OldWriter head(85);
    head.Double(1.0);
    head.Int(pictureCount);
    // Each picture entry is a use count of 0 without an image, enough to make its index valid.
    for (int i = 0; i < pictureCount; ++i)
        head.Int(0);
    block.append(head.bytes);
    QByteArray plain;
    plain.append(reinterpret_cast<const char*>(&count), 4);
    plain.append(entries);
    QByteArray packed;
    {
        QBuffer buffer(&packed);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        TZCompressionStream deflate(out);
        deflate.Write(plain.constData(), plain.size());
        deflate.Finish();
    }
    return block + packed;
}

TEST_F(VectorStreamTest, CountsIndexesAndNestingAreCheckedAgainstTheData)
{
    auto entry = [](int kind, const std::function<void(OldWriter&)>& fields, int fontQuality = 0) {
        OldWriter w(85);
        w.Common(kind, 0, 0, 10, 10);
        // For version 85 Common ends with the font quality byte and a 4-byte user data length, so
        // the quality is fifth from the end. This must run before the fields of the kind are
        // appended, and any field added to the end of Common moves it.
        w.bytes[w.bytes.size() - 5] = static_cast<char>(fontQuality);
        fields(w);
        return w.bytes;
    };
    auto picture = [](int index) {
        return [index](OldWriter& w) {
            w.Int(index);
            w.Byte(0);
            w.Int(0);
            w.Byte(1);
        };
    };
    // The unit is the second byte, after the editable flag. The cases below expect 10 to be the
    // last unit accepted and 11 to be refused.
    auto ruler = [](int unit) {
        return [unit](OldWriter& w) {
            w.Byte(1);
            w.Byte(unit);
            w.Byte(2);
            w.Byte(0);
        };
    };
    // A memo of one character, stored in two bytes, with one format index and a table of one
    // format. That leaves 0 as the only index in range, and 1 is already past the end.
    auto memo = [](int index) {
        return [index](OldWriter& w) {
            w.Int(1);
            w.bytes.append("A\0", 2);
            w.Byte(0);
            w.Byte(1);
            w.Int(index);
            w.Int(1);
            w.bytes.append(CharFormatRecord(TPVCharFormat{}));
            for (int i = 0; i < 2; ++i)
                w.Byte(1);
            w.Int(0);
            w.Int(0);
            w.Byte(0);
            w.Byte(0);
            w.Int(0);
            w.Byte(0);
            for (int i = 0; i < 4; ++i)
                w.Double(0);
            w.Byte(0);
            w.Byte(1);
        };
    };
    struct Case {
        const char* what;
        QByteArray entries;
        int pictures;
        bool good;
    };
    const std::vector<Case> cases{
        {"picture index within the block", entry(pvokBITMAP, picture(0)), 1, true},
        {"picture index past the block", entry(pvokBITMAP, picture(1)), 1, false},
        {"picture index below -1", entry(pvokBITMAP, picture(-2)), 1, false},
        {"unit of the table", entry(pvokRULER, ruler(10)), 0, true},
        {"unit past the table", entry(pvokRULER, ruler(11)), 0, false},
        {"format index within the formats", entry(pvokMEMO, memo(0)), 0, true},
        {"format index past the formats", entry(pvokMEMO, memo(1)), 0, false},
        {"font quality past its table",
         entry(
             pvokBOX, [](OldWriter& w) { w.Byte(1); }, 7),
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPVVectorObjects read;
        EXPECT_EQ(Load(read, Block85(c.entries, 1, c.pictures)), c.good);
        // A refused block must leave the store empty, even if the bad value comes late in its
        // entry.
        EXPECT_EQ(read.ObjectCount(), c.good ? 1 : 0);
    }

    // Groups inside groups: 64 levels are read, 65 are refused.
    auto nested = [](int depth) {
        QByteArray inner;
        {
            OldWriter w(85);
            w.Common(pvokBOX, 0, 0, 1, 1);
            w.TextEditable();
            inner = w.bytes;
        }
        for (int level = 0; level < depth; ++level) {
            OldWriter w(85);
            w.Common(pvokNONE, 0, 0, 0, 0);
            w.Int(1);
            inner = w.bytes + inner;
        }
        return inner;
    };
    TPVVectorObjects read;
    // The box counts as a level itself, so kObjectsBlockMaxNesting - 1 groups around it just reach
    // the limit and one more group exceeds it. The outermost group counts as a single object in
    // the store.
    EXPECT_TRUE(Load(read, Block85(nested(kObjectsBlockMaxNesting - 1), 1)));
    EXPECT_EQ(read.ObjectCount(), 1);
    EXPECT_FALSE(Load(read, Block85(nested(kObjectsBlockMaxNesting), 1)));
    EXPECT_EQ(read.ObjectCount(), 1);

    // An object count far beyond the data.
    EXPECT_FALSE(Load(read, Block85(QByteArray(), 1 << 30)));
}

TEST_F(VectorStreamTest, AnExtendedObjectOfAClassNotRegisteredIsRefusedWithItsBlock)
{
    // Paired with PictavoVectDone at the end of the test.
    PictavoVectInit();
    auto extended = [](bool instance) {
        OldWriter w(85);
        w.Common(pvokEXTENDED, 0, 0, 10, 10);
        w.Byte(0);  // the text fields: alignment, size, text, font, path and flip
        w.Byte(0);
        w.Int(0);
        w.Byte(0);
        w.Int(0);
        w.Byte(0);
        w.Byte(1);  // editable
        // The flag says whether a class name follows. When it is 0 the entry ends here, with
        // nothing to look up among the registered classes.
        w.Byte(instance ? 1 : 0);
        if (instance)
            w.Ansi("Unknown");
        return w.bytes;
    };
    TPVVectorObjects read;
    EXPECT_FALSE(Load(read, Block85(extended(true), 1)));
    // Without an instance it is kept as an object.
    EXPECT_TRUE(Load(read, Block85(extended(false), 1)));
    EXPECT_EQ(read.ObjectCount(), 1);
    PictavoVectDone();
}

// ---- Layers and objects ----

TEST_F(VectorStreamTest, TheLayersAndObjectsOffsetCountsFromWhereTheStreamBegins)
{
    TPVLayerList layers;
    layers.Layer(0).Bitmap->Allocate(20, 10, pv24RGB);
    layers.Layer(0).Bitmap->Fill(0x00FF00);
    TPVVectorObjects objects;
    TPVVObject box;
    box.Kind = pvokBOX;
    box.Tag = 5;
    objects.AddNewObject(box);

    // Writes the block behind prefix filler bytes. The buffer is moved past them first, so the
    // stream does not start at the beginning of its device and an offset counted from there would
    // be 37 too large.
    auto write = [&](qsizetype prefix) {
        QByteArray bytes(prefix, 'x');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(prefix);
        TPVDeviceStream stream(buffer);
        SaveLayersAndObjectsToStream(objects, stream, [&layers](TPVStream& s) { layers.SaveLayersToStream(s, -1); });
        return bytes;
    };
    const QByteArray file = write(0);
    // The block opens with a 32-bit offset to the objects, counted from the block's own first
    // byte; the layers lie in between.
    const std::int32_t offset = IntAt(file, 0);
    EXPECT_EQ(file.mid(offset, 3), QByteArray("PVV"));
    {
        TPVMemStream stream(file.constData(), file.size());
        EXPECT_TRUE(IsAllStream(stream));
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_EQ(DetectStreamFormat(stream), kFileTypeLayersAndObjects);
    }

    // The same block after 37 other bytes, with more after it.
    QByteArray longer = write(37) + "tail";
    EXPECT_EQ(IntAt(longer, 37), offset);
    EXPECT_EQ(longer.mid(37 + offset, 3), QByteArray("PVV"));
    TPVMemStream stream(longer.constData(), longer.size());
    stream.Seek(37, SeekOrigin::Beginning);
    EXPECT_TRUE(IsAllStream(stream));
    TPVLayerList readLayers;
    TPVVectorObjects readObjects;
    ASSERT_TRUE(LoadLayersAndObjectsFromStream(
        readObjects, stream, [&readLayers](TPVStream& s) { return readLayers.LoadLayersFromStream(s); }));
    EXPECT_EQ(readLayers.Layer(0).Bitmap->GetWidth(), 20);
    ASSERT_EQ(readObjects.ObjectCount(), 1);
    EXPECT_EQ(readObjects.GetObj(0)->Tag, 5);
    // Loading stops right behind the objects and leaves the four bytes of "tail" unread, so other
    // data can follow in the same stream.
    EXPECT_EQ(stream.Position(), longer.size() - 4);

    // Objects that cannot be read leave the layers as they were, and the other way round.
    QByteArray broken = file;
    // Changes only the version byte of the objects block and leaves the layers intact. The objects
    // have to be found unreadable before the layers callback runs, because a callback that has
    // replaced its layers cannot be undone from here.
    broken[offset + 3] = 86;
    TPVMemStream brokenStream(broken.constData(), broken.size());
    bool layersReplaced = false;
    EXPECT_FALSE(LoadLayersAndObjectsFromStream(readObjects, brokenStream, [&layersReplaced](TPVStream&) {
        layersReplaced = true;
        return true;
    }));
    EXPECT_FALSE(layersReplaced);
    TPVMemStream refusedLayers(file.constData(), file.size());
    EXPECT_FALSE(LoadLayersAndObjectsFromStream(readObjects, refusedLayers, [](TPVStream&) { return false; }));
    EXPECT_EQ(readObjects.GetObj(0)->Tag, 5);
}

// ---- The input/output component without a view ----

TEST_F(VectorStreamTest, TheInputOutputComponentRendersBothFileTypesIntoAPicture)
{
    QTemporaryDir folder;
    TPVVectorObjects objects;
    TPVVObject box;
    box.Kind = pvokBOX;
    box.X1 = 10;
    box.Y1 = 10;
    box.X2 = 49;
    box.Y2 = 29;
    objects.AddNewObject(box);
    const QByteArray block = Save(objects);
    const QString pvv = folder.filePath(QStringLiteral("drawing.pvv"));
    {
        // The file is closed at the end of this scope, which puts its contents on disk before the
        // format is detected.
        QFile file(pvv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
    }
    EXPECT_EQ(DetectFileFormat(pvv), kFileTypeVectorObjects);
    TPVBitmap picture;
    // The component loads into picture, which is declared first and so outlives it.
    auto io = TPictavoIO::CreateForBitmap(picture);
    ASSERT_TRUE(io->LoadFromFileAuto(pvv));
    EXPECT_EQ(io->Params.FileType, kFileTypeVectorObjects);
    // The picture reaches from the origin to the box's far corner inclusive: 49 + 1 by 29 + 1.
    EXPECT_EQ(picture.GetWidth(), 50);
    EXPECT_EQ(picture.GetHeight(), 30);
    EXPECT_EQ(picture.GetPixel24(0, 0).r, 255);
    // The box's outline is drawn into the picture.
    EXPECT_LT(picture.GetPixel24(10, 20).g, 128);
    // A point inside the box stays white, so only the outline is drawn and not a filled rectangle.
    EXPECT_EQ(picture.GetPixel24(30, 20).g, 255);

    TPVLayerList layers;
    layers.Layer(0).Bitmap->Allocate(64, 48, pv24RGB);
    // Colours hold red in the lowest byte, so this is pure red. The checks below therefore look at
    // the red channel for the dark outline, as green is 0 in the background already.
    layers.Layer(0).Bitmap->Fill(0x0000FF);
    QByteArray all;
    {
        QBuffer buffer(&all);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        SaveLayersAndObjectsToStream(objects, stream, [&layers](TPVStream& s) { layers.SaveLayersToStream(s, -1); });
    }
    TPVMemStream stream(all.constData(), all.size());
    // The same component is used again: the file type and the size of the picture must be replaced
    // by those of the new data, with the size now coming from the 64 by 48 layer and not from the
    // box.
    ASSERT_TRUE(io->LoadFromStream(stream));
    EXPECT_EQ(io->Params.FileType, kFileTypeLayersAndObjects);
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetPixel24(0, 0).r, 255);
    EXPECT_EQ(picture.GetPixel24(0, 0).g, 0);
    EXPECT_LT(picture.GetPixel24(10, 20).r, 128);
    EXPECT_EQ(picture.GetPixel24(30, 20).r, 255);
}

}  // namespace
