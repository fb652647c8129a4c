#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakePdfWriter(const TableFileOptions&)
{
    return nullptr;
}
