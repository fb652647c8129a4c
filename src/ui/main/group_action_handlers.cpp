#include "ui/main/group_action_handlers.h"

#include "ui/main/main_window.h"

GroupActions::GroupActions(MainWindow& window) : m_window(window) {}
GroupActions::~GroupActions() = default;

void GroupActions::Build() {}  // PENDING
