#include "ui/main/group_action_handlers.h"

#include "ui/main/main_window.h"

GroupActions::GroupActions(MainWindow& window) : m_window(window) {}
GroupActions::~GroupActions() = default;

void GroupActions::Build() {}  // PENDING

bool GroupActions::Available(const QString&) const
{
    return false;
}  // PENDING

void GroupActions::NewGroup() {}         // PENDING
void GroupActions::NewSubGroup() {}      // PENDING
void GroupActions::EditGroup() {}        // PENDING
void GroupActions::DeleteGroup() {}      // PENDING
void GroupActions::BulkAddGroups() {}    // PENDING
void GroupActions::ExportGroupTree() {}  // PENDING
