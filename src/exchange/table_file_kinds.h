#pragma once

#include "exchange/table_files.h"

// The writers of the office formats, one file each. MakeTableFileWriter picks among them.

std::unique_ptr<TableFileWriter> MakeExcel97Writer(const TableFileOptions& options);
std::unique_ptr<TableFileWriter> MakeRtfWriter(const TableFileOptions& options);
std::unique_ptr<TableFileWriter> MakeOpenDocumentTextWriter(const TableFileOptions& options);
std::unique_ptr<TableFileWriter> MakeXmlWriter(const TableFileOptions& options);
std::unique_ptr<TableFileWriter> MakePdfWriter(const TableFileOptions& options);
std::unique_ptr<TableFileWriter> MakeWordWriter(const TableFileOptions& options);
