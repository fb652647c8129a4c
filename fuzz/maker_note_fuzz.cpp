// A maker note from any bytes, in either byte order of the enclosing block: reading must keep every entry's data
// inside the note, the copy must read again through the Reader, and writing it back must give a note that reads into
// the same copy.
#include "imaging/maker_note.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 18))
        return 0;
    const bool little = data[0] & 1;
    TPVMemStream stream(data + 1, static_cast<qint64>(size - 1));
    TPVTagsHandler handler;
    handler.ReadFromStream(stream, static_cast<int64_t>(size - 1), little, 0);
    for (int i = 0; i < handler.Reader.EntryCount(); ++i) {
        QByteArray bytes;
        handler.Reader.ReadBytes(handler.Reader.GetTagType(i) == 7 ? 0 : 1, bytes);
        handler.Reader.ReadTagData(i, 0);
        // The reader's element sizes are the note's for the types 1 to 12; other codes count as bytes in a note.
        const uint16_t type = handler.Reader.GetTagType(i);
        if (type >= 1 && type <= 12 && handler.Reader.GetTagDataSize(i) > 4 &&
            handler.Reader.GetTagValue(i) + handler.Reader.GetTagDataSize(i) >
                static_cast<uint64_t>(handler.NoteBytes().size()))
            std::abort();
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream written(buffer);
    const int64_t length = handler.WriteToStream(written, 0);
    if (length != out.size())
        std::abort();
    if (length > 0) {
        TPVMemStream again(out.constData(), out.size());
        TPVTagsHandler reread;
        reread.ReadFromStream(again, length, true, 0);
        if (reread.Reader.LittleEndian == handler.Reader.LittleEndian && reread.NoteBytes() != handler.NoteBytes())
            std::abort();
    }
    return 0;
}
