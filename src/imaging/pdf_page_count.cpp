#include "imaging/pdf_page_count.h"

#include "imaging/buffered_streams.h"
#include "imaging/copy_and_search.h"
#include "imaging/stream_helpers.h"
#include "imaging/wide_file_stream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint32 kReadBuffer = 8192;
// More digits than any page count that fits an int, so that one more shows an overflow.
constexpr qint64 kLongestCount = 11;

// Where the pattern first lies wholly within from to end, or -1.
qint64 FindIn(TPVStream& stream, const QByteArray& pattern, qint64 from, qint64 end)
{
    stream.Seek(from, SeekOrigin::Beginning);
    return FindBytesInStream(stream, pattern, end - pattern.size() + 1);
}

// The whole number that the digits at the start of the text spell, or 0 when there are none or it does not fit.
int LeadingNumber(const QByteArray& text)
{
    qint64 value = 0;
    qsizetype digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        value = value * 10 + (text[digits] - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return digits == 0 ? 0 : static_cast<int>(value);
}

}  // namespace

int GetPDFPageCount(TPVStream& stream)
{
    TPVBufferedReadStream reader(stream, kReadBuffer, false);
    const qint64 end = reader.Size();
    qint64 from = 0;
    while (from < end) {
        reader.Seek(from, SeekOrigin::Beginning);
        const qint64 open = FindBytesInStream(reader, "<<", end);
        if (open < 0)
            return 0;
        const qint64 close = FindBytesInStream(reader, ">>", end);
        if (close < 0)
            return 0;
        // The dictionary's text lies between the two; it is searched in place, since the next ">>" of a damaged or
        // binary file may lie far away.
        const qint64 count = FindIn(reader, "/Count ", open + 2, close);
        if (count >= 0 && FindIn(reader, "/Parent", open + 2, close) < 0 &&
            FindIn(reader, "/Type /Pages", open + 2, close) >= 0) {
            const qint64 digitsAt = count + 7;
            QByteArray digits;
            reader.Seek(digitsAt, SeekOrigin::Beginning);
            if (!ReadExactly(reader, std::min<qint64>(kLongestCount, close - digitsAt), digits))
                return 0;
            return LeadingNumber(digits);
        }
        from = close + 2;
    }
    return 0;
}

int GetPDFPageCountFromFile(const QString& fileName)
{
    TPVWideFileStream file(fileName, kFileModeRead | kFileShareDenyWrite);
    return GetPDFPageCount(file);
}
