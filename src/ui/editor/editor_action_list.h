#pragma once
// The commands of the message editor frame, in one list that the frame's parts fill and that the host windows put on
// their ribbons and menus. Each part adds its commands with what they run and a rule that sets their state; the
// list applies every rule once, shortly after anything asked for it.

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QTimer;

struct EditorActionDefinition {
    const char* Name;  ///< "actBold": hosts and tests find a command by it
    QString Caption;
    QString Shortcut = {};  ///< in the portable text form of a key sequence
    QString Icon = {};      ///< a theme icon name, empty for none
    QString Hint = {};
    bool Checkable = false;
    std::function<void(QAction& action)> Execute = {};
};

class EditorActionList {
public:
    explicit EditorActionList(QObject& owner);
    ~EditorActionList();

    QAction& Add(const EditorActionDefinition& definition);
    /// Null when no part added the command.
    QAction* Find(const QString& name) const;
    QAction& operator[](const QString& name) const;  ///< the command must exist
    QList<QAction*> All() const;

    /// A popup menu of the frame by its name ("popEditor"); made empty on first use.
    QMenu& Menu(const QString& name);
    QMenu* FindMenu(const QString& name) const;

    /// A rule runs in every update, in the order added, and sets the enabled, checked and visible states.
    void AddRule(std::function<void()> rule);
    /// Asks for one update soon; many requests before it runs give one update.
    void ScheduleUpdate();
    /// Runs every rule now.
    void Update();

private:
    QObject& m_owner;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_order;
    QHash<QString, QMenu*> m_menus;
    QList<std::function<void()>> m_rules;
    QTimer* m_timer = nullptr;
};
