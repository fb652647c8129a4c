#include "ui/main/help_and_support.h"

#include "ui/main/main_window.h"

HelpAndSupport::HelpAndSupport(MainWindow& window) : m_window(window) {}
HelpAndSupport::~HelpAndSupport() = default;

void HelpAndSupport::Build() {}  // PENDING
