#include "imaging/file_formats.h"
#include "imaging/picture_io.h"

#include <algorithm>

// Stepping through the pictures of a multi-picture file. The index comes from the file itself each time, so that a
// file that gained or lost pages since the last load is stepped through as it now stands.
bool TPictavoIO::Seek(int position, const QString& fileName)
{
    if (StartedOnThread([=, this] { Seek(position, fileName); }))
        return true;
    const WorkScope work(*this);
    const QString name = fileName.isEmpty() ? Params.FileName : fileName;
    const int count = GetFrameCount(name);
    if (count < 1 || position < 0 || position > 3) {
        aborting_.store(true);
        return Finish(false);
    }
    const int current = std::clamp(Params.FrameIndex, 0, count - 1);
    int index = 0;
    switch (position) {
    case 0: index = 0; break;
    case 1: index = std::max(current - 1, 0); break;
    case 2: index = std::min(current + 1, count - 1); break;
    default: index = count - 1; break;
    }
    Params.SetFrameIndex(index);
    return LoadFromFile(name);
}
