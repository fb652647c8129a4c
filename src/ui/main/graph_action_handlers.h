#pragma once

#include "foundation/settings/chart_settings.h"

#include <QString>

#include <functional>

class ChartView;
class MainWindow;

/// The home graph's settings dialog: its captions, and the values that it edits in place.
struct GraphSettingsRequest {
    QString Caption;
    QString StyleHeading;
    QString SettingsHeading;
    QString UniqueCaption;  ///< The check box of the chart's UniqueOnly.
    QString UniqueHint;
    QString ActivityHeading;
    TChartSettings Settings;
    int RecentActivityDays = 7;
};

/// The dialog's captions and values for the sending graph or the membership graph.
GraphSettingsRequest HomeGraphSettingsRequest(bool sendingGraph);
/// Shows the dialog for the home graph and keeps what it gave; true for OK.
bool EditHomeGraphSettings(bool sendingGraph);
/// The title of the home graph's print.
QString HomeGraphPrintTitle(bool sendingGraph, const QString& listName);

/// The commands of the home graph: its settings and its printing.
class GraphActions {
public:
    explicit GraphActions(MainWindow& window);
    ~GraphActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void PrintGraph();
    void MainGraphSettings();

private:
    /// The home page's chart, once the page has one.
    ChartView* HomeChart() const;

    MainWindow& m_window;
};
