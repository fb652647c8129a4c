#pragma once

#include <QHash>
#include <QString>

class QMenu;
class QWidget;
class MainWindow;

/// The drop-down and right-click menus of the main window, and the ribbon's colour styles.
class MainMenus {
public:
    explicit MainMenus(MainWindow& window);
    ~MainMenus();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// A menu by its name, such as "popRightClick", "popTray" or "popDisplayMode" (the mode tree's, with its
    /// "Advanced..." items in "popAdvanced").
    QMenu* Menu(const QString& name) const;

    /// Drops the letter menu down under the quick access toolbar's letter button.
    void DropQuickAlphaMenu();

    /// The ribbon's colour style by its stored number: 0 neutral, 1 blue, 2 silver, 3 black. A number outside them
    /// keeps the style in force.
    void SetUIStyle(int style);
    int GetUIStyle() const;

    // The member grid's check boxes.
    void ShowOnlyCheckedMembers();
    void InvertDisplayedList();

    /// A member-grid field that the sorting menu offers: the three that sort well without an index, and every
    /// field that the members table has an index on, exactly.
    static bool OfferedForSorting(const QString& fieldName);
    /// The help topic of the ribbon's help button in a display mode.
    static QString HelpTopicOfMode(int mode);

private:
    QMenu* Make(const QString& name);
    void FillDesignedMenus();
    void FillRightClickMenu();
    void FillTrayMenu();
    void FillAdvancedMenu();
    void FillDisplayModeMenu();
    void FillGridColumnsMenu(QMenu& menu);
    void FillGridSortingMenu(QMenu& menu);
    void FillQuickAlphaMenu(QMenu& menu);
    void FillChartMenu(QMenu& menu, bool styles);
    void FillGroupPanelPositionMenu(QMenu& menu);
    void RefreshMemberChecks();
    /// Shows the Other Filters mode with a custom filter.
    void ShowCustomFilter(int filter);

    MainWindow& m_window;
    QHash<QString, QMenu*> m_menus;
};
