#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_io.h"
#include "imaging/virtual_image_list.h"
#include "ui/imaging/pictavo_mview.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

// ---- Loading now ----

bool TPictavoMView::LoadImageNow(int index)
{
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record || record->Source.isEmpty())
        return true;
    if (!io_)
        io_ = std::make_unique<TPictavoIO>();
    TPVBitmap bitmap;
    io_->SetAttachedBitmap(&bitmap);
    io_->Background = static_cast<int>(record->Background);
    bool loaded =
        io_->LoadFromFileAuto(record->Source) && !io_->Aborting() && bitmap.GetWidth() >= 2 && bitmap.GetHeight() >= 2;
    int kind = record->Kind;
    if (!loaded)
        DoWrongImage(bitmap, index, kind);
    if (HasMIO())
        if (TPVIOParams* params = GetMIO().GetParams(index))
            params->Assign(io_->Params);
    record->Kind = static_cast<std::uint8_t>(kind);
    SetPVBitmap(index, &bitmap);
    io_->SetAttachedBitmap(nullptr);
    return loaded;
}

bool TPictavoMView::RequestLoad(int index, int position)
{
    (void)index;
    (void)position;
    return false;
}

void TPictavoMView::CancelLoading(int index)
{
    (void)index;
}

void TPictavoMView::AbortLoading() {}

void TPictavoMView::StopLoadingThreads() {}

bool TPictavoMView::IsReloadable(const TPVMImage& record) const
{
    return !record.Source.isEmpty();
}

void TPictavoMView::FinishPaintPass(int firstVisible, int lastVisible)
{
    const int distance = 15;
    std::lock_guard guard(ViewLock());
    for (int i = 0; i < GetImageCount(); ++i) {
        if (i >= firstVisible - distance && i <= lastVisible + distance)
            continue;
        TPVMImage* record = Record(i);
        if (record->StoredImage && IsReloadable(*record))
            FreeStoredImage(*record);
    }
}

void TPictavoMView::DoWrongImage(TPVBitmap& bitmap, int index, int& kind)
{
    (void)index;
    if (kind != kMImageFolder)
        kind = kMImageFailed;
    // A question mark, grey beneath and blue above.
    QImage image(std::max(ThumbWidth(), 2), std::max(ThumbHeight(), 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(std::max(ThumbHeight(), 2));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int x = (image.width() - metrics.horizontalAdvance(QStringLiteral("?"))) / 2;
        const int y = (image.height() - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(x + 3, y + 3, QStringLiteral("?"));
        painter.setPen(QColor(0, 0, 255));
        painter.drawText(x, y, QStringLiteral("?"));
    }
    ColourImageToBitmap(image, bitmap);
}

// ---- Shared pictures ----

TPVBitmap* TPictavoMView::GetBitmap(int index)
{
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record)
        return nullptr;
    if (!record->StoredImage)
        LoadImageNow(index);
    if (!record->StoredImage)
        return nullptr;
    return ImageStore().GetBitmap(record->StoredImage);
}

void TPictavoMView::ReleaseBitmap(int index, bool saveChanges)
{
    {
        std::lock_guard guard(ViewLock());
        TPVMImage* record = Record(index);
        if (!record || !record->StoredImage)
            return;
        ImageStore().ReleaseEntryBitmap(record->StoredImage, saveChanges);
    }
    DropCachedThumb(index);
}

TPVBitmap* TPictavoMView::GetPVBitmap()
{
    const int selected = SelectedImage();
    if (selected < 0)
        return nullptr;
    const TPVMRecordId id = RecordIdOf(selected);
    if (selectedBitmap_ && selectedBitmapRecord_ == id)
        return selectedBitmap_;
    ReleaseSelectedBitmap(false);
    selectedBitmap_ = GetBitmap(selected);
    selectedBitmapRecord_ = selectedBitmap_ ? id : kNoRecord;
    return selectedBitmap_;
}

RasterImage* TPictavoMView::GetTBitmap()
{
    TPVBitmap* bitmap = GetPVBitmap();
    if (!bitmap)
        return nullptr;
    bitmap->SetLocation(pvTBitmap);
    return bitmap->VclBitmap();
}

void TPictavoMView::ReleaseSelectedBitmap(bool writeBack)
{
    if (!selectedBitmap_)
        return;
    std::lock_guard guard(ViewLock());
    TPVBitmap* bitmap = selectedBitmap_;
    const int index = IndexOfRecord(selectedBitmapRecord_);
    selectedBitmap_ = nullptr;
    selectedBitmapRecord_ = kNoRecord;
    ImageStore().ReleaseBitmap(bitmap, writeBack && index >= 0);
    if (writeBack && index >= 0)
        DropCachedThumb(index);
}
