// A contact file of the desktop contacts program: its XML read, and the contact taken from its property paths.
#include "fuzz/fuzz_program.h"
#include "mailstore/contact_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    ContactProperties properties;
    if (properties.Read(FuzzBytes(data, size)))
        ContactFromProperties(properties).Details.GetTabText();
    return 0;
}
