#include "imaging/pdf_page_count.h"

#include "imaging/buffered_streams.h"
#include "imaging/copy_and_search.h"
#include "imaging/wide_file_stream.h"

#include <limits>

namespace {

constexpr qint32 kReadBuffer = 8192;

// Where the pattern first lies wholly within from to end, or -1.
qint64 FindIn(TPVStream& stream, const QByteArray& pattern, qint64 from, qint64 end)
{
    stream.Seek(from, SeekOrigin::Beginning);
    return FindBytesInStream(stream, pattern, end - pattern.size() + 1);
}

// The whole number that the digits from the stream's position up to end spell, or 0 when there are none or it does
// not fit.
int LeadingNumber(TPVStream& stream, qint64 end)
{
    qint64 value = 0;
    char digit = 0;
    for (qint64 at = stream.Position(); at < end && stream.Read(&digit, 1) == 1 && digit >= '0' && digit <= '9'; ++at) {
        value = value * 10 + (digit - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return static_cast<int>(value);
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
            reader.Seek(count + 7, SeekOrigin::Beginning);
            return LeadingNumber(reader, close);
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
