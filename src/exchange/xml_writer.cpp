#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakeXmlWriter(const TableFileOptions&)
{
    return nullptr;
}
