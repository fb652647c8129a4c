#pragma once

#include <QString>

class DataGrid;
class MainWindow;

/// How a display mode rebuilds the window, and the central refresh of what it shows.
class DisplayModes {
public:
    explicit DisplayModes(MainWindow& window);
    ~DisplayModes();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    int GetDisplayMode() const;
    void DisplayModeChanged(bool force, bool refresh);
    void ShowDisplayMode(int mode);
    void SelectDisplayMode(int mode, const QString& extra, bool refresh);
    QString GetDisplayModeText() const;
    void RestoreDisplayMode(const QString& text);
    void UpdateDisplay(bool keepDataSource, bool useSelectedGroup);
    void UpdateSelectionStatus(int groupCount);
    DataGrid* GetActiveGrid() const;

private:
    MainWindow& m_window;
};
