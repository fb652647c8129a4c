#include "database/list_host.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables.h"
#include "foundation/prompts.h"
#include "platform/clock.h"
#include "platform/program_state.h"

ListHost& ListLayerHost()
{
    return Instance<ListHost>();
}

bool ListAlone::NamesAllGroups(const QString& groupList)
{
    const QString name = groupList.trimmed().toUpper();
    return name.isEmpty() || name == "ALL" || name == "ALL_GROUPS" || name == "ALL GROUPS";
}

void ListAlone::UpdateRecordCounts(bool)
{
    Database& database = dmQV().DBQV;
    if (!database.IsOpen())
        return;
    const auto count = [&](const char* table) { return static_cast<int>(database.RowCount(table)); };
    SetRecordCounts(gDatabaseProperties(), count("qvn_main"), count("qvn_link"));
}

void ListAlone::AddListHistory(int code)
{
    Table& history = dmQV().tblHistory;
    history.Append();
    history.Set(History::Date, Now());
    history.Set(History::UserID, 0);
    history.Set(History::HistoryCode, code);
    history.Post();
}

int ListAlone::GetOrCreateDefaultGroup()
{
    Table& groups = dmQV().tblGroups;
    if (groups.Locate({"Group"}, {QString("General")}))
        return groups.Get(Group::Index);
    groups.Append();
    groups.Set(Group::Group, "General");
    groups.Set(Group::CreationDate, Now());
    groups.Set(Group::GroupDeleted, false);
    groups.Set(Group::MemberCount, 0);
    groups.Post();
    return static_cast<int>(groups.LastInsertId());
}

void ListAlone::CreateCustomField(const QString& name, int fieldType)
{
    Table& fields = dmQV().tblCustomFieldList;
    fields.Append();
    fields.Set(CustomField::Name, name);
    fields.Set(CustomField::Type, fieldType);
    fields.Set(CustomField::CreationDate, Now());
    fields.Set(CustomField::Deleted, false);
    fields.Post();
}

void ListAlone::AddBlockedAddress(const QString& entry)
{
    Table& blocked = dmQV().tblBlockedAddresses;
    blocked.Append();
    blocked.Set(Blocked::Date, Now());
    blocked.Set(Blocked::Email, entry);
    blocked.Set(Blocked::HitCount, 0);
    blocked.Set(Blocked::HitDate, DateTime());
    blocked.Post();
}

QString ListAlone::ChooseDatabaseFolder(const QString& caption, const QString&, bool newFolderButton, bool)
{
    return PromptForFolder(
        {.Caption = caption, .InitialFolder = GetDatabasePath(), .NewFolderButton = newFolderButton});
}
