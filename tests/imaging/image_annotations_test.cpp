/*
 * Checks how imaging annotations are read from and written to their binary tag form, copied, drawn
 * onto a picture and carried in TIFF files, and how the library's own annotation block passes
 * through buffers, streams, TIFF and JPEG files. TagBytes assembles input by hand, so the reader
 * meets bytes that its own writer did not make, and Loaded turns them into items. The order of
 * calls on TagBytes is the order in the tag: a Points or Text block belongs to the Item before it.
 * SampleAnnotations gives several tests one common set of four items, and some of them rely on its
 * indices.
 */
#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/image_annotations.h"
#include "imaging/io_params.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/stream.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

/// Builds tag data as another program lays it out: little-endian integers, blocks of type and size.
class TagBytes {
public:
    // The tag opens with a zero and the format number. Format 0 makes named block headers 16 bytes
    // long, any other value 12; Named reads format_ for this, so a tag keeps one header size
    // throughout.
    explicit TagBytes(int format = 1) : format_(format)
    {
        Int(0);
        Int(format);
    }
    TagBytes& Int(std::int32_t value)
    {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
        return *this;
    }
    /// A type-5 block: the attribute block of an item of the type, with the font height at offset 48.
    TagBytes& Item(std::uint32_t type, std::int32_t fontHeight = 0)
    {
        // 164 is the size of the attribute block alone; its type and size fields come before it
        // and are not counted, so an item takes 172 bytes.
        Int(5).Int(164);
        QByteArray attributes(164, '\0');
        // A pattern instead of zeros, so that lost or shifted attribute bytes show in comparisons.
        // The type and the height are stored after it because it would overwrite them; byte 100,
        // for one, stays 700 mod 256 = 188.
        for (int i = 0; i < 164; ++i)
            attributes[i] = static_cast<char>(i * 7);
        qToLittleEndian(type, attributes.data());
        qToLittleEndian(fontHeight, attributes.data() + 48);
        bytes.append(attributes);
        return *this;
    }
    /// A type-6 (or 2) block with one named block; the size field counts the named block's header only.
    TagBytes& Named(const char* name, const QByteArray& content, std::uint32_t type = 6)
    {
        Int(static_cast<std::int32_t>(type)).Int(12);
        // The name fills eight bytes, padded with zeros. A name of eight characters, such as
        // OiAnoDat, has no terminator, and a longer one would be copied past the end of the array.
        QByteArray padded(8, '\0');
        std::memcpy(padded.data(), name, std::strlen(name));
        bytes.append(padded);
        // The content's own length stands here, apart from the 12 above, so a reader has to add
        // the two to find the next block.
        Int(static_cast<std::int32_t>(content.size()));
        if (format_ == 0)
            Int(0);
        bytes.append(content);
        return *this;
    }
    TagBytes& Points(const std::vector<QPoint>& points)
    {
        // The payload is built without the tag header, which would otherwise stand in front of the
        // counts.
        TagBytes data(ints_only);
        // The count is stored twice, then the pairs follow: three points make 8 + 3 × 8 = 32 bytes
        // of content.
        data.Int(static_cast<std::int32_t>(points.size())).Int(static_cast<std::int32_t>(points.size()));
        for (const QPoint& p : points)
            data.Int(p.x()).Int(p.y());
        return Named("OiAnoDat", data.bytes);
    }
    TagBytes& Text(const QByteArray& text, std::int32_t scale)
    {
        TagBytes data(ints_only);
        // Four integers come before the text, and its length leaves out the terminating zero:
        // "Hello" is stored with length 5 in 16 + 5 + 1 = 22 bytes.
        data.Int(0).Int(1000).Int(scale).Int(static_cast<std::int32_t>(text.size()));
        data.bytes.append(text).append('\0');
        return Named("OiAnText", data.bytes);
    }

    // Open to the tests, which clear it to drop the header or append raw, damaged bytes.
    QByteArray bytes;

private:
    // Serves only to select the constructor that writes no header, since a plain integer would
    // select the one that takes a format.
    struct IntsOnly {};
    static constexpr IntsOnly ints_only{};
    explicit TagBytes(IntsOnly) {}
    int format_ = 1;
};

// Gives the points as a type that can be compared with a literal list in one expectation.
std::vector<QPoint> PointsOf(const TPVImagingObject& item)
{
    std::vector<QPoint> points;
    for (const TPVImagingPoint& p : item.Points)
        points.emplace_back(p.X, p.Y);
    return points;
}

TPVImagingAnnot Loaded(const QByteArray& bytes)
{
    TPVImagingAnnot annotations;
    annotations.LoadFromBuffer(bytes.constData(), bytes.size());
    return annotations;
}

// Each test gets a new fixture and so a new folder, which is removed with its files when the
// fixture is destroyed.
class ImageAnnotationsTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

TEST_F(ImageAnnotationsTest, ReadsAFreehandLineAndATypedText)
{
    // The negative coordinate shows that points are read as signed numbers.
    const std::vector<QPoint> line{{10, 20}, {40, 25}, {-3, 70}};
    TagBytes tag;
    tag.Named("OiGroup", QByteArray("0", 2), 2)
        .Item(3)
        .Points(line)
        .Named("OiGroup", QByteArray("0", 2))
        .Item(8, -20)
        .Text("Hello", 7500)
        .Named("OiIndex", QByteArray("1", 2));
    TPVImagingAnnot annotations;
    annotations.LoadFromBuffer(tag.bytes.constData(), tag.bytes.size());
    // Loading appends.
    annotations.LoadFromBuffer(tag.bytes.constData(), tag.bytes.size());

    // Two items from each of the two loads; the group and index blocks add none.
    ASSERT_EQ(annotations.Items.size(), 4u);
    const TPVImagingObject& lineItem = *annotations.Items[0];
    EXPECT_EQ(lineItem.ItemType(), 3u);
    EXPECT_EQ(lineItem.PointCount(), 3);
    EXPECT_EQ(PointsOf(lineItem), line);
    // Item fills byte i with i × 7, so this proves that the attribute block was kept beyond the
    // fields that have accessors.
    EXPECT_EQ(lineItem.Attributes[100], static_cast<std::uint8_t>(700));
    // Null, not merely empty: that is how an item without a text block is told from one with text.
    EXPECT_TRUE(lineItem.Text.isNull());

    const TPVImagingObject& textItem = *annotations.Items[1];
    EXPECT_EQ(textItem.ItemType(), 8u);
    EXPECT_EQ(textItem.Text, "Hello");
    // The stored −20 is converted on loading; the next test traces the numbers.
    EXPECT_EQ(textItem.FontHeight(), -22);
    EXPECT_EQ(textItem.PointCount(), 0);
}

TEST_F(ImageAnnotationsTest, TextHeightsAreConvertedToTheStandardScale)
{
    struct Case {
        std::int32_t height;
        std::int32_t scale;
        std::int32_t expected;
    };
    // −20 at 7500: Round(−2.67) = −3, then Round(22.5) = 22. A scale of 0 stands for 7500.
    const Case cases[] = {{-20, 7500, -22},  {-15, 7500, -15}, {-20, 0, -22},
                          {-20, 1000, -150}, {12, 15000, 8},   {0, 7500, 0}};
    // The height is divided by scale / 1000 and rounded, then multiplied by 7.5 and rounded again.
    // −20 at 1000 stays −20 and becomes −150; 12 at 15000 gives 0.8, so 1, then 7.5, so 8. Halves
    // go to the even number, which is why 22.5 gives 22 but 7.5 gives 8.
    for (const Case& c : cases) {
        TagBytes tag;
        tag.Item(7, c.height).Text("t", c.scale);
        const TPVImagingAnnot annotations = Loaded(tag.bytes);
        ASSERT_EQ(annotations.Items.size(), 1u);
        EXPECT_EQ(annotations.Items[0]->FontHeight(), c.expected) << c.height << " at " << c.scale;
    }
    // Without its text block, a text item keeps its height and has no text.
    TagBytes bare;
    // The scale is stored in the text block, so without one there is nothing to convert by, and
    // −20 does not turn into −22.
    bare.Item(9, -20);
    const TPVImagingAnnot annotations = Loaded(bare.bytes);
    ASSERT_EQ(annotations.Items.size(), 1u);
    EXPECT_EQ(annotations.Items[0]->FontHeight(), -20);
    EXPECT_TRUE(annotations.Items[0]->Text.isNull());
}

TEST_F(ImageAnnotationsTest, ReadsSixteenByteNamedBlockHeadersAndSkipsWhatItDoesNotKnow)
{
    // Format 0 puts four more bytes after each named block's size. A reader that took the header
    // for 12 bytes would start every content four bytes early and lose its place at the next
    // block.
    TagBytes tag(0);
    tag.Item(4)
        .Named("OiUnknwn", QByteArray(30, 'x'))
        .Points({{1, 2}, {3, 4}})
        .Int(99)
        .Int(8)
        .Int(0)
        .Int(0)  // an unknown block type, skipped by its size
        .Item(14)
        .Points({{5, 5}});  // points of an item type that has none
    const TPVImagingAnnot annotations = Loaded(tag.bytes);
    ASSERT_EQ(annotations.Items.size(), 2u);
    // The unknown named block stood between the item and its points, so skipping it must not end
    // the current item.
    EXPECT_EQ(PointsOf(*annotations.Items[0]), (std::vector<QPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(annotations.Items[1]->ItemType(), 14u);
    EXPECT_EQ(annotations.Items[1]->PointCount(), 0);
}

TEST_F(ImageAnnotationsTest, DamagedDataStopsAtTheFirstBadBlockKeepingTheItemsBefore)
{
    const auto good = [] {
        TagBytes tag;
        tag.Item(3).Points({{1, 1}, {2, 2}});
        return tag;
    };
    struct Case {
        const char* what;
        QByteArray tail;
    };
    // Writes the size it is given, whatever the content's real length, which Named cannot do. The
    // header is cleared because the result is appended to a tag that already has one.
    const auto named = [](const char* name, std::int32_t size, const QByteArray& content) {
        TagBytes t;
        t.bytes.clear();
        t.Int(6).Int(12);
        QByteArray padded(8, '\0');
        std::memcpy(padded.data(), name, std::strlen(name));
        t.bytes.append(padded);
        t.Int(size);
        t.bytes.append(content);
        return t.bytes;
    };
    const auto ints = [](std::initializer_list<std::int32_t> values) {
        TagBytes t;
        t.bytes.clear();
        for (const auto v : values)
            t.Int(v);
        return t.bytes;
    };
    // The damaged point and text blocks need an item of a fitting type before them; otherwise they
    // could be passed over for want of an item and their counts never be looked at.
    TagBytes lineStart;
    lineStart.bytes.clear();
    lineStart.Item(3);
    TagBytes textStart;
    textStart.bytes.clear();
    textStart.Item(7, -20);
    // A size of −16 added after the eight bytes of type and size would move the reader eight bytes
    // back, before the block it is in. A count of 1 << 30 points at eight bytes each is 2^33,
    // which is 0 in 32 bits, so a check on the product in that width would let it pass.
    const Case cases[] = {
        {"a negative block size", ints({99, -16}) + ints({99, 0})},
        {"a block size beyond the end", ints({99, 1000})},
        {"an attribute block cut short", ints({5, 164}) + QByteArray(100, '\1')},
        {"a named block size beyond the end", named("OiGroup", 500, "0")},
        {"a negative named block size", named("OiGroup", -12, "0")},
        {"a point count beyond the block", lineStart.bytes + named("OiAnoDat", 16, ints({1 << 30, 1 << 30, 1, 1}))},
        {"a negative point count", lineStart.bytes + named("OiAnoDat", 16, ints({-1, -1, 1, 1}))},
        {"a text length beyond the block", textStart.bytes + named("OiAnText", 20, ints({0, 1000, 7500, 9999, 0}))},
        {"a text block too short for its header", textStart.bytes + named("OiAnText", 4, ints({0}))},
        {"a named block header cut short", ints({6, 12}) + QByteArray("OiDIB", 5)},
        {"a block header cut short", QByteArray(5, '\5')},
    };
    for (const Case& c : cases) {
        TagBytes tag = good();
        // The good item added next is 172 + 36 = 208 bytes long, so sizes of 500 and 1000 still
        // reach beyond the end. A block cut short takes its missing bytes from that item: the
        // attribute block takes 64 of them.
        tag.bytes.append(c.tail);
        // What follows the bad block is not read.
        tag.Item(3).Points({{9, 9}});
        const TPVImagingAnnot annotations = Loaded(tag.bytes);
        // Only a lower limit, because some cases start a second item before the bad block and the
        // test leaves open whether it is kept.
        ASSERT_GE(annotations.Items.size(), 1u) << c.what;
        EXPECT_EQ(PointsOf(*annotations.Items[0]), (std::vector<QPoint>{{1, 1}, {2, 2}})) << c.what;
        for (const auto& item : annotations.Items)
            EXPECT_NE(PointsOf(*item), (std::vector<QPoint>{{9, 9}})) << c.what;
    }

    // Every cut of a whole tag reads without fault, never more items than the whole.
    TagBytes whole = good();
    whole.Item(8, -20).Text("cut here", 7500).Item(3).Points({{4, 4}});
    // The whole tag is 649 bytes, so this makes 650 loads, from the empty buffer to the full tag,
    // with cuts inside every header, count and text.
    for (qsizetype length = 0; length <= whole.bytes.size(); ++length) {
        // A copy of just these bytes, so that a read past the cut leaves the buffer instead of
        // finding the rest of the whole tag.
        const QByteArray cut(whole.bytes.constData(), length);
        EXPECT_LE(Loaded(cut).Items.size(), 3u);
    }
    EXPECT_EQ(Loaded(whole.bytes).Items.size(), 3u);
}

/// A 24-bit picture of a gradient with a few marked pixels.
std::unique_ptr<TPVBitmap> Gradient(int width, int height)
{
    auto picture = std::make_unique<TPVBitmap>();
    // An expectation and not an assertion, since a fatal assertion can stand only in a function
    // that returns void.
    EXPECT_TRUE(picture->Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);
            // Neighbouring pixels differ by 200 in this byte, so a picture shifted by one pixel in
            // either direction does not compare equal.
            row[3 * x + 2] = static_cast<std::uint8_t>(((x ^ y) & 1) * 200);
        }
    }
    return picture;
}

bool SamePixels(TPVBitmap& a, TPVBitmap& b)
{
    // Size and format are compared first, as the row comparison needs equal widths. It takes three
    // bytes a pixel, so it suits 24-bit pictures only, and it leaves any padding at the end of
    // rows out.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(a.GetWidth()) * 3) != 0)
            return false;
    return true;
}

TPVImagingAnnot SampleAnnotations()
{
    TagBytes tag;
    // The height −15 at 7500 is −2 exactly and comes back as −15, so the item survives any number
    // of loads and saves. −20 would already be −22 after the first load.
    tag.Item(4).Points({{5, 6}, {70, 8}, {70, 50}, {12, 44}}).Item(7, -15).Text("Signed", 7500).Item(2);
    TPVImagingAnnot annotations = Loaded(tag.bytes);
    auto picture = std::make_unique<TPVImagingObject>();
    // TagBytes has no block for pictures, so this item is made directly. Its type goes where Item
    // puts it, in the first four attribute bytes.
    qToLittleEndian<quint32>(1, picture->Attributes.data());
    picture->Image = Gradient(7, 5);
    annotations.Items.push_back(std::move(picture));
    return annotations;
}

TEST_F(ImageAnnotationsTest, SavedTagReadsBackToTheSameItems)
{
    // No items give no bytes at all, not a bare header, and no bytes load as no items.
    EXPECT_TRUE(TPVImagingAnnot().SaveToBuffer().isEmpty());
    EXPECT_TRUE(Loaded({}).Items.empty());

    const TPVImagingAnnot annotations = SampleAnnotations();
    const QByteArray tag = annotations.SaveToBuffer();
    ASSERT_FALSE(tag.isEmpty());
    // The header, then a type-2 block whose size field counts only the named block's 12-byte header.
    EXPECT_EQ(tag.left(8), QByteArray::fromHex("0000000001000000"));
    EXPECT_EQ(qFromLittleEndian<qint32>(tag.constData() + 8), 2);
    EXPECT_EQ(qFromLittleEndian<qint32>(tag.constData() + 12), 12);
    EXPECT_EQ(tag.mid(16, 8), QByteArray("OiGroup\0", 8));
    EXPECT_EQ(qFromLittleEndian<qint32>(tag.constData() + 24), 2);

    const TPVImagingAnnot back = Loaded(tag);
    ASSERT_EQ(back.Items.size(), annotations.Items.size());
    for (std::size_t i = 0; i < back.Items.size(); ++i) {
        const TPVImagingObject& was = *annotations.Items[i];
        const TPVImagingObject& is = *back.Items[i];
        EXPECT_EQ(is.Attributes, was.Attributes) << i;
        EXPECT_EQ(is.Points, was.Points) << i;
        EXPECT_EQ(is.Text, was.Text) << i;
        // Checked before the pixels are compared, since both pointers are followed there.
        ASSERT_EQ(bool(is.Image), bool(was.Image)) << i;
        if (was.Image) {
            EXPECT_TRUE(SamePixels(*is.Image, *was.Image));
        }
    }
    // Written at the standard scale, the stored height comes back unchanged.
    EXPECT_EQ(back.Items[1]->FontHeight(), -15);
    // Saving what was loaded gives the same bytes, which lets other tests compare whole tags
    // instead of items.
    EXPECT_EQ(back.SaveToBuffer(), tag);
}

TEST_F(ImageAnnotationsTest, AssignMakesIndependentCopies)
{
    TPVImagingAnnot source = SampleAnnotations();
    TPVImagingAnnot copy;
    // An item already present, to show that Assign replaces the list where loading appends to it.
    copy.Items.push_back(std::make_unique<TPVImagingObject>());
    copy.Assign(source);
    ASSERT_EQ(copy.Items.size(), source.Items.size());
    EXPECT_EQ(copy.SaveToBuffer(), source.SaveToBuffer());
    ASSERT_TRUE(copy.Items[3]->Image);
    EXPECT_NE(copy.Items[3]->Image.get(), source.Items[3]->Image.get());
    // With the source cleared, the checks below would fail on a copy that shared its items or its
    // picture.
    source.Clear();
    EXPECT_TRUE(source.Items.empty());
    EXPECT_EQ(copy.Items[0]->PointCount(), 4);
    EXPECT_EQ(copy.Items[3]->Image->GetWidth(), 7);
}

TEST_F(ImageAnnotationsTest, LibraryBlockKeepsTheBytesAfterItsSignature)
{
    // Twelve bytes of signature and five of content.
    const QByteArray buffer = QByteArray("PICTAVOANNOT") + "\1\2\3\4\5";
    TPVPictavoAnnot block;
    EXPECT_TRUE(TPVPictavoAnnot::HasSignature(buffer.constData(), buffer.size()));
    block.SetFromBuffer(buffer.constData(), buffer.size());
    EXPECT_EQ(block.Content, "\1\2\3\4\5");
    EXPECT_EQ(block.GetBuffer(), buffer);

    TPVPictavoAnnot copy;
    copy.Assign(block);
    EXPECT_EQ(copy.Content.size(), 5);

    // Too short, or another signature: the block is left empty.
    for (const QByteArray& other : {QByteArray("PICTAVOANNO"), QByteArray("PICTAVOANNOX12345")}) {
        EXPECT_FALSE(TPVPictavoAnnot::HasSignature(other.constData(), other.size()));
        block.SetFromBuffer(other.constData(), other.size());
        EXPECT_TRUE(block.IsEmpty());
        EXPECT_TRUE(block.GetBuffer().isEmpty());
    }
}

TEST_F(ImageAnnotationsTest, LibraryBlockStreamFormRefusesFalseSizes)
{
    const auto saved = [](const TPVPictavoAnnot& block) {
        QByteArray bytes;
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(device);
        EXPECT_TRUE(block.SaveToStream(stream));
        return bytes;
    };
    // The bytes are taken by value because QBuffer needs an array it may change.
    const auto load = [](TPVPictavoAnnot& block, QByteArray bytes) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        TPVDeviceStream stream(device);
        return block.LoadFromStream(stream);
    };
    TPVPictavoAnnot block;
    EXPECT_EQ(saved(block), QByteArray(4, '\0'));
    block.Content = "abc";
    // A length of zero is a valid block: loading succeeds and clears the earlier content.
    ASSERT_TRUE(load(block, QByteArray(4, '\0')));
    EXPECT_TRUE(block.IsEmpty());

    block.Content = "annotation bytes";
    const QByteArray bytes = saved(block);
    // The stream form is a four-byte length and the content, without the signature that GetBuffer
    // puts in front.
    EXPECT_EQ(bytes.size(), 4 + 16);
    TPVPictavoAnnot back;
    ASSERT_TRUE(load(back, bytes));
    EXPECT_EQ(back.Content, block.Content);

    // In turn: a length of −1 if read as signed, a length of 2^31 − 1 with one byte behind it, a
    // length of 16 with six bytes left, and a length field cut after its first byte.
    for (const QByteArray& damaged :
         {QByteArray::fromHex("ffffffff"), QByteArray::fromHex("ffffff7f41"), bytes.left(10), QByteArray("\1", 1)}) {
        back.Content = "kept?";
        EXPECT_FALSE(load(back, damaged)) << damaged.toHex().constData();
        EXPECT_TRUE(back.IsEmpty());
    }
}

TEST_F(ImageAnnotationsTest, DrawsLoadedAnnotationsOntoAPicture)
{
    // Saved and loaded first, so what is drawn has been through the tag form.
    const TPVImagingAnnot annotations = Loaded(SampleAnnotations().SaveToBuffer());
    TPVBitmap paper(240, 160, pv24RGB);
    TPVBitmap* page = &paper;
    page->Fill(0xF0F0F0);
    RasterCanvas* raster = page->GetCanvas();
    ASSERT_NE(raster, nullptr);
    {
        TPVCanvas canvas(*raster, true, true);
        // The low byte is red in these colour values, as the pixel check below confirms with a red
        // of 255.
        canvas.Pen().SetColor(0x0000FF);
        canvas.Pen().SetWidth(3);
        std::vector<QPoint> points;
        for (const auto& item : annotations.Items) {
            if (item->PointCount() > 0) {
                points.clear();
                for (const TPVImagingPoint& p : item->Points)
                    points.emplace_back(20 + 2 * p.X, 20 + 2 * p.Y);
                // Polyline joins only the points it is given, so the first is repeated to close
                // the shape. It does not fill it either: (100, 100) lies inside and must keep the
                // paper's colour.
                points.push_back(points.front());
                canvas.Polyline(points.data(), static_cast<int>(points.size()));
            }
            if (!item->Text.isNull()) {
                canvas.GetFont() = QFont("Arial");
                // The stored height is negative and a pixel size must be positive: −15 gives 30,
                // doubled like the coordinates.
                canvas.GetFont().setPixelSize(-item->FontHeight() * 2);
                canvas.FontColor() = 0x402000;
                canvas.Brush().SetStyle(bsClear);
                canvas.TextOut(40, 120, QString::fromLatin1(item->Text));
            }
        }
        // Drawing is ended and the canvas destroyed before the pictures are drawn onto the same
        // page and its pixels read.
        canvas.EndDrawing();
    }
    for (const auto& item : annotations.Items)
        if (item->Image)
            item->Image->DrawToPVBitmap(*page, 180, 20, 42, 30, 0, 0, 7, 5);
    RasterImage* image = page->GetVclBitmap();
    ASSERT_NE(image, nullptr);
    // The line's top edge runs from (30, 32) to (160, 36); the picture's pixels are where its block placed them.
    EXPECT_EQ(image->Image().pixelColor(95, 34).red(), 255);
    EXPECT_LT(image->Image().pixelColor(95, 34).green(), 64);
    EXPECT_EQ(image->Image().pixelColor(100, 100), QColor(0xF0, 0xF0, 0xF0));
    // The 7 × 5 picture is drawn six times as large over x 180 to 222 and y 20 to 50, which takes
    // in this pixel.
    EXPECT_NE(image->Image().pixelColor(200, 30), QColor(0xF0, 0xF0, 0xF0));
    // With the variable unset or empty nothing is written; the folder it names must exist, as
    // saving does not create it.
    if (const QString shots = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(image->Image().save(QDir(shots).filePath("image-annotations.png")));
    }
}

}  // namespace

namespace {

TEST_F(ImageAnnotationsTest, PictureParametersOwnAndCopyBothKinds)
{
    TPVIOParams params;
    // The imaging annotations are null until first asked for, and later calls return the same
    // object. The library's block is there from the start.
    EXPECT_EQ(params.ImagingAnnot, nullptr);
    EXPECT_EQ(params.PictavoAnnot.Owner, &params);
    TPVImagingAnnot& annotations = params.GetImagingAnnot();
    EXPECT_EQ(annotations.Owner, &params);
    EXPECT_EQ(&params.GetImagingAnnot(), &annotations);
    annotations.Assign(SampleAnnotations());
    params.PictavoAnnot.Content = "library bytes";

    TPVIOParams copy;
    copy.Assign(params);
    ASSERT_NE(copy.ImagingAnnot, nullptr);
    // The owner must be the copy, not the source, or it would point to an object that may be gone
    // first.
    EXPECT_EQ(copy.ImagingAnnot->Owner, &copy);
    EXPECT_EQ(copy.PictavoAnnot.Owner, &copy);
    EXPECT_EQ(copy.ImagingAnnot->SaveToBuffer(), annotations.SaveToBuffer());
    EXPECT_EQ(copy.PictavoAnnot.Content, "library bytes");
    // The source here has no imaging annotations, yet the copy keeps its object and only empties
    // it, so the pointer does not go back to null.
    copy.Assign(TPVIOParams());
    EXPECT_TRUE(copy.ImagingAnnot->Items.empty());
    EXPECT_TRUE(copy.PictavoAnnot.IsEmpty());

    // The stream form carries the library's block; the imaging annotations stay out of it and stay as they were.
    QByteArray bytes;
    {
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(device);
        ASSERT_TRUE(params.SaveToStream(stream));
    }
    TPVIOParams loaded;
    // One item, where the saved parameters had four, so the count at the end shows whether loading
    // touched them.
    loaded.GetImagingAnnot().Items.push_back(std::make_unique<TPVImagingObject>());
    TPVMemStream stream(bytes.constData(), bytes.size());
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(loaded.PictavoAnnot.Content, "library bytes");
    EXPECT_EQ(loaded.PictavoAnnot.Owner, &loaded);
    ASSERT_NE(loaded.ImagingAnnot, nullptr);
    EXPECT_EQ(loaded.ImagingAnnot->Items.size(), 1u);
}

}  // namespace

namespace {

TEST_F(ImageAnnotationsTest, TiffPagesCarryBothAnnotationTags)
{
    const QString path = folder.filePath("annotated.tif");
    TPVIOParams params;
    params.GetImagingAnnot().Assign(SampleAnnotations());
    params.PictavoAnnot.Content = "library bytes";
    const QByteArray tag = params.ImagingAnnot->SaveToBuffer();
    std::unique_ptr<TPVBitmap> picture = Gradient(20, 10);
    ASSERT_TRUE(picture->SaveToFile(path, &params));

    // The other TIFF library's dump sees the imaging annotations as bytes, all of them.
    QProcess dump;
    dump.start("tiffdump", {path});
    // Also fails when tiffdump is not installed, so the test needs that program on the path.
    ASSERT_TRUE(dump.waitForFinished(30000));
    const QString text = QString::fromLatin1(dump.readAllStandardOutput());
    EXPECT_EQ(dump.exitCode(), 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("32932 (0x80a4) BYTE (1) %1<").arg(tag.size()))) << text.toStdString();
    // 12 bytes of signature and 13 of content: the tag holds the same form that GetBuffer returns.
    EXPECT_TRUE(text.contains(QStringLiteral("40101 (0x9ca5) BYTE (1) 25<"))) << text.toStdString();

    TPVIOParams loaded;
    TPVBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path, &loaded));
    ASSERT_NE(loaded.ImagingAnnot, nullptr);
    EXPECT_EQ(loaded.ImagingAnnot->SaveToBuffer(), tag);
    EXPECT_EQ(loaded.PictavoAnnot.Content, "library bytes");

    // A page without them leaves the parameters without imaging annotations.
    TPVIOParams plain;
    ASSERT_TRUE(picture->SaveToFile(folder.filePath("plain.tif"), &plain));
    TPVIOParams none;
    ASSERT_TRUE(back.LoadFromFile(folder.filePath("plain.tif"), &none));
    EXPECT_EQ(none.ImagingAnnot, nullptr);
    EXPECT_TRUE(none.PictavoAnnot.IsEmpty());
}

}  // namespace

namespace {

TEST_F(ImageAnnotationsTest, JpegFilesCarryTheLibraryBlockInAnApp1Segment)
{
    const QString path = folder.filePath("annotated.jpg");
    TPVIOParams params;
    // The leading zero byte shows that the content is handled by length and not as a terminated
    // string. Its 15 bytes give a segment length of 2 + 12 + 15 = 29, which is 0x1D.
    params.PictavoAnnot.Content = QByteArray("\0\1library bytes", 15);
    std::unique_ptr<TPVBitmap> picture = Gradient(16, 8);
    ASSERT_TRUE(picture->SaveToFile(path, &params));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The marker, the segment's length (itself, the signature and the content), then the signature.
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xE1\x00\x1D", 4) + "PICTAVOANNOT" + params.PictavoAnnot.Content));

    TPVIOParams loaded;
    TPVBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path, &loaded));
    EXPECT_EQ(loaded.PictavoAnnot.Content, params.PictavoAnnot.Content);

    TPVIOParams plain;
    ASSERT_TRUE(picture->SaveToFile(folder.filePath("plain.jpg"), &plain));
    // New parameters, so that an empty block cannot be mistaken for one left over from the earlier
    // load.
    TPVIOParams none;
    ASSERT_TRUE(back.LoadFromFile(folder.filePath("plain.jpg"), &none));
    EXPECT_TRUE(none.PictavoAnnot.IsEmpty());
}

}  // namespace
