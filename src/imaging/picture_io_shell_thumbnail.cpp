#include "imaging/bitmap.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "imaging/shell_thumbnails.h"

#include <QFileInfo>

namespace {

// A thumbnail narrower than this is too small to show the file by, and counts as none.
constexpr int kNarrowestThumbnail = 10;

// Video files have their codes but no entry in the registry, which lists only the formats read here.
int FileTypeByName(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (const TPVFileFormatInfo* format = FindFileFormat(extension))
        return format->FileType;
    if (extension == "avi")
        return kFileTypeAVI;
    if (extension == "wmv")
        return kFileTypeWMV;
    if (extension == "mpg" || extension == "mpeg" || extension == "mpe")
        return kFileTypeMPEG;
    return kFileTypeNone;
}

}  // namespace

bool TPictavoIO::LoadShellThumbnail(const QString& fileName, int width, int height)
{
    const WorkScope work(*this);
    Params.FileName = fileName;
    Params.FileType = FileTypeByName(fileName);
    RasterImage thumbnail;
    if (!bitmap_ || !GetShellThumbnail(fileName, thumbnail, width, height) || thumbnail.Width() < kNarrowestThumbnail)
        return Fail();
    bitmap_->Assign(thumbnail);
    bitmap_->AlphaChannel.reset();
    if (bitmap_->IsEmpty())
        return Fail();
    Params.Width = Params.OriginalWidth = thumbnail.Width();
    Params.Height = Params.OriginalHeight = thumbnail.Height();
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = 3;
    return true;
}
