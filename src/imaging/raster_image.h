#pragma once

#include <QImage>
#include <QVector>

#include <cstdint>
#include <memory>

// A device-independent picture that outside code may draw on, on the same pixels the library reads by rows: 1, 8, 24
// or 32 bits a pixel, rows that end on whole 32-bit words, and a colour table for 1 and 8 bits.
//
// The pixels live in one QImage that is never shared: a shared QImage copies its rows on the next write, which would
// move them away from the addresses the library keeps. Every change of size, format or colour table moves the change
// counter, so that a picture kept here re-reads its description only when something has changed.
//
// Its canvas draws on the same pixels; any change of size, format or colour table first ends a drawing that is open.

class RasterCanvas;

class RasterImage {
public:
    RasterImage();
    ~RasterImage();
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    /// Bits a pixel: 1, 8, 24 or 32; 0 while there are no pixels and no format.
    int Bits() const { return bits_; }
    /// Changes the bits a pixel; pixels already there are converted. False for a depth it cannot hold, or when the
    /// memory cannot be had.
    bool SetBits(int bits);
    /// Changes the size, keeping the pixels that still fit at the top left; new pixels are 0. False when the memory
    /// cannot be had.
    bool SetSize(int width, int height);

    std::uint8_t* Row(int y) { return image_.scanLine(y); }
    qsizetype BytesPerLine() const { return image_.bytesPerLine(); }

    const QVector<QRgb>& ColorTable() const { return colors_; }
    void SetColorTable(const QVector<QRgb>& colors);

    std::uint64_t ChangeCount() const { return changes_; }
    /// The pixels, for drawing on; call Changed() after anything but pixel writes.
    QImage& Image() { return image_; }
    void Changed() { ++changes_; }
    /// The drawing surface on these pixels, made on first use; it lives as long as the image.
    RasterCanvas& Canvas();

private:
    bool Rebuild(int width, int height, int bits);

    QImage image_;
    QVector<QRgb> colors_;
    int bits_ = 0;
    std::uint64_t changes_ = 0;
    std::unique_ptr<RasterCanvas> canvas_;
};
