#pragma once

#include <QString>

class MainWindow;

/// The commands of the home graph and its printing.
class GraphActions {
public:
    explicit GraphActions(MainWindow& window);
    ~GraphActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

private:
    MainWindow& m_window;
};
