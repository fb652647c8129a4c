/*
 * Keeps the editor's commands, popup menus and state rules in one place. Add turns a definition
 * into a QAction, registered by name and in the order of adding. ScheduleUpdate starts a
 * zero-interval timer that ends in Update, which runs the rules.
 */
#include "ui/editor/editor_action_list.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

EditorActionList::EditorActionList(QObject& owner) : m_owner(owner) {}

// The menus are created without a parent and so are deleted here; actions and timer belong to
// m_owner.
EditorActionList::~EditorActionList()
{
    qDeleteAll(m_menus);
}

QAction& EditorActionList::Add(const EditorActionDefinition& definition)
{
    const QString name = QString::fromLatin1(definition.Name);
    Q_ASSERT(!m_actions.contains(name));
    auto* action = new QAction(definition.Caption, &m_owner);
    action->setObjectName(name);
    if (!definition.Shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(definition.Shortcut, QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (!definition.Icon.isEmpty())
        action->setIcon(QIcon::fromTheme(definition.Icon));
    if (!definition.Hint.isEmpty())
        action->setToolTip(definition.Hint);
    action->setCheckable(definition.Checkable);
    if (definition.Execute)
        QObject::connect(action, &QAction::triggered, action,
                         [action, execute = definition.Execute] { execute(*action); });
    m_actions.insert(name, action);
    m_order.append(action);
    return *action;
}

QAction* EditorActionList::Find(const QString& name) const
{
    return m_actions.value(name);
}

QAction& EditorActionList::operator[](const QString& name) const
{
    QAction* action = m_actions.value(name);
    Q_ASSERT_X(action, "EditorActionList", qPrintable(name));
    return *action;
}

QList<QAction*> EditorActionList::All() const
{
    return m_order;
}

QMenu& EditorActionList::Menu(const QString& name)
{
    // operator[] inserts a null pointer for a new name, and assigning through this reference
    // stores the new menu in the hash.
    QMenu*& menu = m_menus[name];
    if (!menu) {
        menu = new QMenu();
        menu->setObjectName(name);
    }
    return *menu;
}

QMenu* EditorActionList::FindMenu(const QString& name) const
{
    return m_menus.value(name);
}

void EditorActionList::AddRule(std::function<void()> rule)
{
    m_rules.append(std::move(rule));
}

void EditorActionList::ScheduleUpdate()
{
    if (!m_timer) {
        m_timer = new QTimer(&m_owner);
        m_timer->setSingleShot(true);
        m_timer->setInterval(0);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { Update(); });
    }
    // Restarting a pending timer merges the requests.
    m_timer->start();
}

void EditorActionList::Update()
{
    // A direct call also serves the pending request. Stopping before the rules run lets a request
    // made by a rule survive.
    if (m_timer)
        m_timer->stop();
    for (const auto& rule : m_rules)
        rule();
}
