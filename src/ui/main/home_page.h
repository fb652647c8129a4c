#pragma once

#include <QString>

class QWidget;
class MainWindow;

/// The Home mode's information page with its chart.
class HomePage {
public:
    explicit HomePage(MainWindow& window);
    ~HomePage();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    void UpdateInfoDisplay();
    void ClearInfoDisplay();
    void RefreshSevenDayStatistics();

private:
    MainWindow& m_window;
};
