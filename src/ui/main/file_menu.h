#pragma once

#include <QString>

class MainWindow;
class RibbonApplicationMenu;

/// The File menu of the ribbon's File button, with the recent lists.
class FileMenu {
public:
    explicit FileMenu(MainWindow& window);
    ~FileMenu();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// The File menu's rules: which print, import and export commands the mode offers, and which recent lists.
    void UpdateFileMenu();
    /// The rules for a display mode.
    void ApplyRules(int mode);
    /// Fills the recent lists anew from the recent-databases list.
    void FillRecentList();

    RibbonApplicationMenu& Menu() const;

private:
    MainWindow& m_window;
};
