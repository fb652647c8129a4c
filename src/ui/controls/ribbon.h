#pragma once

#include "ui/controls/ribbon_style.h"

#include <QToolButton>
#include <QWidget>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QVBoxLayout;
class Ribbon;
class RibbonApplicationMenu;
class RibbonKeyTips;

enum class RibbonButtonSize { Large, Small };

/// How a button with a drop-down menu behaves: the menu alone, or the action with the menu beside it.
enum class RibbonMenuMode { MenuOnly, ActionAndMenu };

/// One group of a ribbon page: buttons driven by actions, large or small (three small ones stack in a column), and a
/// title under them. A compactable group shrinks to one drop-down button when the page is too narrow; the button
/// drops the whole group down, with the same actions.
class RibbonGroup : public QWidget {
public:
    /// The icon is the one the compact form shows.
    RibbonGroup(Ribbon& ribbon, const QString& title, const QIcon& icon, QWidget* parent);

    /// A button for the action, with a drop-down menu when one is given. The menu belongs to the button, not to
    /// the action, so it may hold the action itself.
    QToolButton* AddAction(QAction* action, RibbonButtonSize size = RibbonButtonSize::Large, QMenu* menu = nullptr,
                           RibbonMenuMode menuMode = RibbonMenuMode::ActionAndMenu);
    /// A control of the group's own (a combo box, an edit); it takes the place of one small button.
    void AddWidget(QWidget* widget);
    /// A line between buttons; it shows while the returned action is visible.
    QAction* AddSeparator();

    /// The small button at the title's right that opens the group's options; none while null.
    void SetOptionAction(QAction* action);
    void SetOptionIndicatorShown(bool shown);

    /// Whether the group may go compact; false also brings a compact group back to its full form.
    void SetCompactable(bool compactable);
    bool IsCompactable() const { return compactable_; }
    bool IsCollapsed() const { return collapsed_; }

    QString Title() const;
    /// A page may name the group after what it shows; the compact form's button takes the title too.
    void SetTitle(const QString& title);
    QList<QAction*> GroupActions() const;
    /// The button of the compact form.
    QToolButton* CollapsedButton() const { return collapsedButton_; }

    /// The widths of the two forms, for the page's arrangement.
    int FullWidth() const;
    int CollapsedWidth() const;
    void SetCollapsed(bool collapsed);

    QSize minimumSizeHint() const override;
    void ApplyColours(const RibbonColours& colours);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QAction* Action = nullptr;
        QWidget* Widget = nullptr;
        RibbonButtonSize Size = RibbonButtonSize::Small;
    };

    void Rebuild();
    void ShowDropDown();
    void ReturnContent();
    void Track(QAction* action, QWidget* widget);

    Ribbon& ribbon_;
    QList<Item> items_;
    QWidget* content_ = nullptr;
    QHBoxLayout* columns_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* optionButton_ = nullptr;
    QToolButton* collapsedButton_ = nullptr;
    QFrame* dropDown_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool compactable_ = true;
    bool collapsed_ = false;
    bool optionShown_ = true;
};

/// One page of the ribbon: its groups side by side. When the page is narrower than its groups, compactable groups
/// go compact from the right until the rest fits; when it widens they come back.
class RibbonPage : public QWidget {
public:
    RibbonPage(Ribbon& ribbon, QWidget* parent);

    RibbonGroup* AddGroup(const QString& title, const QIcon& icon = {}, const QString& objectName = {});
    QList<RibbonGroup*> Groups() const { return groups_; }

    /// Chooses the groups' forms for the page's width.
    void Arrange();

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Ribbon& ribbon_;
    QHBoxLayout* layout_ = nullptr;
    QList<RibbonGroup*> groups_;
    QList<QFrame*> lines_;
    bool arranging_ = false;
    int hintHeight_ = -1;  ///< the height last passed on to the ribbon
};

/// The command bar at the top of a window: the File button with its application menu, the quick access bar, the
/// tabs of the pages, a help button, and the pages of groups. Every command is a QAction; an action placed anywhere
/// in the ribbon keeps its shortcut working from the whole window. Alt shows key tips for the tabs and the File
/// button, and then for the buttons of the page.
class Ribbon : public QWidget {
public:
    explicit Ribbon(QWidget* parent = nullptr);
    ~Ribbon() override;

    /// A page with its tab; an "&" in the title gives the tab its key.
    RibbonPage* AddPage(const QString& title, const QString& objectName = {});
    QList<RibbonPage*> Pages() const { return pages_; }
    RibbonPage* CurrentPage() const;
    void SetCurrentPage(RibbonPage* page);
    /// Hides or shows a page's tab; hiding the current page turns to the first visible one.
    void SetPageVisible(RibbonPage* page, bool visible);
    bool IsPageVisible(RibbonPage* page) const;
    QTabBar* Tabs() const { return tabs_; }

    QToolButton* FileButton() const { return fileButton_; }
    RibbonApplicationMenu* FileMenu() const { return fileMenu_; }

    /// The quick access bar takes actions and widgets; its drop-down menu is the caller's to fill (it is emptied and
    /// refilled by whoever listens to its aboutToShow).
    QToolBar* QuickAccessBar() const { return quickAccess_; }
    QMenu* QuickAccessMenu() const { return quickAccessMenu_; }

    QAction* HelpAction() const { return helpAction_; }
    /// "Minimize Ribbon": a minimised ribbon shows only its tabs, and a tab then drops its page down.
    QAction* MinimizeAction() const { return minimizeAction_; }
    void SetMinimized(bool minimized);
    bool IsMinimized() const;

    void SetStyle(RibbonStyle style);
    RibbonStyle Style() const { return style_; }
    /// Shows or hides the option buttons of every group.
    void SetOptionIndicatorsShown(bool shown);

    /// Keeps the action's shortcut alive while its button is on a page that is not shown.
    void RegisterAction(QAction* action);
    /// Closes a dropped-down group or page; called when one of its commands runs.
    void CloseDropDowns();
    /// The colours in force, for the parts that are added later.
    const RibbonColours& Colours() const { return colours_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStyle();
    void ShowPageDropDown();
    void ReturnPages();

    QWidget* bar_ = nullptr;
    QToolButton* fileButton_ = nullptr;
    RibbonApplicationMenu* fileMenu_ = nullptr;
    QWidget* quickArea_ = nullptr;
    QToolBar* quickAccess_ = nullptr;
    QMenu* quickAccessMenu_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* minimizeAction_ = nullptr;
    QWidget* pageArea_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QFrame* pageDropDown_ = nullptr;
    QList<RibbonPage*> pages_;
    RibbonStyle style_ = RibbonStyle::Neutral;
    RibbonColours colours_;
    RibbonKeyTips* keyTips_ = nullptr;
    bool applying_ = false;
};

/// Prepares a window's ribbon before it is first shown: the first page is current, and the groups' option buttons
/// stay only when asked for (the main window keeps them; the editors' ribbons do not).
void SetupToolbarPager(Ribbon& ribbon, bool keepOptionIndicators);
