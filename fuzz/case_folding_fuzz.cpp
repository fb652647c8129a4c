// Stored texts as the store folds them to ignore case: any bytes, valid UTF-8 or not, through the folding of the
// C++ side and through the function and collation that every connection has. The two sides must agree, and the
// folding must keep a valid text's length.
#include "fuzz/fuzz_program.h"
#include "store/case_folding.h"
#include "store/database.h"
#include "store/value.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray folded = FoldCaseUtf8(bytes);
    if (bytes.isValidUtf8()) {
        const QString text = QString::fromUtf8(bytes);
        const QString byText = FoldCase(text);
        if (byText.toUtf8() != folded || byText.size() != text.size())
            std::abort();
        NocaseRangeOfAsciiLead(text);
        static Database* const database = [] {
            auto* opened = new Database;
            opened->OpenInMemory();
            return opened;
        }();
        const Value value(text);
        if (database->QueryValue("SELECT casefold(?) IS casefold(casefold(?))", {value, value}).AsInt() != 1)
            std::abort();
        database->QueryValue("SELECT ? = upper(?) COLLATE CASEFOLD", {value, value});
    }
    return 0;
}
