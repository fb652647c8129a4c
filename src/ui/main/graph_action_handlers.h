#pragma once

#include <QString>

class MainWindow;

/// The commands of the home graph: its settings and its printing.
class GraphActions {
public:
    explicit GraphActions(MainWindow& window);
    ~GraphActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void PrintGraph();
    void MainGraphSettings();

private:
    MainWindow& m_window;
};
