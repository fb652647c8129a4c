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

private:
    MainWindow& m_window;
};
