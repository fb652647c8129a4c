#pragma once

#include <QString>

class RibbonPage;
class MainWindow;

/// The pages and groups of the ribbon, with the commands' buttons.
class RibbonPages {
public:
    explicit RibbonPages(MainWindow& window);
    ~RibbonPages();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    RibbonPage* Tab(const QString& objectName) const;

private:
    MainWindow& m_window;
};
