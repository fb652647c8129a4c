// The buffered streams driven by any sequence of reads, seeks and writes, each checked against the same work done
// directly on the stream beneath: a read must deliver the source's own bytes at the position the seeks gave, and the
// bytes written through the write stream must end up where direct writes would have put them.
#include "fuzz/fuzz_program.h"
#include "imaging/buffered_streams.h"

#include <QBuffer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Takes the next byte of the script, 0 once it is used up.
struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    int Next() { return at < size ? data[at++] : 0; }
    // Gives 0 to 65535; once the script is used up both halves are 0, so every caller still gets a
    // usable number.
    int Next16() { return Next() | Next() << 8; }
};

// Keeps its own model of the stream: position counts from the source's first byte, while Seek
// answers relative to base. With start 100 and relative set, Seek(20, Beginning) must move to 120
// and return 20.
void CheckReading(const QByteArray& source, Script& script)
{
    TPVMemStream under(source.constData(), source.size());
    const qint64 start = std::min<qint64>(script.Next16(), source.size());
    under.Seek(start, SeekOrigin::Beginning);
    const bool relative = script.Next() & 1;
    const qint64 base = relative ? start : 0;
    const qint64 size = source.size();
    qint64 position = start;
    {
        // The buffer holds 1 to 4096 bytes. The inner scope destroys the stream before the
        // position beneath is compared.
        TPVBufferedReadStream stream(under, 1 + script.Next16() % 4096, relative);
        QByteArray got;
        while (script.More()) {
            const int op = script.Next() % 4;
            const qint64 amount = script.Next16() - 32768;
            if (op == 0) {
                // Up to 8999 bytes, more than twice the largest buffer, so a read can span several
                // refills.
                const qint64 count = std::abs(amount) % 9000;
                got.resize(count);
                const qint64 delivered = stream.Read(got.data(), count);
                // Near the end a read falls short: size 100, position 90 and count 50 expect 10.
                const qint64 expected = std::clamp<qint64>(std::min(count, size - position), 0, count);
                if (delivered != expected || std::memcmp(got.constData(), source.constData() + position, expected))
                    std::abort();
                position += delivered;
            } else {
                const SeekOrigin origin = SeekOrigin(op - 1);
                const qint64 target = origin == SeekOrigin::Beginning ? base + amount
                                      : origin == SeekOrigin::Current ? position + amount
                                                                      : size + amount;
                // The limit is the whole source, not base. With start 100 and relative set,
                // Seek(-150, Beginning) stops at 0 and must return -100.
                position = std::clamp<qint64>(target, 0, size);
                if (stream.Seek(amount, origin) != position - base)
                    std::abort();
            }
        }
    }
    // Whatever was read ahead, the stream beneath must be left at the logical position.
    if (under.Position() != position)
        std::abort();
}

void CheckWriting(Script& script)
{
    QByteArray buffered, direct;
    QBuffer bufferedDevice(&buffered), directDevice(&direct);
    bufferedDevice.open(QIODevice::ReadWrite);
    directDevice.open(QIODevice::ReadWrite);
    TPVDeviceStream bufferedTarget(bufferedDevice), directTarget(directDevice);
    {
        // Bytes still held in the buffer must reach the target when this scope ends, before the
        // arrays are compared.
        TPVBufferedWriteStream stream(bufferedTarget, 1 + script.Next16() % 4096);
        while (script.More()) {
            const int op = script.Next() % 3;
            const int amount = script.Next16();
            if (op == 0) {
                // One number gives length and fill: 9001 makes a single byte of 0x29.
                const QByteArray bytes(amount % 9000, static_cast<char>(amount));
                if (stream.Write(bytes.constData(), bytes.size()) != bytes.size())
                    std::abort();
                directTarget.Write(bytes.constData(), bytes.size());
            } else if (stream.Seek(amount % 20000, SeekOrigin::Beginning) !=
                       directTarget.Seek(amount % 20000, SeekOrigin::Beginning)) {
                std::abort();
            }
        }
    }
    if (buffered != direct)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    Script script{data + 1, size - 1};
    // The source is the whole input, this byte included, so it is never empty.
    if (data[0] & 1)
        CheckWriting(script);
    else
        CheckReading(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), script);
    return 0;
}
