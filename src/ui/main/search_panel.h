#pragma once

#include "members/member_search.h"

#include <QString>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class MainWindow;
class TCheckListCombo;
class TDateTimePicker;
class TEvaluatorCombo;
class TVtSpinEdit;
class TVtjvCheckTreeViewComboBox;
struct ConditionEditors;

/// The search panel of the Filter/Search mode: a field, an evaluator and a value, how the search meets the current
/// results, and the lines that tell what the results are. The search itself is MemberSearch; the panel reads its
/// controls, runs it and shows the outcome.
class SearchPanel {
public:
    explicit SearchPanel(MainWindow& window);
    ~SearchPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// The panel, for the Mailing List page to place above the member grid.
    QWidget* Widget() const;

    /// Unless keep, stops a running search (true) or clears the stop before a statement (false). The Search button
    /// is enabled when the value is true and a search is possible.
    void SetSearchCancelled(bool cancelled, bool keep);
    /// A field is chosen and either the evaluator needs no value or the value is not empty.
    bool CanSearch() const;
    /// Runs the search of the search type chosen, when the Search button is enabled.
    void ExecuteSearch();
    /// How many times ExecuteSearch was asked for, so that a key handled by an editor is not handled again.
    int SearchRequests() const { return m_searchRequests; }
    void PerformSearch(SearchType type);
    /// The chosen item of the field list, as the list holds it ("HIST:" items, headings with their "!").
    QString SearchFieldCaption() const;
    /// Chooses the field of that caption, or the list's second item when none has it, and prepares its editors.
    void SelectSearchField(const QString& caption);
    /// Prepares a search for the find-member window: shows the Filter/Search mode, chooses the field of exactly that
    /// caption, "contains" or "is", puts the value in and, with run, searches.
    void SearchMailingList(const QString& fieldCaption, const QString& value, bool contains, bool run);
    /// Rebuilds the field list: the recently used fields, then the fields of each category and the history items.
    void FillSearchFieldCombo();

    /// The table field of the chosen caption; the two category headings are passed on as they are.
    QString GetSearchFieldName() const;
    SearchEvaluator GetSearchEvaluator() const;
    void SetSearchEvaluator(SearchEvaluator evaluator);
    /// The value of the visible editor as a search value. Raises EError "No Search Box" without one.
    QString GetSearchValue() const;
    QString GetSecondSearchValue() const;
    /// Puts a value into the visible editor; a pick list chooses the entry equal to it, or with partial the ones
    /// that contain it. Raises EError "The specified value cannot be found" or "No Search Box".
    void SetSearchValue(const QString& value, bool partial);

    /// The members cursor's filter for the current results, which the Filter/Search mode applies.
    QString ResultsFilter() const;
    /// Shows the lines of the current results from the second combined search on.
    void UpdateSearchResultsList();
    /// One of the value editors has the keyboard focus.
    bool SearchControlFocused() const;
    /// A search is running now.
    bool Running() const { return m_running; }

    /// The search state: the marker and lines of the current results.
    MemberSearch& Logic() { return m_search; }

    /// Filters the members to the current results and refreshes the results list, as the Filter/Search mode shows
    /// them.
    void ApplySearchFilter();
    /// Copies the search controls' choices into the program settings before they are saved.
    void CollectWindowState();

private:
    void MakeWidgets();
    void PlaceWidgets();
    void Connect();
    ConditionEditors Editors() const;
    void SearchFieldChanged();
    void SearchEvaluatorChanged();
    void ArrangeSearchPanel();
    /// A change by the user: a running search stops, and Search is offered again when possible.
    void SearchControlChange(bool valueChanged);
    void ClearClicked();
    void UpdateSearchButton();
    void AddRecentField(const QString& caption);
    void SetFieldItems(const QStringList& items, const QString& selected);
    void RecordTextHistory();
    QWidget* VisibleEditor() const;

    MainWindow& m_window;
    MemberSearch m_search;
    bool m_running = false;
    int m_searchRequests = 0;
    /// The program, not the user, is changing the controls.
    bool m_quiet = false;

    QWidget* m_panel = nullptr;
    QComboBox* m_field = nullptr;
    TEvaluatorCombo* m_evaluator = nullptr;
    QLineEdit* m_text = nullptr;
    TDateTimePicker* m_date = nullptr;
    TVtSpinEdit* m_number = nullptr;
    TVtjvCheckTreeViewComboBox* m_groups = nullptr;
    QComboBox* m_single = nullptr;
    TCheckListCombo* m_multi = nullptr;
    QComboBox* m_history = nullptr;
    QLabel* m_and = nullptr;
    TDateTimePicker* m_secondDate = nullptr;
    TVtSpinEdit* m_secondNumber = nullptr;
    QLineEdit* m_secondText = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLabel* m_resultsLabel = nullptr;
    QListWidget* m_results = nullptr;
    QHBoxLayout* m_values = nullptr;
};
