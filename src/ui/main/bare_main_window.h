#pragma once

#include <QMainWindow>

class QLabel;

/// The main window until the full one comes: the list's name and counts, and the life cycle's show and close. It
/// provides the MainWindowView that the life cycle reaches it by, from its creation to its destruction.
class BareMainWindow : public QMainWindow {
public:
    BareMainWindow();
    ~BareMainWindow() override;

    /// Shows the open list's name and member count, or that none is open.
    void RefreshInformation();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_databaseName;
    QLabel* m_counts;
    bool m_shown = false;
};
