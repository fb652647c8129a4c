/*
 * Checks SaveMViewSnapshot and LoadMViewSnapshot by writing snapshots into memory and reading them
 * back. The fixture owns an image store and a thumbnail cache; Fifty fills both and returns
 * entries that hold positions in them, and Save writes the snapshot together with the same two
 * lists, so positions and lists belong together. OldSnapshot is a second source of bytes: it
 * writes one image in the layout of a given version without calling the saver. The failure tests
 * cut or patch such bytes and load them over a Sentinel, which has to come out unchanged.
 */
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/mview_snapshot.h"
#include "imaging/mview_texts.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/virtual_image_list.h"

#include <QBuffer>
#include <QtEndian>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::unique_ptr<TPVBitmap> Picture(int width, int height, int shade)
{
    auto picture = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    picture->Fill(shade);
    return picture;
}

// A derived view's fields: a name and a number, applied only when the whole snapshot was read.
class FolderFields final : public TPVMSnapshotExtension {
public:
    // Differs, like the number below, from what the round trip writes ("holidays|2024" and -3), so
    // a read that leaves the defaults in place cannot pass.
    QByteArray Name = "photos";
    std::int32_t Number = 7;
    int ReadVersion = 0;
    int Applied = 0;

    void WriteSnapshotExtension(TPVStream& stream, int) override
    {
        WriteStringToStream(stream, Name);
        const std::int32_t little = qToLittleEndian(Number);
        stream.Write(&little, 4);
    }
    bool ReadSnapshotExtension(TPVStream& stream, int version) override
    {
        ReadVersion = version;
        std::int32_t little = 0;
        // The chain stops at the first short read, so pendingNumber_ is assigned only once all
        // four bytes are there. The comma operator then yields true, because the assignment's own
        // value would turn a stored 0 into a failure.
        return ReadStringFromStream(stream, pendingName_) && stream.Read(&little, 4) == 4 &&
               (pendingNumber_ = qFromLittleEndian(little), true);
    }
    void ApplySnapshotExtension() override
    {
        Name = pendingName_;
        Number = pendingNumber_;
        ++Applied;
    }

private:
    // Holds what was read until ApplySnapshotExtension copies it, so a stream that ends after the
    // name leaves Name and Number as they were.
    QByteArray pendingName_;
    std::int32_t pendingNumber_ = 0;
};

// GoogleTest builds a fresh fixture for each test, so both lists start empty and the first picture
// a test adds gets position 0.
class MViewSnapshotTest : public testing::Test {
protected:
    MViewSnapshotTest() : images_(QByteArrayLiteral("ILIST"), false), cache_(QByteArrayLiteral("ICACHE"), false) {}

    /// A snapshot of count images: every other one stored, every third one with a cached thumbnail, every fourth
    /// with parameters.
    TPVMSnapshot Fifty(int count = 50)
    {
        // Each call adds its pictures to images_ and cache_, which live as long as the test, so a
        // later call starts from lists that are already filled. The cut-short test does this in
        // its second pass.
        TPVMSnapshot snapshot;
        snapshot.ThumbWidth = 120;
        snapshot.ThumbHeight = 90;
        snapshot.UpperGap = 3;
        snapshot.BottomGap = 18;
        snapshot.SideGap = 5;
        snapshot.TextMargin = 2;
        snapshot.StoreType = 1;
        for (int i = 0; i < count; ++i) {
            TPVMSnapshotImage entry;
            if (i % 2 == 0) {
                auto picture = Picture(30 + i, 20 + i, i * 5);
                // Positions count stored pictures, not images: starting from empty lists, image 4
                // is the third one stored and gets position 2, while odd images get none.
                entry.StoredImage = images_.IndexOfEntry(images_.AddBitmap(*picture));
            }
            if (i % 3 == 0) {
                auto thumb = Picture(12, 9, 255 - i);
                entry.CachedThumb = cache_.IndexOfEntry(cache_.AddBitmap(*thumb));
            }
            entry.Background = TColor(0x102030 + i);
            entry.Source = QString::fromUtf8("/pictures/été %1.jpg").arg(i);
            entry.ID = i % 5 == 0 ? i : -1;
            // Multiples of 12.5 are exact in a double here, up to 612.5 for image 49, so the tests
            // may compare display times with EXPECT_EQ.
            entry.DisplayTime = 12.5 * i;
            entry.Tag = -i;
            // Only the top and bottom texts are set; the round trip still expects an info text
            // with an empty caption after loading.
            entry.TopText = std::make_shared<TPVMText>(nullptr, pvmtpTop);
            entry.TopText->SetCaption(QStringLiteral("top %1").arg(i));
            entry.BottomText = std::make_shared<TPVMText>(nullptr, pvmtpBottom);
            entry.BottomText->SetCaption(QStringLiteral("$PVM_FILENAME$"));
            entry.BottomText->FontColor = TColor(0x0000FF);
            entry.Checked = i % 7 == 0;
            if (i % 4 == 0) {
                entry.Params = std::make_shared<TPVIOParams>();
                entry.Params->JpegQuality = 40 + i;
                entry.Params->FileName = entry.Source;
            }
            snapshot.Entries.push_back(std::move(entry));
        }
        return snapshot;
    }

    QByteArray Save(const TPVMSnapshot& snapshot, bool withCache, bool compressed,
                    TPVMSnapshotExtension* extension = nullptr)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        // ASSERT_TRUE would not compile here, since it returns without a value from a function
        // that returns bytes. Without withCache the saver gets a null cache although the entries
        // still carry their thumbnail positions.
        EXPECT_TRUE(SaveMViewSnapshot(stream, snapshot, images_, withCache ? &cache_ : nullptr, compressed, extension));
        return bytes;
    }

    static bool Load(const QByteArray& bytes, TPVMSnapshot& result, TPVMSnapshotExtension* extension = nullptr)
    {
        TPVMemStream stream(bytes.constData(), bytes.size());
        return LoadMViewSnapshot(stream, result, nullptr, false, extension);
    }

    /// A snapshot kept to show that a failed load leaves it alone.
    static TPVMSnapshot Sentinel()
    {
        // Neither this width nor the source "kept" occurs in a snapshot written by these tests, so
        // an overwritten field is noticed.
        TPVMSnapshot kept;
        kept.ThumbWidth = 77;
        kept.Entries.emplace_back();
        kept.Entries.back().Source = "kept";
        return kept;
    }
    static void ExpectSentinel(const TPVMSnapshot& kept)
    {
        EXPECT_EQ(kept.ThumbWidth, 77);
        // A failed ASSERT leaves only this helper, not the calling test. It keeps Entries[0] from
        // being read in an empty vector.
        ASSERT_EQ(kept.Entries.size(), 1u);
        EXPECT_EQ(kept.Entries[0].Source, "kept");
        // Sentinel sets no image list, so a list found here would come from the load that failed.
        EXPECT_EQ(kept.Images, nullptr);
    }

    TPVVirtualImageList images_;
    TPVVirtualImageList cache_;
};

TEST_F(MViewSnapshotTest, FiftyImagesWithTheirCacheParametersAndFolderFieldsRoundTrip)
{
    const TPVMSnapshot snapshot = Fifty();
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        FolderFields written;
        written.Name = "holidays|2024";
        written.Number = -3;
        const QByteArray bytes = Save(snapshot, true, compressed, &written);
        FolderFields read;
        TPVMSnapshot back;
        ASSERT_TRUE(Load(bytes, back, &read));
        EXPECT_EQ(read.ReadVersion, 7);
        // Loading fills the pending name and number through ReadSnapshotExtension; this copies
        // them into the public fields that the next two checks read.
        read.ApplySnapshotExtension();
        EXPECT_EQ(read.Name, "holidays|2024");
        EXPECT_EQ(read.Number, -3);
        EXPECT_EQ(back.Version, 7);
        EXPECT_EQ(back.ThumbWidth, 120);
        EXPECT_EQ(back.ThumbHeight, 90);
        EXPECT_TRUE(back.HasGaps && back.HasSideGap && back.HasStoreType);
        EXPECT_EQ(back.UpperGap, 3);
        EXPECT_EQ(back.BottomGap, 18);
        EXPECT_EQ(back.SideGap, 5);
        EXPECT_EQ(back.TextMargin, 2);
        EXPECT_EQ(back.StoreType, 1);
        ASSERT_NE(back.Cache, nullptr);
        EXPECT_EQ(back.Images->Count(), images_.Count());
        EXPECT_EQ(back.Cache->Count(), cache_.Count());
        ASSERT_EQ(back.Entries.size(), 50u);
        for (int i = 0; i < 50; ++i) {
            SCOPED_TRACE(i);
            const TPVMSnapshotImage& was = snapshot.Entries[i];
            const TPVMSnapshotImage& is = back.Entries[i];
            EXPECT_EQ(is.StoredImage, was.StoredImage);
            EXPECT_EQ(is.CachedThumb, was.CachedThumb);
            EXPECT_EQ(is.Background, was.Background);
            EXPECT_EQ(is.Source, was.Source);
            EXPECT_EQ(is.ID, was.ID);
            EXPECT_EQ(is.DisplayTime, was.DisplayTime);
            EXPECT_EQ(is.Tag, was.Tag);
            EXPECT_EQ(is.Checked, was.Checked);
            EXPECT_EQ(is.TopText->Caption(), was.TopText->Caption());
            EXPECT_EQ(is.BottomText->FontColor, TColor(0x0000FF));
            EXPECT_EQ(is.BottomText->Position(), pvmtpBottom);
            EXPECT_EQ(is.InfoText->Position(), pvmtpInfo);
            EXPECT_TRUE(is.InfoText->Caption().isEmpty());
            ASSERT_EQ(bool(is.Params), bool(was.Params));
            if (is.Params) {
                EXPECT_EQ(is.Params->JpegQuality, was.Params->JpegQuality);
                EXPECT_EQ(is.Params->FileName, was.Params->FileName);
            }
            if (was.StoredImage >= 0) {
                TPVImageListEntry* a = images_.GetEntry(was.StoredImage);
                TPVImageListEntry* b = back.Images->GetEntry(is.StoredImage);
                // Asserted before the pixels are compared, because the byte count below is
                // computed from the original entry and then used to read the loaded one as well.
                ASSERT_EQ(back.Images->GetImageWidth(b), images_.GetImageWidth(a));
                const auto size =
                    TPVVirtualImageList::DataSize(a->Width, a->Height, a->BitCount, a->PixelFormat, a->HasAlpha);
                QByteArray first(reinterpret_cast<const char*>(images_.GetImageBits(a)), size);
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back.Images->GetImageBits(b)), size), first);
            }
        }
    }
}

// Images 0 and 3 have a thumbnail position in memory, but with a null cache at saving every entry
// loads with -1. Stored pictures keep their positions: image 2 is the second one stored, hence 1.
TEST_F(MViewSnapshotTest, WithoutTheCacheNoThumbnailPositionIsWrittenOrRead)
{
    TPVMSnapshot back;
    ASSERT_TRUE(Load(Save(Fifty(6), false, true), back));
    EXPECT_EQ(back.Cache, nullptr);
    for (const TPVMSnapshotImage& entry : back.Entries)
        EXPECT_EQ(entry.CachedThumb, -1);
    EXPECT_EQ(back.Entries[2].StoredImage, 1);
}

// The older versions, written field by field as their table gives them.
QByteArray OldSnapshot(int version, TPVVirtualImageList& images)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    const auto byte = [&](std::uint8_t value) { stream.Write(&value, 1); };
    const auto int32 = [&](std::int32_t value) {
        value = qToLittleEndian(value);
        stream.Write(&value, 4);
    };
    WriteStringToStream(stream, "MVIEWSNAPSHOT");
    byte(version);
    // The compressed flag is off, so the rest follows as plain bytes and the damage test can reach
    // single fields by offset.
    byte(0);
    int32(64);
    int32(48);
    // Versions 1 and 2 go straight from the thumbnail size to the image list.
    if (version >= 3) {
        int32(6);
        int32(20);
    }
    // The version 7 pair stands before the store type that version 4 introduced, so a reader has
    // to follow the layout and not the age of the fields.
    if (version >= 7) {
        int32(9);
        int32(4);
    }
    if (version >= 4)
        byte(2);
    images.SaveToStream(stream);
    // The cache flag is 0, so no second list follows. Then come the count of one image and its
    // position 0 in the list just written.
    byte(0);
    int32(1);
    int32(0);
    int32(0x00FF00);
    if (version == 1)
        WriteStringToStream(stream, "old.gif");
    else
        WriteWideStringToStream(stream, "old.gif");
    int32(3);
    // Versions 1 to 4 hold the time as a 32-bit whole number, later ones as a double. The half in
    // 250.5 shows which form was read.
    if (version < 5) {
        int32(250);
    } else {
        double time = 250.5;
        stream.Write(&time, 8);
    }
    if (version >= 6)
        int32(42);
    for (TPVMTextPos position : {pvmtpTop, pvmtpInfo, pvmtpBottom}) {
        TPVMText text(nullptr, position);
        text.SetCaption(QStringLiteral("v%1").arg(version));
        text.SaveToStream(stream);
    }
    // In version 7 this checked flag and the parameter flag after it are the last two bytes, which
    // the damage test reaches through size() - 2 and size() - 1.
    if (version >= 7)
        byte(1);
    if (version >= 4)
        byte(0);
    return bytes;
}

TEST_F(MViewSnapshotTest, EachVersionReadsTheFieldsItHasAndLeavesTheOthersToTheView)
{
    auto picture = Picture(5, 4, 9);
    images_.AddBitmap(*picture);
    // OldSnapshot saves the list without adding to it, so each round has the one 5 x 4 picture at
    // position 0.
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        TPVMSnapshot back;
        ASSERT_TRUE(Load(OldSnapshot(version, images_), back));
        EXPECT_EQ(back.Version, version);
        EXPECT_EQ(back.ThumbWidth, 64);
        EXPECT_EQ(back.ThumbHeight, 48);
        // A field that a version lacks loads as 0 with its Has flag false, which lets a caller
        // tell an absent value from a stored 0.
        EXPECT_EQ(back.HasGaps, version >= 3);
        EXPECT_EQ(back.UpperGap, version >= 3 ? 6 : 0);
        EXPECT_EQ(back.HasSideGap, version >= 7);
        EXPECT_EQ(back.SideGap, version >= 7 ? 9 : 0);
        EXPECT_EQ(back.HasStoreType, version >= 4);
        EXPECT_EQ(back.StoreType, version >= 4 ? 2 : 0);
        ASSERT_EQ(back.Entries.size(), 1u);
        const TPVMSnapshotImage& entry = back.Entries[0];
        EXPECT_EQ(entry.StoredImage, 0);
        EXPECT_EQ(entry.Source, "old.gif");
        EXPECT_EQ(entry.ID, 3);
        EXPECT_EQ(entry.DisplayTime, version < 5 ? 250.0 : 250.5);
        EXPECT_EQ(entry.Tag, version >= 6 ? 42 : 0);
        EXPECT_EQ(entry.Checked, version >= 7);
        EXPECT_EQ(entry.BottomText->Caption(), QStringLiteral("v%1").arg(version));
        EXPECT_EQ(back.Images->GetImageWidth(back.Images->GetEntry(0)), 5);
    }
}

TEST_F(MViewSnapshotTest, EveryCutShortSnapshotGivesFalseAndChangesNothing)
{
    for (bool compressed : {false, true}) {
        FolderFields written;
        const QByteArray bytes = Save(Fifty(4), true, compressed, &written);
        // Stops one byte before the full size, as the whole snapshot is meant to load. The
        // extension's fields come under the same rule: losing part of its number has to fail the
        // load too.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            TPVMSnapshot kept = Sentinel();
            FolderFields fields;
            ASSERT_FALSE(Load(bytes.left(length), kept, &fields)) << length << (compressed ? " compressed" : " plain");
            ExpectSentinel(kept);
        }
    }
}

TEST_F(MViewSnapshotTest, DamagedFieldsGiveFalseAndChangeNothing)
{
    auto picture = Picture(5, 4, 9);
    images_.AddBitmap(*picture);
    const QByteArray good = OldSnapshot(7, images_);
    // Offsets of the fields in the plain version 7 snapshot above.
    const qsizetype version = 4 + 13;
    const qsizetype compressed = version + 1;
    const qsizetype thumbWidth = compressed + 1;
    // Six 32-bit fields lie between: thumbnail width and height, two gaps and the version 7 pair.
    // With the version at 17, the width is at 19, the store type at 43 and the image list at 44.
    const qsizetype storeType = thumbWidth + 24;
    const qsizetype store = storeType + 1;
    QByteArray block;
    {
        QBuffer buffer(&block);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        images_.SaveToStream(stream);
    }
    const qsizetype afterStore = store + block.size();
    // The block was measured by saving the same list again; finding it at this offset confirms the
    // sums above before later offsets build on them.
    ASSERT_EQ(good.mid(store, block.size()), block);
    const qsizetype count = afterStore + 1;
    const qsizetype position = count + 4;
    // Takes the bytes by value, so each case patches its own copy and good stays intact for the
    // final load.
    const auto put32 = [](QByteArray bytes, qsizetype at, std::int32_t value) {
        value = qToLittleEndian(value);
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const auto put8 = [](QByteArray bytes, qsizetype at, char value) {
        bytes[at] = value;
        return bytes;
    };
    QByteArray nan = good;
    {
        // Searches for the eight bytes of 250.5, the time OldSnapshot writes. The explicit length
        // is needed because the pattern starts with zero bytes.
        const qsizetype time = good.indexOf(QByteArray("\x00\x00\x00\x00\x00\x50\x6F\x40", 8));
        ASSERT_GT(time, position);
        const double value = std::numeric_limits<double>::quiet_NaN();
        std::memcpy(nan.data() + time, &value, 8);
    }
    // Raises the count to 2 and repeats the only image record, so both images name store position
    // 0.
    QByteArray twice = put32(good, count, 2);
    twice.append(good.mid(position, good.size() - position));
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // Each case changes one thing in a snapshot that otherwise loads. The range cases sit just
    // past a limit: the store has one picture, so position 1 is the first outside it, and -2 lies
    // just below the -1 that means none.
    for (const Case& c :
         {Case{"another signature", put8(good, 4, 'X')}, Case{"version 0", put8(good, version, 0)},
          Case{"version 8", put8(good, version, 8)}, Case{"compressed flag 2", put8(good, compressed, 2)},
          Case{"zlib data that is not", put8(good, compressed, 1)}, Case{"thumb width 0", put32(good, thumbWidth, 0)},
          Case{"thumb width too large", put32(good, thumbWidth, 1 << 20)},
          Case{"store type 3", put8(good, storeType, 3)}, Case{"damaged store tag", put8(good, store + 4, 'X')},
          Case{"cache flag 2", put8(good, afterStore, 2)}, Case{"negative count", put32(good, count, -1)},
          Case{"more images than the data", put32(good, count, 1000)},
          Case{"store position outside", put32(good, position, 1)},
          Case{"store position below -1", put32(good, position, -2)}, Case{"one store entry for two images", twice},
          Case{"display time not a number", nan}, Case{"checked flag 2", put8(good, good.size() - 2, 2)},
          Case{"parameter flag set without parameters", put8(good, good.size() - 1, 1)}}) {
        SCOPED_TRACE(c.Name);
        TPVMSnapshot kept = Sentinel();
        EXPECT_FALSE(Load(c.Bytes, kept));
        ExpectSentinel(kept);
    }
    TPVMSnapshot back;
    // The unpatched bytes must load, otherwise the cases above could have failed for a reason they
    // share.
    EXPECT_TRUE(Load(good, back));
}

}  // namespace
