// Numbers and dates read from the texts of picture files and settings: every text either reads to a finite value or
// gives the fallback, the zero-terminated routines stay inside the text, and a date that reads is a real moment.
#include "fuzz/fuzz_program.h"
#include "imaging/text_conversions.h"
#include "imaging/zero_terminated_text.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QByteArray bytes = FuzzBytes(data, size);
    // A zero-terminated copy ends at the first zero byte of the input, as a record's text would.
    const QByteArray text(bytes.constData());

    for (const char separator : {'.', ','}) {
        long double value = 0;
        if (TextToFloatWrap(text.constData(), value, separator) && !std::isfinite(value))
            std::abort();
    }
    const long double number = StrToFloatAnySeparator(QByteArrayView(bytes), -1.25L);
    if (!std::isfinite(number))
        std::abort();

    if (StrLenWrap(text.constData()) != text.size())
        std::abort();
    if (!text.isEmpty()) {
        const char* found = AnsiStrScanWrap(text.constData(), text.back());
        if (found && (found < text.constData() || found >= text.constData() + text.size() || *found != text.back()))
            std::abort();
    }

    const DateTime moment = ExifDateToDateTime(FuzzText(data, size));
    if (!moment.IsZero() && !moment.Date().isValid())
        std::abort();
    return 0;
}
