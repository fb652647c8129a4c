#pragma once

#include "imaging/bitmap.h"
#include "imaging/stream.h"
#include "imaging/vector_objects.h"
#include "imaging/vector_stream.h"

#include <QBuffer>

#include <cstdlib>

// The objects a view holds while a damaged block is offered to it: a box with a shadow, a text, a memo with formats
// and a picture. What they are before a read is kept as the block they write, with the selection and the picture
// table's counts, so that a refused read can be checked byte for byte.

inline void FillVectorModel(TPVVectorObjects& objects)
{
    TPVVObject box;
    box.Kind = pvokBOX;
    box.X1 = 2;
    box.Y1 = 3;
    box.X2 = 20;
    box.Y2 = 14;
    box.SoftShadow.Enabled = true;
    box.Name = "box";
    objects.AddSelObject(objects.AddNewObject(box));
    TPVVObject text = box;
    text.Kind = pvokTEXT;
    text.Text = QStringLiteral("text");
    text.Font = LogFontW{};
    objects.AddNewObject(text);
    TPVVObject memo = box;
    memo.Kind = pvokMEMO;
    memo.Text = QStringLiteral("ab");
    memo.FormatIndexes = std::vector<std::int32_t>{0, 0};
    memo.Formats = {TPVCharFormat{}};
    objects.AddNewObject(memo);
    TPVVObject picture = box;
    picture.Kind = pvokBITMAP;
    TPVBitmap pixels(3, 2, pv24RGB);
    pixels.Fill(0x123456);
    objects.SetObjBitmap(objects.AddNewObject(picture), &pixels);
    objects.ScaleFactor = 1.5;
}

inline QByteArray VectorState(TPVVectorObjects& objects)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        SaveObjectsToStream(objects, stream, kAllObjects);
    }
    for (int handle : objects.Selection())
        bytes.append(QByteArray::number(handle) + ',');
    for (const TPVVBitmap& entry : objects.Bitmaps())
        bytes.append(QByteArray::number(entry.UseCount) + (entry.Bitmap ? "+" : "-"));
    bytes.append(QByteArray::number(objects.StoreCount()));
    return bytes;
}

/// A block that was accepted writes one that reads back with as many objects.
inline void CheckAcceptedRoundTrip(TPVVectorObjects& objects)
{
    QByteArray saved;
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        SaveObjectsToStream(objects, out, kAllObjects);
    }
    TPVVectorObjects again;
    TPVMemStream back(saved.constData(), saved.size());
    if (!LoadObjectsFromStream(again, back, false) || again.ObjectCount() != objects.ObjectCount())
        std::abort();
}
