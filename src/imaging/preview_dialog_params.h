#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/convolution_filter.h"

#include <QByteArray>

#include <cstdint>

// The last settings of every page of the processing preview dialog, so that the dialog opens with the values of its
// previous use. Each processing component makes one with itself and hands it to the dialog, which reads a page's
// values when it first shows the page and writes back those of every page it showed. The field names are the
// settings' own keys.
//
// The FFT page's rectangle of the spectrum and the selection of the spectrum view that the dialog keeps beside it must
// agree: the rectangle is set only through its four setters, and each of them empties the kept selection.
class TIPDialogParams {
public:
    /// Every field at its default.
    TIPDialogParams() { Reset(); }

    /// Sets every field to its default and empties the kept selection.
    void Reset();

    /// The FFT page's rectangle of the spectrum; -1 for none.
    int FFT_LEFT() const { return fftLeft_; }
    int FFT_TOP() const { return fftTop_; }
    int FFT_RIGHT() const { return fftRight_; }
    int FFT_BOTTOM() const { return fftBottom_; }
    void SetFFTLeft(int value);
    void SetFFTTop(int value);
    void SetFFTRight(int value);
    void SetFFTBottom(int value);
    /// The FFT page's selection of the spectrum, as the spectrum view saved it; empty for none.
    QByteArray& SelectionStream() { return selection_; }

    std::int32_t CONTRAST_CONTRAST = 0;
    std::int32_t CONTRAST_BRIGHTNESS = 0;
    std::int32_t HSV_H = 0;
    std::int32_t HSV_S = 0;
    std::int32_t HSV_V = 0;
    std::int32_t HSL_H = 0;
    std::int32_t HSL_S = 0;
    std::int32_t HSL_L = 0;
    std::int32_t RGB_R = 0;
    std::int32_t RGB_G = 0;
    std::int32_t RGB_B = 0;
    /// The user filter page's filter, kept as the whole record: the identity (centre 1, divisor 0) by default.
    TFilter3x3 USERFILTER;
    TRGB EQUALIZATION_THRESHOLDDOWN;
    TRGB EQUALIZATION_THRESHOLDUP;
    TRGB EQUALIZATION_EQDOWN;
    TRGB EQUALIZATION_EQUP;
    /// The "Equalize" button's state, kept as an integer.
    std::int32_t EQUALIZATION_EQUALIZEBUTTON = 0;
    std::int32_t BUMPMAP_LEFT = 0;
    std::int32_t BUMPMAP_TOP = 0;
    std::int32_t BUMPMAP_WIDTH = 150;
    std::int32_t BUMPMAP_HEIGHT = 150;
    TRGB BUMPMAP_COL;
    std::int32_t BUMPMAP_SRC = 0;
    /// Centre the light area on the preview picture instead of using the stored rectangle.
    bool BUMPMAP_AUTO = true;
    std::int32_t LENS_LEFT = 0;
    std::int32_t LENS_TOP = 0;
    std::int32_t LENS_WIDTH = 150;
    std::int32_t LENS_HEIGHT = 150;
    double LENS_REF = 1.7;
    bool LENS_AUTO = true;
    std::int32_t WAVE_AMPLITUDE = 10;
    std::int32_t WAVE_WAVELENGTH = 10;
    std::int32_t WAVE_PHASE = 0;
    /// "Reflective", kept as an integer.
    std::int32_t WAVE_REFLECT = 0;
    std::int32_t MORPH_FILTER = 0;
    std::int32_t MORPH_WINSIZE = 1;
    double ROTATE_ANGLE = 0;
    double GAMMACORRECTION_VALUE = 1;
    std::int32_t SHARPEN_SHARPEN = 1;
    std::int32_t SHARPEN_SIZE = 4;
    bool FFT_GRAYSCALE = true;
    std::int32_t RESIZE_PERCENT = 50;
    std::int32_t SHADOW_RADIUS = 3;
    std::int32_t SHADOW_OFFSET = 3;
    /// The dialog's size when it last closed, in pixels; 0 until it has been shown, when the dialog takes its own.
    /// Reset leaves it.
    std::int32_t DIALOG_WIDTH = 0;
    std::int32_t DIALOG_HEIGHT = 0;

private:
    int fftLeft_ = -1;
    int fftTop_ = -1;
    int fftRight_ = -1;
    int fftBottom_ = -1;
    QByteArray selection_;
};
