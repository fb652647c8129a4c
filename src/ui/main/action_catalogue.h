#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QTimer;
class MainWindow;
class TVtjvCheckTreeView;

// Every command of the main window is a QAction made from one table, ActionTable() (action_table.cpp): its name,
// caption, category, shortcut, what it runs and whether the window that it opens is there. The ribbon pages, the File
// menu, the quick access toolbar and the menus only place those actions. The rules (action_rules.cpp) that show,
// enable, check and caption them are recomputed from the display mode, the selection and the settings whenever a part
// asks through ScheduleUpdate; nothing polls. A command whose window or page is not provided stays hidden, with its
// buttons and menu items.

/// How a command runs, and whether the window that it opens is there at all. A command that is not provided stays
/// hidden whatever its rules say.
struct ActionCommand {
    void (*Execute)(MainWindow& window, QAction& action) = nullptr;
    bool (*Provided)(MainWindow& window, const QString& name) = nullptr;  ///< Null: always provided.
};

/// One command of the main window, as the catalogue declares it.
struct ActionDefinition {
    const char* Name;
    const char* Caption;
    const char* Category;
    const char* Shortcut = "";  ///< In the portable text form of a key sequence.
    ActionCommand Command = {};
    int Picture = -1;  ///< Toolbar picture number.
    bool Checkable = false;
    bool Hidden = false;    ///< Hidden until a rule or a page shows it.
    bool Disabled = false;  ///< Disabled until a page enables it.
    bool Checked = false;
    const char* Hint = "";   ///< The tool tip; empty takes the caption.
    const char* Notes = "";  ///< The note line under it in the File menu.
};

/// Every command of the main window, in one table.
std::span<const ActionDefinition> ActionTable();
/// The toolbar picture of a command; -1 for none.
int PictureOfAction(const ActionDefinition& definition);

/// What the rules read: the display mode, the member grid's selection and the state of the window's panels. It is
/// gathered from cached values only (never by a query), since the rules run at every change of selection.
struct ActionState {
    bool WindowVisible = true;
    int Mode = 0;
    bool DatabaseOpen = false;
    int Selected = 0;  ///< Selected members; always 0 outside the member modes.
    bool ClipboardHasText = false;
    /// The current member, read only while exactly one is selected.
    QString MemberEmail;
    QString MemberPhone;
    QString MemberMobile;
    bool MemberSendRights = false;
    bool MemberVacation = false;
    /// The mode's page shows a grid: the member grid, the task grid, or the history or statistics page's grid.
    bool ModeHasGrid = false;
    bool MemberGridBound = false;
    /// The group tree in focus lets the tree commands work, and a group of it is chosen.
    bool GroupTreeActions = false;
    bool GroupItemChosen = false;
    /// Groups are checked, or a group node is selected, in the Groups mode's tree.
    bool GroupsChosen = false;
    /// The properties panel's switches.
    bool MemberPanelWanted = false;
    bool TaskPanelWanted = false;
};

/// Every command of the main window, and the rules that show, enable, check and caption them.
class ActionCatalogue {
public:
    explicit ActionCatalogue(MainWindow& window);
    ~ActionCatalogue();

    /// Makes the commands; the ribbon, the menus and the panels place them afterwards.
    void Build();

    /// The command of that name; null for a name the catalogue does not know.
    QAction* Action(const QString& name) const;
    QList<QAction*> Actions() const { return m_ordered; }

    /// Runs whenever what the commands depend on may have changed.
    void UpdateToolbarButtons();
    /// The rules of every update.
    void ActionListUpdate();
    /// Runs ActionListUpdate once, as soon as the events now waiting are handled; calls in between coalesce.
    void ScheduleUpdate();

    /// The rules for a given state; ActionListUpdate reads the state from the window and calls this.
    void ApplyRules(const ActionState& state);
    ActionState ReadState() const;

    /// The command is provided: the window it opens is there.
    bool Provided(const QString& name) const;
    /// Shows the command when both visible and provided; every rule that shows a command goes through here.
    void SetVisible(const QString& name, bool visible);

    /// The group tree that another window registers for the group commands while it has the focus; null for none.
    void SetGroupActionTree(TVtjvCheckTreeView* tree) { m_groupActionTree = tree; }
    /// The tree that the group commands work on: the Groups mode's own while the main window is active, else the
    /// registered one.
    TVtjvCheckTreeView* GetGroupActionTree() const;

    /// The commands that follow the e-mail software kind (an EmailSoftwareKind): the mail program's member
    /// commands show only for that program, and the two add-from commands take the kinds of EmailSoftwareActions.
    void ApplyEmailSoftware(int kind);
    /// The add-from-address-book command for the address-book kind of EmailSoftwareActions.
    void SetAddressBookAction(int kind);
    /// The add-from-mail command for the mail kind of EmailSoftwareActions.
    void SetAddFromMailAction(int kind);

private:
    QAction* Make(const ActionDefinition& definition);
    void ApplyNewEmailCaption(const ActionState& state);
    void RefreshProvided();

    MainWindow& m_window;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_ordered;
    QHash<QString, const ActionDefinition*> m_definitions;
    /// Whether each command was provided at the last update, to notice a page or dialog that came or went.
    QHash<QString, bool> m_provided;
    /// Owned here, not by the window: the connections that call the catalogue go with it, before the window that
    /// outlives it hands out its last focus changes.
    std::unique_ptr<QTimer> m_updateTimer;
    bool m_clipboardHasText = false;
    TVtjvCheckTreeView* m_groupActionTree = nullptr;
};
