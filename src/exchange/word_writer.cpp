#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakeWordWriter(const TableFileOptions&)
{
    return nullptr;
}
