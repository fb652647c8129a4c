#pragma once

#include <QString>

class QWidget;
class MainWindow;

/// The filter panel of the Other Filters mode.
class FilterPanel {
public:
    explicit FilterPanel(MainWindow& window);
    ~FilterPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    int GetCustomFilterIndex() const;
    void SetCustomFilterIndex(int index);
    bool GetCustomFilterText(QString& text);

private:
    MainWindow& m_window;
};
