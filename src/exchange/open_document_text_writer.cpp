#include "exchange/table_file_kinds.h"

// PENDING
std::unique_ptr<TableFileWriter> MakeOpenDocumentTextWriter(const TableFileOptions&)
{
    return nullptr;
}
