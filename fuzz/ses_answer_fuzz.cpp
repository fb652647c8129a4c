// An answer of the SES query interface, read as the client reads it: the verified addresses, the sending quota and
// an error's code and message.
#include "fuzz/fuzz_program.h"
#include "sending/amazon_ses_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString text = FuzzText(data, size);
    for (const QString& address : ParseSesVerifiedAddresses(text))
        if (address.isEmpty() || address.contains(u'\n'))
            __builtin_trap();
    ParseSesSendingQuota(text);
    if (ParseSesError(text).contains(u'\n'))
        __builtin_trap();
    return 0;
}
