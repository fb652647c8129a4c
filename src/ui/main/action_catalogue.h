#pragma once

#include <QString>

class QAction;
class MainWindow;

/// Every command of the main window, and the rules that show, enable, check and caption them.
class ActionCatalogue {
public:
    explicit ActionCatalogue(MainWindow& window);
    ~ActionCatalogue();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QAction* Action(const QString& name) const;
    void UpdateToolbarButtons();
    void ActionListUpdate();
    /// Runs ActionListUpdate once, as soon as the events now waiting are handled; calls in between coalesce.
    void ScheduleUpdate();

private:
    MainWindow& m_window;
};
