#include "imaging/file_formats.h"
#include "imaging/picture_io.h"

#include <algorithm>

bool TPictavoIO::ImportMetaFile(const QString& fileName, int width, int height)
{
    if (StartedOnThread([=, this] { ImportMetaFile(fileName, width, height); }))
        return true;
    const WorkScope work(*this);
    const int type = DetectFileFormat(fileName, true);
    if (type != kFileTypeWMF && type != kFileTypeEMF)
        return Finish(Fail());
    // The metafile readers take a side of 0 as the one that follows the other.
    Params.Width = std::max(width, 0);
    Params.Height = std::max(height, 0);
    return LoadFromFile(fileName, type);
}
