#pragma once

#include "members/selection_description.h"

#include <QString>

#include <memory>

class ChartView;
class QMenu;
class QWidget;
class MainWindow;
struct OutboxStatus;

/// The Home mode's information page: the open list's name, folder and size, its last sending and outbox, the
/// counters of the recent days and the activity chart, whose menu switches between membership and sending.
class HomePage {
public:
    explicit HomePage(MainWindow& window);
    ~HomePage();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    /// Reads the page afresh from the open list; only while the Home mode is shown.
    void UpdateInfoDisplay();
    void ClearInfoDisplay();
    /// Writes the recent days' counters into the two panels; events change them between refreshes.
    void UpdateWeeklyStatsDisplay();
    void RefreshSevenDayStatistics() { UpdateWeeklyStatsDisplay(); }
    /// Fits the folder label between its caption and the counter panel that is shown.
    void AdjustFolderLabel();
    /// The outbox label and its hint, from the sending timer's scan of the tasks.
    void ShowOutbox(const OutboxStatus& status);

    /// Words that name the members the window shows, for the recipients caption of the sending windows.
    QString GetSelectionDescription(SelectionDescriptionKind kind, SelectionDescriptionCase textCase) const;
    /// The display mode, and the checked groups or the search that it shows.
    DisplayedMembers GetDisplayedMembers() const;

    /// The home graph, which its print command prints.
    ChartView* Chart() const;
    /// The home graph's menu, also offered by the link at the chart's corner.
    QMenu* GraphMenu() const;

private:
    struct Controls;
    class Events;

    void MakeWidgets();
    void FillChart(bool sendingChart);
    void OutboxClicked();
    void ShowRetrievalWindow();
    void GraphMenuAboutToShow();
    void PlaceAspectLink();

    MainWindow& m_window;
    std::unique_ptr<Controls> m_ui;
};
