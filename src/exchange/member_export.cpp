#include "exchange/member_export.h"

// PENDING
const QStringList& ExportFieldListEntries()
{
    static const QStringList entries;
    return entries;
}

bool ExportMemberList(const MemberListExport&)
{
    return false;
}

QString GetCurrentMemberCardHtml()
{
    return {};
}

QString PromptForExportFile(const QString& currentFile)
{
    return currentFile;
}
