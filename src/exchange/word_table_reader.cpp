#include "exchange/import_reader_kinds.h"

// PENDING
std::unique_ptr<ImportReader> MakeWordTableReader()
{
    return nullptr;
}
