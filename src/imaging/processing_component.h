#pragma once

// TPictavoProc, the processing component: it changes one work bitmap (the picture of an attached view, a bitmap
// handed to it, or a raster image), saves undo steps before a change, restricts a change to the attached view's
// selection, reports progress, and makes the view show the result.
//
// The component belongs to the GUI thread. Its operations are grouped by what they do; each group's bodies live in a
// source file of its own (named in the group's heading below), on plain routines that work on a TPVBitmap and know
// nothing of the component. The component adds the frame around them: the undo step, the format check, the
// selection's rectangle and mask, the write-back through the mask, the refresh and the finishing events.

class TPictavoProc {
public:
    // ---- The component: construction, attachment, undo and redo, the operation frame (processing_component.cpp)

    // ---- Colour adjustments, equalisation and histograms (processing_colour.cpp)

    // ---- Colour reduction (processing_colour_reduction.cpp)

    // ---- Geometry: flip, rotation, canvas size, resampling (processing_geometry.cpp)

    // ---- Convolution, morphology, lens, wave and bump-map effects; the filter registry (processing_filters.cpp)

    // ---- Fourier transform (processing_fourier.cpp)

    // ---- Soft shadows (processing_geometry.cpp)

    // ---- Fill, gamma, histogram matching and channel order (processing_fill.cpp)

    // ---- Sharpen, crop and rounded corners (processing_sharpen_crop.cpp)

    // ---- Magic wand and projective drawing (processing_regions.cpp)

private:
    // ---- The component's own state (processing_component.cpp)
};
