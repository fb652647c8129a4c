#pragma once

#include <QString>

class MainWindow;

/// The commands on groups: new, sub-group, edit, delete and the group tree's export.
class GroupActions {
public:
    explicit GroupActions(MainWindow& window);
    ~GroupActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

private:
    MainWindow& m_window;
};
