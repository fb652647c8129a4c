#include "ui/main/ribbon_pages.h"

#include "ui/main/main_window.h"

RibbonPages::RibbonPages(MainWindow& window) : m_window(window) {}
RibbonPages::~RibbonPages() = default;

void RibbonPages::Build() {}  // PENDING

RibbonPage* RibbonPages::Tab(const QString& /*objectName*/) const
{
    return nullptr;
}  // PENDING
