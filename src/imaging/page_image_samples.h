#pragma once

#include "imaging/bitmap.h"
#include "imaging/picture_codecs.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

class TPVIOParams;
struct TPVPictavoGlobalSettings;

// A picture as the sample rows of a page image, the form that the PostScript and PDF writers both place on a page.
//
// The samples stay lossless: a black-and-white picture keeps its one bit a pixel (1 is white, as the page formats'
// grey has it), a grey one its eight bits, a palette picture its indexes into a colour table of 256 entries, and a
// colour one its three bytes, put in red, green, blue order. 16-bit grey and floating-point grey become eight-bit
// grey and every other format eight-bit colour, since neither page format of this level takes deeper samples. The
// alpha channel is not written: the page formats' images are opaque.

/// The colour space of the samples.
enum class TPVPageColourSpace { Grey, RGB, Indexed };

class TPVPageImageSamples {
public:
    explicit TPVPageImageSamples(TPVBitmap& bitmap);

    /// False when the picture is empty or cannot be converted.
    bool IsValid() const { return picture_.IsValid(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TPVPageColourSpace ColourSpace() const { return colourSpace_; }
    /// 1 for black and white, else 8.
    int BitsPerComponent() const { return bits_; }
    /// Samples a pixel: 3 for colour, else 1.
    int Components() const { return colourSpace_ == TPVPageColourSpace::RGB ? 3 : 1; }
    /// The bytes of one row; each row starts on a byte.
    std::int64_t RowBytes() const { return rowBytes_; }
    /// For Indexed: the 256 entries as red, green, blue bytes (entries past the picture's palette are black).
    const QByteArray& Palette() const { return palette_; }

    /// The samples of row y (0 is the top), valid until the next call.
    const std::uint8_t* Row(int y);

private:
    TPVWritablePicture picture_;
    TPVPageColourSpace colourSpace_ = TPVPageColourSpace::RGB;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 8;
    std::int64_t rowBytes_ = 0;
    QByteArray palette_;
    std::vector<std::uint8_t> row_;
};

/// The picture's size on the page in points (1/72 inch) at its resolution: the parameters' DpiX and DpiY, or the
/// default resolution of the given settings (those of the written picture's context) where they give none.
struct TPVPageSize {
    double Width;
    double Height;
};
TPVPageSize PageSizeAtResolution(int width, int height, const TPVIOParams& params,
                                 const TPVPictavoGlobalSettings& settings);
