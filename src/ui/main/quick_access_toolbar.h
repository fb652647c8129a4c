#pragma once

#include <QString>

class MainWindow;

/// The quick access toolbar, whose buttons the user chooses.
class QuickAccessToolbar {
public:
    explicit QuickAccessToolbar(MainWindow& window);
    ~QuickAccessToolbar();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void UpdateQuickButtons();

private:
    MainWindow& m_window;
};
