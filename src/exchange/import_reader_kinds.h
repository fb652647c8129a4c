#pragma once

#include "exchange/import_readers.h"

// The readers, one for each kind of file that the engine reads. MakeImportReader picks among them.

std::unique_ptr<ImportReader> MakeTextReader();
/// Older workbooks (".xls").
std::unique_ptr<ImportReader> MakeXlsReader();
/// Workbooks of the zipped XML format (".xlsx", ".xlsm", ".xltx", ".xltm").
std::unique_ptr<ImportReader> MakeXlsxReader();
/// OpenDocument spreadsheets and the tables of OpenDocument text documents.
std::unique_ptr<ImportReader> MakeOpenDocumentReader();
std::unique_ptr<ImportReader> MakeAccessReader();
/// The tables of an HTML page.
std::unique_ptr<ImportReader> MakeHtmlTableReader();
/// The tables of a Word document, of the older binary kind (".doc") or the zipped XML one (".docx").
std::unique_ptr<ImportReader> MakeWordTableReader();
/// A table or view of an ODBC data source.
std::unique_ptr<ImportReader> MakeDataSourceReader();
