#pragma once

#include <QString>

class MainWindow;

/// The commands on members: edit, remove, block, vacation, sending rights, e-mail and more.
class MemberActions {
public:
    explicit MemberActions(MainWindow& window);
    ~MemberActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

private:
    MainWindow& m_window;
};
