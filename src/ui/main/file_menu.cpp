/*
 * Fills the ribbon's application menu from a fixed table and keeps its commands in step with the
 * display mode, the open mailing list and the settings. Build adds the commands once and then
 * fills the recent list; both that and each opening of the menu go through UpdateFileMenu to
 * ApplyRules. Since Build already runs the rules, the window's action catalogue, state and display
 * parts must exist before it is called.
 */
#include "ui/main/file_menu.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/open_database.h"
#include "database/recent_databases.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/program_state.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/window_state.h"

#include <QAction>
#include <QDir>

namespace {

// The layout of the menu: a command of the left column with its key and a line above it when asked, and the
// sub-commands that its pane lists.
struct FileMenuEntry {
    const char* Action;
    // Zero means no key; Build then passes a null QChar.
    char Key = 0;
    bool LineBefore = false;
    // The list only refers to its elements, which live as long as kLayout because they are written
    // in that static table's own initializer.
    std::initializer_list<const char*> SubActions = {};
    // One key for the whole pane: Build passes it with each sub-command of the entry.
    char SubKey = 0;
};

const FileMenuEntry kLayout[] = {
    {"actNewDB", 'N'},
    {"actOpenDB", 'O', true},
    {"actDBProperties", 'R', true},
    {"actPrintHeader",
     'P',
     true,
     {"actPrintHistory", "actPrintStatistics", "actPrintDB", "actPrintMember", "actPrintGraph", "actPrintMessage"},
     'W'},
    {"actImportHeader",
     'I',
     false,
     {"actImportHistory", "actImportUnsubscribers", "actImportUndeliverables", "actImportVacations",
      "actImportFromFile", "actImportFromBackup"}},
    {"actExportHeader",
     'E',
     false,
     {"actExportSendingTasks", "actExportStatistics", "actExportGroupTree", "actExportHistory", "actExportToFile",
      "actExportToOutlook", "actExportOutlookFolder"}},
    {"actBackup", 'B', true},
    {"actOptions", 0, true},
    {"actAboutQVNHeader", 0, true, {"actAboutQVN", "actCheckForUpdates"}},
    {"actCloseToTray"},
    {"actClose", 'C'},
};

/// The same folder, whatever the letter case and the closing separator.
bool SameFolder(const QString& a, const QString& b)
{
    const auto normal = [](const QString& folder) {
        QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder.trimmed()));
        // cleanPath drops a closing slash except on a root, so one is added where missing:
        // "C:/Lists" and "c:/lists/" both compare as "c:/lists/", and "C:/" keeps its single
        // slash.
        return path.endsWith('/') ? path : path + '/';
    };
    return normal(a).compare(normal(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

FileMenu::FileMenu(MainWindow& window) : m_window(window) {}
FileMenu::~FileMenu() = default;

RibbonApplicationMenu& FileMenu::Menu() const
{
    return *m_window.RibbonBar().FileMenu();
}

void FileMenu::Build()
{
    ActionCatalogue& actions = m_window.Actions();
    RibbonApplicationMenu& menu = Menu();
    for (const FileMenuEntry& entry : kLayout) {
        QAction* command = actions.Action(entry.Action);
        // The command goes in before its sub-commands, which are attached to it by the same
        // QAction. The table's order is the order of the calls.
        menu.AddAction(command, entry.Key ? QChar(entry.Key) : QChar(), entry.LineBefore);
        for (const char* sub : entry.SubActions)
            menu.AddSubAction(command, actions.Action(sub), entry.SubKey ? QChar(entry.SubKey) : QChar());
    }
    menu.SetRecentTitle("Recent Mailing Lists");
    // The lambda uses this object while the connection is bound to the window, so the FileMenu
    // must live as long as the menu can open.
    QObject::connect(&menu, &RibbonApplicationMenu::aboutToShow, &m_window, [this] { UpdateFileMenu(); });
    FillRecentList();
}

void FileMenu::FillRecentList()
{
    RibbonApplicationMenu& menu = Menu();
    // Emptied first, so that filling again does not list a folder twice.
    menu.ClearRecentItems();
    for (const RecentDatabaseItem& item : RecentDatabaseItems()) {
        QAction* action =
            menu.AddRecentItem({.Title = item.Title, .Notes = item.Path, .Tag = item.Path, .HintNotes = item.Path});
        // The handler keeps its own copy, because the loop's item is gone by the time the action
        // is triggered.
        const QString folder = item.Path;
        QObject::connect(action, &QAction::triggered, &m_window,
                         [this, folder] { m_window.State().OpenRecentDatabase(folder); });
    }
    // New items start without the rule that hides the open list, so the rules run again here.
    UpdateFileMenu();
}

void FileMenu::UpdateFileMenu()
{
    // Also reached from FillRecentList, so refilling the list counts as user activity too.
    m_window.State().NoteUserActivity();
    ApplyRules(m_window.Display().GetDisplayMode());
}

// Sets visibility and enabled state separately: a command can show but be grey. In dmHistory, for
// instance, Export History is visible, as the mode is in the history area, yet disabled, as it is
// the parent mode itself. States left by the previous mode are overwritten, so the order of visits
// does not matter.
void FileMenu::ApplyRules(int mode)
{
    ActionCatalogue& actions = m_window.Actions();
    const auto show = [&actions](const char* name, bool visible) { actions.SetVisible(name, visible); };
    const auto enable = [&actions](const char* name, bool enabled) { actions.Action(name)->setEnabled(enabled); };
    const bool open = dmQV().DatabaseOpen;
    const bool memberMode = IsMemberMode(mode);
    // Both areas include their parent mode and rely on the order of the mode constants; a mode
    // inserted between the two ends joins the area.
    const bool historyArea = mode >= dmHistory && mode <= dmMailingListHistory;
    const bool statisticsArea = mode >= dmStatistics && mode <= dmSendingActivityGraph;

    // What the mode can print.
    show("actPrintGraph", mode == dmHome);
    show("actPrintHistory", historyArea);
    show("actPrintStatistics", statisticsArea);
    show("actPrintMessage", IsSendingTaskMode(mode));
    show("actPrintMember", memberMode);
    show("actPrintDB", memberMode);
    enable("actPrintHeader", !IsFeatureGuideMode(mode));

    // What it can import and export.
    show("actImportHistory", historyArea);
    show("actImportFromFile", true);
    show("actImportFromBackup", true);
    enable("actImportFromFile", open);
    enable("actImportFromBackup", open);
    enable("actImportHeader", !statisticsArea);
    show("actExportHistory", historyArea);
    enable("actExportHistory", mode != dmHistory);
    show("actExportStatistics", statisticsArea);
    enable("actExportStatistics", mode != dmStatistics);
    show("actExportToFile", mode <= dmArchivedTasks);
    // Sending-task modes up to dmArchivedTasks still show the command, but greyed; it also needs
    // an open list.
    enable("actExportToFile", open && !IsSendingTaskMode(mode));

    // Set at each run, since the setting may have changed since the menu last opened.
    actions.Action("actPrintGraph")
        ->setText(Instance<TProgramSettings>().SendingGraphInInfoMode ? "Print Sending Graph"
                                                                      : "Print Membership Graph");

    // The open list is not offered again among the recent ones.
    const QString openFolder = open ? dmQV().DBQV.Folder() : QString();
    // Visibility is set both ways, so a list hidden while open returns once another is opened.
    // With no list open, the empty folder leaves all items visible.
    for (QAction* item : Menu().RecentItems())
        item->setVisible(openFolder.isEmpty() || !SameFolder(item->data().toString(), openFolder));

    const bool outlook = Instance<TEmailSoftwareSetting>().EmailSoftware == 1;
    show("actExportToOutlook", outlook && (memberMode || mode == dmGroupDetail));
    show("actExportOutlookFolder", outlook && Instance<TProgramSettings>().ShowAdvancedMenuItems);
}
