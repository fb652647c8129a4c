/*
 * Turns a kind of source into its reader; the source's name matters for Excel only, where it tells
 * the older workbooks from the zipped XML ones.
 */
#include "exchange/import_readers.h"

#include "exchange/import_reader_kinds.h"
#include "foundation/file_names.h"

std::unique_ptr<ImportReader> MakeImportReader(ImportSourceType type, const QString& source)
{
    switch (type) {
    case ImportSourceType::DataSource: return MakeDataSourceReader();
    case ImportSourceType::Text: return MakeTextReader();
    case ImportSourceType::Excel:
        return FileMatchesExtList(source, u"*.xls") ? MakeXlsReader() : MakeXlsxReader();
    case ImportSourceType::Access: return MakeAccessReader();
    case ImportSourceType::OpenOffice: return MakeOpenDocumentReader();
    case ImportSourceType::Html: return MakeHtmlTableReader();
    case ImportSourceType::Word: return MakeWordTableReader();
    // These kinds leave the switch and give null, so a caller has to test the result before
    // reading.
    case ImportSourceType::None:
    case ImportSourceType::Advantage:
    case ImportSourceType::Script: break;
    }
    return nullptr;
}
