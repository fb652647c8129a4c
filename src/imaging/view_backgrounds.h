#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/raster_canvas.h"

#include <QImage>

#include <cstdint>

class RasterImage;

// The backgrounds of the image views and of thumbnail cells: the style painted around and behind a picture, with its
// chessboard, gradient and shadows, and the wallpaper drawn over it.

enum TPVBackgroundStyle : std::uint8_t {
    pvbsSolid,
    pvbsHorizontal,
    pvbsVertical,
    pvbsFDiagonal,
    pvbsBDiagonal,
    pvbsCross,
    pvbsDiagCross,
    pvbsDiagonals,
    pvbsCropped,
    pvbsCropShadow,
    pvbsGradient,
    pvbsSoftShadow,
    pvbsChessboard,
    pvbsPhotoLike,
};

enum TPVWallPaperStyle : std::uint8_t { pvwoNormal, pvwoStretch, pvwoTile };

/// A view's background settings.
struct TPVViewBackground {
    TPVBackgroundStyle Style = pvbsSolid;
    QImage WallPaper;
    TPVWallPaperStyle WallPaperStyle = pvwoNormal;
    int ChessSize = 16;
    BrushStyle ChessBrushStyle = bsSolid;
    TColor GradientEnd = 0xFF0000;
};

/// The views' background style for the brush style that the settings give preview views (DefaultBackgroundStyle):
/// the hatched brushes their hatched styles, every other brush pvbsSolid.
TPVBackgroundStyle ViewBackgroundStyle(Qt::BrushStyle style);

/// The colour that the button face resolves to, which pvbsCropped fills with.
TColor ButtonFaceColour();

/// Paints the background over (x, y, x + width, y + height) of the canvas's image, around the image rectangle
/// (imageLeft, imageTop, imageRight, imageBottom; right and bottom exclusive), in colour. withBitmap says that the
/// canvas's pixels may be read and written directly (pvbsSoftShadow paints nothing without it, and the chessboard
/// writes its pixels directly with it). designTime paints the shadow and cropped styles as solid.
void DrawBackground(RasterCanvas& canvas, bool withBitmap, bool designTime, const TPVViewBackground& background,
                    TColor colour, int x, int y, int width, int height, int imageLeft, int imageTop, int imageRight,
                    int imageBottom);

/// The margins that fitting leaves around the picture for a style: the edge size for pvbsCropped, 5 for
/// pvbsCropShadow, 9 for pvbsSoftShadow; -1 for the others (the caller's own margins apply).
int BackgroundMargin(TPVBackgroundStyle style, bool horizontal);
