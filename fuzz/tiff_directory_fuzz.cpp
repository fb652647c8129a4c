// A TIFF header and directory chain from any bytes: every directory of the chain loads, and every reader of an entry's
// data runs on the tags that picture readers ask for. The walk must end, and no count may make a reader hold more
// than the input's size.
#include "imaging/byte_order.h"
#include "imaging/tiff_directory_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Image structure, strips and tiles, JPEG tables, texts, resources, the sub-directories and the Windows texts.
constexpr uint16_t kTags[] = {256,   257,   258,   259,   262,   269,   270,   271,   273,   279,   282,
                              305,   324,   325,   347,   513,   514,   519,   520,   700,   33432, 33723,
                              34377, 34665, 34853, 37500, 37510, 40091, 40092, 40093, 40094, 40095, 40965};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16 || size > (1u << 20))
        return 0;
    TPVMemStream stream(data, static_cast<qint64>(size));
    TPVTIFFIFDReader reader;
    reader.Stream = &stream;
    reader.LittleEndian = data[0] != 'M';
    const bool swap = !reader.LittleEndian;
    uint16_t version;
    std::memcpy(&version, data + 2, 2);
    reader.IsBigTIFF = SwapWordIf(version, swap) == 43;
    reader.InlineSize = reader.IsBigTIFF ? 8 : 4;
    int64_t first = 0;
    if (reader.IsBigTIFF) {
        uint64_t offset;
        std::memcpy(&offset, data + 8, 8);
        first = static_cast<int64_t>(SwapQWordIf(offset, swap));
    } else {
        uint32_t offset;
        std::memcpy(&offset, data + 4, 4);
        first = SwapDWordIf(offset, swap);
    }

    int directories = 0;
    for (int index = 0; index < 4 && (index == 0 || index < directories); ++index) {
        if (!reader.ReadIFD(index, directories, first))
            continue;
        if (static_cast<size_t>(directories) > size ||
            static_cast<size_t>(reader.EntryCount()) * (reader.IsBigTIFF ? 20 : 12) > size)
            std::abort();
        for (int i = 0; i < reader.EntryCount(); ++i) {
            const int64_t count = reader.GetTagCount(i);
            (void)reader.GetTagType(i);
            (void)reader.GetTagValue(i);
            (void)reader.GetTagDataSize(i);
            for (int64_t element : {int64_t{0}, count / 2, count > 0 ? count - 1 : count, count})
                (void)reader.ReadTagData(i, element);
        }
        TPVTIFFIFDReader copy;
        copy.Assign(reader);
        for (const uint16_t tag : kTags) {
            (void)copy.ReadInteger(tag, 0, -1);
            (void)copy.ReadRational(tag, 1, 0);
            std::vector<uint64_t> block;
            if (static_cast<size_t>(copy.ReadIntegerArray(tag, block)) > size || block.size() > size)
                std::abort();
            QByteArray bytes;
            copy.ReadBytes(tag, bytes);
            if (static_cast<size_t>(bytes.size()) > size)
                std::abort();
            if (const auto raw = copy.ReadRawData(tag); raw && static_cast<size_t>(raw->size()) > size)
                std::abort();
            copy.ReadString(tag, tag != 37510, bytes);
            QString wide;
            copy.ReadWideString(tag, wide);
            if (static_cast<size_t>(bytes.size()) > size || static_cast<size_t>(wide.size()) > size)
                std::abort();
        }
    }
    return 0;
}
