#pragma once

#include <QRegion>

#include <cstdint>
#include <vector>

class TPVTransitionPicture;

// A coverage mask of the frame, one byte a pixel, for the effects that build their region from hundreds or thousands
// of rectangles and shapes a step (speckles, shreds, boxes, grids of shapes, puzzle pieces). Uniting that many
// rectangles into a QRegion costs far more than setting their pixels; the target is then copied row by row wherever
// the mask is set. Rectangles are clipped to the frame, right and bottom exclusive.
class TPVTransitionMask {
public:
    TPVTransitionMask(int width, int height);

    void Add(int left, int top, int right, int bottom);
    void Remove(int left, int top, int right, int bottom);
    void Xor(int left, int top, int right, int bottom);
    void Add(const QRegion& region);
    void Remove(const QRegion& region);
    void Xor(const QRegion& region);
    /// Keeps only the pixels set in both masks (of the same size).
    void Intersect(const TPVTransitionMask& other);

    /// Copies the target into the frame wherever the mask is set; nothing where it is clear.
    void DrawThrough(TPVTransitionPicture& frame, const TPVTransitionPicture& target) const;

private:
    template <typename Op>
    void Apply(int left, int top, int right, int bottom, Op op);

    int width_;
    int height_;
    std::vector<std::uint8_t> bits_;
};
