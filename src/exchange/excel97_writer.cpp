#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakeExcel97Writer(const TableFileOptions&)
{
    return nullptr;
}
