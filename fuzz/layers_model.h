#pragma once

#include "imaging/bitmap.h"
#include "imaging/stream.h"
#include "imaging/view_layers.h"

#include <QBuffer>

#include <cstdlib>

// The layers a view holds while a damaged stream is offered to it: a background, a named layer with an alpha channel
// at a negative position, a mask above it and a turned layer. What they are before a read is kept as the stream they
// write (pictures raw) with the current layer, so that a refused read can be checked byte for byte.

/// Fills a new list: one that a stream was read into keeps that stream's bitmap objects, with their settings.
inline void FillLayersModel(TPVLayerList& list)
{
    list.Layer(0).Bitmap->Allocate(16, 12, pv24RGB);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            list.Layer(0).Bitmap->SetPixel24(x, y, static_cast<std::uint32_t>(x * 0x0F0301 + y * 0x000B05));
    list.AddSized(6, 5, pv24RGB, -2, 3);
    list.CurrentLayer().Bitmap->Fill(0x3366CC);
    list.CurrentLayer().Bitmap->SetAlphaPixel(2, 2, 90);
    list.CurrentLayer().Name = QStringLiteral("named");
    list.CurrentLayer().UserData = QByteArray("data", 4);
    list.AddSized(4, 4, pv8g, 0, 3);
    list.CurrentLayer().Bitmap->Fill(200);
    list.CurrentLayer().IsMask = true;
    list.AddSized(3, 3, pv24RGB, 9, 1);
    list.CurrentLayer().SetRotate(33);
    list.SetCurrent(1);
}

inline QByteArray LayersState(TPVLayerList& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    if (!list.SaveLayersToStream(stream, -2))
        std::abort();
    bytes.append(QByteArray::number(list.Current()));
    for (int i = 0; i < list.Count(); ++i)
        bytes.append(QByteArray::number(list.Layer(i).GetRotate()) + list.Layer(i).GUID.toByteArray());
    return bytes;
}
