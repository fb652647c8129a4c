#include "exchange/member_export.h"

const QStringList& ExportFieldListEntries()
{
    static const QStringList entries = {"Email",
                                        "Group Membership",
                                        "Full Name",
                                        "Title",
                                        "First Name",
                                        "Last Name",
                                        "Company",
                                        "Address",
                                        "City",
                                        "State/Province",
                                        "ZIP/Postcode",
                                        "Country",
                                        "Phone",
                                        "Mobile Phone",
                                        "Fax",
                                        "Birthday",
                                        "Sex",
                                        "Language",
                                        "Insertion Date",
                                        "Notes",
                                        "Member ID",
                                        "All Custom Fields"};
    return entries;
}

// PENDING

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
