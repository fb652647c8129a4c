#include "ui/main/action_catalogue.h"

#include "platform/program_state.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QTimer>

ActionCatalogue::ActionCatalogue(MainWindow& window) : m_window(window) {}
ActionCatalogue::~ActionCatalogue() = default;

QAction* ActionCatalogue::Make(const ActionDefinition& definition)
{
    auto* action = new QAction(definition.Caption, &m_window);
    action->setObjectName(definition.Name);
    action->setProperty("category", definition.Category);
    if (*definition.Shortcut)
        action->setShortcut(QKeySequence(definition.Shortcut, QKeySequence::PortableText));
    if (const int picture = PictureOfAction(definition); picture >= 0)
        action->setIcon(PictureIcon(picture));
    action->setCheckable(definition.Checkable);
    action->setChecked(definition.Checked);
    action->setEnabled(!definition.Disabled);
    action->setVisible(!definition.Hidden);
    if (*definition.Hint)
        action->setToolTip(definition.Hint);
    if (*definition.Notes)
        action->setStatusTip(definition.Notes);
    const ActionDefinition* row = &definition;
    QObject::connect(action, &QAction::triggered, &m_window, [this, row, action] {
        if (row->Command.Execute)
            row->Command.Execute(m_window, *action);
        // What the command changed may change what the others offer.
        ScheduleUpdate();
    });
    return action;
}

void ActionCatalogue::Build()
{
    for (const ActionDefinition& definition : ActionTable()) {
        QAction* action = Make(definition);
        m_actions.insert(definition.Name, action);
        m_definitions.insert(definition.Name, &definition);
        m_ordered.append(action);
        const bool provided = Provided(definition.Name);
        m_provided.insert(definition.Name, provided);
        action->setVisible(provided && !definition.Hidden);
        // The shortcuts work from the whole window, wherever the command's buttons are.
        m_window.RibbonBar().RegisterAction(action);
    }
    m_updateTimer = std::make_unique<QTimer>();
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    QObject::connect(m_updateTimer.get(), &QTimer::timeout, &m_window, [this] { ActionListUpdate(); });
    // The paste and group rules read the clipboard and the focus, which change without telling any part.
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_clipboardHasText = !clipboard->text().isEmpty();
    QObject::connect(clipboard, &QClipboard::dataChanged, m_updateTimer.get(), [this, clipboard] {
        m_clipboardHasText = !clipboard->text().isEmpty();
        ScheduleUpdate();
    });
    QObject::connect(qApp, &QApplication::focusChanged, m_updateTimer.get(), [this] { ScheduleUpdate(); });
}

QAction* ActionCatalogue::Action(const QString& name) const
{
    return m_actions.value(name);
}

bool ActionCatalogue::Provided(const QString& name) const
{
    const ActionDefinition* definition = m_definitions.value(name);
    if (!definition)
        return false;
    return !definition->Command.Provided || definition->Command.Provided(m_window, name);
}

void ActionCatalogue::SetVisible(const QString& name, bool visible)
{
    if (QAction* action = Action(name))
        action->setVisible(visible && Provided(name));
}
