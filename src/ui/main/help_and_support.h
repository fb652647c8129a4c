#pragma once

#include <QString>

class MainWindow;

/// Help, support and the shortcuts to the sending tasks.
class HelpAndSupport {
public:
    explicit HelpAndSupport(MainWindow& window);
    ~HelpAndSupport();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

private:
    MainWindow& m_window;
};
