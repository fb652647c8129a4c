// A mail message saved in the desktop mail program's own format, read with its recipients and attachments.
#include "foundation/errors.h"
#include "fuzz/fuzz_program.h"
#include "mailstore/saved_message_file.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = FuzzProgram::Get().Home() + "/input.msg";
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(FuzzBytes(data, size));
    }
    try {
        ReadSavedMessageFile(file);
    } catch (const EError&) {
        // A damaged file is refused; that is the answer for most inputs.
    }
    return 0;
}
