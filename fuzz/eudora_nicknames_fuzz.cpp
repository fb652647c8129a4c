// A nickname file of the older mail program: its aliases with their notes.
#include "fuzz/fuzz_program.h"
#include "mailstore/eudora_nicknames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    for (const EudoraNickname& nickname : ReadEudoraNicknameText(FuzzText(data, size), "Group"))
        nickname.Details.GetTabText();
    return 0;
}
