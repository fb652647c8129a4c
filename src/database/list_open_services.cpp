#include "database/list_open_services.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables.h"
#include "foundation/prompts.h"
#include "platform/clock.h"
#include "platform/program_state.h"

ListOpenServices& OpenServices()
{
    return Instance<ListOpenServices>();
}

namespace ListOpen {

namespace {

/// The text names every group by itself: empty, or one of the names that stand for all groups.
bool IsAllGroupsText(const QString& text)
{
    const QString name = text.trimmed().toUpper();
    return name.isEmpty() || name == "ALL" || name == "ALL_GROUPS" || name == "ALL GROUPS";
}

}  // namespace

void UpdateRecordCounts(bool checkDayChange)
{
    if (const auto& slot = OpenServices().UpdateRecordCounts) {
        slot(checkDayChange);
        return;
    }
    Database& database = dmQV().DBQV;
    if (!database.IsOpen())
        return;
    const auto count = [&](const char* table) { return static_cast<int>(database.RowCount(table)); };
    SetRecordCounts(gDatabaseProperties(), count("qvn_main"), count("qvn_link"));
}

bool FolderHoldsOlderDatabase(const QString& folder)
{
    const auto& slot = OpenServices().FolderHoldsOlderDatabase;
    return slot && slot(folder);
}

void AddListHistory(int code)
{
    if (const auto& slot = OpenServices().AddListHistory) {
        slot(code);
        return;
    }
    Table& history = dmQV().tblHistory;
    history.Append();
    history.Set(History::Date, Now());
    history.Set(History::UserID, 0);
    history.Set(History::HistoryCode, code);
    history.Post();
}

int GetOrCreateDefaultGroup()
{
    if (const auto& slot = OpenServices().GetOrCreateDefaultGroup)
        return slot();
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

void CreateCustomField(const QString& name, int fieldType)
{
    if (const auto& slot = OpenServices().CreateCustomField) {
        slot(name, fieldType);
        return;
    }
    Table& fields = dmQV().tblCustomFieldList;
    fields.Append();
    fields.Set(CustomField::Name, name);
    fields.Set(CustomField::Type, fieldType);
    fields.Set(CustomField::CreationDate, Now());
    fields.Set(CustomField::Deleted, false);
    fields.Post();
}

void AddBlockedAddress(const QString& entry)
{
    if (const auto& slot = OpenServices().AddBlockedAddress) {
        slot(entry);
        return;
    }
    Table& blocked = dmQV().tblBlockedAddresses;
    blocked.Append();
    blocked.Set(Blocked::Date, Now());
    blocked.Set(Blocked::Email, entry);
    blocked.Set(Blocked::HitCount, 0);
    blocked.Set(Blocked::HitDate, DateTime());
    blocked.Post();
}

int GetGroupIDByName(const QString& name)
{
    const auto& slot = OpenServices().GetGroupIDByName;
    return slot ? slot(name) : -1;
}

bool NamesAllGroups(const QString& groupList)
{
    if (const auto& slot = OpenServices().NamesAllGroups)
        return slot(groupList);
    return IsAllGroupsText(groupList);
}

QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton, bool olderFormatOnly)
{
    if (const auto& slot = OpenServices().ChooseDatabaseFolder)
        return slot(caption, prompt, newFolderButton, olderFormatOnly);
    return PromptForFolder(
        {.Caption = caption, .InitialFolder = GetDatabasePath(), .NewFolderButton = newFolderButton});
}

}  // namespace ListOpen
