#pragma once

#include "app/program_start.h"
#include "platform/program_state.h"
#include "tests/support/list_hosts.h"
#include "ui/database/open_database_dialog.h"

/// The list's host of a window test without the program's connections: the members layer's answers as
/// MemberListHost gives them, the main window's part through the window's view as the program's host passes it on,
/// and the windows' chooser of a list's folder.
class WindowListHost : public MemberListHost {
public:
    /// Gives a fresh one to the data module.
    static WindowListHost& Use() { return UseFresh<WindowListHost>(); }

    void ShowMainWindowCaption(const QString& caption) override
    {
        MemberListHost::ShowMainWindowCaption(caption);
        View().ShowCaption(caption);
    }
    void SaveMemberGridPosition() override { View().SaveMemberGridPosition(); }
    void RestoreMemberGridPosition() override { View().RestoreMemberGridPosition(); }
    void SaveTableGridPosition(Table& table) override { View().SaveTableGridPosition(table); }
    void RestoreTableGridPosition(Table& table) override
    {
        MemberListHost::RestoreTableGridPosition(table);
        View().RestoreTableGridPosition(table);
    }
    void SetDataSourcesEnabled(bool enabled) override { View().SetDataSourcesEnabled(enabled); }
    void LockWindowUpdates(bool locked) override { View().LockWindowUpdates(locked); }
    void RefreshDatabaseActions() override { View().RefreshDatabaseActions(); }
    void RebuildSearchFields() override { View().RebuildSearchFields(); }
    void ApplyLoadAllRecords() override { View().ApplyLoadAllRecords(); }
    void RebuildCustomFieldColumns() override { View().RebuildCustomFieldColumns(); }
    void ReloadGroupTree() override
    {
        MemberListHost::ReloadGroupTree();
        View().ReloadGroupTree();
    }
    void RecentDatabasesChanged() override
    {
        MemberListHost::RecentDatabasesChanged();
        View().RecentDatabasesChanged();
    }
    QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                 bool olderFormatOnly) override
    {
        return ChooseDatabaseFolderWindow(caption, prompt, newFolderButton, olderFormatOnly);
    }

private:
    static MainWindowView& View() { return Instance<MainWindowView>(); }
};
