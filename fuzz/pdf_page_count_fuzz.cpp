// The page count of any file, checked against the same scan done on the whole text in memory: the buffered,
// block-wise search must find the same dictionary and read the same count wherever the block edges fall.
#include "imaging/pdf_page_count.h"

#include <QByteArray>

#include <cstdlib>
#include <limits>

namespace {

int CountInMemory(const QByteArray& text)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf("<<", from);
        if (open < 0)
            return 0;
        const qsizetype close = text.indexOf(">>", open + 2);
        if (close < 0)
            return 0;
        const QByteArray dictionary = text.mid(open + 2, close - open - 2);
        const qsizetype count = dictionary.indexOf("/Count ");
        if (count >= 0 && !dictionary.contains("/Parent") && dictionary.contains("/Type /Pages")) {
            qint64 value = 0;
            qsizetype at = count + 7;
            for (; at < dictionary.size() && dictionary[at] >= '0' && dictionary[at] <= '9'; ++at) {
                value = value * 10 + (dictionary[at] - '0');
                if (value > std::numeric_limits<int>::max())
                    return 0;
            }
            return static_cast<int>(value);
        }
        from = close + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPVMemStream stream(text.constData(), text.size());
    if (GetPDFPageCount(stream) != CountInMemory(text))
        std::abort();
    return 0;
}
