// A folder walk's file mask against any name: whatever the two hold, the match ends, a star matches every name, and an
// ASCII name without wildcards matches itself in capitals.
#include "imaging/folder_content.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048)
        return 0;
    const size_t split = data[0] % size;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString mask = all.left(static_cast<qsizetype>(split));
    const QString name = all.mid(static_cast<qsizetype>(split));
    MatchesFolderMask(name, mask);
    if (!MatchesFolderMask(name, QStringLiteral("*")) || !MatchesFolderMask(name, QStringLiteral("*.*")))
        std::abort();
    bool ascii = !name.isEmpty();
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80 && c != u'*' && c != u'?';
    if (ascii && !MatchesFolderMask(name.toUpper(), name))
        std::abort();
    return 0;
}
