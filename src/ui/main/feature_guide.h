#pragma once

#include <QString>

class QWidget;
class MainWindow;

/// The feature guide of the parent modes: a section for each, whose links run commands.
class FeatureGuide {
public:
    explicit FeatureGuide(MainWindow& window);
    ~FeatureGuide();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    void ShowSection(int section);
    void Refresh();
    void FocusGuide();
    void ScrollBy(int delta);

private:
    MainWindow& m_window;
};
