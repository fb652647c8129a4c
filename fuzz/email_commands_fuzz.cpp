// A line of a message's subject or body, read as an e-mail command.
#include "fuzz/fuzz_program.h"
#include "incoming/email_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString text = FuzzText(data, size);
    for (const QString& line : text.split(u'\n')) {
        ParsedCommand command;
        ParseCommandLine(line, "list@example.org", command);
        SplitCommandLine(line, {});
    }
    return 0;
}
