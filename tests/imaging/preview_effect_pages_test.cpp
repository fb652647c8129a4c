// The preview dialog's wave, morph, rotate, FFT, gamma, sharpen, resize and soft-shadow pages without their windows:
// how their controls follow one another, what they apply to a component's picture, and the lines that describe it.
#include "imaging/bitmap.h"
#include "imaging/fourier_image.h"
#include "imaging/picture_effects.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/preview_effect_pages.h"
#include "imaging/processing_component.h"
#include "imaging/selection_mask.h"
#include "tests/imaging/support/test_processing_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

TEST(PreviewRotatePage, TypedAngleTurnsByWholeDegreesAndTheEditFollows)
{
    TIPDialogParams params;
    TRotatePageModel page;
    page.Load(params);
    // The edit's 12.6 moves the track bar, whose handler keeps whole degrees and writes them back into the edit; the
    // edit's own handler then finds its number equal to the angle.
    const std::optional<int> position = page.EditChanged("12.6");
    // The track bar counts hundredths of a degree, so 12.6 becomes 1260. The check is an ASSERT
    // because the next line dereferences the optional.
    ASSERT_EQ(position, 1260);
    EXPECT_TRUE(page.TrackBarChanged(*position));
    EXPECT_EQ(page.Angle, 13);
    EXPECT_EQ(page.EditText(), "13");
    // Returning no position ends the exchange between the two controls. If "13" gave a position
    // again, rewriting the edit would move the track bar, which would rewrite the edit.
    EXPECT_EQ(page.EditChanged(page.EditText()), std::nullopt);

    // Turned by 13 degrees, 40 x 20 needs a height of about 40 × 0.225 + 20 × 0.974 = 28.5, well
    // above the 20 it started with.
    auto picture = PatternBitmap(40, 20);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    EXPECT_EQ(page.Apply(*proc, {}), "Rotate 13");
    EXPECT_GT(picture->GetHeight(), 20) << "turned";

    page.Save(params);
    EXPECT_EQ(params.ROTATE_ANGLE, 13);
}

// Quarter turns leave no corner uncovered, so 90 and -180 need no background colour. The text is
// rounded to whole degrees before the decision: 89.6 counts as 90 and shows nothing, 12.6 counts
// as 13 and does. Text that is no number shows nothing either.
TEST(PreviewRotatePage, ShowsTheBackgroundOnlyForTurnsThatUncoverCornersWithoutAlpha)
{
    const struct {
        const char* text;
        bool alphaShown;
        bool shows;
    } cases[] = {{"90", false, false},   {"45", false, true},   {"45", true, false},  {"-180", false, false},
                 {"89.6", false, false}, {"12.6", false, true}, {"abc", false, false}};
    for (const auto& [text, alphaShown, shows] : cases)
        EXPECT_EQ(TRotatePageModel::BackgroundShows(text, alphaShown), shows) << text << " " << alphaShown;
}

TEST(PreviewRotatePage, FlipsBeforeTurningAndNamesEachFlip)
{
    // The expected picture is a copy flipped directly by the component. The page's angle is still
    // 0, so its result has to match that copy pixel for pixel.
    auto picture = PatternBitmap(6, 4);
    auto expected = TPVBitmap::CreateCopy(*picture);
    TPictavoProc::CreateForBitmap(expected.get())->Flip(0);
    TRotatePageModel page;
    page.FlipHorizontal = true;
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    EXPECT_EQ(page.Apply(*proc, {}), "Rotate 0 Flip Horizontal");
    EXPECT_TRUE(SamePixels(*picture, *expected));
    // The same component is used again, so this run starts from the picture already flipped above.
    // Its size is still 6 x 4, and the quarter turn makes the width 4.
    page.FlipHorizontal = false;
    page.FlipVertical = true;
    page.Angle = 90;
    EXPECT_EQ(page.Apply(*proc, {}), "Rotate 90 Flip Vertical");
    EXPECT_EQ(picture->GetWidth(), 4);
}

TEST(PreviewResizePage, HalfOfAPictureKeepingItsAspect)
{
    TIPDialogParams params;
    params.RESIZE_PERCENT = 100;
    TResizePageModel page;
    page.Load(params, 400, 300);
    EXPECT_EQ(page.NewWidth, "400");
    // The page's fields hold the texts of the edits. Typing is therefore imitated by assigning a
    // field and then calling its handler, which works out the others: 50 % of 400 is 200, and with
    // the aspect kept the height becomes 50 % of 300, or 150.
    page.WidthPercent = "50";
    page.WidthPercentEdited();
    EXPECT_EQ(page.NewWidth, "200");
    EXPECT_EQ(page.NewHeight, "150");
    EXPECT_EQ(page.HeightPercent, "50");

    auto picture = PatternBitmap(400, 300);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    // One percentage is enough in the text while width and height share it; the next test shows
    // the form with two.
    EXPECT_EQ(page.Apply(*proc, {.Preview = false}), "Resize 50%");
    EXPECT_EQ(picture->GetWidth(), 200);
    EXPECT_EQ(picture->GetHeight(), 150);
    page.Save(params);
    EXPECT_EQ(params.RESIZE_PERCENT, 50);
}

TEST(PreviewResizePage, EditsFollowEachOtherAndRefuseWhatIsNoSize)
{
    TIPDialogParams params;
    TResizePageModel page;
    page.Load(params, 400, 300);
    EXPECT_EQ(page.NewWidth, "200") << "the kept 50 %";

    // 600 is 200 % of the source's 300. The aspect is still kept, so the width follows to 200 % of
    // 400, which is 800.
    page.NewHeight = "600";
    page.NewHeightEdited();
    EXPECT_EQ(page.HeightPercent, "200");
    EXPECT_EQ(page.WidthPercent, "200");
    EXPECT_EQ(page.NewWidth, "800");

    // A text that is no number brings back the source's width of 400, not the 800 shown just
    // before. As the aspect is kept, the height returns to the source's 300 with it.
    page.NewWidth = "wide";
    page.NewWidthEdited();
    EXPECT_EQ(page.NewWidth, "400") << "the old width back";
    EXPECT_EQ(page.WidthPercent, "100");
    EXPECT_EQ(page.NewHeight, "300");
    EXPECT_EQ(page.Percent, 100);

    // From here on each side stands alone. A negative percentage is refused and becomes 100, and
    // the accepted 25 changes only the height: 300 × 0.25 = 75.
    page.MaintainAspect = false;
    page.HeightPercent = "-5";
    page.HeightPercentEdited();
    EXPECT_EQ(page.HeightPercent, "100");
    page.HeightPercent = "25";
    page.HeightPercentEdited();
    EXPECT_EQ(page.NewHeight, "75");
    EXPECT_EQ(page.NewWidth, "400") << "the width stays without the aspect";

    auto picture = PatternBitmap(400, 300);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    EXPECT_EQ(page.Apply(*proc, {}), "Resize 100% / 25%");
    EXPECT_EQ(picture->GetWidth(), 400);
    EXPECT_EQ(picture->GetHeight(), 75);

    // The source's own size does nothing and describes nothing.
    page.NewHeight = "300";
    // NewHeight was assigned without calling its handler, so HeightPercent still reads 25. That
    // Apply does nothing shows that it goes by the new sizes, 400 x 300, and not by the
    // percentages.
    auto same = PatternBitmap(400, 300);
    auto sameProc = TPictavoProc::CreateForBitmap(same.get());
    EXPECT_EQ(page.Apply(*sameProc, {}), "");
    EXPECT_EQ(same->GetHeight(), 300);
}

TEST(PreviewShadowPage, AppliesNothingWithoutAnAlphaChannel)
{
    TIPDialogParams params;
    const TShadowPageSettings page = TShadowPageSettings::FromParams(params);
    auto picture = PatternBitmap(20, 10);
    auto before = TPVBitmap::CreateCopy(*picture);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    // The false says that there is no alpha channel. The empty description goes together with an
    // untouched picture, so a caller can tell from the text that nothing was applied.
    EXPECT_EQ(page.Apply(*proc, false, {}), "");
    EXPECT_TRUE(SamePixels(*picture, *before));

    // The two numbers in the description come from the default parameters, as nothing in params
    // was changed.
    picture->GetAlphaChannel()->Fill(255);
    EXPECT_EQ(page.Apply(*proc, true, {}), "Add Soft Shadow 3 3");
    EXPECT_GT(picture->GetWidth(), 20) << "the shadow widens the picture";
}

TEST(PreviewShadowPage, PositionsGiveTheOffsetsSignsAndAKeptZeroIsTheGlow)
{
    const struct {
        TShadowPosition position;
        int x;
        int y;
    } cases[] = {{kShadowTopLeft, -4, -4},
                 {kShadowTopRight, 4, -4},
                 {kShadowBottomLeft, -4, 4},
                 {kShadowBottomRight, 4, 4},
                 {kShadowGlow, 0, 0}};
    // The first text is the radius and the second the offset. Left and top make the offset
    // negative, right and bottom positive. Both variables start at 9, which no case expects, so
    // Offsets has to write them even when the glow's result is 0.
    for (const auto& [position, x, y] : cases) {
        TShadowPageSettings page;
        page.FromControls("5", "4", position);
        int dx = 9;
        int dy = 9;
        page.Offsets(dx, dy);
        EXPECT_EQ(dx, x) << position;
        EXPECT_EQ(dy, y) << position;
    }

    // There is no separate flag for the glow: a kept offset of 0 stands for it. The edit still
    // offers 3, so choosing another position afterwards starts from a usable offset.
    TIPDialogParams params;
    params.SHADOW_OFFSET = 0;
    TShadowPageSettings glow = TShadowPageSettings::FromParams(params);
    EXPECT_EQ(glow.Position, kShadowGlow);
    EXPECT_EQ(glow.EditOffset(), 3);
    // The 7 typed here must not reach the parameters while the glow is chosen. ToParams writes 0,
    // or the next FromParams would take the page for an ordinary shadow.
    glow.FromControls("x", "7", kShadowGlow);
    EXPECT_EQ(glow.Radius, 3) << "not a number";
    glow.ToParams(params);
    EXPECT_EQ(params.SHADOW_OFFSET, 0);
}

TEST(PreviewFftPage, WithoutAZoneEachChannelIsStretched)
{
    // Channels within 40 .. 120 come back from the transform stretched to the full range (the padding of the square
    // gives 0).
    TPVBitmap picture(48, 32, pv24RGB);
    // The channels run over 40 to 87, 40 to 71 and 73 to 120. No value is above 120 before the
    // transform, so a maximum of 253 or more can only come from the stretching. The limit stays
    // below 255 to leave room for rounding.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.SetPixel24(x, y, (40 + x) << 16 | (40 + y) << 8 | (120 - x));
    auto proc = TPictavoProc::CreateForBitmap(&picture);
    ApplyFftToSource(*proc, nullptr, false, {});
    ASSERT_EQ(picture.GetWidth(), 48);
    int maxRed = 0;
    int maxGreen = 0;
    int maxBlue = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const TPVRGB p = picture.GetPixel24(x, y);
            maxRed = std::max<int>(maxRed, p.r);
            maxGreen = std::max<int>(maxGreen, p.g);
            maxBlue = std::max<int>(maxBlue, p.b);
        }
    EXPECT_GE(maxRed, 253);
    EXPECT_GE(maxGreen, 253);
    EXPECT_GE(maxBlue, 253);
    // Without a zone the description prints -1 for all four coordinates, the value the kept
    // rectangle has after Reset.
    EXPECT_EQ(FftDescription(false, nullptr), "FFT  RGB  (-1,-1,-1,-1)");
}

TEST(PreviewFftPage, AZoneDrawnOnThePreviewsSpectrumClearsTheSourcesAtItsScale)
{
    // A flat picture has its whole spectrum at the centre: clearing a zone over the centre of the preview's spectrum
    // clears it in the larger transform of the source too, and the picture comes back dark.
    TPVBitmap picture(600, 400, pv24RGB);
    picture.Fill(static_cast<double>(0x808080));
    // The zone is drawn in the coordinates of the preview's spectrum, so its size comes from
    // there: 256 is the first power of two that holds the preview's 200 columns.
    const int n = FftSpectrumSize(600, 400);
    ASSERT_EQ(n, 256) << "preview 200 x 133";
    TPVMask zone;
    zone.AllocateBits(n, n, 8);
    // With n = 256 the centre is 128, so the loops fill 126 to 130 inclusive, a square of 5 x 5.
    // The description names the same inclusive edges.
    for (int y = n / 2 - 2; y <= n / 2 + 2; ++y)
        for (int x = n / 2 - 2; x <= n / 2 + 2; ++x)
            zone.SetPixel(x, y, 255);
    EXPECT_EQ(FftDescription(true, &zone), "FFT  GRAYSCALE  (126,126,130,130)");

    auto proc = TPictavoProc::CreateForBitmap(&picture);
    ApplyFftToSource(*proc, &zone, true, {});
    ASSERT_EQ(picture.GetWidth(), 600);
    EXPECT_LT(picture.GetPixel24(300, 200).r, 0x80);

    // On the preview the spectrum and the transform back go into their views' pictures, and the transform stays.
    TPVBitmap source(600, 400, pv24RGB);
    source.Fill(static_cast<double>(0x808080));
    TPVFtImage transform;
    // The full source goes in, yet the transform has the size of the preview's spectrum, which is
    // what lets the zone be applied to it without scaling.
    BuildFftPreviewTransform(transform, source, true);
    ASSERT_EQ(transform.N(), n);
    // Both bitmaps start without a size; ApplyFftPreview has to give them theirs, n for the
    // spectrum and 200 for the picture.
    TPVBitmap spectrum;
    TPVBitmap preview;
    auto spectrumProc = TPictavoProc::CreateForBitmap(&spectrum);
    auto previewProc = TPictavoProc::CreateForBitmap(&preview);
    TPVFtImage::PartAddresses parts;
    transform.GetComplexAt(n / 2, n / 2, parts);
    // The value is copied, because parts holds only addresses into the transform. The zone covers
    // this very coefficient at 128, so clearing it in the transform itself would show in the
    // second reading. Kept whole, the transform can serve again when the zone changes.
    const float centre = *parts.Re[TPVFtImage::kGreyMatrix];
    ApplyFftPreview(transform, &zone, *spectrumProc, *previewProc);
    EXPECT_EQ(spectrum.GetWidth(), n);
    EXPECT_EQ(preview.GetWidth(), 200);
    transform.GetComplexAt(n / 2, n / 2, parts);
    EXPECT_EQ(*parts.Re[TPVFtImage::kGreyMatrix], centre);
}

TEST(PreviewWavePage, ThePreviewScalesLengthsByTheZoom)
{
    // At a zoom of 50 the amplitude 8 becomes 4 and the wave length 20 becomes 10, while the
    // phase, an angle, stays at 30. The description keeps the unscaled numbers.
    const TWavePageSettings page{.Amplitude = 8, .WaveLength = 20, .Phase = 30, .Reflective = true};
    EXPECT_EQ(page.Description(), "Wave 8 20 30 1");
    auto picture = PatternBitmap(60, 40);
    auto expected = TPVBitmap::CreateCopy(*picture);
    WaveEffect(*expected, 4, 10, 30, true);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());
    page.Apply(*proc, {.Preview = true, .Zoom = 50});
    EXPECT_TRUE(SamePixels(*picture, *expected));
}

TEST(PreviewEffectPages, SettingsRoundTripThroughTheKeptParameters)
{
    TIPDialogParams params;
    // All three pages are written before any is read back, so a page that stored into another's
    // fields would be noticed. The morph text puts the window size before the filter, hence "5 2".
    TWavePageSettings{.Amplitude = 3, .WaveLength = 7, .Phase = 90, .Reflective = true}.ToParams(params);
    TMorphPageSettings{.Filter = 2, .WindowSize = 5}.ToParams(params);
    TSharpenPageSettings{.Amount = 12, .WindowSize = 6}.ToParams(params);
    EXPECT_EQ(TWavePageSettings::FromParams(params).Description(), "Wave 3 7 90 1");
    EXPECT_EQ(TMorphPageSettings::FromParams(params).Description(), "Morph 5 2");
    EXPECT_EQ(TSharpenPageSettings::FromParams(params).Description(), "Sharpen 12 6");
}

TEST(PreviewGammaPage, CurveAndCorrectionOfTheCheckedChannels)
{
    // The index is the input value and y counts downwards, so for gamma 1 point i lies at 255 - i:
    // 128 gives 127. There are points for inputs up to at least 128 even when the drawing is only
    // 100 wide; the straight line would pass at about y 49 there.
    const std::vector<QPoint> straight = GammaCurvePoints(1, 256, 256);
    ASSERT_EQ(straight.size(), 256u);
    EXPECT_EQ(straight.front(), QPoint(0, 255));
    EXPECT_EQ(straight[128], QPoint(128, 127));
    EXPECT_EQ(straight.back(), QPoint(255, 0));
    // A brighter gamma bends the curve above the diagonal.
    EXPECT_LT(GammaCurvePoints(2.2, 100, 100)[128].y(), 49);

    TPVBitmap curve;
    // A gamma of 1 runs from the bottom left to the top right, so (63, 0) lies on the curve and
    // (0, 0) well off it.
    DrawGammaCurve(curve, 64, 48, 1);
    ASSERT_EQ(curve.GetWidth(), 64);
    EXPECT_EQ(curve.GetPixel24(63, 0), TPVRGB{}) << "the curve's end is drawn";
    EXPECT_EQ(curve.GetPixel24(0, 0), (TPVRGB{208, 208, 208}));

    TPVBitmap picture(4, 4, pv24RGB);
    picture.Fill(static_cast<double>(0x404040));
    auto proc = TPictavoProc::CreateForBitmap(&picture);
    // The gamma track bar counts in tenths, and ApplyGammaPage takes that position, not the gamma
    // itself. The mask 1 | 4 selects red and blue, so green has to stay at exactly 0x40.
    EXPECT_EQ(GammaTrackBarPosition(2.2), 22);
    EXPECT_EQ(ApplyGammaPage(*proc, 22, 1 | 4, {}), "GammaCorrection 2.2 RB");
    const TPVRGB p = picture.GetPixel24(1, 1);
    EXPECT_GT(p.r, 0x40);
    EXPECT_EQ(p.g, 0x40);
    EXPECT_GT(p.b, 0x40);
}

TEST(PreviewEffectPages, OnlyTheFinalApplicationReportsProgressToTheGivenEvent)
{
    // Each page on the source reports, through plain routines or the component's operations, and the component's own
    // event is back afterwards; on the preview nothing reports.
    using Apply = std::function<void(TPictavoProc&, const TPreviewApplication&)>;
    const Apply pages[] = {
        [](TPictavoProc& proc, const TPreviewApplication& how) { TWavePageSettings{}.Apply(proc, how); },
        [](TPictavoProc& proc, const TPreviewApplication& how) { TSharpenPageSettings{}.Apply(proc, how); },
        [](TPictavoProc& proc, const TPreviewApplication& how) {
            // A fresh page has the angle 0, which leaves nothing to turn, so an angle is set to
            // give the rotation work to report.
            TRotatePageModel page;
            page.Angle = 30;
            page.Apply(proc, how);
        },
        [](TPictavoProc& proc, const TPreviewApplication& how) { ApplyGammaPage(proc, 22, 7, how); },
        [](TPictavoProc& proc, const TPreviewApplication& how) {
            // The default parameters keep 50 %, so 40 x 30 shrinks to 20 x 15. At the source's own
            // size the page would do nothing and report nothing.
            TResizePageModel page;
            page.Load(TIPDialogParams(), 40, 30);
            page.Apply(proc, how);
        },
    };
    // The index counts the pages in the order of the array, from 0, and names the failing one in
    // the messages.
    int index = 0;
    for (const Apply& apply : pages) {
        for (const bool preview : {false, true}) {
            // Each run gets a new picture and component, so the preview run does not start from
            // what the final one changed.
            auto picture = PatternBitmap(40, 30);
            auto proc = TPictavoProc::CreateForBitmap(picture.get());
            int own = 0;
            proc->OnProgress = [&own](void*, int) { ++own; };
            std::vector<int> reported;
            apply(*proc, {.Preview = preview, .Zoom = 100, .Progress = {.OnProgress = [&reported](void*, int percent) {
                                                               reported.push_back(percent);
                                                           }}});
            if (preview) {
                EXPECT_TRUE(reported.empty()) << index;
            } else {
                // This has to stop the test on failure, since back() on an empty vector is
                // undefined.
                ASSERT_FALSE(reported.empty()) << index;
                EXPECT_EQ(reported.back(), 100) << index;
            }
            // The count is cleared first, so that only the Flip below can raise it. A page that
            // left the given event in place, or none, would leave it at 0.
            own = 0;
            proc->Flip(0);
            EXPECT_GT(own, 0) << index << ": the component's own event is back";
        }
        ++index;
    }
}

}  // namespace
