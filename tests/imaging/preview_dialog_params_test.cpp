// The preview dialog's kept settings: their defaults after Reset, and the FFT rectangle that keeps its spectrum
// selection only while it stays as it was.
#include "imaging/bitmap.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"

#include <gtest/gtest.h>

namespace {

// Seven of the settings changed here are checked for a return to their defaults, and DIALOG_WIDTH
// for staying. The other fields checked, LENS_REF for one, were never touched, so they show that
// Reset gives them the stated value too.
TEST(PreviewDialogParams, ResetGivesTheIdentityFilterAndTheStatedDefaults)
{
    TIPDialogParams params;
    params.USERFILTER.Values = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    params.USERFILTER.Divisor = 9;
    params.GAMMACORRECTION_VALUE = 2.2;
    params.SHARPEN_SIZE = 9;
    params.BUMPMAP_AUTO = false;
    params.EQUALIZATION_EQUP = TRGB{1, 2, 3};
    params.DIALOG_WIDTH = 640;
    params.SetFFTLeft(5);
    params.Reset();

    // Value 4 of the nine is the centre of the 3x3 grid. The other eight keep what a fresh
    // TFilter3x3 holds, so the comparison ties Reset to that type's own initial state.
    TFilter3x3 identity;
    identity.Values[4] = 1;
    EXPECT_EQ(params.USERFILTER, identity);
    EXPECT_EQ(params.USERFILTER.Divisor, 0);
    EXPECT_EQ(params.GAMMACORRECTION_VALUE, 1.0);
    EXPECT_EQ(params.SHARPEN_SHARPEN, 1);
    EXPECT_EQ(params.SHARPEN_SIZE, 4);
    EXPECT_TRUE(params.BUMPMAP_AUTO);
    EXPECT_EQ(params.BUMPMAP_WIDTH, 150);
    EXPECT_EQ(params.BUMPMAP_COL, (TRGB{255, 255, 255}));
    EXPECT_EQ(params.EQUALIZATION_EQUP, (TRGB{255, 255, 255}));
    EXPECT_EQ(params.EQUALIZATION_THRESHOLDDOWN, (TRGB{0, 0, 0}));
    EXPECT_EQ(params.LENS_REF, 1.7);
    EXPECT_EQ(params.WAVE_AMPLITUDE, 10);
    EXPECT_EQ(params.MORPH_WINSIZE, 1);
    EXPECT_EQ(params.RESIZE_PERCENT, 50);
    EXPECT_EQ(params.SHADOW_RADIUS, 3);
    EXPECT_TRUE(params.FFT_GRAYSCALE);
    // The left edge goes from 5 back to -1, while the bottom was never set and has to read -1 as
    // well.
    EXPECT_EQ(params.FFT_LEFT(), -1);
    EXPECT_EQ(params.FFT_BOTTOM(), -1);
    EXPECT_EQ(params.DIALOG_WIDTH, 640) << "the dialog's size is no page setting";
}

TEST(PreviewDialogParams, SettingAnyFFTCoordinateEmptiesTheKeptSelection)
{
    TIPDialogParams params;
    using Setter = void (TIPDialogParams::*)(int);
    // The selection is filled again before each setter. Filled only once, it would already be
    // empty after SetFFTLeft, and the other three setters would pass without doing anything.
    for (Setter set : {&TIPDialogParams::SetFFTLeft, &TIPDialogParams::SetFFTTop, &TIPDialogParams::SetFFTRight,
                       &TIPDialogParams::SetFFTBottom}) {
        params.SelectionStream() = QByteArray("selection");
        (params.*set)(7);
        EXPECT_TRUE(params.SelectionStream().isEmpty());
    }
    EXPECT_EQ(params.FFT_LEFT(), 7);
    EXPECT_EQ(params.FFT_TOP(), 7);
    EXPECT_EQ(params.FFT_RIGHT(), 7);
    EXPECT_EQ(params.FFT_BOTTOM(), 7);
    // The last setter left the selection empty, so it needs new content before Reset can be seen
    // to drop it.
    params.SelectionStream() = QByteArray("selection");
    params.Reset();
    EXPECT_TRUE(params.SelectionStream().isEmpty());
}

TEST(PreviewDialogParams, EveryComponentHasItsOwn)
{
    // The picture is declared before the component that gets its address, so it is destroyed after
    // it. The second component has no picture at all and still has settings of its own.
    TPVBitmap picture(4, 4, pv24RGB);
    auto first = TPictavoProc::CreateForBitmap(&picture);
    TPictavoProc second;
    first->DialogParams().HSV_H = 40;
    EXPECT_EQ(second.DialogParams().HSV_H, 0);
    EXPECT_EQ(first->DialogParams().HSV_H, 40);
}

}  // namespace
