// The preview dialog's filter files from any bytes, read from a file as the dialog reads them: only a whole file
// headed 1, 3, 3 changes the filter, to the record that follows the header; anything else leaves it as it was and says
// so. A filter that was read saves and reads back the same.
#include "fuzz/fuzz_program.h"
#include "imaging/convolution_filter.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString path = QDir(FuzzProgram::Get().Home()).filePath("input.flt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    const TFilter3x3 start{{9, 8, 7, 6, 5, 4, 3, 2, 1}, -3};
    TFilter3x3 filter = start;
    const bool read = LoadFilterFromFile(path, filter);
    const bool wellFormed = size >= 43 && data[0] == 1 && data[1] == 3 && data[2] == 3;
    if (read != wellFormed)
        std::abort();
    if (!read) {
        if (filter != start)
            std::abort();
        return 0;
    }
    if (filter != FilterFromBytes(data + 3))
        std::abort();
    SaveFilterToFile(path, filter);
    TFilter3x3 again = start;
    if (!LoadFilterFromFile(path, again) || again != filter)
        std::abort();
    return 0;
}
