#pragma once

#include "members/history_logs.h"

#include <QPointer>
#include <QWidget>

#include <array>

class DataGrid;
class MainWindow;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class Table;
struct GridNode;

/// "History and Errors": the six logs of the list in one page of the main window, a grid each, of which the history
/// modes show one. The page has no commands of its own: it sets the main window's history commands for the visible
/// tab and carries them out on its selection.
class TrfmHistoryGrids : public QWidget {
public:
    /// window may be null: the page then sets no command of a main window.
    TrfmHistoryGrids(QWidget* parent, MainWindow* window);
    ~TrfmHistoryGrids() override;

    void ShowPage(int tab);
    int GetActivePageIndex() const;
    DataGrid* GetActiveGrid() const;
    DataGrid* Grid(int tab) const { return m_grids[static_cast<size_t>(tab)]; }
    DataGrid* GridByName(const QString& name) const;
    QString GetActivePageTitle() const { return HistoryTabTitle(GetActivePageIndex()); }
    QString GetStatusText() const;
    void UpdateStatusText();
    void RefreshActivePage();
    /// The status line and the history commands, then the main window's command update.
    void UpdateToolbar();
    /// The history commands' states for the visible tab; the main window's command update runs it.
    void ApplyCommandStates();
    bool HasSelection(bool showMessage) const;
    /// Lets the grids go of their tables; each tab takes its own again when it is shown.
    void ReleaseDataSources();
    /// A search in progress stops.
    void Leave();

    // Filters
    void FilterErrors();
    void FilterDoubleOptIns();
    void FilterVacations();
    void FilterRemovedList();
    void FilterSentMail();
    void FilterHistoryLog();
    void NextLogMonth();
    void PreviousLogMonth();
    bool ShowingCurrentMonth() const { return m_showingCurrentMonth; }

    // Operations on the selection
    void CopySelectedToClipboard(bool addresses);
    void ExportActivePage();
    void PrintActiveGrid();
    void ClearSelectedRecords();
    void ReprocessErroneousEntry();
    void ReprocessSelectedErrors();
    void AddSelectedErrorsToUnsubscribers();
    void ProcessDoubleOptRecords(bool resend);
    void EditDoubleOptRecipient();
    void DisableVacationOfSelected();
    void SetVacationExpiryOfSelected();
    void ReprocessRemovedMembers(bool add, bool fromAllGroups);
    void ShowRemovalDetails();
    bool FindSendTaskRecipients(const QString& caption);
    void ImportUnsubscribers();
    void ImportUndeliverableAddresses();
    void ImportVacationAddresses();
    void ImportHistory();
    void ViewHistoryEntry();
    void EditHistoryEntry();
    void ViewMessage();

    /// The keys ("Index") of the visible grid's selected rows, in row order.
    QList<qint64> SelectedKeys() const;

    // The controls, by their names
    QStackedWidget* pgcDisplay;
    QComboBox* cmbErrorsFilter;
    QLineEdit* edtFindError;
    QPushButton* btnFindError;
    QComboBox* cmbOptInFilter;
    QLineEdit* edtFindOptIn;
    QPushButton* btnFindOptIn;
    QComboBox* cmbVacationFilter;
    QLineEdit* edtFindVacation;
    QPushButton* btnFindVacation;
    QComboBox* cmbRemovals;
    QLineEdit* edtFindRemoved;
    QPushButton* btnFindRemoved;
    QComboBox* cmbSentMailFilter;
    QLineEdit* edtFindMail;
    QPushButton* btnFindMail;
    QComboBox* cmbDBLog;
    QComboBox* cmbLogMonth;
    QComboBox* cmbLogYear;
    QComboBox* cmbHistoryGroup;
    QComboBox* cmbHistoryCode;
    QLineEdit* edtLogSearch;
    QPushButton* btnLogSearch;
    QMenu* popHistoryGrid;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildTab(int tab, QComboBox*& combo, QLineEdit*& edit, QPushButton*& button, const QString& findCaption);
    void BuildHistoryTop(QWidget* top);
    void BuildColumns();
    void BuildMenu();
    void ConnectControls();
    void ActivateTab();
    void BindTab(int tab);
    void ApplyFilter(int tab, const QString& filter, bool on, const QString& errorText);
    void AfterFilter(int tab);
    void RenewCount(int tab);
    void RunFind(int tab);
    void GridDoubleClick();
    bool GridKey(int tab, QKeyEvent& event);
    void GridKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void Trigger(const char* action);
    void NoteActivity();
    void HandleViewerResult(int result);
    void AfterChange();
    Table& TabTable(int tab) const;
    int CurrentErrorType() const;
    int CurrentHistoryCode() const;

    QPointer<MainWindow> m_window;
    std::array<DataGrid*, kHistoryTabCount> m_grids{};
    std::array<bool, kHistoryTabCount> m_bound{};
    std::array<qint64, kHistoryTabCount> m_counts{};
    bool m_shown = false;
    bool m_showingCurrentMonth = false;
    bool m_filtering = false;
    /// The page ordered the history cursor by date, and puts its order back when it lets go of it.
    bool m_historyOrdered = false;
};

/// Puts the history page and its commands behind the main window's interfaces.
void ProvideHistoryPage();
