/*
 * Keeps the layers in one vector from bottom to top, with an index for the current one. The list
 * never becomes empty, and each method that adds or removes layers leaves that index on an
 * existing one. Screen rectangles and corners are only stored here: the render writes them and the
 * hit tests read them, so a hit test answers for the last paint. Code that changes a layer's
 * picture has to call FreeCaches, or the next render may use pictures derived from the old one.
 */
#include "imaging/view_layers.h"

#include "imaging/bitmap.h"
#include "imaging/shape_hit_tests.h"

#include <algorithm>
#include <cmath>

TPVLayer::TPVLayer(TPVBitmap* bitmap, bool useGivenBitmap) : GUID(QUuid::createUuid())
{
    if (useGivenBitmap && bitmap) {
        Bitmap = bitmap;
    } else {
        Bitmap = new TPVBitmap();
        // Made like the template: its storage place (a raster image among them), format and size.
        if (bitmap) {
            Bitmap->SetLocationField(bitmap->Location());
            Bitmap->Allocate(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPixelFormat());
        }
    }
    OwnsBitmap = true;
    // Reset touches neither the bitmap nor its owner flag, so it can run once both are set.
    Reset();
}

TPVLayer::~TPVLayer()
{
    if (OwnsBitmap)
        delete Bitmap;
}

void TPVLayer::Reset()
{
    Width = 0;
    Height = 0;
    rotate_ = 0;
    FreeCaches();
    Visible = true;
    VisibleBox = true;
    Transparency = 255;
    Opacity = 1.0;
    PosX = 0;
    PosY = 0;
    ScreenRect = {};
    Cropped = false;
    Locked = false;
    Selectable = true;
    Magnifier = {};
    Operation = 0;
    UserData.clear();
    IsMask = false;
    DrawGeometry = {};
    ScreenCorners = {};
    DrawOuter = false;
    RotateCenterX = 0.5;
    RotateCenterY = 0.5;
}

void TPVLayer::Assign(TPVLayer& source)
{
    // Assigning a layer to itself would otherwise also drop its caches for nothing.
    if (&source == this)
        return;
    Width = source.Width;
    Height = source.Height;
    Bitmap->Assign(*source.Bitmap);
    Visible = source.Visible;
    VisibleBox = source.VisibleBox;
    Selectable = source.Selectable;
    Transparency = source.Transparency;
    Opacity = source.Opacity;
    PosX = source.PosX;
    PosY = source.PosY;
    ScreenRect = source.ScreenRect;
    Cropped = source.Cropped;
    Locked = source.Locked;
    Magnifier = source.Magnifier;
    Operation = source.Operation;
    // Building the array from pointer and size makes a separate copy, zero bytes included, where
    // plain assignment would share the buffer.
    UserData = QByteArray(source.UserData.constData(), source.UserData.size());
    ResampleFilter = source.ResampleFilter;
    UseResampleFilter = source.UseResampleFilter;
    Name = source.Name;
    IsMask = source.IsMask;
    DrawOuter = source.DrawOuter;
    // The source's caches are not taken over, and this layer's belong to the picture just
    // replaced.
    FreeCaches();
}

void TPVLayer::SwapWith(TPVLayer& other)
{
    // With itself, the layer would free its picture below before it could be moved.
    if (&other == this)
        return;
    std::swap(Width, other.Width);
    std::swap(Height, other.Height);
    std::swap(Visible, other.Visible);
    std::swap(VisibleBox, other.VisibleBox);
    std::swap(Selectable, other.Selectable);
    std::swap(Transparency, other.Transparency);
    std::swap(Opacity, other.Opacity);
    std::swap(PosX, other.PosX);
    std::swap(PosY, other.PosY);
    std::swap(Cropped, other.Cropped);
    std::swap(Locked, other.Locked);
    std::swap(Magnifier, other.Magnifier);
    std::swap(Operation, other.Operation);
    std::swap(UserData, other.UserData);
    std::swap(ResampleFilter, other.ResampleFilter);
    std::swap(UseResampleFilter, other.UseResampleFilter);
    std::swap(Name, other.Name);
    std::swap(IsMask, other.IsMask);
    std::swap(DrawOuter, other.DrawOuter);
    std::swap(OwnsBitmap, other.OwnsBitmap);
    std::swap(GUID, other.GUID);
    // The picture travels one way only: this layer's old storage goes first, then the other's
    // takes its place.
    Bitmap->FreeImage(true);
    other.Bitmap->MoveStorageTo(*Bitmap);
    FreeCaches();
    other.FreeCaches();
}

int TPVLayer::GetWidth() const
{
    // Zero means that the layer follows its picture, so a later resize of the bitmap also changes
    // the display size.
    return Width != 0 ? Width : Bitmap->GetWidth();
}

int TPVLayer::GetHeight() const
{
    return Height != 0 ? Height : Bitmap->GetHeight();
}

void TPVLayer::SetRotate(double angle)
{
    // 720 and -360 are stored as 0, which makes IsRotated false and keeps the layer on the
    // unrotated drawing path. Other angles stay as given: 450 is not reduced to 90, and 360.5
    // keeps its value.
    if (std::trunc(angle) == angle && std::fmod(angle, 360.0) == 0.0)
        rotate_ = 0;
    else
        rotate_ = angle;
}

void TPVLayer::FreeCaches()
{
    // Neither cache compares pixel contents when it is looked up, so dropping it here is what
    // makes edited pixels show.
    MaskedAlphaCache.reset();
    Turned = {};
}

TPVLayerList::TPVLayerList()
{
    // With this layer in place from the start, Layer(0) and CurrentLayer() can be used without a
    // check.
    auto background = std::make_unique<TPVLayer>();
    background->VisibleBox = false;
    background->Locked = true;
    layers_.push_back(std::move(background));
}

TPVLayerList::~TPVLayerList() = default;

bool TPVLayerList::SetCurrent(int index)
{
    if (index < 0 || index >= Count() || index == current_)
        return false;
    // With layers 1 and 2 not selectable, asking for 2 ends at 0. The walk stops there even if
    // layer 0 is not selectable either.
    while (Settings.HonourSelectable && index > 0 && !Layer(index).Selectable)
        --index;
    // The walk down can end on the layer that is current already, which counts as no change.
    if (index == current_)
        return false;
    current_ = index;
    return true;
}

int TPVLayerList::Add(TColor background)
{
    // The current bitmap serves only as a template, and its pixels are not copied, so the fill has
    // to give the new picture its contents.
    auto layer = std::make_unique<TPVLayer>(CurrentLayer().Bitmap, false);
    layer->Bitmap->Fill(static_cast<double>(background));
    return AddLayer(std::move(layer));
}

int TPVLayerList::AddSized(int width, int height, TPVPixelFormat format, int posX, int posY)
{
    auto layer = std::make_unique<TPVLayer>(new TPVBitmap(width, height, format), true);
    layer->PosX = posX;
    layer->PosY = posY;
    return AddLayer(std::move(layer));
}

int TPVLayerList::AddLayer(std::unique_ptr<TPVLayer> layer)
{
    // The pointer must not be null, because the other methods dereference every entry unchecked.
    layers_.push_back(std::move(layer));
    current_ = Count() - 1;
    return current_;
}

TPVLayersRemoved TPVLayerList::Remove(int index)
{
    if (Count() < 2 || index < 0 || index >= Count())
        return {};
    int count = 1;
    // A mask goes together with the layer below it, except when those two are the whole list: then
    // the mask stays, so that one layer remains.
    if (index + 1 < Count() && Layer(index + 1).IsMask && Count() > 2)
        count = 2;
    layers_.erase(layers_.begin() + index, layers_.begin() + index + count);
    // With five layers, removing 2 and its mask 3 leaves three. A current index of 3 becomes 2,
    // the layer that moved into the gap, and 4 also becomes 2, because it still means the same
    // layer.
    if (current_ >= index && current_ < index + count)
        current_ = std::min(index, Count() - 1);
    else if (current_ >= index + count)
        current_ -= count;
    return {index, count};
}

void TPVLayerList::Clear(TColor background)
{
    layers_.resize(1);
    current_ = 0;
    TPVLayer& layer = Layer(0);
    // Reset shows the frame and unlocks the layer, so the background's two flags have to be set
    // again after it.
    layer.Reset();
    layer.VisibleBox = false;
    layer.Locked = true;
    layer.Bitmap->Fill(static_cast<double>(background));
}

void TPVLayerList::Sync(TColor background)
{
    if (!Settings.EqualiseSizes || Count() < 2)
        return;
    // Width and height are maximised separately: pictures of 100 x 50 and 60 x 80 both become 100
    // x 80.
    int width = 0;
    int height = 0;
    for (auto& layer : layers_) {
        width = std::max(width, layer->Bitmap->GetWidth());
        height = std::max(height, layer->Bitmap->GetHeight());
    }
    for (auto& layer : layers_) {
        TPVBitmap& bitmap = *layer->Bitmap;
        if (bitmap.GetWidth() != width || bitmap.GetHeight() != height) {
            bitmap.GetAlphaChannel();
            bitmap.Resize(width, height, static_cast<double>(background), 0, 0, 0);
            layer->FreeCaches();
        }
        TPVBitmap* alpha = bitmap.HasAlphaChannel() ? bitmap.GetAlphaChannel() : nullptr;
        // An alpha channel that still differs in size is brought to the same size, with 0 for the
        // added area, so that the new border is transparent.
        if (alpha && (alpha->GetWidth() != width || alpha->GetHeight() != height))
            alpha->Resize(width, height, 0, 0, 0, 0);
    }
}

bool TPVLayerList::IsPointInLayer(int x, int y, int index)
{
    if (index < 0 || index >= Count())
        return false;
    TPVLayer& layer = Layer(index);
    if (!layer.Visible)
        return false;
    // A turned layer covers only part of its screen rectangle, so the four corners decide.
    if (layer.IsRotated()) {
        const QPoint* corners = layer.ScreenCorners.data();
        return PointInPolygon(x, y, corners, 4);
    }
    const TPVLayerRect& r = layer.ScreenRect;
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

int TPVLayerList::FindLayerAt(int x, int y, bool selectableOnly, TPVLayerViewGeometry& geometry, bool selectTransparent)
{
    // Going from the top down makes the first hit the top-most layer.
    for (int i = Count() - 1; i >= 0; --i) {
        TPVLayer& layer = Layer(i);
        if (selectableOnly && Settings.HonourSelectable && !layer.Selectable)
            continue;
        if (!layer.Visible)
            continue;
        const TPVLayerRect& r = layer.ScreenRect;
        if (x < r[0] || x > r[2] || y < r[1] || y > r[3])
            continue;
        TPVBitmap& bitmap = *layer.Bitmap;
        // Without alpha the rectangle alone decides. An empty picture must also leave here, since
        // it has no pixel to read and would give the clamps below an upper bound of -1.
        if (!bitmap.HasAlphaChannel() || selectTransparent || bitmap.IsEmpty())
            return i;
        // The rectangle test includes the right and bottom edges, which can convert to one past
        // the last pixel: 100 in a picture 100 wide becomes 99.
        const int bx = std::clamp(LayerClientToBitmapX(i, x, geometry), 0, bitmap.GetWidth() - 1);
        const int by = std::clamp(LayerClientToBitmapY(i, y, geometry), 0, bitmap.GetHeight() - 1);
        // A fully transparent pixel lets the point through to the layers below.
        if (bitmap.GetAlphaPixel(bx, by) != 0)
            return i;
    }
    return -1;
}

int TPVLayerList::LayerClientToBitmapX(int index, int x, TPVLayerViewGeometry& geometry)
{
    TPVLayer& layer = Layer(index);
    const int width = layer.GetWidth();
    if (width == 0)
        return 0;
    // The position is scaled to client pixels and taken off first, so the background's conversion
    // gives a distance from the layer's own edge. With PosX 30 at 200 % that is 60 client pixels.
    // The next step goes from display size to picture size: 50 in a layer shown 200 wide from a
    // picture 100 wide is pixel 25.
    const int bx = geometry.ClientToBitmapX(x - static_cast<int>(std::trunc(layer.PosX * geometry.ZoomX() / 100)));
    return static_cast<int>(std::trunc(static_cast<double>(bx) * layer.Bitmap->GetWidth() / width));
}

int TPVLayerList::LayerClientToBitmapY(int index, int y, TPVLayerViewGeometry& geometry)
{
    TPVLayer& layer = Layer(index);
    const int height = layer.GetHeight();
    if (height == 0)
        return 0;
    const int by = geometry.ClientToBitmapY(y - static_cast<int>(std::trunc(layer.PosY * geometry.ZoomY() / 100)));
    return static_cast<int>(std::trunc(static_cast<double>(by) * layer.Bitmap->GetHeight() / height));
}

int TPVLayerList::LayerBitmapToClientX(int index, int x, TPVLayerViewGeometry& geometry)
{
    TPVLayer& layer = Layer(index);
    const int bitmapWidth = layer.Bitmap->GetWidth();
    // The same steps backwards, display scale first and position last; the product is formed in
    // double so that large sizes cannot overflow an int.
    const int scaled =
        bitmapWidth == 0 ? 0 : static_cast<int>(std::trunc(static_cast<double>(layer.GetWidth()) * x / bitmapWidth));
    return geometry.BitmapToClientX(scaled) + static_cast<int>(std::trunc(layer.PosX * geometry.ZoomX() / 100));
}

int TPVLayerList::LayerBitmapToClientY(int index, int y, TPVLayerViewGeometry& geometry)
{
    TPVLayer& layer = Layer(index);
    const int bitmapHeight = layer.Bitmap->GetHeight();
    const int scaled =
        bitmapHeight == 0 ? 0 : static_cast<int>(std::trunc(static_cast<double>(layer.GetHeight()) * y / bitmapHeight));
    return geometry.BitmapToClientY(scaled) + static_cast<int>(std::trunc(layer.PosY * geometry.ZoomY() / 100));
}

void TPVLayerList::FreeCaches()
{
    for (auto& layer : layers_)
        layer->FreeCaches();
}
