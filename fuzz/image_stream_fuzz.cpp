// The picture library's length-prefixed records: strings, wide strings and string lists read from a buffer and from
// a device, each one that reads back written out again to the very bytes it came from, and the byte array filled
// from the same stream.
#include "fuzz/fuzz_program.h"
#include "imaging/byte_array.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>

#include <cstdlib>
#include <functional>

namespace {

using Reader = bool (*)(TPVStream&, QByteArray&);

QByteArray Rewritten(const std::function<void(TPVStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    write(stream);
    return bytes;
}

// Reads one record of the kind the first byte chooses and checks that a good record writes back as it was read.
void ReadRecord(TPVStream& stream, const QByteArray& input, int kind)
{
    const qint64 start = stream.Position();
    QByteArray again;
    bool good = false;
    if (kind == 0) {
        QByteArray text;
        good = ReadStringFromStream(stream, text);
        if (good)
            again = Rewritten([&](TPVStream& s) { WriteStringToStream(s, text); });
    } else if (kind == 1) {
        QString text;
        good = ReadWideStringFromStream(stream, text);
        if (good)
            again = Rewritten([&](TPVStream& s) { WriteWideStringToStream(s, text); });
    } else {
        QByteArrayList list;
        good = ReadStringListFromStream(stream, list);
        if (good)
            again = Rewritten([&](TPVStream& s) { WriteStringListToStream(s, list); });
    }
    if (good && again != input.mid(start, stream.Position() - start))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size == 0)
        return 0;
    const int kind = data[0] % 3;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    TPVMemStream memory(input.constData(), input.size());
    while (memory.Remaining() > 0) {
        const qint64 before = memory.Position();
        ReadRecord(memory, input, kind);
        if (memory.Position() == before)
            break;
    }

    QByteArray copy = input;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TPVDeviceStream device(buffer);
    ReadRecord(device, input, kind);

    TPVMemStream again(input.constData(), input.size());
    TPVByteArray bytes(16);
    if (bytes.AppendFromStream(again, static_cast<int>(input.size()) + 5) != input.size() ||
        QByteArray(reinterpret_cast<const char*>(bytes.Data()), bytes.Size) != input)
        std::abort();
    return 0;
}
