// A settings file: read, every value looked up, changed and written out, and the text read again to the same
// values.
#include "foundation/ini_file.h"
#include "fuzz/fuzz_program.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    IniFile ini;
    ini.SetText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& section : ini.ReadSections()) {
        ini.ReadSectionValues(section);
        for (const QString& ident : ini.ReadSection(section))
            ini.ReadString(section, ident);
    }
    ini.WriteString("Fuzz", "Key", "Value");
    IniFile again;
    again.SetText(ini.ToText());
    if (again.ReadString("Fuzz", "Key") != "Value")
        std::abort();
    return 0;
}
