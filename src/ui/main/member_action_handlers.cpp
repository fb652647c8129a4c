#include "ui/main/member_action_handlers.h"

#include "ui/main/main_window.h"

MemberActions::MemberActions(MainWindow& window) : m_window(window) {}
MemberActions::~MemberActions() = default;

void MemberActions::Build() {}  // PENDING
