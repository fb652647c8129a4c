#include "ui/main/action_catalogue.h"

#include "ui/main/main_window.h"

ActionCatalogue::ActionCatalogue(MainWindow& window) : m_window(window) {}
ActionCatalogue::~ActionCatalogue() = default;

void ActionCatalogue::Build() {}  // PENDING

QAction* ActionCatalogue::Action(const QString& /*name*/) const
{
    return nullptr;
}  // PENDING
void ActionCatalogue::UpdateToolbarButtons() {}  // PENDING
void ActionCatalogue::ActionListUpdate() {}      // PENDING
void ActionCatalogue::ScheduleUpdate() {}        // PENDING
