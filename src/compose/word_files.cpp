#include "compose/word_files.h"

#include "platform/program_state.h"

bool IsWordFile(const QString& fileName)
{
    return fileName.endsWith(".doc", Qt::CaseInsensitive) || fileName.endsWith(".docx", Qt::CaseInsensitive);
}

bool WordFileConverter::ConvertWordFile(const QString&, const QString&, QString& error)
{
    error = "Microsoft Word documents cannot be opened in this version of Quorvane.";
    return false;
}

WordFileConverter& WordFiles()
{
    return Instance<WordFileConverter>();
}
