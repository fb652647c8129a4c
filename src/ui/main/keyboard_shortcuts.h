#pragma once

#include <QString>

class MainWindow;

/// The window's own keys, beyond the shortcuts of its commands.
class KeyboardShortcuts {
public:
    explicit KeyboardShortcuts(MainWindow& window);
    ~KeyboardShortcuts();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    bool EditControlFocused() const;
    bool SearchControlFocused() const;

private:
    MainWindow& m_window;
};
