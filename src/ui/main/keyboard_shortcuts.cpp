#include "ui/main/keyboard_shortcuts.h"

#include "app/component_registration.h"
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "database/open_database.h"
#include "database/record_accessors.h"
#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "platform/build_settings.h"
#include "platform/program_state.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/incoming/command_list_processor.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/home_page.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/member_grid.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_state.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr Qt::KeyboardModifiers kModifierKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

/// The focus lies in the widget or below it.
bool HasFocusWithin(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

bool IsEditBox(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

bool ClipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

/// The grid of the history page that has the focus.
bool HistoryGridFocused(MainWindow& window)
{
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (qobject_cast<const DataGrid*>(widget))
            return window.Page(ModePage::History)->isAncestorOf(widget);
    return false;
}

bool IsDeleteKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Delete || (key == Qt::Key_D && modifiers == Qt::ControlModifier);
}

}  // namespace

KeyboardShortcuts::KeyboardShortcuts(MainWindow& window) : m_window(window) {}

KeyboardShortcuts::~KeyboardShortcuts()
{
    qApp->removeEventFilter(this);
}

void KeyboardShortcuts::Build()
{
    qApp->installEventFilter(this);
}

void KeyboardShortcuts::WatchPage(QWidget* page)
{
    if (page)
        page->setProperty("mainWindowKeys", true);
}

bool KeyboardShortcuts::InWindow(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return false;
    const QWidget* top = widget->window();
    return top == &m_window || top->property("mainWindowKeys").toBool();
}

bool KeyboardShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !InWindow(watched))
        return false;
    // A key that the focused control passes on reaches its parents too: it is read once, where it arrives.
    const QWidget* focus = QApplication::focusWidget();
    if (watched != (focus && InWindow(focus) ? focus : static_cast<QWidget*>(watched)->window()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & kModifierKeys;
    if (type == QEvent::KeyPress) {
        // Deleting log rows needs a press in a history grid: a release after typing elsewhere deletes nothing.
        if (!key->isAutoRepeat()) {
            m_historyDeletePress = IsDeleteKey(key->key(), modifiers) && HistoryGridFocused(m_window) ? key->key() : 0;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            m_searchRequestsAtEnter = enter && SearchControlFocused() ? m_window.Search().SearchRequests() : -1;
        }
        return false;
    }
    if (key->isAutoRepeat())
        return false;
    return KeyUp(key->key(), modifiers);
}

bool KeyboardShortcuts::RunAction(const QString& name)
{
    QAction* action = m_window.Actions().Action(name);
    if (!action || !action->isEnabled())
        return false;
    // A command whose own shortcut is this key has run on the press already: one press, one run.
    if (!action->shortcuts().contains(m_released))
        action->trigger();
    return true;
}

bool KeyboardShortcuts::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= kModifierKeys;
    m_released = QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
    const bool ctrlOnly = modifiers == Qt::ControlModifier;
    const bool ctrlAlt = modifiers == (Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const int mode = m_window.Display().GetDisplayMode();

    if (key == Qt::Key_F5 && modifiers == Qt::ShiftModifier) {
        RefreshAllCaches();
        m_window.Groups().RepaintGroupTree();
    } else if (key == Qt::Key_F5) {
        CommenceTimer(false, false);
        m_window.Display().UpdateDisplay(true, false);
        return true;
    }

    if (IsDeleteKey(key, modifiers)) {
        if (HasFocusWithin(m_window.Members().Grid())) {
            RunAction("actRemoveMember");
            return true;
        }
        if (IsHistoryMode(mode) && std::exchange(m_historyDeletePress, 0) == key && HistoryGridFocused(m_window)) {
            RunAction("actHistoryDelete");
            return true;
        }
    }

    if (ctrlAlt) {
        switch (key) {
        case Qt::Key_D: AskToEnableDebugLogging(); return true;
        case Qt::Key_N: ShowMemberEditDialog(2, true, false); return true;
        case Qt::Key_O: m_window.State().SynchronizeWithOutlook(1); return true;
        case Qt::Key_S:
            if (m_window.Members().HasSelectedMembers(false))
                RunAction("actEmailToSelection");
            return true;
        default: break;
        }
    }

    if (ctrlShift) {
        switch (key) {
        case Qt::Key_C: ShowCommandListProcessor(&m_window); return true;
        case Qt::Key_G: {
            AskToEnableDirectDebugLogging();
            AddToDebugLog("Enabling", "Quorvane %s", BuildSettings::Version());
            return true;
        }
        case Qt::Key_I: m_window.Help().ShowKeyFolders(); return true;
        case Qt::Key_J: m_window.Help().FolderSendingUtility(); return true;
        case Qt::Key_L: PromptToImportLegacyDatabase(); return true;
        case Qt::Key_P:
            Instance<TProgramSettings>().ConfirmAllAutomatedActions =
                Confirm("Require confirmation for all automated actions?");
            return true;
        case Qt::Key_R: ConfirmRegisterComponents(); return true;
        case Qt::Key_S:
            if (m_window.Help().SendWithoutRestrictionsOffered())
                m_window.Help().SendWithoutRestrictions();
            return true;
        case Qt::Key_U: m_window.Help().PromptToUpdateTable(); return true;
        default: break;
        }
    }

    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier && HasFocusWithin(m_window.Groups().TreeView())) {
        m_window.Groups().SearchGroups(false);
        return true;
    }
    if (enter && SearchControlFocused()) {
        // Most editors search on the press already; a second request would stop that search and start it again.
        if (m_window.Search().SearchRequests() == std::exchange(m_searchRequestsAtEnter, -1))
            m_window.Search().ExecuteSearch();
        return true;
    }
    if (enter && ctrlOnly && IsMemberMode(mode) && m_window.Members().SelectionCount() > 0) {
        RunAction("actUpdateField");
        return true;
    }

    if (!ctrlOnly) {
        if (key == Qt::Key_G && modifiers == Qt::AltModifier) {
            m_window.GroupCommands().NewGroup();
            return true;
        }
        if (key == Qt::Key_F3 && modifiers == Qt::ShiftModifier) {
            CapitalizeSelectedNames(true);
            return true;
        }
        return false;
    }

    switch (key) {
    case Qt::Key_C:
    case Qt::Key_K:
        // The member grid copies the members itself.
        if (EditControlFocused() || (IsMemberMode(mode) && HasFocusWithin(m_window.Members().Grid())))
            return false;
        CopyOfMode();
        return true;
    case Qt::Key_V:
        if (!EditControlFocused() && ClipboardHasText())
            RunAction("actPasteAddresses");
        return false;
    case Qt::Key_A:
        if (!HasFocusWithin(m_window.Groups().TreeView()))
            if (DataGrid* grid = m_window.Display().GetActiveGrid()) {
                const auto hourglass = ShowHourglass();
                grid->SelectAll();
            }
        return false;
    case Qt::Key_L: m_window.Help().ResendLastMessage(); return false;
    case Qt::Key_S:
        if (IsSendingTaskMode(mode) && RunAction("actSendTaskNow"))
            return false;
        m_window.State().EndMemberPropertiesEdit(false);
        return false;
    case Qt::Key_T: m_window.Help().StartSendingTask(0); return false;
    default: return false;
    }
}

void KeyboardShortcuts::CopyOfMode()
{
    const int mode = m_window.Display().GetDisplayMode();
    if (IsSendingTaskMode(mode)) {
        Instance<SendingTasksPage>().CopySelectedTaskRecipients();
    } else if (IsHistoryMode(mode)) {
        RunAction("actHistoryCopyRecords");
    } else if (IsStatisticsMode(mode)) {
        Instance<StatisticsPage>().CopyChart();
    } else if (mode == dmHome) {
        if (ChartView* chart = m_window.Home().Chart())
            chart->CopyToClipboard();
    } else if (IsMemberMode(mode)) {
        m_window.Members().CopySelRecToClipboard();
    }
}

bool KeyboardShortcuts::SearchControlFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return HasFocusWithin(m_window.Search().Widget()) && !qobject_cast<const QAbstractButton*>(focus);
}

bool KeyboardShortcuts::EditControlFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !InWindow(focus))
        return false;
    return IsEditBox(focus) || SearchControlFocused() || HasFocusWithin(m_window.PropertiesArea());
}
