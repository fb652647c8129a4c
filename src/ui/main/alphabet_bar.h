#pragma once

#include <QString>

class QWidget;
class MainWindow;

/// The alphabet bar at the right edge, which jumps to the members of a letter.
class AlphabetBar {
public:
    explicit AlphabetBar(MainWindow& window);
    ~AlphabetBar();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    void UpdateAlphabetToolbar();

private:
    MainWindow& m_window;
};
