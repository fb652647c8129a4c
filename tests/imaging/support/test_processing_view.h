#pragma once

#include "imaging/bitmap.h"
#include "imaging/processing_view.h"
#include "imaging/selection_mask.h"

#include <QPoint>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

// A small view for the tests of the processing component and its operations: what an image view or a vector view
// offers the component, over pictures, a mask and a list of integers of the test's own.
//
// How a test uses it:
//     TestProcessingView view;                      // an image view with one 24-bit layer of 40 x 30
//     view.Picture().SetPixel24(3, 4, 0x0000FF);   // the current layer's picture (GetPVBitmap)
//     view.SelectBox(5, 5, 10, 20);                 // a box selection: mask, polygon, IsSelected
//     TPictavoProc proc;
//     proc.SetAttachedPictavo(&view);
//     proc.HSVvar(10, 0, 0);                        // an operation: it works inside the box only
// Kinds: PictureOnly (no layers, no selection, no objects: steps of those kinds are not stored), Image (layers and a
// selection), Vector (objects as well, the list Objects). AddLayer adds layers, SetCurrentLayer changes the current
// one and tells the component, as a view does; destroying the view tells the component that it goes. UpdateCount and
// ImageChangeCount count the refreshes. The layer records are the single-layer records the component reads (length,
// GUID, then the layer's Name, Opacity and, when asked, its picture as a raw record); each layer has a GUID of its own.
class TestProcessingView : public TPVProcessingView {
public:
    enum Kind { PictureOnly, Image, Vector };

    struct Layer {
        std::unique_ptr<TPVBitmap> Picture;
        QUuid GUID;
        QString Name;
        int Opacity = 255;
    };

    explicit TestProcessingView(Kind kind = Image, int width = 40, int height = 30, TPVPixelFormat format = pv24RGB);
    ~TestProcessingView();

    /// The current layer's picture.
    TPVBitmap& Picture() { return *Layers[current_].Picture; }
    /// Adds a layer of the size and format, filled with colour, and answers its index; the current layer stays.
    int AddLayer(int width, int height, TPVPixelFormat format, TColor colour = 0);
    /// Makes the layer current and tells the registered components that the picture changed.
    void SetCurrentLayer(int index);
    /// Replaces the current layer's picture object by another one and tells the components.
    void ReplacePicture(std::unique_ptr<TPVBitmap> picture);
    /// A box selection of width x height at (x, y): the mask, a four-point polygon, IsSelected.
    void SelectBox(int x, int y, int width, int height);
    /// A polygon selection (the points as the view keeps them), filled into the mask.
    void SelectPolygon(std::vector<QPoint> points);
    /// No selection; the mask stays allocated and empty.
    void Deselect();

    std::vector<Layer> Layers;
    TPVMask Mask;
    std::vector<QPoint> Polygon;
    bool Selected = false;
    std::vector<int> Objects;
    TColor Background = 0;
    int UpdateCount = 0;
    int ImageChangeCount = 0;
    int DPI = 96;

    // TPVViewLink
    TPVBitmap* GetPVBitmap() override { return Layers.empty() ? nullptr : Layers[current_].Picture.get(); }
    RasterImage* GetTBitmap() override { return nullptr; }
    int GetDPIX() const override { return DPI; }
    int GetDPIY() const override { return DPI; }
    TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) override;
    void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) override;
    int Registered() const { return events_.Count(); }

    // TPVProcessingView
    bool HasLayers() override { return kind_ != PictureOnly; }
    bool HasObjects() override { return kind_ == Vector; }
    TColor GetBackground() override { return Background; }
    void SetBackground(TColor color) override { Background = color; }
    void Update() override { ++UpdateCount; }
    void ImageChange() override { ++ImageChangeCount; }
    int GetLayersCurrent() override { return HasLayers() ? current_ : 0; }
    int GetLayersCount() override { return HasLayers() ? static_cast<int>(Layers.size()) : 0; }
    TPVBitmap* GetLayerBitmap(int index) override;
    QUuid GetLayerGUID(int index) override;
    void SaveLayerToStream(int index, TPVStream& stream, bool withBitmap) override;
    bool LoadLayerFromStream(int index, TPVStream& stream) override;
    void SaveLayersToStream(TPVStream& stream, int compression) override;
    bool LoadLayersFromStream(TPVStream& stream) override;
    bool IsSelected() override { return HasLayers() && Selected; }
    TPVMask& GetSelectionMask() override { return Mask; }
    std::span<const QPoint> GetPolySelPoints() override { return Polygon; }
    void SaveSelectionToStream(TPVStream& stream) override;
    void LoadSelectionFromStream(TPVStream& stream, int mode) override;
    void SaveObjectsToStream(TPVStream& stream, int objectIndex) override;
    bool LoadObjectsFromStream(TPVStream& stream, bool merge) override;
    void SaveToStream(TPVStream& stream, int compression) override;
    bool LoadFromStream(TPVStream& stream) override;
    QRect GetObjectsExtentRect() override { return {}; }

private:
    Kind kind_;
    int current_ = 0;
    TPVBitmapChangeEvents events_;
};

/// A bitmap of the size and format whose pixel (x, y) holds a value made from x and y, so that every pixel differs.
std::unique_ptr<TPVBitmap> PatternBitmap(int width, int height, TPVPixelFormat format = pv24RGB);
/// Whether the two pictures have the same size, format and pixel bytes (and alpha values when either has them).
bool SamePixels(TPVBitmap& a, TPVBitmap& b);
