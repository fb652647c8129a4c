#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakeRtfWriter(const TableFileOptions&)
{
    return nullptr;
}
