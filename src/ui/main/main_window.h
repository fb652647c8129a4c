#pragma once

#include "ui/main/display_mode.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class ActionCatalogue;
class AlphabetBar;
class DisplayModes;
class EmbeddedPages;
class FeatureGuide;
class FileMenu;
class FilterPanel;
class GraphActions;
class GroupActions;
class GroupPanel;
class HelpAndSupport;
class HomePage;
class KeyboardShortcuts;
class MainMenus;
class MemberActions;
class MemberGrid;
class ModeTree;
class PropertiesPanel;
class QuickAccessToolbar;
class Ribbon;
class RibbonPages;
class SearchPanel;
class WindowChrome;
class WindowState;

/// The user's workplace: a ribbon at the top, the mode tree on the left, the page of the chosen display mode in the
/// centre, the alphabet bar and the properties panel on the right and the status bar at the bottom.
///
/// The window itself only holds its regions and its parts. Each page, panel and family of commands is a part of its
/// own; the parts reach each other through the window's accessors. The window makes every part first (a part's
/// constructor makes its own widgets and nothing else) and then calls each part's Build, in which it places its
/// widgets and connects itself to the others.
///
/// Every command is an action of the one table in action_table.cpp; the ribbon, the File menu, the quick access
/// toolbar and the menus only place those actions, and ActionCatalogue sets their states. The window watches the
/// program's events in three parts: WindowChrome (the caption, the status bar, hints, the tray and the end of the
/// desktop session; its MainWindowActive is what the timers ask), WindowState (every key, click and wheel counts as
/// the user's activity, which holds automatic work back) and KeyboardShortcuts (the window's own keys).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The parts.
    DisplayModes& Display() { return *m_display; }
    ModeTree& Tree() { return *m_tree; }
    PropertiesPanel& Properties() { return *m_properties; }
    EmbeddedPages& Embedded() { return *m_embedded; }
    WindowChrome& Chrome() { return *m_chrome; }
    WindowState& State() { return *m_state; }
    KeyboardShortcuts& Keys() { return *m_keys; }
    ActionCatalogue& Actions() { return *m_actions; }
    RibbonPages& Pages() { return *m_pages; }
    FileMenu& File() { return *m_fileMenu; }
    QuickAccessToolbar& QuickAccess() { return *m_quickAccess; }
    MainMenus& Menus() { return *m_menus; }
    MemberGrid& Members() { return *m_members; }
    GroupPanel& Groups() { return *m_groups; }
    FilterPanel& Filters() { return *m_filters; }
    SearchPanel& Search() { return *m_search; }
    AlphabetBar& Alphabet() { return *m_alphabet; }
    HomePage& Home() { return *m_home; }
    FeatureGuide& Guide() { return *m_guide; }
    HelpAndSupport& Help() { return *m_help; }
    MemberActions& MemberCommands() { return *m_memberCommands; }
    GroupActions& GroupCommands() { return *m_groupCommands; }
    GraphActions& GraphCommands() { return *m_graphCommands; }

    // The regions.
    Ribbon& RibbonBar() { return *m_ribbon; }
    /// The page of a family of modes in the centre; the part that shows it fills it.
    QWidget* Page(ModePage page) const;
    /// The left-hand area that holds the mode tree.
    QWidget* ModeArea() const { return m_modeArea; }
    /// Turns the centre to the page of a family of modes.
    void ShowModePage(ModePage page);
    ModePage CurrentModePage() const;
    /// The strip at the right edge that holds the alphabet bar.
    QWidget* RightEdge() const { return m_rightEdge; }
    /// The right-hand panel that holds the member or task properties, with its Save and Cancel buttons.
    QWidget* PropertiesArea() const { return m_propertiesArea; }
    /// Shows or hides the properties area with its splitter, at the width it had last.
    void SetPropertiesAreaShown(bool shown);

    /// The window has been shown once: its first show has run.
    bool ShownOnce() const { return m_shownOnce; }

    /// Runs the call once the events now waiting are handled, as a message posted to the window would.
    void Post(std::function<void()> call);

    /// Copies the window's own layout into the program settings: the display mode, the panel sizes, the panels.
    void CollectWindowState();
    /// Brings the window before the others, out of the tray or its minimised state.
    void BringToFront();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MakeRegions();
    /// The first show: the life cycle's start, then the layout that the loaded settings give.
    void FirstShow();

    Ribbon* m_ribbon = nullptr;
    class QSplitter* m_modeSplitter = nullptr;
    class QSplitter* m_propertiesSplitter = nullptr;
    QWidget* m_modeArea = nullptr;
    int m_propertiesWidth = 0;
    class QStackedWidget* m_modePages = nullptr;
    QWidget* m_rightEdge = nullptr;
    QWidget* m_propertiesArea = nullptr;
    bool m_shownOnce = false;

    std::unique_ptr<DisplayModes> m_display;
    std::unique_ptr<ModeTree> m_tree;
    std::unique_ptr<PropertiesPanel> m_properties;
    std::unique_ptr<EmbeddedPages> m_embedded;
    std::unique_ptr<WindowChrome> m_chrome;
    std::unique_ptr<WindowState> m_state;
    std::unique_ptr<KeyboardShortcuts> m_keys;
    std::unique_ptr<ActionCatalogue> m_actions;
    std::unique_ptr<RibbonPages> m_pages;
    std::unique_ptr<FileMenu> m_fileMenu;
    std::unique_ptr<QuickAccessToolbar> m_quickAccess;
    std::unique_ptr<MainMenus> m_menus;
    std::unique_ptr<MemberGrid> m_members;
    std::unique_ptr<GroupPanel> m_groups;
    std::unique_ptr<FilterPanel> m_filters;
    std::unique_ptr<SearchPanel> m_search;
    std::unique_ptr<AlphabetBar> m_alphabet;
    std::unique_ptr<HomePage> m_home;
    std::unique_ptr<FeatureGuide> m_guide;
    std::unique_ptr<HelpAndSupport> m_help;
    std::unique_ptr<MemberActions> m_memberCommands;
    std::unique_ptr<GroupActions> m_groupCommands;
    std::unique_ptr<GraphActions> m_graphCommands;
};
