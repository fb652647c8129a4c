/*
 * Keeps the main window's caption, program title, status bar, hints and tray icon in step with
 * what the program is doing. Free functions compose the texts from plain values, and WindowChrome
 * gathers those values from the display mode, the embedded pages and the database, then puts the
 * results on the widgets. The constructor only creates the parts; Build connects them and has to
 * run before hints, tray or title react to anything. One event filter, installed on the whole
 * application, serves the hints and the title refresh. The status and outbox texts are remembered,
 * so that passing texts can cover them and give way again.
 */
#include "ui/main/window_chrome.h"

#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/recent_databases.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "incoming/retrieval_run.h"
#include "platform/program_state.h"
#include "sending/run_observer.h"
#include "ui/controls/application_look.h"
#include "ui/controls/application_title.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/progress_window.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/tray_icon.h"
#include "ui/incoming/get_messages_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/feature_guide.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/window_state.h"
#include "ui/sending/send_error_dialog.h"
#include "ui/sending/send_progress_window.h"
#include "ui/sending/sending_run_windows.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

namespace {

constexpr char kProductName[] = "Quorvane";
constexpr char kPlainApplicationTitle[] = "Quorvane, Mailing List Management Software";
constexpr char kTrayHint[] = "Quorvane, Mailing List Software";
constexpr int kTrayCycleMs = 1200;
/// The outbox text keeps a little room at the bar's right edge.
constexpr char kOutboxPadding[] = "        ";

/// Runs a step whose failure must not reach the user: a window that went away meanwhile, a desktop without a tray.
template <class Step>
void Quietly(const char* tag, Step step)
{
    // A throw abandons the rest of the step, but what it had already done stays and the caller
    // carries on after it. Callers count on this to put their state back after a failed step. Only
    // exceptions derived from std::exception are held here.
    try {
        step();
    } catch (const std::exception& error) {
        AddToDebugLog(tag, "Error: %s", error.what());
    }
}

void Raise(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

}  // namespace

// Task, history, statistics and guide modes show their page's title, so a page titled "Statistics"
// gives "Quorvane  - Statistics". Any other mode names the database, as in "Quorvane  (Mailing
// List: Customers)".
QString MainCaptionText(const CaptionParts& parts)
{
    const int mode = parts.Mode;
    const bool ownTitle =
        IsSendingTaskMode(mode) || IsHistoryMode(mode) || IsStatisticsMode(mode) || IsFeatureGuideMode(mode);
    // Without its page, a mode falls back to the list's caption.
    if (ownTitle && !parts.PageTitle.isEmpty())
        return Format("%s  - %s", kProductName, parts.PageTitle);
    return Format("%s  (Mailing List: %s)", kProductName, parts.DatabaseName);
}

// The database is named only when more than one is known, since with a single one there is nothing
// to tell apart. An open database "Customers" with 2 recent ones gives "Quorvane (DB: Customers)";
// with 1 the plain title stays.
QString ApplicationTitleText(bool databaseOpen, int recentDatabaseCount, const QString& databaseName)
{
    if (databaseOpen && recentDatabaseCount > 1)
        return "Quorvane (DB: " + databaseName + ")";
    return kPlainApplicationTitle;
}

// The remembered text gives way to a count only from two selected rows on: 1 selected member keeps
// the remembered text, 2 give "2 selected members". The leading space keeps the text off the
// panel's left edge.
QString StatusBarText(const StatusParts& parts)
{
    QString text = parts.Remembered;
    if (IsMemberMode(parts.Mode) && parts.SelectedMembers > 1)
        text = Format("%s selected members", FormatThousands(parts.SelectedMembers));
    else if (IsSendingTaskMode(parts.Mode) && parts.SelectedTasks > 1)
        text = Format("%s selected sending tasks", FormatThousands(parts.SelectedTasks));
    else if (IsHistoryMode(parts.Mode) && parts.HistoryStatus)
        text = *parts.HistoryStatus;
    return ' ' + TrimAll(text, true);
}

// Breaks a long hint into lines of at most width characters. With width 7, "alpha beta" has its
// last fitting break at the space, index 5, so the cut is 6 and the lines are "alpha" and "beta".
// With width 4, "abcdefghij" has no break and is cut into "abcd", "efgh" and "ij".
QString WrapHintText(const QString& hint, int width)
{
    // A hint that already has line breaks was laid out on purpose and is left as it is. A width of
    // zero or less also returns here; the loop below would otherwise never use up the text.
    if (width <= 0 || hint.size() <= width || hint.contains('\n') || hint.contains('\r'))
        return hint;
    QStringList lines;
    QStringView rest(hint);
    while (rest.size() > width) {
        // The break goes after the last breaking character that still fits; a run without one is cut.
        qsizetype cut = -1;
        // The search runs backwards from the last character that fits and stops before index 0. A
        // cut is therefore at least 2 when a break is found, and every round shortens the rest.
        for (qsizetype i = width - 1; i > 0; --i) {
            const QChar c = rest[i];
            if (c == ' ' || c == ',' || c == '-' || c == '.') {
                cut = i + 1;
                break;
            }
        }
        if (cut <= 0)
            cut = width;
        // The breaking character stays at the end of its line, which keeps commas and hyphens
        // visible; only spaces are dropped, here and at the start of the next line.
        QString line = rest.left(cut).toString();
        while (line.endsWith(' '))
            line.chop(1);
        lines << line;
        rest = rest.mid(cut);
        while (rest.startsWith(' '))
            rest = rest.mid(1);
    }
    if (!rest.isEmpty())
        lines << rest.toString();
    return lines.join('\n');
}

// Given to the placement as its BeforeRestore hook in Build; in safe mode it answers false.
bool AllowPlacementRestore()
{
    return !IsSafeMode();
}

WindowChrome::WindowChrome(MainWindow& window) : m_window(window)
{
    m_statusBar = new QStatusBar(&window);
    m_statusBar->setObjectName("tmsStatusBar");
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName("pnlStatusText");
    m_outboxPanel = new QLabel(m_statusBar);
    m_outboxPanel->setObjectName("pnlOutboxText");
    m_tray = new TrayIcon(this);
    m_tray->setObjectName("TrayIcon");
    m_placement = new FormPlacement(window, "Main");
    m_placement->setObjectName("FormPlacement1");
}

// The application and the progress view can outlive this object. The filter is taken off, and the
// callback that captured this is emptied, so that neither calls into a destroyed object.
WindowChrome::~WindowChrome()
{
    qApp->removeEventFilter(this);
    if (auto* view = dynamic_cast<WindowProgressView*>(&Instance<ProgressView>()))
        view->MainWindowHidden = nullptr;
}

void WindowChrome::Build()
{
    m_window.setStatusBar(m_statusBar);
    m_statusBar->addWidget(m_statusPanel, 1);
    // The progress of searches, the second panel, belongs to the progress display.
    if (auto* view = dynamic_cast<WindowProgressView*>(&Instance<ProgressView>())) {
        // The view gets the status bar before the progress bar is looked up in it by name. With
        // another kind of progress view the cast gives null, m_progressPanel stays unset, and the
        // later code has to allow for that.
        view->SetStatusBar(m_statusBar);
        view->MainWindowHidden = [this] { return m_window.State().IsMainWindowMinimized(); };
        m_progressPanel = m_statusBar->findChild<QProgressBar*>("pbrStatusProgress");
    }
    // Added after the progress display has been given the bar; permanent widgets sit at the right
    // end, where temporary messages do not cover them.
    m_statusBar->addPermanentWidget(m_outboxPanel);
    // The panels report here directly as well as through the application-wide filter below. An
    // event answered with false can therefore arrive twice, so its handling must give the same
    // result when repeated.
    for (QWidget* panel :
         {static_cast<QWidget*>(m_statusPanel), m_progressPanel.data(), static_cast<QWidget*>(m_outboxPanel)})
        if (panel)
            panel->installEventFilter(this);

    m_placement->BeforeRestore = AllowPlacementRestore;
    BuildTray();
    // The hints of every window, and the program coming to the front.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            ApplicationActivated();
    });
    // The desktop session ends: the window closes for good, however close-to-tray is set.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [] { LifeCycle().RequestExit(); });
    connect(&Instance<ApplicationTitleNotifier>(), &ApplicationTitleNotifier::Changed, this,
            [this] { ShowProgramTitle(); });
    RestoreApplicationTitle();
}

void WindowChrome::BuildTray()
{
    m_tray->SetIcons(ProgramIcon());
    m_tray->SetHint(kTrayHint);
    // The catalogue's menu is preferred. With the small menu built here instead, the two
    // replacements further down find no command to replace and do nothing.
    m_trayMenu = m_window.Menus().Menu("popTray");
    if (!m_trayMenu) {
        // The two items without which the tray would be a trap.
        m_trayMenu = new QMenu(&m_window);
        m_trayMenu->setObjectName("popTray");
        QAction* open = m_trayMenu->addAction("Open Quorvane");
        open->setObjectName("pitOpenQuorvane");
        connect(open, &QAction::triggered, this, &WindowChrome::OpenFromTray);
        m_trayMenu->addSeparator();
        QAction* exit = m_trayMenu->addAction("Close Quorvane");
        connect(exit, &QAction::triggered, this, [] { LifeCycle().RequestExit(); });
    }
    // The tray words two of the window's commands its own way; the commands keep their captions elsewhere.
    ReplaceInTrayMenu("actClose", "pukExit", "Close Quorvane");
    ReplaceInTrayMenu("actNewEmail", "pukSendEmail", "New Email...");
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] { m_window.State().NoteUserActivity(); });
    m_tray->SetPopupMenu(m_trayMenu);
    connect(m_tray, &TrayIcon::doubleClicked, this, &WindowChrome::OpenFromTray);
}

// Puts an item with its own caption in the place of a shared command, leaving the command itself
// untouched for the other menus and the ribbon. Nothing happens when the command does not exist or
// is not in the tray menu.
void WindowChrome::ReplaceInTrayMenu(const QString& actionName, const QString& itemName, const QString& caption)
{
    QAction* command = m_window.Actions().Action(actionName);
    if (!command || !m_trayMenu->actions().contains(command))
        return;
    auto* item = new QAction(caption, m_trayMenu);
    item->setObjectName(itemName);
    item->setIcon(command->icon());
    const auto follow = [item, command] {
        item->setEnabled(command->isEnabled());
        item->setVisible(command->isVisible());
    };
    // The signal reports later changes only, so the present state is copied once by hand. The
    // connection has the item as its context and ends with it. Caption and icon are not followed.
    follow();
    connect(command, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, command, &QAction::trigger);
    // The new item goes in before the command is removed, because the command marks the position.
    m_trayMenu->insertAction(command, item);
    m_trayMenu->removeAction(command);
}

// The caption and the title

void WindowChrome::UpdateMainCaption()
{
    // The mode is read once, so that the page asked for a title and the caption built from it
    // belong to the same mode.
    const int mode = m_window.Display().GetDisplayMode();
    CaptionParts parts{.Mode = mode, .DatabaseName = gDatabaseProperties().DatabaseName};
    // A page is asked for its title only once its widget exists. If that is not so, or asking
    // fails, PageTitle stays empty and MainCaptionText falls back to the database caption.
    Quietly("UpdateMainCaption", [&] {
        const EmbeddedPages& pages = m_window.Embedded();
        if (IsSendingTaskMode(mode) && pages.SendingTasksWidget())
            parts.PageTitle = Instance<SendingTasksPage>().Title();
        else if (IsHistoryMode(mode) && pages.HistoryWidget())
            parts.PageTitle = Instance<HistoryPage>().Title();
        else if (IsStatisticsMode(mode) && pages.StatisticsWidget())
            parts.PageTitle = Instance<StatisticsPage>().Title();
        else if (IsFeatureGuideMode(mode))
            parts.PageTitle = m_window.Guide().GetPageTitle();
    });
    const QString caption = MainCaptionText(parts);
    m_window.setWindowTitle(caption);
    m_window.RibbonBar().setWindowTitle(caption);
    // The program title is taken from the caption, so it has to follow after the caption is set.
    RestoreApplicationTitle();
}

QString WindowChrome::GetApplicationTitle() const
{
    return ApplicationTitleText(dmQV().DatabaseOpen, RecentDatabases().Paths.size(),
                                gDatabaseProperties().DatabaseName);
}

void WindowChrome::RestoreApplicationTitle()
{
    // While a progress display is up, the title carries its percentage; it comes back to this when it closes.
    if (IsProgressShown())
        return;
    // Normally the caption itself becomes the program title, and ShowProgramTitle then shows it
    // just once. GetApplicationTitle fills in only while the window has no caption yet.
    const QString caption = m_window.windowTitle();
    SetApplicationTitle(caption.isEmpty() ? GetApplicationTitle() : caption);
    ShowProgramTitle();
}

void WindowChrome::ShowProgramTitle()
{
    // The task bar shows the main window's title: while the program's title differs from the caption (a progress
    // display's percentage), the desktop shows it after the caption. The widget's own title stays the caption.
    QWindow* handle = m_window.windowHandle();
    // There is no native window before the main window is first created on the screen. The Show
    // event in eventFilter calls this again, so a title set earlier is not lost.
    if (!handle)
        return;
    const QString caption = m_window.windowTitle();
    const QString title = ApplicationTitle();
    // With the caption "Quorvane  - History" and the program title "40%", the desktop shows
    // "Quorvane  - History — 40%". An empty or equal title leaves the caption alone.
    handle->setTitle(title.isEmpty() || title == caption ? caption : caption + QStringLiteral(" \u2014 ") + title);
}

// The status bar

void WindowChrome::SetStatusText(const QString& text)
{
    // Kept apart from the label, because a selection count or a progress text may cover it for a
    // while.
    m_statusText = text;
    UpdateStatusBar();
}

void WindowChrome::UpdateStatusBar()
{
    const int mode = m_window.Display().GetDisplayMode();
    StatusParts parts{.Mode = mode, .Remembered = m_statusText};
    Quietly("UpdateStatusBar", [&] {
        if (IsMemberMode(mode))
            parts.SelectedMembers = m_window.Members().SelectionCount();
        else if (IsSendingTaskMode(mode) && m_window.Embedded().SendingTasksWidget())
            parts.SelectedTasks = Instance<SendingTasksPage>().SelectedTaskCount();
        else if (IsHistoryMode(mode) && m_window.Embedded().HistoryWidget())
            parts.HistoryStatus = m_window.Embedded().StatusText(mode);
    });
    m_statusPanel->setText(StatusBarText(parts));
}

// Shows a passing text without remembering it. An empty text ends it and brings back whatever the
// current mode and selection call for.
void WindowChrome::SetStatusProgressText(const QString& text)
{
    if (text.isEmpty())
        SetStatusText(m_statusText);
    else
        m_statusPanel->setText(' ' + TrimAll(text, true));
}

void WindowChrome::SetOutboxStatusText(const QString& text)
{
    m_outboxText = text;
    m_outboxPanel->setText(TrimAll(text) + kOutboxPadding);
}

// Blanks the label rather than hiding it and leaves m_outboxText alone, so the same text can come
// back.
void WindowChrome::ShowOutboxStatusText(bool show)
{
    m_outboxPanel->setText(show ? TrimAll(m_outboxText) + kOutboxPadding : QString());
}

// The hints

bool WindowChrome::eventFilter(QObject* watched, QEvent* event)
{
    // These two events tell of the bar itself being shown or hidden within its parent. Minimizing
    // or hiding the main window does not send them, so the outbox text does not change then.
    if (watched == m_progressPanel &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        // A search's progress takes the place of the next delivery while it runs.
        ShowOutboxStatusText(event->type() == QEvent::HideToParent);
        return false;
    }
    if (watched == &m_window && event->type() == QEvent::Show)
        ShowProgramTitle();
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // The panels are tested before the general case, since they are widgets too and would
    // otherwise be treated as having ordinary hints.
    if (watched == m_statusPanel || watched == m_outboxPanel || (m_progressPanel && watched == m_progressPanel))
        return ShowPanelHint(watched, help);
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return ShowWrappedHint(widget, help);
    return false;
}

// The hint is worked out at the moment it is asked for, so it shows the current state. The answer
// is true even without a hint, which keeps Qt from showing one of its own.
bool WindowChrome::ShowPanelHint(QObject* panel, QHelpEvent* event)
{
    auto* widget = static_cast<QWidget*>(panel);
    QString hint;
    if (panel == m_outboxPanel) {
        // The outbox label of the information page carries the sending state's hint.
        if (const auto* outbox = m_window.findChild<QLabel*>("lblOutbox"))
            hint = outbox->toolTip();
    } else if (panel == m_progressPanel) {
        hint = Format("Processing: %d%", static_cast<QProgressBar*>(widget)->value());
    } else {
        hint = TrimAll(m_statusPanel->text());
    }
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // With the panel's rectangle given, the hint disappears as soon as the pointer leaves the
    // panel.
    QToolTip::showText(event->globalPos(), WrapHintText(hint), widget, widget->rect());
    return true;
}

// Steps in only when wrapping changes the hint; false lets the widget show it in the usual way.
// Rich text is left out, because a plain line break does not break a line there and a cut could
// fall inside a tag.
bool WindowChrome::ShowWrappedHint(QWidget* widget, QHelpEvent* event)
{
    const QString hint = widget->toolTip();
    if (hint.isEmpty() || Qt::mightBeRichText(hint))
        return false;
    const QString wrapped = WrapHintText(hint);
    if (wrapped == hint)
        return false;
    QToolTip::showText(event->globalPos(), wrapped, widget);
    return true;
}

// The tray

void WindowChrome::SendToSystemTray(bool toTray)
{
    ProgramLifeCycle& life = LifeCycle();
    // Marks the hiding and showing below as a move to or from the tray for code that looks at the
    // flag. The flag and the placement's Active are set again at the end, even when the step
    // fails, since Quietly holds the exception.
    life.TrayTransition = true;
    m_placement->Active = false;
    Quietly("SendToSystemTray", [&] {
        if (toTray) {
            // Saved while the window still has its normal place on the screen, before it is
            // minimized or hidden.
            m_placement->SavePlacement(true);
            m_tray->SetHint(GetApplicationTitle());
            if (!m_tray->TrayAvailable()) {
                // Without a notification area a hidden window could not be found again.
                m_window.showMinimized();
                // Leaves only the step; the lines after Quietly still run, and there the icon
                // stays hidden because no tray is available.
                return;
            }
            // Only the retrieval window's screen window goes: hiding the dialog itself would end its modal run
            // under the retrieval that is still going on.
            if (auto* retrieval = dynamic_cast<RetrievalRunWindows*>(&Instance<RetrievalRunView>()))
                if (TdlgGetMessages* dialog = retrieval->Window();
                    dialog && dialog->isVisible() && dialog->windowHandle()) {
                    dialog->windowHandle()->hide();
                    // Remembered so that OpenFromTray brings back only a dialog that was hidden
                    // here.
                    m_retrievalHiddenInTray = true;
                }
            m_window.hide();
        } else {
            if (m_window.isMinimized())
                m_window.showNormal();
            m_window.show();
            Raise(&m_window);
        }
    });
    m_tray->setVisible(toTray && m_tray->TrayAvailable());
    m_placement->Active = !toTray;
    life.TrayTransition = false;
}

bool WindowChrome::TrayIconVisible() const
{
    return m_tray->isVisible();
}

void WindowChrome::OpenFromTray()
{
    SendToSystemTray(false);
    if (m_window.isMinimized())
        m_window.showNormal();
    // Reads the mark and clears it in one go, so the retrieval window is brought back once for
    // each time it was hidden.
    if (!std::exchange(m_retrievalHiddenInTray, false))
        return;
    Quietly("pukOpenQVNClick", [] {
        // The retrieval may have ended while the program was in the tray, so the dialog is looked
        // up afresh. It is raised after the main window and so comes to lie above it.
        if (auto* retrieval = dynamic_cast<RetrievalRunWindows*>(&Instance<RetrievalRunView>()))
            if (TdlgGetMessages* dialog = retrieval->Window(); dialog && dialog->windowHandle()) {
                dialog->windowHandle()->show();
                dialog->raise();
            }
    });
}

void WindowChrome::SetTrayIconCycling(bool cycle)
{
    m_tray->SetCycleIcons(cycle, kTrayCycleMs);
}

// Activation

void WindowChrome::ApplicationActivated()
{
    // The windows of work in progress stay in front of the main window.
    Quietly("AppEvActivate", [] {
        auto* sending = dynamic_cast<SendingRunWindows*>(&Instance<SendingRunObserver>());
        // A visible sending error comes first, then the general progress window, then the sending
        // progress; at most one of them is raised.
        if (sending && sending->ErrorWindow() && sending->ErrorWindow()->isVisible()) {
            Raise(sending->ErrorWindow());
            return;
        }
        if (auto* progress = dynamic_cast<WindowProgressView*>(&Instance<ProgressView>());
            progress && progress->Window()) {
            if (progress->Window()->isVisible())
                Raise(progress->Window());
            // A progress window that exists but is hidden also ends the search here, so the
            // sending progress is not raised in its place.
            return;
        }
        if (sending && sending->ProgressWindow() && sending->ProgressWindow()->isVisible())
            Raise(sending->ProgressWindow());
    });
}

// Without any active window, as when another program is in front, the main window counts as
// active, and so it does under the sending summary. Any other active window, or MainWindowFree
// being false, gives false; a failure while finding out gives true.
bool WindowChrome::MainWindowActive() const
{
    constexpr char kTag[] = "MainQVNWindowActive";
    bool active = true;
    if (!LifeCycle().MainWindowFree) {
        active = false;
    } else {
        try {
            const QWidget* form = QApplication::activeWindow();
            if (form)
                AddToDebugLog(kTag, "Active form is %s", form->objectName());
            active = form == nullptr || form == &m_window || form->objectName() == "dlgSendSummary";
        } catch (const std::exception&) {
            active = true;
        }
    }
    AddToDebugLog(kTag, "Active: %s", active ? "True" : "False");
    return active;
}
