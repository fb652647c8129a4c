#pragma once

#include <QString>

class QWidget;
class MainWindow;

/// The search panel of the Filter/Search mode.
class SearchPanel {
public:
    explicit SearchPanel(MainWindow& window);
    ~SearchPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    void SetSearchCancelled(bool cancelled, bool enableSearch);
    bool CanSearch() const;
    void ExecuteSearch();
    QString SearchFieldCaption() const;
    void SelectSearchField(const QString& caption);
    /// Filters the members to the current results and refreshes the results list.
    void ApplySearchFilter();
    /// Copies the search controls' choices into the program settings before they are saved.
    void CollectWindowState();

private:
    MainWindow& m_window;
};
