#pragma once

#include <QString>

class QMenu;
class MainWindow;

/// The drop-down and right-click menus of the main window, and the ribbon's colour styles.
class MainMenus {
public:
    explicit MainMenus(MainWindow& window);
    ~MainMenus();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QMenu* Menu(const QString& name) const;

private:
    MainWindow& m_window;
};
