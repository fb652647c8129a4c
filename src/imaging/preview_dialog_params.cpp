/*
 * Restores the preview dialog's kept settings to their defaults and sets the sides of the FFT
 * rectangle. The constructor runs Reset after the member initialisers, so the values assigned here
 * are the ones that count.
 */
#include "imaging/preview_dialog_params.h"

void TIPDialogParams::Reset()
{
    SetFFTLeft(-1);
    SetFFTTop(-1);
    SetFFTRight(-1);
    SetFFTBottom(-1);
    CONTRAST_CONTRAST = CONTRAST_BRIGHTNESS = 0;
    HSV_H = HSV_S = HSV_V = 0;
    HSL_H = HSL_S = HSL_L = 0;
    RGB_R = RGB_G = RGB_B = 0;
    // Starting from a fresh record drops the coefficients of an earlier filter; index 4 is the
    // centre of the 3 by 3 grid.
    USERFILTER = TFilter3x3{};
    USERFILTER.Values[4] = 1;
    const TRGB black{0, 0, 0};
    const TRGB white{255, 255, 255};
    EQUALIZATION_THRESHOLDDOWN = black;
    EQUALIZATION_THRESHOLDUP = white;
    EQUALIZATION_EQDOWN = black;
    EQUALIZATION_EQUP = white;
    EQUALIZATION_EQUALIZEBUTTON = 0;
    BUMPMAP_LEFT = BUMPMAP_TOP = 0;
    BUMPMAP_WIDTH = BUMPMAP_HEIGHT = 150;
    BUMPMAP_COL = white;
    BUMPMAP_SRC = 0;
    BUMPMAP_AUTO = true;
    LENS_LEFT = LENS_TOP = 0;
    LENS_WIDTH = LENS_HEIGHT = 150;
    LENS_REF = 1.7;
    LENS_AUTO = true;
    WAVE_AMPLITUDE = 10;
    WAVE_WAVELENGTH = 10;
    WAVE_PHASE = 0;
    WAVE_REFLECT = 0;
    MORPH_FILTER = 0;
    MORPH_WINSIZE = 1;
    ROTATE_ANGLE = 0;
    GAMMACORRECTION_VALUE = 1;
    SHARPEN_SHARPEN = 1;
    SHARPEN_SIZE = 4;
    FFT_GRAYSCALE = true;
    RESIZE_PERCENT = 50;
    SHADOW_RADIUS = 3;
    SHADOW_OFFSET = 3;
    selection_.clear();
}

// The selection is emptied even when the value is unchanged, so code that stores both must set the
// sides first and the selection last.
void TIPDialogParams::SetFFTLeft(int value)
{
    fftLeft_ = value;
    selection_.clear();
}

void TIPDialogParams::SetFFTTop(int value)
{
    fftTop_ = value;
    selection_.clear();
}

void TIPDialogParams::SetFFTRight(int value)
{
    fftRight_ = value;
    selection_.clear();
}

void TIPDialogParams::SetFFTBottom(int value)
{
    fftBottom_ = value;
    selection_.clear();
}
