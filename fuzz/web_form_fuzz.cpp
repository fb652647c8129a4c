// The body of a web-form submission: each line read for each field of the default schema, as the web-form reader
// reads it.
#include "fuzz/fuzz_program.h"
#include "requests/web_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString text = FuzzText(data, size);
    for (const QString& line : text.split(u'\n')) {
        TrimWebFormText(line, true);
        for (const TWebFormField& field : WebFormFields()) {
            for (const char* delimiter : {":", "=", ""}) {
                GetWebFormFieldValue(line, QString::fromLatin1(field.FieldLabel), delimiter, true);
                GetWebFormFieldValue(line, QString::fromLatin1(field.FieldLabel), delimiter, false);
            }
        }
    }
    GetWebFormSubject(text.split(u'\n'));
    return 0;
}
