#pragma once

#include <QString>

class MainWindow;

/// The File menu of the ribbon's File button, with the recent lists.
class FileMenu {
public:
    explicit FileMenu(MainWindow& window);
    ~FileMenu();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void UpdateFileMenu();

private:
    MainWindow& m_window;
};
