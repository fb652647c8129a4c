// The folder watch's walk over a buffer of the kernel's change notices: whatever the buffer holds, the walk stays
// inside it, ends, and gives names without zero characters.
#include "imaging/folder_watch.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::vector<TPVInotifyRecord> records = ReadInotifyRecords(reinterpret_cast<const char*>(data), size);
    if (records.size() > size / 16)
        std::abort();
    for (const TPVInotifyRecord& record : records)
        if (record.Name.contains(QChar(0)))
            std::abort();
    return 0;
}
