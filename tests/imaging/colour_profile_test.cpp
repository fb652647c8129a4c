#include "imaging/bitmap.h"
#include "imaging/colour_profile.h"
#include "imaging/stream.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray LabProfileBytes()
{
    return ProfileBytes(cmsCreateLab4Profile(nullptr));
}

QByteArray WideGamutBytes()
{
    TPVICC holder;
    holder.LoadAdobeRGB();
    return holder.Raw();
}

QByteArray Saved(const TPVICC& holder, bool rawOnly)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    holder.SaveToStream(stream, rawOnly);
    return bytes;
}

TEST(ColourProfile, LoadingKeepsTheBytesAndReadsTheColourSpace)
{
    const QByteArray wide = WideGamutBytes();
    ASSERT_GT(wide.size(), 128);
    TPVICC holder;
    holder.LoadFromBuffer(wide.constData(), static_cast<int>(wide.size()));
    EXPECT_TRUE(holder.IsValid());
    EXPECT_EQ(holder.Raw(), wide);
    EXPECT_EQ(holder.ColorSpace, "RGB ");

    // Damaged bytes stay as they came, the header is still read, and the holder is not valid.
    QByteArray damaged(200, '\x07');
    std::memcpy(damaged.data() + 16, "CMYK", 4);
    holder.LoadFromBuffer(damaged.constData(), static_cast<int>(damaged.size()));
    EXPECT_FALSE(holder.IsValid());
    EXPECT_EQ(holder.Raw(), damaged);
    EXPECT_EQ(holder.ColorSpace, "CMYK");

    // A zero byte ends the signature early; 128 bytes or fewer leave it unknown, and unknown accepts every format.
    damaged[18] = '\0';
    holder.LoadFromBuffer(damaged.constData(), static_cast<int>(damaged.size()));
    EXPECT_EQ(holder.ColorSpace, "CM");
    holder.LoadFromBuffer(wide.constData(), 128);
    EXPECT_TRUE(holder.ColorSpace.isEmpty());
    for (int format = 0; format <= kColorFormatCount; ++format)
        EXPECT_TRUE(holder.MatchesColorFormat(format)) << format;

    holder.LoadDefaultCMYK();
    EXPECT_FALSE(holder.IsValid());
    EXPECT_EQ(holder.RawLength(), 0);
}

TEST(ColourProfile, FormatsMatchTheSignatureExactly)
{
    struct Case {
        const char* space;
        std::array<bool, kColorFormatCount + 1> accepted;
    };
    const Case cases[] = {
        {"RGB ", {true, true, false, false, false, false, true, true, false, false}},
        {"rgb ", {false, false, false, false, false, false, false, false, false, false}},
        {"CMYK", {false, false, true, true, false, false, false, false, false, false}},
        {"Lab ", {false, false, false, false, true, false, false, false, false, false}},
        {"GRAY", {false, false, false, false, false, true, false, false, false, false}},
        {"YCbr", {false, false, false, false, false, false, false, false, true, false}},
    };
    TPVICC holder;
    for (const Case& c : cases) {
        holder.ColorSpace = c.space;
        for (int format = 0; format <= kColorFormatCount; ++format)
            EXPECT_EQ(holder.MatchesColorFormat(format), c.accepted[format]) << c.space << " " << format;
    }
}

TEST(ColourProfile, StreamsRoundTripAndRefuseDamagedLengths)
{
    const QByteArray wide = WideGamutBytes();
    TPVICC holder;
    holder.SetRaw(wide);
    const QByteArray record = Saved(holder, false);
    EXPECT_EQ(record.size(), wide.size() + 4);
    EXPECT_EQ(Saved(holder, true), wide);

    TPVICC back;
    TPVMemStream stream(record.constData(), record.size());
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.Raw(), wide);
    EXPECT_TRUE(back.IsValid());

    EXPECT_EQ(Saved(TPVICC(), false), QByteArray(4, '\0'));

    const QByteArray negative("\xff\xff\xff\xff", 4);
    const QByteArray cutShort = record.left(record.size() - 1);
    for (const QByteArray& bad : {negative, cutShort}) {
        TPVMemStream badStream(bad.constData(), bad.size());
        EXPECT_FALSE(back.LoadFromStream(badStream));
        EXPECT_EQ(back.RawLength(), 0);
        EXPECT_FALSE(back.IsValid());
    }
}

TEST(ColourProfile, AssignCopiesOnlyTheBytes)
{
    TPVICC srgb;
    srgb.LoadSRGB();
    EXPECT_TRUE(srgb.IsValid());
    EXPECT_EQ(srgb.RawLength(), 0);

    TPVICC copy;
    copy.Assign(srgb);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.RawLength(), 0);

    TPVICC wide;
    wide.LoadAdobeRGB();
    ASSERT_TRUE(wide.PrepareTransform(srgb, pvcfBGR24, pvcfBGR24));
    wide.FreeTransform();
    ASSERT_TRUE(wide.Applied);
    copy = wide;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.Raw(), wide.Raw());
    EXPECT_FALSE(copy.Applied);
    EXPECT_FALSE(copy.HasTransform());
}

TEST(ColourProfile, TransformIsCachedByFormatPairAndReleaseSetsApplied)
{
    TPVICC srgb, wide;
    srgb.LoadSRGB();
    wide.LoadAdobeRGB();

    ASSERT_TRUE(wide.PrepareTransform(srgb, pvcfBGR24, pvcfBGR24));
    void* first = wide.TransformHandle;
    ASSERT_TRUE(wide.PrepareTransform(srgb, pvcfBGR24, pvcfBGR24));
    EXPECT_EQ(wide.TransformHandle, first);
    EXPECT_FALSE(wide.Applied);

    ASSERT_TRUE(wide.PrepareTransform(srgb, pvcfRGB48, pvcfBGR24));
    EXPECT_TRUE(wide.Applied);
    EXPECT_EQ(wide.TransformInput(), pvcfRGB48);

    // A profile whose colour space does not fit the input gives no transform; the next load clears Applied.
    EXPECT_FALSE(wide.PrepareTransform(srgb, pvcfCMYK, pvcfBGR24));
    EXPECT_FALSE(wide.HasTransform());
    wide.LoadAdobeRGB();
    EXPECT_FALSE(wide.Applied);
}

TEST(ColourProfile, RowsConvertByTheirFormats)
{
    TPVICC srgb, dest;
    srgb.LoadSRGB();
    dest.LoadSRGB();
    std::array<std::uint8_t, 16> target{};

    // sRGB onto itself keeps the colours, in either byte order.
    const std::uint8_t rgb[] = {200, 100, 10, 0, 255, 30};
    ASSERT_TRUE(srgb.TranslateRow(dest, pvcfRGB24, pvcfBGR24, rgb, target.data(), 2));
    const std::uint8_t bgr[] = {10, 100, 200, 30, 255, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(target[i], bgr[i], 1) << i;

    const std::uint16_t big[] = {0x00ff, 0x0080, 0x0000};  // 65280, 32768, 0 with their bytes swapped
    ASSERT_TRUE(srgb.TranslateRow(dest, pvcfRGB48BigEndian, pvcfBGR24, big, target.data(), 1));
    EXPECT_NEAR(target[2], 255, 1);
    EXPECT_NEAR(target[1], 128, 1);
    EXPECT_NEAR(target[0], 0, 1);

    // Lab in: L 255 is white, and a at -128 stays the greenest a rather than wrapping to the reddest.
    TPVICC lab;
    lab.SetRaw(LabProfileBytes());
    ASSERT_TRUE(lab.IsValid());
    EXPECT_EQ(lab.ColorSpace, "Lab ");
    const std::uint8_t labPixels[] = {255, 0, 0, 140, 0x80, 0};
    ASSERT_TRUE(lab.TranslateRow(dest, pvcfCIELab, pvcfBGR24, labPixels, target.data(), 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(target[i], 254) << i;
    EXPECT_GT(target[4], target[5]);  // green above red
    EXPECT_GT(target[4], 100);

    // No pixels with a ready transform is a success that writes nothing; a format the row cannot be written in,
    // or a transform that cannot be made, writes nothing and answers false.
    target.fill(0xAB);
    EXPECT_TRUE(srgb.TranslateRow(dest, pvcfRGB24, pvcfBGR24, rgb, target.data(), 0));
    EXPECT_FALSE(srgb.TranslateRow(dest, pvcfRGB24, pvcfRGB24, rgb, target.data(), 1));
    EXPECT_FALSE(srgb.TranslateRow(dest, pvcfCMYK, pvcfBGR24, rgb, target.data(), 1));
    EXPECT_FALSE(srgb.TranslateRow(dest, pvcfRGB24, pvcfBGR24, rgb, target.data(), -1));
    TPVICC none;
    EXPECT_FALSE(none.TranslateRow(dest, pvcfRGB24, pvcfBGR24, rgb, target.data(), 1));
    for (std::uint8_t byte : target)
        EXPECT_EQ(byte, 0xAB);
}

TEST(ColourProfile, CmykBytesAreInvertedOnTheWayInAndOut)
{
    // A link that holds the total ink to 200%: stored 255 is no ink and passes untouched, full ink (stored 0) is cut.
    TPVICC limit;
    limit.SetRaw(ProfileBytes(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 200)));
    ASSERT_TRUE(limit.IsValid());
    EXPECT_EQ(limit.ColorSpace, "CMYK");
    const std::uint8_t cmyk[] = {255, 255, 255, 255, 0, 0, 0, 0};
    std::array<std::uint8_t, 8> target{};
    ASSERT_TRUE(limit.TranslateRow(limit, pvcfCMYK, pvcfCMYK, cmyk, target.data(), 2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target[i], 255) << i;
    int ink = 0;
    for (int i = 4; i < 8; ++i)
        ink += 255 - target[i];
    EXPECT_LE(ink, 2 * 255 + 4);
}

TEST(ColourProfile, BitmapsConvertInPlaceOrStayAsTheyWere)
{
    TPVICC srgb;
    srgb.LoadSRGB();

    // Kept in a temporary file, so that every converted row must reach the file, and the result stays there.
    TPVBitmap bitmap;
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.Allocate(3, 2, pv24RGB));
    ASSERT_EQ(bitmap.Location(), pvFile);
    bitmap.SetPixel24(1, 1, 0x804020);
    bitmap.SetPixel24(2, 0, 0x804020);
    bitmap.AlphaChannel = std::make_unique<TPVBitmap>(3, 2, pv8g);
    bitmap.AlphaChannel->SetPixel8(2, 1, 77);
    bitmap.ColorProfile.LoadAdobeRGB();

    // A target other than 24-bit colour or CMYK, a source the profile does not describe, and an empty picture all
    // answer false and leave the bitmap and its profile.
    TPVBitmap grey(3, 2, pv8g);
    grey.SetPixel8(0, 0, 9);
    EXPECT_FALSE(bitmap.ColorProfile.ConvertBitmap(bitmap, pv8g, srgb));
    EXPECT_FALSE(bitmap.ColorProfile.ConvertBitmap(grey, pv24RGB, srgb));
    EXPECT_EQ(grey.GetPixel8(0, 0), 9);
    TPVBitmap empty(0, 4, pv24RGB);
    EXPECT_FALSE(bitmap.ColorProfile.ConvertBitmap(empty, pv24RGB, srgb));
    EXPECT_FALSE(bitmap.ColorProfile.Applied);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
    EXPECT_TRUE(bitmap.ColorProfile.IsValid());

    // A wide-gamut brown is redder in sRGB numbers (red 128 to about 146); the alpha stays, and the picture's own
    // profile is spent.
    ASSERT_TRUE(bitmap.ColorProfile.ConvertBitmap(bitmap, pv24RGB, srgb));
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.Location(), pvFile);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
    const TPVRGB brown = bitmap.GetPixel24(1, 1);
    EXPECT_GT(brown.r, 140);
    EXPECT_LT(brown.b, 28);
    EXPECT_EQ(bitmap.GetPixel24(2, 0), brown);
    EXPECT_EQ(bitmap.GetPixel24(0, 0), (TPVRGB{0, 0, 0}));
    ASSERT_NE(bitmap.AlphaChannel, nullptr);
    EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(2, 1), 77);
    EXPECT_TRUE(bitmap.ColorProfile.IsEmpty());

    TPVICC wide;
    wide.LoadAdobeRGB();
    TPVBitmap photo(2, 1, pv24RGB);
    photo.SetPixel24(0, 0, 0x808080);
    ASSERT_TRUE(wide.ConvertBitmap(photo, pvCMYK, srgb) == false);  // sRGB is no CMYK destination
    ASSERT_TRUE(wide.ConvertBitmap(photo, pv24RGB, srgb));
    EXPECT_TRUE(wide.Applied);
    const TPVRGB grey128 = photo.GetPixel24(0, 0);
    EXPECT_NEAR(grey128.r, grey128.g, 1);
    EXPECT_NEAR(grey128.g, grey128.b, 1);
}

}  // namespace
