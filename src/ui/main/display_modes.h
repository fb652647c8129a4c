#pragma once

#include <QString>

#include <optional>

class DataGrid;
class MainWindow;

/// What the status bar tells about the members shown, from the counts at hand.
struct SelectionStatus {
    int Mode = 0;
    /// Mode 4: the checked groups.
    int GroupCount = 0;
    qint64 Shown = 0;  ///< The members the filter lets through.
    qint64 Total = 0;  ///< The unique members of the list.
    bool Filtered = false;
    /// Mode 6: the grid is detached because no valid filter is chosen.
    bool Detached = false;
};
/// The status text of a member mode (3 to 6) and of the modes that show no grid of their own.
QString SelectionStatusText(const SelectionStatus& status);

/// Splits a stored display-mode text, "4,HIDE": the mode and the extra text after the first ",". False for an empty
/// or non-numeric mode.
bool ParseDisplayModeText(const QString& text, int& mode, QString& extra);

/// The pages of the ribbon that a change of mode turns to.
enum class ToolbarTab { Home, SendingTask, History, Group, Tools, View, Other };
/// The ribbon page to turn to when the mode changes from previousMode to mode while current is the active page;
/// nothing keeps the active page. currentShown: the active page's tab is shown for the new mode.
std::optional<ToolbarTab> ToolbarTabAfterModeChange(int previousMode, int mode, ToolbarTab current, bool currentShown);

/// How a display mode rebuilds the window, and the central refresh of what it shows.
class DisplayModes {
public:
    explicit DisplayModes(MainWindow& window);
    ~DisplayModes();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    int GetDisplayMode() const;
    /// The mode that DisplayModeChanged applied last; -1 before the first.
    int LastAppliedMode() const { return m_lastApplied; }
    void DisplayModeChanged(bool force, bool refresh);
    void ShowDisplayMode(int mode);
    /// Shows the mode once the events now waiting are handled: the feature guide's mode buttons.
    void PostShowDisplayMode(int mode);
    void SelectDisplayMode(int mode, const QString& extra, bool refresh);
    QString GetDisplayModeText() const;
    void RestoreDisplayMode(const QString& text);
    void UpdateDisplay(bool keepDataSource, bool useSelectedGroup);
    void UpdateSelectionStatus(int groupCount);
    DataGrid* GetActiveGrid() const;

    /// Gives the focus to the control of the current mode's page: the information page, the feature guide or the
    /// active grid.
    void FocusModePage();
    /// FocusModePage once the events now waiting are handled, after a click in the mode tree or the first show.
    void PostFocusModePage();

private:
    void ApplyMode(int mode, bool refresh);
    void ShowModeWidgets(int mode);
    void WarnOfNoGroups();
    /// customFilter: the Other Filters condition, asked for once a refresh because some kinds mark members first.
    bool MemberGridStaysAttached(int mode, bool keepDataSource, const QString& customFilter);
    int FilterByMode(int mode, bool useSelectedGroup, const QString& customFilter, bool& groupFilterRan);
    void ChooseRibbonPage(int mode);

    MainWindow& m_window;
    int m_lastApplied = -1;
    int m_previousMode = 0;
};
