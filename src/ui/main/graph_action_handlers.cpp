#include "ui/main/graph_action_handlers.h"

#include "ui/main/main_window.h"

GraphActions::GraphActions(MainWindow& window) : m_window(window) {}
GraphActions::~GraphActions() = default;

void GraphActions::Build() {}  // PENDING

bool GraphActions::Available(const QString&) const
{
    return false;
}  // PENDING

void GraphActions::PrintGraph() {}         // PENDING
void GraphActions::MainGraphSettings() {}  // PENDING
