#pragma once

#include <QtGlobal>

// Option objects of the image views: how a scroll bar steps and tracks, and what the mouse wheel does. The views
// read them; they hold nothing else.

/// One per scroll bar of a view.
struct TPVScrollBarParams {
    qint32 LineStep = -1;    ///< One arrow step; −1 takes the view's natural unit.
    qint32 PageStep = -1;    ///< One page step; −1 takes the visible extent.
    bool TrackThumb = true;  ///< When false, moving the thumb scrolls only once it is released.
};

/// One per image view.
struct TPVMouseWheelParams {
    bool InvertDirection = false;
    quint8 Action = 2;     ///< 0 nothing, 1 scroll, 2 zoom.
    quint8 Variation = 1;  ///< 0 absolute steps of Value, 1 steps of Value percent.
    qint32 Value = 8;
    bool ZoomAtCursor = false;  ///< Zoom keeping the point under the mouse in place, not the view's reference point.
};
