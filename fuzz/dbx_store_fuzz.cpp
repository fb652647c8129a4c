// A store file of the older mail program, read as a folder list and as a folder's messages with their texts.
#include "fuzz/fuzz_program.h"
#include "mailstore/dbx_store_file.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    DbxStoreFile file;
    file.SetData(FuzzBytes(data, size));
    file.Folders();
    const QList<Toe5_MessageInfo> messages = file.Messages();
    // Each text alone is bounded by the file; the first few show whether the chain is followed safely.
    for (qsizetype i = 0; i < std::min<qsizetype>(messages.size(), 64); ++i)
        file.MessageText(messages[i]);
    return 0;
}
