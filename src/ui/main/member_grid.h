#pragma once

#include <QString>

class DataGrid;
class MainWindow;

/// The member grid of the member modes, and the Mailing List page that holds it with its panels.
class MemberGrid {
public:
    explicit MemberGrid(MainWindow& window);
    ~MemberGrid();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    DataGrid* Grid() const;
    int SelectionCount() const;
    bool HasSelectedMembers(bool showMessage);
    void SelectionChanged();
    void CopySelRecToClipboard();
    void SetLoadAllRecords();
    bool DataSourceAttached() const;
    void AttachDataSource(bool attached);
    void GoToFirstMember();
    /// The grid's column layout, kept in the settings.
    void SaveGridPositions();
    void RestoreGridPositions();
    /// Holds the grid's repaints and its table's controls while a dialog is open.
    void SuspendGrid(bool suspended);
    /// Copies the page's panel sizes and choices into the program settings before they are saved.
    void CollectWindowState();

private:
    MainWindow& m_window;
};
