// The picture's raw record read from a block and from a device: both readers agree, and a record that loads writes
// out to a record that loads back to the very same bytes.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/stream.h"

#include <QBuffer>

#include <cstdlib>

namespace {

QByteArray Saved(TPVBitmap& bitmap)
{
    QByteArray bytes(bitmap.RawRecordSize(), '\0');
    if (!bitmap.SaveRawToStream(bytes.data(), bytes.size(), nullptr, false))
        std::abort();
    return bytes;
}

void KeepInMemory(TPVBitmap& bitmap)
{
    bitmap.SetLocationField(pvMemory);
    bitmap.MemoryThreshold = std::int64_t{1} << 40;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    TPVBitmap fromBlock;
    KeepInMemory(fromBlock);
    const bool loaded = fromBlock.LoadRawFromStream(data, static_cast<std::int64_t>(size), nullptr);

    QByteArray copy = input;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    TPVDeviceStream stream(device);
    TPVBitmap fromDevice;
    KeepInMemory(fromDevice);
    if (fromDevice.LoadRawFromStream(nullptr, 0, &stream) != loaded)
        std::abort();
    if (!loaded)
        return 0;

    const QByteArray record = Saved(fromBlock);
    if (Saved(fromDevice) != record)
        std::abort();
    TPVBitmap again;
    KeepInMemory(again);
    if (!again.LoadRawFromStream(record.constData(), record.size(), nullptr) || Saved(again) != record)
        std::abort();
    return 0;
}
