#pragma once

// What the mouse does on an image view, without the window: the set of interaction modes and the rules by which a
// newly chosen mode excludes the others, and the zoom steps of a click in zoom mode.

/// The interaction modes, as bits of TPVMouseInteract.
enum TPVMouseInteractItems : unsigned {
    miZoom = 1,
    miScroll = 2,
    miSelect = 4,
    miSelectPolygon = 8,
    miSelectCircle = 16,
    miSelectZoom = 32,
    miSelectMagicWand = 64,
    miSelectLasso = 128,
    miMoveLayers = 256,
    miResizeLayers = 512,
    miRotateLayers = 1024,
    miMovingScroll = 2048,
};
using TPVMouseInteract = unsigned;

/// The set that results when value is asked for while old is set: the first rule that matches decides which items stay
/// (miMovingScroll always does). A mode added decides before one that is only present, and the selection modes in
/// the order scroll, rectangle, polygon, ellipse, lasso, zoom rectangle, zoom, magic wand, then the layer modes.
TPVMouseInteract ApplyMouseInteractRules(TPVMouseInteract old, TPVMouseInteract value);

/// The zoom after a left click in zoom mode: 100 more from 100 up, else the first of 2, 5, 10, 25, 33, 50, 75, 100
/// above it.
double ZoomInStep(double zoom);
/// The zoom after a right click: 100 less from 200 up, else the largest of 100, 75, 50, 33, 25, 10, 5, 2 below it, or
/// 2 when none is.
double ZoomOutStep(double zoom);
