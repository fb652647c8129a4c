/*
 * Checks the conversions between stored CMYK inks and RGB, first by plain arithmetic and then
 * through a colour profile. Single colours set the expected values, and rows, bitmaps and fills
 * are then held against them. The press profile is built in memory with Little CMS, stored through
 * the settings as the default, and compared with what a TPVICC translates by itself. Which path a
 * conversion takes depends on shared settings: the default profile and the colour management
 * switch.
 */
#include "imaging/bitmap.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/colour_profile.h"
#include "imaging/global_settings.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Cyan is in the low byte and black in the high byte. The values are inverted, 255 meaning no ink,
// so four times 255 is white.
std::uint32_t Stored(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k)
{
    // The cast precedes the shift because a k of 128 or more, shifted by 24 as an int, would run
    // into the sign bit.
    return c | m << 8 | y << 16 | static_cast<std::uint32_t>(k) << 24;
}

// A small press profile of our own: ink takes away its own primaries' light in a plain way, sampled into colour
// tables both ways (CMYK to Lab and back), so that the transforms differ visibly from the plain formulas.
struct SamplerTransforms {
    // Passed to both samplers as cargo; the transforms must live until the two tables have been
    // sampled.
    cmsHTRANSFORM ToLab;
    cmsHTRANSFORM FromLab;
};

// Called for each grid point with inks from 0 to 65535, here 65535 being full ink. Cyan dims red,
// magenta green and yellow blue, and black dims all three. Full cyan alone leaves light 0.1,
// squared 0.01, so red falls to 655 while green and blue stay at 65535.
int InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* t = static_cast<SamplerTransforms*>(cargo);
    const double k = in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int c = 0; c < 3; ++c) {
        const double light = (1 - in[c] / 65535.0 * 0.9) * (1 - k * 0.95);
        rgb[c] = static_cast<cmsUInt16Number>(light * light * 65535);
    }
    cmsDoTransform(t->ToLab, rgb, out, 1);
    // A sampler returns non-zero to go on; zero would stop the sampling.
    return 1;
}

// Takes black from the brightest channel and scales the rest against it. RGB 40000, 20000, 0 gives
// black 25535, cyan 0, magenta 32768 and yellow 65535.
int LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* t = static_cast<SamplerTransforms*>(cargo);
    cmsUInt16Number rgb[3];
    cmsDoTransform(t->FromLab, in, rgb, 1);
    const int top = std::max({rgb[0], rgb[1], rgb[2]});
    out[3] = static_cast<cmsUInt16Number>(65535 - top);
    // Black has no brightest channel, so the zero test avoids a division by zero and leaves black
    // ink alone. The product can reach 65535 * 65535, too much for 32 bits with a sign, hence the
    // 64-bit step.
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<cmsUInt16Number>(top == 0 ? 0 : 65535 - std::int64_t{rgb[c]} * 65535 / top);
    return 1;
}

QByteArray PressProfileBytes()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    SamplerTransforms t{cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0),
                        cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, 0)};
    cmsHPROFILE press = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(press, 2.1);
    cmsSetDeviceClass(press, cmsSigOutputClass);
    cmsSetColorSpace(press, cmsSigCmykData);
    cmsSetPCS(press, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks, 6561 in all; the way back uses 17 for each of three
    // Lab channels, 4913 in all.
    cmsStage* inkTable = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(inkTable, InkToLab, &t, 0);
    // The pipeline owns the stage from here on, so freeing the pipeline frees the table too.
    cmsPipelineInsertStage(toLab, cmsAT_END, inkTable);
    cmsPipeline* fromLab = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* labTable = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
    cmsStageSampleCLut16bit(labTable, LabToInk, &t, 0);
    cmsPipelineInsertStage(fromLab, cmsAT_END, labTable);
    // The profile keeps its own copy of a written tag, which is why both pipelines can be freed
    // before saving.
    cmsWriteTag(press, cmsSigAToB0Tag, toLab);
    cmsWriteTag(press, cmsSigBToA0Tag, fromLab);
    cmsPipelineFree(toLab);
    cmsPipelineFree(fromLab);
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only asks for the size; the second fills the bytes.
    cmsSaveProfileToMem(press, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(press, bytes.data(), &size);
    cmsCloseProfile(press);
    cmsDeleteTransform(t.ToLab);
    cmsDeleteTransform(t.FromLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return bytes;
}

// Built at the first call and kept, so all comparisons use the same bytes.
const QByteArray& PressProfile()
{
    static const QByteArray bytes = PressProfileBytes();
    return bytes;
}

QByteArray Compressed(const QByteArray& bytes)
{
    // Room for the worst case; compress then sets size to the true length, and the array is cut to
    // it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             static_cast<uLong>(bytes.size()));
    packed.resize(static_cast<qsizetype>(size));
    return packed;
}

// Coloured inks whose channels all differ, so that a channel taken from the wrong byte shows.
const std::array<std::uint32_t, 5> kInks{Stored(255, 255, 255, 255), Stored(200, 100, 50, 255),
                                         Stored(10, 128, 250, 90), Stored(0, 0, 0, 0), Stored(255, 0, 60, 30)};

class CmykConversionTest : public LibraryContextTest {
protected:
};

}  // namespace

// TPVRGB is initialised blue first, so the expected colours list the bytes in reverse: cyan 200
// becomes the last value, red.
TEST_F(CmykConversionTest, PlainFormulasTakeRedFromTheCyanByte)
{
    struct {
        std::uint32_t stored;
        TPVRGB colour;
    } cases[] = {
        {Stored(255, 255, 255, 255), {255, 255, 255}},
        {Stored(200, 100, 50, 255), {50, 100, 200}},
        {Stored(200, 100, 50, 128), {25, 50, 100}},  // each byte x 128 div 255
        {Stored(77, 88, 99, 0), {0, 0, 0}},
    };
    for (const auto& [stored, colour] : cases)
        EXPECT_EQ(CMYKToRGB(stored), colour) << std::hex << stored;

    // The largest channel becomes the black byte and the others are scaled to it, rounding down.
    // For red 128, green 64 and blue 32 that gives 64 * 255 / 128 = 127 and 32 * 255 / 128 = 63.
    // Pure black has no largest channel to divide by and stores 255 for the three colours.
    struct {
        std::uint32_t packed;
        std::uint32_t stored;
    } back[] = {
        {0xFFFFFF, Stored(255, 255, 255, 255)},
        {0x000000, Stored(255, 255, 255, 0)},
        {0x804020, Stored(255, 127, 63, 128)},  // red 128, green 64, blue 32
        {0x0A0B0C, Stored(212, 233, 255, 12)},
    };
    for (const auto& [packed, stored] : back)
        EXPECT_EQ(RGBToCMYK(packed), stored) << std::hex << packed;
}

TEST_F(CmykConversionTest, RowsConvertAndBlendByAlpha)
{
    std::vector<std::uint8_t> source(4 * kInks.size());
    std::memcpy(source.data(), kInks.data(), source.size());
    // Filled with a value beforehand, so that a byte the conversion skips would show.
    std::vector<std::uint8_t> row(3 * kInks.size(), 0xEE);
    CMYKRowToRGB(source.data(), row.data(), static_cast<int>(kInks.size()));
    for (std::size_t i = 0; i < kInks.size(); ++i) {
        const TPVRGB single = CMYKToRGB(kInks[i]);
        EXPECT_EQ((TPVRGB{row[3 * i], row[3 * i + 1], row[3 * i + 2]}), single) << i;
    }

    // Black over 10, at alphas 255, 128, 1 and 0: the shift floors, so 255 takes all ten levels and 1 still one.
    const std::uint8_t black[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t blended[12];
    std::memset(blended, 10, sizeof blended);
    // Alpha arrives shifted left by 10 and the blend shifts right by 18, so it works in 256ths. A
    // step of -10 at alpha 255 is -9.96, floored to -10; at alpha 1 it is -0.04, floored to -1,
    // which leaves 9.
    const std::int32_t alpha[4] = {255 << 10, 128 << 10, 1 << 10, 0};
    CMYKRowToRGB(black, blended, 4, alpha);
    const std::uint8_t expected[12] = {0, 0, 0, 5, 5, 5, 9, 9, 9, 10, 10, 10};
    EXPECT_EQ(std::memcmp(blended, expected, sizeof expected), 0);

    // White over 200 at half: 200 + (55 x 128 div 256).
    const std::uint8_t white[4] = {255, 255, 255, 255};
    std::uint8_t pixel[3] = {200, 200, 200};
    const std::int32_t half = 128 << 10;
    CMYKRowToRGB(white, pixel, 1, &half);
    EXPECT_EQ(pixel[0], 227);
}

TEST_F(CmykConversionTest, PicturesReadAndWriteInksAsTheConversionsDo)
{
    TPVBitmap cmyk(static_cast<int>(kInks.size()), 1, pvCMYK);
    for (int x = 0; x < static_cast<int>(kInks.size()); ++x)
        cmyk.SetPixel32(x, 0, kInks[static_cast<std::size_t>(x)]);
    TPVBitmap rgb(static_cast<int>(kInks.size()), 1, pv24RGB);
    rgb.CopyFromPVBitmap(cmyk);
    for (int x = 0; x < static_cast<int>(kInks.size()); ++x) {
        const TPVRGB expected = CMYKToRGB(kInks[static_cast<std::size_t>(x)]);
        EXPECT_EQ(cmyk.GetPixelAsRGB(x, 0), expected) << x;
        EXPECT_EQ(rgb.GetPixel24(x, 0), expected) << x;
    }

    // A fill of a TColor (red in its low byte) stores the ink of that colour; the conversion back gives the same.
    TPVBitmap filled(2, 1, pvCMYK);
    filled.Fill(0x204080);  // red 0x80, green 0x40, blue 0x20
    EXPECT_EQ(filled.GetPixel32(1, 0), RGBToCMYK(0x804020));
    TPVBitmap from24(1, 1, pv24RGB);
    from24.SetPixel24(0, 0, 0x804020);
    from24.SetPixelFormat(pvCMYK);
    EXPECT_EQ(from24.GetPixel32(0, 0), RGBToCMYK(0x804020));
    // The round trip loses a little: green 0x40 is stored as 127, and 127 * 128 / 255 is 63; blue
    // 0x20 is stored as 63 and comes back as 31. Red, the largest, returns exactly.
    EXPECT_EQ(from24.GetPixelAsRGB(0, 0), (TPVRGB{0x1F, 0x3F, 0x80}));
}

TEST_F(CmykConversionTest, RowsWithAProfileMatchTheProfilesOwnTranslation)
{
    TPVICC press;
    press.SetRaw(PressProfile());
    ASSERT_TRUE(press.IsValid());
    ASSERT_EQ(press.ColorSpace, "CMYK");
    TPVICC srgb = TPVICC::SRGB();
    // The row conversion below uses this prepared transform, from CMYK to blue-first 24-bit
    // pixels.
    ASSERT_TRUE(press.PrepareTransform(srgb, pvcfCMYK, pvcfBGR24));

    std::vector<std::uint8_t> source(4 * kInks.size());
    std::memcpy(source.data(), kInks.data(), source.size());
    const int count = static_cast<int>(kInks.size());
    std::vector<std::uint8_t> expected(3 * kInks.size());
    // A second holder makes the expected row, so the prepared one is not touched.
    TPVICC reference;
    reference.SetRaw(PressProfile());
    ASSERT_TRUE(reference.TranslateRow(srgb, pvcfCMYK, pvcfBGR24, source.data(), expected.data(), count));
    std::vector<std::uint8_t> row(3 * kInks.size());
    CMYKRowToRGBWithProfile(source.data(), row.data(), count, press);
    EXPECT_EQ(row, expected);
    EXPECT_GE(row[0], 240) << "no ink stays near white";
    EXPECT_NE((TPVRGB{row[3], row[4], row[5]}), CMYKToRGB(kInks[1])) << "the profile, not the plain formula";

    std::vector<std::uint8_t> blended(3 * kInks.size(), 100);
    std::vector<std::int32_t> alpha(kInks.size(), 255 << 10);
    CMYKRowToRGBWithProfile(source.data(), blended.data(), count, press, alpha.data());
    // The same shift by 18 as in the plain blend: over 100, an expected 0 gives 0, but 255 gives
    // 254, because 155 * 255 / 256 rounds down to 154.
    for (std::size_t i = 0; i < blended.size(); ++i)
        EXPECT_EQ(blended[i], 100 + (((expected[i] - 100) * (255 << 10)) >> 18)) << i;

    // A holder without a CMYK transform converts plainly.
    TPVICC none;
    CMYKRowToRGBWithProfile(source.data(), row.data(), count, none);
    EXPECT_EQ((TPVRGB{row[3], row[4], row[5]}), CMYKToRGB(kInks[1]));
}

TEST_F(CmykConversionTest, TheDefaultProfileIsUsedWhenGivenAndColourManagementIsOn)
{
    EXPECT_TRUE(BuiltInCMYKProfileData().isEmpty()) << "the library ships no press profile";
    EXPECT_TRUE(Settings().DefaultCMYKProfile.isEmpty());
    TPVICC empty;
    empty.LoadDefaultCMYK();
    EXPECT_FALSE(empty.IsValid());

    TPVICC srgb = TPVICC::SRGB();
    TPVICC press;
    press.SetRaw(PressProfile());
    const std::uint32_t ink = kInks[2];
    TPVRGB managed;
    ASSERT_TRUE(press.TranslateRow(srgb, pvcfCMYK, pvcfBGR24, &ink, &managed, 1));
    std::uint32_t managedInk = 0;
    const TPVRGB orange{0x20, 0x80, 0xF0};
    ASSERT_TRUE(srgb.TranslateRow(press, pvcfBGR24, pvcfCMYK, &orange, &managedInk, 1));
    // The profile must change this ink; if it did not, the checks below could not tell which path
    // was taken.
    ASSERT_NE(managed, CMYKToRGB(ink));

    // The setting may hold the profile compressed or as it is, and the conversions have to follow
    // the setting as it changes.
    for (const QByteArray& stored : {Compressed(PressProfile()), PressProfile()}) {
        Settings().DefaultCMYKProfile = stored;
        TPVICC loaded;
        loaded.LoadDefaultCMYK();
        EXPECT_TRUE(loaded.IsValid());
        EXPECT_EQ(loaded.Raw(), PressProfile()) << "stored compressed or plain, the profile is the same";
        EXPECT_EQ(CMYKToRGB(ink), managed);
        // The packed colour has red in its high byte and is the same orange as the blue-first
        // bytes translated above.
        EXPECT_EQ(RGBToCMYK(0xF08020), managedInk);
        std::uint8_t row[3];
        CMYKRowToRGB(reinterpret_cast<const std::uint8_t*>(&ink), row, 1);
        EXPECT_EQ((TPVRGB{row[0], row[1], row[2]}), managed);
    }

    // The profile stays in the settings, but switched off it must not be used. The plain result
    // for ink 10, 128, 250 at black 90 is 10 * 90 / 255 = 3, then 45 and 88.
    Settings().EnableColorManagement = false;
    EXPECT_EQ(CMYKToRGB(ink), (TPVRGB{88, 45, 3}));
    EXPECT_EQ(RGBToCMYK(0xF08020), Stored(255, 136, 34, 240));
    // On again, so that the last loop tests the damaged bytes and not the switch.
    Settings().EnableColorManagement = true;

    // Bytes that are no profile, or a damaged stream, leave the plain formulas.
    for (const QByteArray& damaged : {QByteArray("not a profile"), Compressed(PressProfile()).left(500)}) {
        Settings().DefaultCMYKProfile = damaged;
        EXPECT_EQ(CMYKToRGB(ink), (TPVRGB{88, 45, 3}));
    }
}
