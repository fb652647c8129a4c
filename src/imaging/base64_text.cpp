/*
 * Writes text lines and Base64 text to a stream. WriteStreamBase64 reads the source in blocks of
 * whole lines, encodes each line and hands it to WriteLineCRLF, while EncodeBase64Group encodes a
 * single group on its own.
 */
#include "imaging/base64_text.h"

#include "imaging/stream_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole lines are read at a time, and this many of them at most, so a large picture is never held whole.
constexpr qint64 kLinesPerRead = 1024;

}  // namespace

void WriteLineCRLF(TPVStream& stream, const QByteArray& text)
{
    WriteLineToStream(stream, text);
}

void EncodeBase64Group(const uint8_t* source, char dest[4], int count)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A count of 0 is treated as 1, so source must hold at least one byte.
    count = std::clamp(count, 1, 3);
    const uint32_t b0 = source[0];
    const uint32_t b1 = count > 1 ? source[1] : 0;
    const uint32_t b2 = count > 2 ? source[2] : 0;
    // The bytes form one 24-bit number that is cut into four 6-bit indices: "Man" gives 4D616E and
    // "TWFu", "M" alone gives "TQ==".
    const uint32_t bits = b0 << 16 | b1 << 8 | b2;
    dest[0] = kAlphabet[bits >> 18 & 63];
    dest[1] = kAlphabet[bits >> 12 & 63];
    dest[2] = count < 2 ? '=' : kAlphabet[bits >> 6 & 63];
    dest[3] = count < 3 ? '=' : kAlphabet[bits & 63];
}

void WriteStreamBase64(TPVStream& source, TPVStream& dest, int lineLength)
{
    const qint64 size = source.Size();
    const qint64 groupsPerLine = std::max<qint64>(1, static_cast<qint64>(std::ceil(lineLength / 4.0)));
    // A line length of 76 gives 19 groups, or 57 source bytes. Being a multiple of 3, a full line
    // needs no padding.
    const qint64 lineBytes = groupsPerLine * 3;
    QByteArray chunk;
    while (source.Position() < size) {
        const qint64 wanted = std::min(size - source.Position(), lineBytes * kLinesPerRead);
        chunk.resize(wanted);
        const qint64 got = source.Read(chunk.data(), wanted);
        if (got <= 0)
            break;
        for (qint64 start = 0; start < got; start += lineBytes) {
            const qint64 length = std::min(lineBytes, got - start);
            WriteLineCRLF(dest, QByteArray::fromRawData(chunk.constData() + start, length).toBase64());
        }
        // A short read ends the work, because going on after a broken group could put padding
        // inside the text.
        if (got < wanted)
            break;
    }
}
