#pragma once

#include <QString>

#include <memory>

class QComboBox;
class QWidget;
class MainWindow;

/// The filter panel of the Other Filters mode: the predefined member filters with their value, unit and free text,
/// and the two bulk buttons of the chosen filter.
class FilterPanel {
public:
    explicit FilterPanel(MainWindow& window);
    ~FilterPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    /// The filter list, whose item index is the filter kind; the window's change handler is connected to it.
    QComboBox* FilterCombo() const;

    int GetCustomFilterIndex() const;
    void SetCustomFilterIndex(int index);
    /// The condition of the chosen kind; false when it has none.
    bool GetCustomFilterText(QString& text);
    /// Shows the controls that the chosen kind uses and captions its buttons.
    void UpdateCustomFilterControls();
    void ArrangeCustomFilterPanel();
    /// The filter list was dropped down or closed now, so that its change tells a choice from the list.
    void NoteFilterDropped();

    /// The free filter's button, and Enter in its edit.
    void ApplyCustomFilter();
    /// The two bulk buttons.
    void SelectedButtonClick();
    void AllButtonClick();
    /// Updates every member (or, for some kinds, every displayed one) as the kind's "all" button does.
    void ApplyCustomFilterToAll(int kind);

private:
    struct State;
    void MakeLayout();

    MainWindow& m_window;
    std::unique_ptr<State> m_state;
};
