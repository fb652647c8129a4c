// Selection streams of any content, loaded in each mode into a view model of three layers of their own sizes and
// positions that already holds a selection. A refused stream must leave the selection and the layers as they were; a
// loaded one must give a mask of the current layer's size whose box holds every set pixel, and save again as a stream
// that loads back to the same bytes.
#include "imaging/stream.h"
#include "imaging/view_selection.h"

#include <QBuffer>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

struct Layer {
    int Width = 1;
    int Height = 1;
    QPoint Pos;
    bool operator==(const Layer&) const = default;
};

QByteArray Saved(TPVSelection& selection, QPoint layerPos)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    selection.SaveToStream(stream, layerPos);
    return bytes;
}

void CheckMask(TPVMask& mask, const Layer& layer)
{
    if (mask.Width != layer.Width || mask.Height != layer.Height)
        std::abort();
    bool any = false;
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x) {
            if (mask.GetPixel(x, y) == 0)
                continue;
            any = true;
            if (x < mask.X1 || x > mask.X2 || y < mask.Y1 || y > mask.Y2)
                std::abort();
        }
    if (any == mask.IsEmpty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    std::array<Layer, 3> layers;
    for (int i = 0; i < 3; ++i)
        layers[i] = {1 + data[i * 3] % 48, 1 + data[i * 3 + 1] % 48, QPoint(int8_t(data[i * 3 + 2]), i * 7 - 5)};
    const Layer& current = layers[data[9] % 3];
    const int mode = data[10] % 3;
    const uint8_t shape = data[11];
    data += 12;
    size -= 12;

    TPVSelection selection;
    selection.MaskDepth = shape & 1 ? 8 : 1;
    selection.MaskValue = shape & 1 ? 200 : 1;
    selection.SetImageSize(current.Width, current.Height);
    if (shape & 2)
        selection.Select(shape % 7, shape % 5, current.Width - shape % 3, current.Height, 0);
    if (shape & 4) {
        selection.AddEllipse(current.Width / 2, current.Height / 2, shape % 11, shape % 13);
        selection.SelectionToMask();
    }
    const std::array<Layer, 3> layersBefore = layers;
    const QByteArray before = Saved(selection, current.Pos);
    const bool shownBefore = selection.Shown;

    TPVMemStream stream(data, static_cast<qint64>(size));
    if (!selection.LoadFromStream(stream, mode, current.Pos)) {
        if (Saved(selection, current.Pos) != before || selection.Shown != shownBefore || layers != layersBefore)
            std::abort();
        return 0;
    }
    CheckMask(selection.Mask, current);
    if (selection.Shown == selection.Mask.IsEmpty())
        std::abort();

    const QByteArray again = Saved(selection, current.Pos);
    TPVSelection copy;
    copy.MaskDepth = selection.MaskDepth;
    copy.SetImageSize(current.Width, current.Height);
    TPVMemStream copyStream(again.constData(), again.size());
    if (!copy.LoadFromStream(copyStream, 0, current.Pos) || Saved(copy, current.Pos) != again)
        std::abort();
    return 0;
}
