#pragma once

#include "imaging/colour_helpers.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

class RasterCanvas;
class RasterImage;
class TPVBitmap;

// The selection of a picture: one bit a pixel (selected or not) or one byte a pixel (a strength from 0 to 255, 255
// fully selected), with the bounding box of the set pixels and a flag for "every pixel fully set".
//
// The rows are stored bottom up and padded to four bytes, as a one-bit device-independent bitmap, so that a drawing
// can hand the whole block to the painter; one-bit rows hold the leftmost pixel in the most significant bit. Storage
// is allocated on first use and zero-filled (from zeroed pages, so a large mask costs nothing until it is touched).
//
// The box and the flag are caches that the plain fields expose: the drawings, the copies through the mask and the
// conversions to and from an alpha channel read them, and a conversion sets `Full`. The box is inclusive on all four
// sides and may be larger than the set pixels (clearing never shrinks it; `RecalcBounds` makes it exact), but every
// set pixel lies inside it. Two rules keep that promise where a literal reading would break it:
// - `Fill` with a value other than 0 sets the whole box, so that a select-all is not empty.
// - A polygon that writes nothing leaves the box as it was, so that the empty run after a last separator does not
//   drop a selection.
//
// Polygons are filled by our own half-open even-odd scan fill rather than the painter's, because the selection's
// pixels, box and flag follow exact rules that the views and the stored selections rely on. Polygon points come from
// stored selections: the fill visits only the mask's rows and keeps one sorted list of active edges, so its memory
// is bounded by the number of points whatever their coordinates.
class TPVMask {
public:
    /// A point whose X is this separates the polygons of a list.
    static constexpr int kPolygonSeparator = 0xFFFFF;
    /// The value of X1 and Y1 in the empty box.
    static constexpr int kEmptyBox = 2147483647;

    /// The one-bit row description that the drawings hand to the painter with the storage: the size is written
    /// before each drawing; entry 0 of the colours is black, entry 1 white (each blue, green, red, reserved).
    struct TBitmapInfo {
        uint32_t Size = 40;
        int32_t Width = 0;
        int32_t Height = 0;
        uint16_t Planes = 1;
        uint16_t BitCount = 1;
        uint32_t Compression = 0;  ///< Uncompressed.
        std::array<uint32_t, 2> Colors = {0x00000000u, 0x00FFFFFFu};
    };

    int Width = 0;
    int Height = 0;
    /// 1 or 8; with any other value every pixel operation does nothing.
    int BitsPerPixel = 0;
    /// Bytes per row, padded to four bytes.
    int64_t RowLen = 0;
    int X1 = kEmptyBox;
    int Y1 = kEmptyBox;
    int X2 = 0;
    int Y2 = 0;
    /// Every pixel holds the full value: a set bit, or the byte 255.
    bool Full = false;

    TBitmapInfo BitmapInfo;
    /// A scaled copy of the visible part of the mask, made by the outline and outside drawings and kept while the
    /// view's size stays; same depth and row rules as the mask, bottom up. Entry i of `ZoomRows` is its row i.
    std::vector<uint8_t> ZoomBuffer;
    int ZoomBufferWidth = 0;
    int ZoomBufferHeight = 0;
    std::vector<uint8_t*> ZoomRows;
    /// One 24-bit pixel that the outline drawing recolours and draws for each outline point; `PenPixel` is its
    /// blue, green and red bytes. The image is never copied, so the address stays.
    QImage PenBitmap;
    uint8_t* PenPixel = nullptr;

    TPVMask();
    TPVMask(const TPVMask&) = delete;
    TPVMask& operator=(const TPVMask&) = delete;
    ~TPVMask();

    /// Discards the storage and takes a new size and depth; the storage stays absent until a pixel is touched. The
    /// box is emptied and `Full` cleared.
    void AllocateBits(int width, int height, int bitsPerPixel);
    /// Frees the storage and the zoom buffer and zeroes the size; the box stays as it was.
    void FreeBits();
    /// Allocates the zero-filled storage when it is absent. Raises std::bad_alloc when it cannot.
    void EnsureBits();
    bool HasBits() const { return m_bits != nullptr; }
    /// The storage, allocated first when absent.
    uint8_t* GetBits();
    /// The address of picture row y (rows are stored bottom up); y must lie inside the mask.
    uint8_t* GetScanline(int y);
    bool IsEmpty() const { return X1 == kEmptyBox; }

    /// Writes one pixel; outside the mask nothing. A value other than 0 widens the box; one bit is set by any value
    /// other than 0.
    void SetPixel(int x, int y, int value);
    /// The stored value, 0 outside the mask; for one bit the bit's weight in its byte. Callers test it against 0.
    int GetPixel(int x, int y);
    /// Whether the pixel is set, without allocating the storage.
    bool IsPixelSet(int x, int y);
    /// Writes the run x1 … x2 of row y, clamped into the mask (a row above or below it is written on the first or
    /// last row), and answers the number of pixels written. A one-bit run is set by the value 1 only and cleared by
    /// any other. The box is not touched: the caller sets it.
    int FillSpan(int value, int x1, int x2, int y);
    /// Fills the whole storage, padding included, with the byte value; `Full` tells whether it is 255, and a value
    /// other than 0 sets the whole box.
    void Fill(int value);
    /// Unsets every pixel (when there is storage) and empties the box.
    void Clear();

    /// Makes the box exact: the smallest one around the set pixels, or empty.
    void RecalcBounds();
    /// Sets `Full` from the pixels (padding ignored).
    void UpdateFullFlag();
    /// Changes the size, keeping the content at the top left; new area is unset and the box is limited to the new
    /// size.
    void Resize(int newWidth, int newHeight);
    /// A copy scaled to the new size (each at least 1) by nearest neighbour.
    std::unique_ptr<TPVMask> CreateResized(int newWidth, int newHeight);
    /// Moves the set pixels by (dx, dy). With clipBox what is pushed out of the mask is lost; without, the distances
    /// are first reduced so that the box stays inside, and the caller gets the reduced ones back.
    void Translate(int& dx, int& dy, bool clipBox);
    /// Fills each polygon of the list (separated by points whose X is kPolygonSeparator), each by its own even-odd
    /// pass, then updates `Full`.
    void FillPolygons(int value, std::span<const QPoint> points);
    /// Fills one polygon by the even-odd rule with half-open spans and rows: the right-most column and the bottom row
    /// of the points are not filled.
    void FillPolygon(int value, std::span<const QPoint> points);

    // Drawing the selection in a view, and copies through it
    //
    // The drawings show the source rectangle srcX, srcY, srcWidth × srcHeight of the mask stretched onto the
    // destination rectangle xDst, yDst, zoomWidth × zoomHeight; they do nothing for an empty box or a size below 1.
    /// Inverts the canvas where a one-bit mask is set; an eight-bit mask draws nothing.
    void DrawInverted(RasterCanvas& canvas, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                      int srcWidth, int srcHeight);
    /// The border of the selection as dashes of colorA and colorB, four pixels each along the diagonals, moved by
    /// phase. No border is drawn along a view edge that the selection continues beyond. The pen is left solid in copy
    /// mode. outRect, when given, receives left, top, right and bottom of the drawn area.
    void DrawOutline(RasterCanvas& canvas, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                     int srcWidth, int srcHeight, int phase, TColor colorA, TColor colorB, std::array<int, 4>* outRect);
    /// Shades what lies outside the selection on a 24-bit raster image: opacity -1 greys every other pixel, any
    /// other opacity (0 to 255) blends the colour over the pixels. Other depths are left alone.
    void PaintOutside(RasterImage& bitmap, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                      int srcWidth, int srcHeight, int opacity, TColor color);
    /// Copies the selected pixels of source into dest, both of one format: mask pixel (x, y) is source pixel
    /// (x - X1, y - Y1) with sourceIsBox (the source holds only the box), else (x, y), and likewise for dest with
    /// destIsBox. The area is the box clipped to the mask and to both pictures. With copyAlpha, and when either picture
    /// has an alpha channel, CopyAlphaWithMask follows.
    void CopyWithMask(TPVBitmap& dest, TPVBitmap& source, bool destIsBox, bool sourceIsBox, bool copyAlpha);
    /// Over the same area as CopyWithMask, dest's alpha becomes source's alpha (255 when it has none) where the mask
    /// is set, limited by an eight-bit mask's value, and 0 where it is not. dest's alpha channel is made when missing.
    void CopyAlphaWithMask(TPVBitmap& dest, TPVBitmap& source, bool destIsBox, bool sourceIsBox);

private:
    struct FreeStorage {
        void operator()(uint8_t* bits) const { std::free(bits); }
    };

    uint8_t* Row(int y) const { return m_bits.get() + static_cast<int64_t>(Height - y - 1) * RowLen; }
    bool HasPixels() const { return (BitsPerPixel == 1 || BitsPerPixel == 8) && Width > 0 && Height > 0; }
    void ApplyFullRule(int value);
    void AddToBox(int x, int y);
    void EmptyBox();

    std::unique_ptr<uint8_t, FreeStorage> m_bits;
};
