#pragma once

#include "imaging/pixel_combine.h"
#include "imaging/resample_filter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TPVBitmap;

// What a zoomed draw of a picture into a 24-bit destination needs, and what a view keeps between its paints.
//
// The three tables speed up repeated paints at one geometry. A table that is null or empty is built by the call; it
// is handed back into the caller's vector when FreeTables is false and the vector was given. A table that is not
// empty is read unchanged and covers the whole destination rectangle: entry 0 of XLUT belongs to column DstX after
// clipping, entry 0 of YLUT to row DstY. A caller that keeps tables clears them whenever the zoom, the scroll position,
// a size or the destination changes.

/// The arguments of TPVBitmap::RenderToPVBitmap.
struct TPVRenderRequest {
    TPVBitmap* Dest = nullptr;  ///< pv24RGB.
    /// One address for each row of Dest. Ignored, and never handed back, when Dest keeps its rows in a temporary file:
    /// such rows are only valid while mapped, so the call maps its own for as long as it draws.
    std::vector<std::uint8_t*>* RowTable = nullptr;
    std::vector<std::int32_t>* XLUT = nullptr;  ///< A source column for each destination column.
    std::vector<std::int32_t>* YLUT = nullptr;  ///< A source row for each destination row.
    /// Left, top, right, bottom, inclusive, in destination coordinates: only this part is drawn.
    const std::array<int, 4>* UpdateRect = nullptr;
    int DstX = 0;
    int DstY = 0;
    int DstWidth = 0;
    int DstHeight = 0;
    int SrcX = 0;
    int SrcY = 0;
    int SrcWidth = 0;
    int SrcHeight = 0;
    bool EnableAlpha = true;  ///< Blend with the source's alpha channel.
    /// A destination row whose source row is the previous one's is copied from it whole, all columns included; set it
    /// only when the destination rows are alike outside the drawn columns.
    bool DuplicateRows = false;
    int Transparency = 255;  ///< Upper bound of every source alpha; 255 is opaque.
    TResampleFilter Filter = rfNone;
    bool FreeTables = true;
    TPVRenderOperation Operation = pvroCopy;
    double Opacity = 1.0;  ///< Factor on every alpha, 0 to 1.
    /// Where a filtered draw keeps its resampled picture for the next paint; null resamples at every call.
    class TPVFilteredRenderCache* FilteredCache = nullptr;
};

/// What a virtual picture's provider is asked to draw itself: the destination rows X1..X2 by Y1..Y2, inclusive, from
/// the source pixels that the tables give (entry 0 of XLUT belongs to X1, of YLUT to Y1).
struct TPVProviderRender {
    TPVBitmap* Bitmap = nullptr;
    int DestWidth = 0;
    int DestHeight = 0;
    std::uint8_t* const* Rows = nullptr;  ///< One address for each destination row.
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    const std::int32_t* XLUT = nullptr;
    const std::int32_t* YLUT = nullptr;
    int Transparency = 255;
    TPVRenderOperation Operation = pvroCopy;
    double Opacity = 1.0;
};

/// The resampled picture of a filtered draw, kept by a view between paints, so that repainting a small update
/// rectangle draws from it instead of resampling the whole source rectangle again. It is used again while the source
/// picture, both rectangles and the filter stay the same; the view calls Clear when the picture's pixels or display
/// settings change.
class TPVFilteredRenderCache {
public:
    TPVFilteredRenderCache();
    ~TPVFilteredRenderCache();
    TPVFilteredRenderCache(const TPVFilteredRenderCache&) = delete;
    TPVFilteredRenderCache& operator=(const TPVFilteredRenderCache&) = delete;

    void Clear();
    bool IsEmpty() const { return !resampled_; }

    /// What the kept picture was made from.
    struct Key {
        const TPVBitmap* Source = nullptr;
        std::array<int, 4> SourceRect{};  ///< x, y, width, height after clipping.
        int Width = 0;
        int Height = 0;
        TResampleFilter Filter = rfNone;
        bool WithAlpha = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    /// The kept picture when it was made from key, else null.
    TPVBitmap* Find(const Key& key) const;
    void Keep(const Key& key, std::unique_ptr<TPVBitmap> resampled);

private:
    Key key_;
    std::unique_ptr<TPVBitmap> resampled_;
};
