#include "app/member_csv_export.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/group_filter.h"
#include "members/group_names.h"
#include "members/group_switches.h"
#include "sending/recipient_export.h"
#include "store/table.h"

#include <QSaveFile>

#include <array>

namespace {

constexpr char kTag[] = "ExportMembersAsCsv";
constexpr qsizetype kFlushBytes = 1 << 20;

const std::array<const char*, 19> kColumns = {
    "Email",   "FullName", "FirstName", "LastName", "Title", "Company",  "Address",  "City",     "State",     "ZIP",
    "Country", "Phone",    "Fax",       "Mobile",   "Sex",   "Language", "Birthday", "Comments", "RecordDate"};

/// The marker that the members of the groups carry in GroupHit; nothing when the groups cannot be told.
std::optional<int> MarkGroupMembers(const QString& groups, bool showMessages)
{
    const QString ids = groups.contains(',') ? GroupNamesToIDs(groups, showMessages, 0, false)
                                             : QString::number(GetGroupIDByName(groups, showMessages, true, false));
    const int marker = GetContactsMatchingGroup(ids);
    if (marker == -1)
        return std::nullopt;
    return marker;
}

/// The names of the member's groups, from a cursor on the memberships in member order that follows the members.
QString GroupsOfMember(Table& links, qint64 memberId)
{
    while (!links.Eof() && links.Get(Link::UserID) < memberId)
        links.Next();
    QStringList names;
    for (; !links.Eof() && links.Get(Link::UserID) == memberId; links.Next()) {
        const QString name = GetGroupNameByID(links.Get(Link::GroupID));
        if (!name.isEmpty())
            names << name;
    }
    return names.join(',');
}

void AppendRow(QByteArray& buffer, const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    buffer += quoted.join(',').toUtf8();
    buffer += "\r\n";
}

bool WriteAll(QSaveFile& file, QByteArray& buffer)
{
    const bool written = file.write(buffer) == buffer.size();
    buffer.clear();
    return written;
}

}  // namespace

bool ExportMembersAsCsv(const QString& fileName, const QString& groups, bool showMessages)
{
    AddToDebugLog(kTag, "Start: %s (%s)", fileName, groups);
    try {
        Database& database = dmQV().DBQV;
        Table members(database, "qvn_main");
        members.Open();
        if (!IsAllGroupsName(groups, true)) {
            const std::optional<int> marker = MarkGroupMembers(groups, showMessages);
            if (!marker)
                return false;
            members.SetFilter(Format("%s=%d", "\"GroupHit\"", *marker));
            members.SetFiltered(true);
        }
        members.First();
        if (members.Eof()) {
            if (showMessages)
                ShowInformation("There are no members to export.");
            return false;
        }
        Table links(database, "qvn_link");
        links.Open();
        links.SetIndexName("ByUserIDGroupID");
        links.First();

        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw EError(file.errorString());
        QByteArray buffer = "\xEF\xBB\xBF";
        QStringList header;
        for (const char* column : kColumns)
            header << column;
        header << "Groups";
        AppendRow(buffer, header);

        qint64 count = 0;
        const qint64 total = members.RecordCount();
        for (; !members.Eof(); members.Next()) {
            QStringList row;
            row.reserve(int(kColumns.size()) + 1);
            for (const char* column : kColumns)
                row << members.FieldByName(column).AsString();
            row << GroupsOfMember(links, members.Get(Member::Index));
            AppendRow(buffer, row);
            if (buffer.size() >= kFlushBytes && !WriteAll(file, buffer))
                throw EError(file.errorString());
            if (ProgressDue())
                ShowProgress({.Caption = "Exporting Members", .Position = count, .Total = total});
            ++count;
        }
        if (!WriteAll(file, buffer) || !file.commit())
            throw EError(file.errorString());
        AddToDebugLog(kTag, "End: %d members", count);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        if (showMessages)
            ShowError("An error was encountered exporting your members: " + ErrorText(error));
        return false;
    }
}
