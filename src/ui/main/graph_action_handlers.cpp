#include "ui/main/graph_action_handlers.h"

#include "ui/main/main_window.h"

GraphActions::GraphActions(MainWindow& window) : m_window(window) {}
GraphActions::~GraphActions() = default;

void GraphActions::Build() {}  // PENDING
