// Every command of the main window: what it is called, where it belongs and what it runs.

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "app/update_check_run.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/open_database.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/batch_operations.h"
#include "members/history_codes.h"
#include "platform/build_settings.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "sending/sending_limits.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/database/create_database_dialog.h"
#include "ui/database/list_properties_dialog.h"
#include "ui/exchange/contacts_export_dialogs.h"
#include "ui/exchange/export_dialog.h"
#include "ui/exchange/print_dialog.h"
#include "ui/exchange/scan_folder_dialog.h"
#include "ui/incoming/email_software_addresses.h"
#include "ui/letters/letter_editor.h"
#include "ui/main/about_box.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/filter_panel.h"
#include "ui/main/graph_action_handlers.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/home_page.h"
#include "ui/main/keyboard_shortcuts.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/member_grid.h"
#include "ui/main/properties_panel.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"
#include "ui/members/find_member_dialog.h"
#include "ui/members/group_find_dialog.h"
#include "ui/members/phone_call_dialog.h"

#include <QAction>

namespace {

// Categories, as the commands are grouped for the user.
constexpr char kFile[] = "File";
constexpr char kAbout[] = "About";
constexpr char kSupport[] = "Support";
constexpr char kMailingList[] = "Mailing List";
constexpr char kCommunicate[] = "Communicate";
constexpr char kMember[] = "Member";
constexpr char kFind[] = "Find and Replace";
constexpr char kGroup[] = "Group";
constexpr char kHistory[] = "History";
constexpr char kSendingTask[] = "Sending Task";
constexpr char kStatistics[] = "Statistics";
constexpr char kView[] = "View";
constexpr char kTools[] = "Tools";

// Runs another command of the catalogue, as the header commands of the File menu do for the mode.
void Trigger(MainWindow& window, const char* name)
{
    // Finds the command by its table name and runs it through its QAction, just as a click would.
    // The test uses the live state of the action, not the Hidden or Disabled field of its table
    // entry. A command that is unknown, invisible or disabled at this moment is passed over in
    // silence, and no other command is tried in its place. The names are plain strings, so a
    // misspelt one still compiles and simply does nothing.
    if (QAction* action = window.Actions().Action(name); action && action->isVisible() && action->isEnabled())
        action->trigger();
}

// Commands call this at different points. Those that open a dialog inside a DialogBracket block,
// such as RunListProperties, call it once that block has ended. PageCommand calls it before the
// page starts work. Commands built with Handled do not get this call from the table at all.
void Note(MainWindow& window)
{
    window.State().NoteUserActivity();
}

// Gives the class that a pointer to member belongs to, so that a command can be written with the
// method alone. The general template is left without a body on purpose: an argument that is not a
// pointer to member fails to compile instead of yielding a wrong class.
template <class T>
struct MemberOf;
// Methods match here too, because Member is then deduced as a function type. The type of
// &HistoryPage::ImportHistory, for example, splits into Class = HistoryPage and Member = the
// signature, and Type is HistoryPage. A method inherited from a base class has a pointer type that
// names the base, so Type would be the base and not the class written before the colons.
template <class Class, class Member>
struct MemberOf<Member Class::*> {
    using Type = Class;
};

// The parts of the window that carry out commands of their own.
template <class Part>
Part& PartOf(MainWindow& window);
// The general PartOf has no body, so a part can be used in Handled only if it has a specialization
// like the three here. The part is deduced from the return type, which is why no template argument
// is written after the name. A new specialization has to stand above the first use of that part in
// the table, since the language requires it to be declared before it would be instantiated.
template <>
MemberActions& PartOf(MainWindow& window)
{
    return window.MemberCommands();
}
template <>
GroupActions& PartOf(MainWindow& window)
{
    return window.GroupCommands();
}
template <>
GraphActions& PartOf(MainWindow& window)
{
    return window.GraphCommands();
}

/// A command that a part of the window carries out; the part tells whether it can.
template <auto Method>
constexpr ActionCommand Handled()
{
    using Part = typename MemberOf<decltype(Method)>::Type;
    // The method is a template argument, so neither lambda has to capture anything and the whole
    // command can be constexpr. Handled<&MemberActions::EditMember>(), for example, finds Part =
    // MemberActions, executes window.MemberCommands().EditMember() and answers Provided with
    // window.MemberCommands().Available(name). One Available method therefore answers for many
    // commands and has to tell them apart by name. The method is called without arguments and its
    // result, if it has one, is dropped.
    return {.Execute = [](MainWindow& window, QAction&) { (PartOf<Part>(window).*Method)(); },
            .Provided = [](MainWindow& window, const QString& name) { return PartOf<Part>(window).Available(name); }};
}

/// A command of the member commands that opens the member edit window, which later work provides.
template <auto Method>
constexpr ActionCommand HandledInMemberWindow()
{
    // Execute is taken over unchanged from Handled; only the test is made stricter. The part is
    // asked first, and the question whether there is a member edit window comes up only if the
    // part has said yes. Both must hold for the command to be offered, which matters for
    // actEditMember and actPrintMember.
    return {.Execute = Handled<Method>().Execute, .Provided = [](MainWindow& window, const QString& name) {
                return Handled<Method>().Provided(window, name) && Instance<MainWindowDialogs>().ProvidesMemberEdit();
            }};
}

/// A command that a page of the main window carries out: offered while the page is provided.
template <auto Method>
constexpr ActionCommand PageCommand()
{
    using Page = typename MemberOf<decltype(Method)>::Type;
    // Works like Handled, but the object is the shared Instance of the page and not a part reached
    // through the window. The call passes no arguments, and default arguments are lost when a
    // method is called through a pointer. A page method that needs a value therefore cannot be
    // used here: such commands write their own lambda, call Note themselves where they want it and
    // use PageProvided for the test.
    return {.Execute =
                [](MainWindow& window, QAction&) {
                    // The activity is noted before the page method runs, so it counts even if that
                    // method returns early or the user cancels a dialog it opens.
                    Note(window);
                    (Instance<Page>().*Method)();
                },
            .Provided = [](MainWindow&, const QString&) { return Instance<Page>().Provided(); }};
}

/// Offered while the page is provided.
template <class Page>
bool PageProvided(MainWindow&, const QString&)
{
    // The same test as in PageCommand, as a plain function for entries that write their own
    // Execute or only drop a menu down. The name of the command is ignored: a page answers for its
    // commands together, unlike the parts of the window, which answer by name.
    return Instance<Page>().Provided();
}

/// A heading of a menu or a button that only drops a menu down: it does nothing itself.
constexpr ActionCommand kHeading = {.Execute = [](MainWindow&, QAction&) {}};

// Short names for the page instances. They return the very objects that PageCommand and
// PageProvided work on, so a handwritten lambda and a generated command of the same page share its
// selection and its other state.
SendingTasksPage& Tasks()
{
    return Instance<SendingTasksPage>();
}
HistoryPage& History()
{
    return Instance<HistoryPage>();
}
StatisticsPage& Statistics()
{
    return Instance<StatisticsPage>();
}

// Takes the question itself as a pointer to a const method, so that a Provided test can say in one
// line which dialog it depends on. The question is put anew at each call and nothing is remembered
// here, so a dialog that becomes available later is noticed the next time the test runs.
bool WindowsProvide(bool (MainWindowDialogs::*test)() const)
{
    return (Instance<MainWindowDialogs>().*test)();
}

// Does not look at whether the address is empty. The three commands that call it guard against
// that in their Provided test, which checks the same BuildSettings address that Execute opens. A
// new caller needs the same pair, and the two addresses have to be kept in step.
void OpenPage(MainWindow& window, const QString& url)
{
    window.State().OpenWebPage(url);
}

// The commands whose work is in this file, more than a call.

void RunImportHeader(MainWindow& window, QAction&)
{
    // The Import button has no work of its own: it hands over to the import command that fits what
    // is on display. With dmRemovedMembers shown, for example, it triggers actImportUnsubscribers.
    // Modes without a case import members. The default is for those other modes and is no
    // fallback: if the command chosen for a mode is hidden or disabled, Trigger does nothing and
    // no member import starts instead.
    switch (window.Display().GetDisplayMode()) {
    case dmVacationingMembers: return Trigger(window, "actImportVacations");
    case dmRemovedMembers: return Trigger(window, "actImportUnsubscribers");
    case dmMailingListHistory: return Trigger(window, "actImportHistory");
    default: return Trigger(window, "actImportFromFile");
    }
}

// The counterpart of RunImportHeader for exports. It asks by kind of mode and not by single modes,
// since several display modes can belong to statistics, history or sending tasks.
void RunExportHeader(MainWindow& window, QAction&)
{
    const int mode = window.Display().GetDisplayMode();
    // The tests run from top to bottom and the first match returns, so a mode that answered to two
    // of them would go to the earlier one. Whatever matches none of the three ends at the member
    // export below.
    if (IsStatisticsMode(mode))
        return Trigger(window, "actExportStatistics");
    if (IsHistoryMode(mode))
        return Trigger(window, "actExportHistory");
    if (IsSendingTaskMode(mode))
        return Trigger(window, "actExportSendingTasks");
    Trigger(window, "actExportToFile");
}

// This command holds the Ctrl+P shortcut, so the key prints whatever suits the current display.
// The specific print commands have no shortcut in the table and are reached from here or from
// their own menu entries.
void RunPrintHeader(MainWindow& window, QAction&)
{
    const int mode = window.Display().GetDisplayMode();
    if (IsHistoryMode(mode))
        return Trigger(window, "actPrintHistory");
    if (IsStatisticsMode(mode))
        return Trigger(window, "actPrintStatistics");
    if (IsSendingTaskMode(mode))
        return Trigger(window, "actPrintMessage");
    // The home page gets a test of its own here, which the export has not: its graph can be
    // printed. A mode that is none of the four falls through to the printed member list.
    if (mode == dmHome)
        return Trigger(window, "actPrintGraph");
    Trigger(window, "actPrintDB");
}

// Runs for both actDBProperties and actRenameMailingList, and does not look at which of them
// called. Renaming is thus done in the same properties dialog, and a change made here affects both
// menu entries.
void RunListProperties(MainWindow& window, QAction&)
{
    // Declared outside the inner block because the result is needed after the bracket has gone.
    int result = 0;
    {
        // The braces around these lines set how long the bracket lives: its destructor runs as
        // soon as the dialog has closed. Without them it would stay in force while the home page
        // is refreshed and the display mode is changed.
        DialogBracket bracket;
        result = ShowDatabaseProperties();
    }
    Note(window);
    // Done for any result, even if the user changed nothing, because the result is not examined
    // until the next step.
    window.Home().UpdateInfoDisplay();
    // The dialog uses this one result to ask for the group detail display. It comes last, so the
    // home page has been brought up to date before the window changes its mode. Any other value
    // leaves the display as it is.
    if (result == 1999)
        window.Display().SelectDisplayMode(dmGroupDetail, {}, true);
}

void RunImportFromBackup(MainWindow&, QAction&)
{
    // Starts in the backup folder but lets the user look elsewhere, and the second filter admits
    // files with any extension.
    const QString file = PromptForOpenFile({.Title = "Import Members from Backup",
                                            .Filter = "Backup files|*.csv|All files|*.*",
                                            .InitialPath = BackupFolder()});
    // An empty name means that no file was chosen, and the command then ends without a word. The
    // first argument is what sets this import apart from actImportFromFile, which passes false
    // together with an empty file name and so leaves the choice of file to the import itself.
    if (!file.isEmpty())
        ImportMailingListFile(true, file, false);
}

// Shares its dialog with RunPasteAddresses. Fields that are not named in the braces keep the
// defaults of the options struct, so this one opens without asking for the clipboard, while the
// other sets PasteFromClipboard and words its message to match.
void RunAddAddresses(MainWindow& window, QAction&)
{
    ShowProcessAddressesDialog({.Caption = "Add/Remove Addresses",
                                .Message = "Specify the e-mail addresses to process (one per line):",
                                .Suspend = true});
    Note(window);
}

void RunPasteAddresses(MainWindow& window, QAction&)
{
    ShowProcessAddressesDialog({.Caption = "Process Addresses",
                                .Message = "The following addresses were retrieved from the clipboard:",
                                .Suspend = true,
                                .PasteFromClipboard = true});
    Note(window);
}

// The sending engine is prepared before the bracket opens, and the retrieval runs wholly inside
// it. The activity is noted after the block, when the bracket has been released.
void RunAddFromFiles(MainWindow& window, QAction&)
{
    PrepareSendingEngine();
    {
        DialogBracket bracket(false, true);
        RetrieveAddressesFromFiles(&window);
    }
    Note(window);
}

void RunNewEmail(MainWindow& window, QAction&)
{
    // A group choice may still be waiting to take effect. It is applied before the message window
    // opens, so that the window does not start from the choice made before it. RunLetters does the
    // same for the same reason.
    window.Groups().ApplyPendingGroupSelection();
    PromptToSendMessage({});
}

// Leaves out the step that applies a pending group choice, since the recipients come from a file
// and not from the group shown in the main window. The second argument is what turns the ordinary
// new message into this one.
void RunNewEmailToFile(MainWindow&, QAction&)
{
    // The recipients dialog comes first, and loads the recipients from the file the user picks there.
    PromptToSendMessage({}, true);
}

// Serves actPrintLetters and actPrintLabels alike, and is the one handler here that uses the
// action it is given.
void RunLetters(MainWindow& window, QAction& action)
{
    window.Groups().ApplyPendingGroupSelection();
    {
        DialogBracket bracket;
        // The object name of the action decides between the two forms of the editor:
        // actPrintLabels gives true, actPrintLetters gives false. This relies on the object name
        // being the Name of the table entry. If that entry is renamed, this text has to change
        // with it, because the compiler would not notice and labels would open as letters.
        ShowLetterEditor(action.objectName() == "actPrintLabels");
    }
    Note(window);
}

// Makes the call first and then, if the dialog asks for it, goes on to record the call in the
// history of the selected members.
void RunPhoneMember(MainWindow& window, QAction&)
{
    const int result = PromptPhoneCall();
    Note(window);
    // Of the results the dialog can return, only this one leads on to the history entry. Any other
    // ends the command here, after the activity has been noted.
    if (result != 99)
        return;
    // Has to be set before the next call, so that the history entry starts out as a successful
    // telephone contact. It is a program setting and not an argument, and nothing in this function
    // puts the former value back, so it also stays the default type for what reads the setting
    // afterwards.
    Instance<TProgramSettings>().DefaultAddHistoryType = HistoryCode::CustomerContactTelephoneSuccess;
    AddHistoryToSelection(true, true);
}

void RunNewMember(MainWindow& window, QAction&)
{
    // A blank member: copying the current one is what the member edit window's own command is for.
    ShowMemberEditDialog(1, true, false);
    // The properties panel is refreshed whatever came of the dialog, since its result is not
    // looked at. After a cancelled dialog this merely reloads what was there.
    window.Properties().RefreshMemberProperties();
}

// The common path of the commands that apply one fixed change to the selected members: send
// rights, sending results, the undeliverable count and capitalization. It asks no question and
// does not check the selection itself, so a command that needs a confirmation must ask before it
// calls this, as RunCapitalizeNames does.
void RunBatch(MainWindow& window, BatchAction batch)
{
    Note(window);
    BatchProcessSelectedMembers(batch);
}

void RunAddHistory(MainWindow& window, QAction&)
{
    // Without a selection nothing is opened. The two arguments differ from those in
    // RunPhoneMember, where an entry of a preset type follows a call; here the user starts from
    // scratch.
    if (window.Members().HasSelectedMembers(true))
        AddHistoryToSelection(false, false);
}

void RunCapitalizeNames(MainWindow& window, QAction&)
{
    // The count goes in as %s and not as a number, because FormatThousands has already turned it
    // into text. The question gives the size of the selection, so that the user sees how many
    // entries are about to change before RunBatch starts.
    const QString text =
        Format("Do you want to fix the capitalization for the %s selected entries (for example \"JOHN SMITH\" "
               "becomes \"John Smith\")?",
               FormatThousands(window.Members().SelectionCount()));
    if (MessageDialog({.Text = text, .Type = MessageType::Confirmation}) != Answer::No)
        RunBatch(window, BatchAction::CapitalizeNames);
}

void RunCopyAddresses(MainWindow& window, QAction&)
{
    // Ctrl+C in an edit box copies its text, not the members.
    if (!window.Keys().EditControlFocused())
        window.Members().CopySelRecToClipboard();
}

void RunAddMemberToContacts(MainWindow& window, QAction&)
{
    // Checked before the bracket is created, so that an empty selection leaves no trace. From
    // there on the bracket lasts until the function returns, which is why it needs no block of its
    // own here.
    if (!window.Members().HasSelectedMembers(true))
        return;
    DialogBracket bracket;
    ShowOutlookContactsExport(false);
}

// The dialog only says what is to happen next; the work is done here after it has closed. Result 1
// opens the member found for editing, result 2 runs the search in the search panel, and any other
// value, such as that of a cancelled dialog, does nothing further.
void RunFindMember(MainWindow& window, QAction&)
{
    const int result = PromptToFindMember();
    Note(window);
    // Editing goes through Trigger and not straight to the member commands. The usual conditions
    // of actEditMember therefore apply here too: if it is hidden or disabled, the dialog closes
    // and nothing opens.
    if (result == 1)
        Trigger(window, "actEditMember");
    else if (result == 2)
        window.Search().ExecuteSearch();
}

void RunQuickAlphaSelector(MainWindow& window, QAction&)
{
    window.Menus().DropQuickAlphaMenu();
}

// The frame shared by the commands that act on a whole group tree. The caller supplies only the
// step; finding the tree, logging and telling the user about a failure are done here, so a step
// may simply throw a standard exception.
void RunOnGroupTree(MainWindow& window, const std::function<void(TVtjvCheckTreeView&)>& step)
{
    try {
        // The tree is looked up at each call, because more than one place can show groups and the
        // command has to act on the one now in use. The pointer is used for this one step and is
        // not kept.
        TVtjvCheckTreeView* tree = window.Actions().GetGroupActionTree();
        if (!tree)
            throw std::runtime_error("no group tree");
        // An exception from the step lands in the same handler as a missing tree, so both give the
        // user the same message. The log line tells them apart: a missing tree is recorded as "no
        // group tree", anything else with its own text.
        step(*tree);
    } catch (const std::exception& error) {
        // The text of the exception is passed as an argument to "%s" and not as the format itself,
        // so a percent sign in it is printed and not taken for a placeholder.
        AddToDebugLog("GroupTreeAction", "%s", QString::fromUtf8(error.what()));
        ShowError("You have not selected a valid group item");
    }
}

void RunStatisticsHideEmpty(MainWindow& window, QAction&)
{
    Note(window);
    // The action is checkable, so the check mark has flipped already; the page reads it.
    Statistics().RefreshPage();
}

// One setting holds which of the two graphs is shown, so choosing one always gives up the other,
// although the two commands are separate checkable actions.
void ShowHomeGraph(MainWindow& window, bool sending)
{
    // Written first, so that the two updates below work from the new choice. Clicking a checkable
    // action flips its own check mark but not that of its neighbour, and a second click on the
    // graph already shown would clear its mark, so the buttons have to be updated after every
    // click.
    Instance<TProgramSettings>().SendingGraphInInfoMode = sending;
    window.Actions().UpdateToolbarButtons();
    window.Home().UpdateInfoDisplay();
}

void RunShowAlphabetToolbar(MainWindow& window, QAction&)
{
    // Turns round the stored setting and does not read the check mark of the action, which has
    // already flipped by the time this runs. The alphabet bar is told the wanted state, so the
    // setting is not written here.
    window.Alphabet().SetShowAlphabetBar(!Instance<TProgramSettings>().AlphabetToolbarVisible);
}

// Asks first, because the limits are set aside for a real send. Declining leaves both the limits
// and the task untouched; only the activity has been noted by then.
void RunSendWithoutLimits(MainWindow& window, QAction&)
{
    Note(window);
    if (!Confirm("Are you sure you want to override your ISP limits and send this message now?"))
        return;
    // Has to be set before the send starts. The next line makes the same call as actSendTaskNow,
    // and its argument says nothing about limits, so this flag is all that distinguishes the two
    // commands.
    Instance<SendingLimits>().SendWithoutLimits = true;
    Tasks().PerformTaskAction(0);
}

void RunAbout(MainWindow& window, QAction&)
{
    ShowAboutBox(&window);
    // The caption is rebuilt after the box has closed, in case something shown in it was changed
    // there.
    window.Chrome().UpdateMainCaption();
}

void RunClose(MainWindow&, QAction&)
{
    // Asks the program as a whole to end. This is the difference from actCloseToTray, which merely
    // closes the main window and leaves what follows to the window's own handling of that.
    LifeCycle().RequestExit();
}

// The pictures of the commands that the ribbon shows large or the quick access toolbar shows.
const QHash<QString, int> kPictures = {
    {"actOpenDB", 135},
    {"actImportHeader", 153},
    {"actAddAddresses", 90},
    {"actPasteAddresses", 90},
    {"actNewEmail", 109},
    {"actNewSMS", 9},
    {"actPhoneMember", 7},
    {"actNewMember", 118},
    {"actEditMember", 117},
    {"actRemoveMember", 89},
    {"actGroupMembership", 95},
    {"actVacationMode", 143},
    {"actEmailToSelection", 109},
    {"actFindMember", 13},
    {"actReplace", 24},
    {"actMainGraphShowMembership", 111},
    {"actMainGraphShowSending", 115},
    {"actNewGroup", 96},
    {"actDeleteGroup", 98},
    {"actEditGroup", 95},
    {"actTaskProperties", 131},
    {"actSendTaskNow", 115},
    {"actPauseTask", 94},
    {"actValidate", 23},
    {"actQuickStartGuide", 121},
    {"actOptions", 10},
    {"actQuickFind", 35},
    {"actShowAlphabetToolbar", 128},
    {"actErrorReprocess", 100},
    {"actRemovedReprocess", 89},
    {"actDoubleOptReprocess", 148},
    {"actVacationLogMode", 143},
    {"actStatisticsPrevious", 124},
    {"actStatisticsNext", 123},
    {"actSendingRights", 115},
    {"actMemberMoreFunctions", 10},
    {"actPrintHeader", 84},
    {"actBlockMember", 120},
    {"actBlockDomain", 45},
};

// Names are keys: Trigger, RunLetters, the Available methods and kPictures look commands up by
// this text, so renaming an entry means searching for its name elsewhere. Designated initializers
// must follow the order in which the struct declares its fields, hence Shortcut before Command and
// Picture, Hidden or Notes after it; fields left out keep their defaults. Command itself is filled
// by position, first Execute and then, where there is a condition, Provided. The lambdas capture
// nothing and get the window with each call.
const ActionDefinition kActions[] = {
    // File
    {.Name = "actNewDB",
     .Caption = "New Mailing List...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
         // BeforeLoading and AfterLoading form a pair around the dialog, and actOpenDB uses the
         // same pair. Keep both calls, in this order, around anything here that may replace the
         // open mailing list.
         w.State().BeforeLoading();
         PromptToCreateDatabase(&w);
         w.State().AfterLoading();
     }},
     .Picture = 30},
    {.Name = "actOpenDB",
     .Caption = "Open Mailing List...",
     .Category = kFile,
     .Shortcut = "Ctrl+O",
     .Command = {[](MainWindow& w, QAction&) {
         w.State().BeforeLoading();
         PromptToOpenDatabase();
         // Also reached when the user chose no list, since the result of the prompt is not used.
         // The state set up by BeforeLoading is thus closed in that case as well.
         w.State().AfterLoading();
     }},
     .Picture = 135},
    {.Name = "actDBProperties",
     .Caption = "Mailing List Properties...",
     .Category = kFile,
     .Command = {RunListProperties}},
    {.Name = "actRenameMailingList",
     .Caption = "Rename Mailing List...",
     .Category = kFile,
     .Command = {RunListProperties}},
    {.Name = "actImportHeader", .Caption = "Import", .Category = kFile, .Command = {RunImportHeader}},
    {.Name = "actImportFromFile",
     .Caption = "Import Members...",
     .Category = kFile,
     .Command = {[](MainWindow&, QAction&) { ImportMailingListFile(false, {}, false); }},
     .Notes = "Add members to your database from Excel, CSV, text or other import file"},
    {.Name = "actImportFromBackup",
     .Caption = "Import Members from Backup...",
     .Category = kFile,
     .Command = {RunImportFromBackup},
     .Notes = "Restore members to your mailing list from a Quorvane backup file"},
    {.Name = "actImportHistory",
     .Caption = "Import History...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::ImportHistory>(),
     .Hidden = true,
     .Notes = "Import records into history from a CSV file"},
    {.Name = "actImportUnsubscribers",
     .Caption = "Import Unsubscribed Addresses...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::ImportUnsubscribers>(),
     .Hidden = true,
     .Notes = "Add addresses to your unsubscribed list from a CSV file"},
    {.Name = "actImportUndeliverables",
     .Caption = "Import Undeliverable Addresses...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::ImportUndeliverableAddresses>(),
     .Hidden = true,
     .Notes = "Add addresses to your undeliverables list from a CSV file"},
    {.Name = "actImportVacations",
     .Caption = "Import Vacationing Members...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::ImportVacationAddresses>(),
     .Hidden = true,
     .Notes = "Set the vacation status of a list of members by importing them from a file"},
    {.Name = "actBackup",
     .Caption = "Back Up...",
     .Category = kFile,
     .Shortcut = "Ctrl+B",
     .Command = {[](MainWindow& w, QAction&) {
         BackupMailingList(true, true, false);
         Note(w);
     }},
     .Picture = Picture::Backup},
    {.Name = "actCopyDBToFolder",
     .Caption = "Copy Database to Folder...",
     .Category = kFile,
     .Command = {[](MainWindow&, QAction&) { PromptToCopyDatabase(true); }}},
    {.Name = "actCopySettingsToFolder",
     .Caption = "Copy Settings to Folder...",
     .Category = kFile,
     .Command = {[](MainWindow&, QAction&) { PromptToCopySettings(true); }}},
    {.Name = "actExportHeader", .Caption = "Export", .Category = kFile, .Command = {RunExportHeader}},
    {.Name = "actExportToFile",
     .Caption = "Export Members...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
                     {
                         // The inner block again ends the bracket before the activity is noted.
                         // actExportToOutlook is built the same way.
                         DialogBracket bracket;
                         ShowExportDialog();
                     }
                     Note(w);
                 }},
     .Notes = "Save your mailing list members to an Excel, CSV, text or other file"},
    {.Name = "actExportHistory",
     .Caption = "Export History...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::ExportActivePage>(),
     .Hidden = true,
     .Notes = "Save the displayed history to a CSV, Excel or other file"},
    {.Name = "actExportStatistics",
     .Caption = "Export Graph...",
     .Category = kFile,
     .Command = PageCommand<&StatisticsPage::ExportCurrentPage>(),
     .Notes = "Save the current content to file"},
    {.Name = "actExportToOutlook",
     .Caption = "Export Groups to Outlook...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
                     {
                         DialogBracket bracket;
                         ShowOutlookDistExport();
                     }
                     Note(w);
                 }},
     .Notes = "Add your groups in Quorvane as distribution lists in Outlook"},
    {.Name = "actExportOutlookFolder",
     .Caption = "Export Outlook Folder to File...",
     .Category = kFile,
     .Command = Handled<&MemberActions::ExportOutlookFolder>(),
     .Notes = "Retrieve details from messages in Outlook and save them to a file"},
    {.Name = "actExportGroupTree",
     .Caption = "Export Group Hierarchy...",
     .Category = kFile,
     .Command = Handled<&GroupActions::ExportGroupTree>(),
     .Notes = "Save the group list to a text file as a hierarchal tree"},
    {.Name = "actExportSendingTasks",
     .Caption = "Export Sending Tasks...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
                     // Provided says that there is a sending tasks page, not that it is the one on
                     // display. The mode is therefore checked again here, and in any other display
                     // the command does nothing.
                     if (IsSendingTaskMode(w.Display().GetDisplayMode()))
                         Tasks().ExportTasksToCSV();
                 },
                 PageProvided<SendingTasksPage>},
     .Notes = "Save the message list to a CSV file"},
    {.Name = "actPrintHeader",
     .Caption = "Print",
     .Category = kFile,
     .Shortcut = "Ctrl+P",
     .Command = {RunPrintHeader}},
    {.Name = "actPrintDB",
     .Caption = "Print Membership...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // Here the activity is noted first, so the bracket can simply last to the end
                     // of the lambda without a block of its own.
                     DialogBracket bracket;
                     ShowPrintDialog();
                 }},
     .Notes = "Output a list of members to your printer"},
    {.Name = "actPrintMember",
     .Caption = "Print Member...",
     .Category = kFile,
     .Command = HandledInMemberWindow<&MemberActions::PrintMember>(),
     .Notes = "Output the current contact to your printer"},
    {.Name = "actPrintGraph",
     .Caption = "Print Graph...",
     .Category = kFile,
     .Command = Handled<&GraphActions::PrintGraph>(),
     .Notes = "Output the displayed graph to your printer"},
    {.Name = "actPrintHistory",
     .Caption = "Print History...",
     .Category = kFile,
     .Command = PageCommand<&HistoryPage::PrintActiveGrid>(),
     .Hidden = true,
     .Notes = "Output the content of the current grid to your printer"},
    {.Name = "actPrintStatistics",
     .Caption = "Print Graph...",
     .Category = kFile,
     .Command = PageCommand<&StatisticsPage::PrintCurrentPage>(),
     .Hidden = true,
     .Notes = "Output the current content to your printer"},
    {.Name = "actPrintMessage",
     .Caption = "Print Message...",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // The number tells the page what to open the selected task for: 3 prints the
                     // message, while further down 0 shows the properties, 1 the schedule and 2
                     // the message for editing.
                     Tasks().OpenSelectedTask(3);
                 },
                 PageProvided<SendingTasksPage>},
     .Hidden = true,
     .Notes = "Output the current message to your printer"},
    {.Name = "actOptions",
     .Caption = "Options...",
     .Category = kFile,
     .Command = {[](MainWindow&, QAction&) { LifeCycle().DisplayOptions(true, -1, false); }}},
    {.Name = "actCloseToTray",
     .Caption = "Exit to Tray",
     .Category = kFile,
     .Command = {[](MainWindow& w, QAction&) { w.close(); }},
     .Hidden = true},
    {.Name = "actClose", .Caption = "Exit", .Category = kFile, .Shortcut = "Alt+F4", .Command = {RunClose}},

    // About and support
    {.Name = "actAboutQVNHeader", .Caption = "About Quorvane", .Category = kAbout, .Command = {RunAbout}},
    {.Name = "actAboutQVN",
     .Caption = "About Quorvane...",
     .Category = kAbout,
     .Command = {RunAbout},
     .Notes = "Display information about this software"},
    {.Name = "actCheckForUpdates",
     .Caption = "Check for Updates...",
     .Category = kAbout,
     .Command = {[](MainWindow& w, QAction&) { w.State().CheckForUpdates(true); },
                 [](MainWindow&, const QString&) { return !UpdateCheckAddress().isEmpty(); }},
     .Notes = "Connect to the Vantorel web site to see if a new version is available"},
    {.Name = "actQuickStartGuide",
     .Caption = "Start Guide",
     .Category = kSupport,
     .Command = {[](MainWindow& w, QAction&) { ShowHelpTopic(&w, "index4.htm"); }}},
    {.Name = "actVantorelWebSite",
     .Caption = "Vantorel Web Site...",
     .Category = kSupport,
     .Command = {[](MainWindow& w, QAction&) { OpenPage(w, BuildSettings::WebsiteUrl()); },
                 [](MainWindow&, const QString&) { return !BuildSettings::WebsiteUrl().isEmpty(); }}},
    {.Name = "actFAQ",
     .Caption = "Frequently Asked Questions...",
     .Category = kSupport,
     .Command = {[](MainWindow& w, QAction&) { OpenPage(w, BuildSettings::SupportUrl()); },
                 [](MainWindow&, const QString&) { return !BuildSettings::SupportUrl().isEmpty(); }}},
    {.Name = "actSupportPage",
     .Caption = "Support Forum",
     .Category = kSupport,
     .Command = {[](MainWindow& w, QAction&) { OpenPage(w, BuildSettings::SupportUrl()); },
                 [](MainWindow&, const QString&) { return !BuildSettings::SupportUrl().isEmpty(); }}},
    {.Name = "actEmailSupport",
     .Caption = "Email Support...",
     .Category = kSupport,
     .Command = {[](MainWindow& w, QAction&) { w.Help().SendSupportRequest(); },
                 [](MainWindow& w, const QString& name) { return w.Help().Available(name); }}},

    // Mailing List
    {.Name = "actCheckForNew",
     .Caption = "Check for Mailing List Messages",
     .Category = kMailingList,
     .Shortcut = "Alt+N",
     .Command = {[](MainWindow& w, QAction&) {
         // The check is started directly and the activity noted afterwards.
         CheckForNewEntries();
         Note(w);
     }},
     .Picture = 149,
     .Hint = "Check Now"},
    {.Name = "actAddAddresses",
     .Caption = "Add/Remove Addresses...",
     .Category = kMailingList,
     .Shortcut = "Ctrl+M",
     .Command = {RunAddAddresses,
                 [](MainWindow&,
                    const QString&) { return WindowsProvide(&MainWindowDialogs::ProvidesProcessAddresses); }}},
    {.Name = "actPasteAddresses",
     .Caption = "Paste Addresses",
     .Category = kMailingList,
     .Command = {RunPasteAddresses,
                 [](MainWindow&,
                    const QString&) { return WindowsProvide(&MainWindowDialogs::ProvidesProcessAddresses); }}},
    {.Name = "actAddFromOutlook",
     .Caption = "Add from Outlook",
     .Category = kMailingList,
     .Shortcut = "Alt+A",
     .Command = {[](MainWindow&, QAction&) { GetAddressesFromOutlook(false, nullptr, nullptr, true); }}},
    {.Name = "actAddFromAddressBook",
     .Caption = "Add from Address Book...",
     .Category = kMailingList,
     .Command = {[](MainWindow&, QAction&) { GetAddressesFromOutlook(true, nullptr, nullptr, true); }}},
    {.Name = "actAddFromFiles",
     .Caption = "Add from Files/Folders...",
     .Category = kMailingList,
     .Command = {RunAddFromFiles}},
    {.Name = "actSyncWithOutlook",
     .Caption = "Sync with Outlook",
     .Category = kMailingList,
     .Command = {[](MainWindow& w, QAction&) { w.State().SynchronizeWithOutlook(0); }}},

    // Communicate
    {.Name = "actNewEmail",
     .Caption = "New Email to Mailing List...",
     .Category = kCommunicate,
     .Shortcut = "Alt+S",
     .Command = {RunNewEmail,
                 [](MainWindow&, const QString&) { return Instance<MessageWindows>().ProvidesMessageWindow(); }},
     .Hint = "New Email"},
    {.Name = "actNewEmailToFile",
     .Caption = "New Email to Contacts File...",
     .Category = kCommunicate,
     .Command = {RunNewEmailToFile,
                 [](MainWindow&, const QString&) {
                     // Two windows take part in this command, the one that picks the recipients
                     // from a file and the message window that follows. It is offered only if both
                     // are there, so that the user cannot choose recipients and then get no
                     // further.
                     return Instance<MessageWindows>().ProvidesMessageWindow() &&
                            Instance<RecipientsFileDialogs>().ProvidesRecipientsFileDialog();
                 }}},
    {.Name = "actNewSMS",
     .Caption = "New SMS...",
     .Category = kCommunicate,
     .Command = Handled<&MemberActions::NewSMS>(),
     .Hidden = true},
    {.Name = "actPrintLetters",
     .Caption = "Print Letters...",
     .Category = kCommunicate,
     .Command = {RunLetters}},
    {.Name = "actPrintLabels",
     .Caption = "Print Labels...",
     .Category = kCommunicate,
     .Command = {RunLetters}},
    {.Name = "actPhoneMember",
     .Caption = "Telephone Member...",
     .Category = kCommunicate,
     .Command = {RunPhoneMember}},

    // Member
    {.Name = "actNewMember",
     .Caption = "New Member...",
     .Category = kMember,
     .Shortcut = "Ctrl+N",
     .Command = {RunNewMember,
                 [](MainWindow&, const QString&) { return WindowsProvide(&MainWindowDialogs::ProvidesMemberEdit); }}},
    {.Name = "actEditMember",
     .Caption = "Edit Member...",
     .Category = kMember,
     .Shortcut = "Alt+Return",
     .Command = HandledInMemberWindow<&MemberActions::EditMember>()},
    {.Name = "actGroupMembership",
     .Caption = "Group Membership...",
     .Category = kMember,
     .Shortcut = "Ctrl+G",
     .Command = Handled<&MemberActions::GroupMembership>()},
    {.Name = "actRemoveMember",
     .Caption = "Remove Member",
     .Category = kMember,
     .Shortcut = "Ctrl+Del",
     .Command = Handled<&MemberActions::RemoveMember>()},
    {.Name = "actBlockMember",
     .Caption = "Remove and Block member",
     .Category = kMember,
     .Command = Handled<&MemberActions::BlockMember>()},
    {.Name = "actBlockDomain",
     .Caption = "Remove and Block domain",
     .Category = kMember,
     .Command = Handled<&MemberActions::BlockDomain>()},
    {.Name = "actSendingRights", .Caption = "Sending Rights", .Category = kMember, .Command = kHeading},
    {.Name = "actMemberCanSend",
     .Caption = "Member allowed to send",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::EnableSendRights); }},
     .Checkable = true},
    {.Name = "actMemberCannotSend",
     .Caption = "Member cannot send",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::DisableSendRights); }},
     .Checkable = true},
    {.Name = "actVacationMode",
     .Caption = "On Vacation",
     .Category = kMember,
     .Command = {kHeading.Execute,
                 [](MainWindow& w, const QString&) { return w.Actions().Provided("actVacationModeOn"); }},
     .Checkable = true},
    {.Name = "actVacationModeOn",
     .Caption = "Yes (Sending to member is disabled)",
     .Category = kMember,
     .Command = Handled<&MemberActions::VacationModeOn>(),
     .Checkable = true},
    {.Name = "actVacationModeOff",
     .Caption = "No (Sending to member is enabled)",
     .Category = kMember,
     .Command = Handled<&MemberActions::VacationModeOff>(),
     .Checkable = true},
    {.Name = "actSetVacationExpiry",
     .Caption = "Set Expiry Date...",
     .Category = kMember,
     .Command = Handled<&MemberActions::SetVacationExpiry>()},
    {.Name = "actUpdateEmailAddress",
     .Caption = "Update Email Address...",
     .Category = kMember,
     .Command = Handled<&MemberActions::UpdateEmailAddress>()},
    {.Name = "actAddHistory",
     .Caption = "Add History...",
     .Category = kMember,
     .Command = {RunAddHistory,
                 [](MainWindow&, const QString&) { return WindowsProvide(&MainWindowDialogs::ProvidesAddHistory); }}},
    {.Name = "actSendingResultHeader", .Caption = "Record Sending Result", .Category = kMember, .Command = kHeading},
    {.Name = "actSetUndeliverable",
     .Caption = "Returned as Undeliverable",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::RecordUndeliverable); }}},
    {.Name = "actSetReadMessage",
     .Caption = "Read Message",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::RecordReadReceipt); }}},
    {.Name = "actSetResponseReceived",
     .Caption = "Response Received",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::RecordResponse); }}},
    {.Name = "actUpdateField",
     .Caption = "Update Field of Members...",
     .Category = kMember,
     .Command = Handled<&MemberActions::UpdateField>()},
    {.Name = "actResetBounces",
     .Caption = "Reset Undeliverable Count",
     .Category = kMember,
     .Command = {[](MainWindow& w, QAction&) { RunBatch(w, BatchAction::ResetBounceCount); }}},
    {.Name = "actCapitalizeNames",
     .Caption = "Capitalize Names...",
     .Category = kMember,
     .Command = {RunCapitalizeNames}},
    {.Name = "actFindDuplicates",
     .Caption = "Find Duplicate Addresses...",
     .Category = kMember,
     .Command = Handled<&MemberActions::FindDuplicates>()},
    {.Name = "actCopyAddresses",
     .Caption = "Copy Addresses to Clipboard",
     .Category = kMember,
     .Command = {RunCopyAddresses}},
    {.Name = "actAddMemberToContacts",
     .Caption = "Add Member to Outlook Contacts...",
     .Category = kMember,
     .Command = {RunAddMemberToContacts}},
    {.Name = "actFindMemberInOutlook",
     .Caption = "Find Member in Outlook...",
     .Category = kMember,
     .Command = Handled<&MemberActions::FindMemberInOutlook>()},
    {.Name = "actMemberMoreFunctions", .Caption = "Other", .Category = kMember, .Command = kHeading},
    {.Name = "actEmailToSelection",
     .Caption = "New Email to Selection...",
     .Category = kMember,
     .Shortcut = "Ctrl+Alt+S",
     .Command = Handled<&MemberActions::EmailToSelection>()},
    {.Name = "actSMSToSelection",
     .Caption = "New SMS to Selection...",
     .Category = kMember,
     .Command = Handled<&MemberActions::SMSToSelection>()},

    // Find and Replace
    {.Name = "actFindMember",
     .Caption = "Find Member...",
     .Category = kFind,
     .Shortcut = "Ctrl+F",
     .Command = {RunFindMember}},
    {.Name = "actReplace",
     .Caption = "Replace...",
     .Category = kFind,
     .Shortcut = "Ctrl+H",
     .Command = Handled<&MemberActions::Replace>()},
    {.Name = "actQuickFind",
     .Caption = "Find...",
     .Category = kFind,
     .Command = {[](MainWindow& w, QAction&) { w.MemberCommands().QuickFind(w.QuickAccess().QuickFindText()); },
                 [](MainWindow& w, const QString& name) { return w.MemberCommands().Available(name); }}},
    {.Name = "actQuickAlphaSelector",
     .Caption = "Select by Letter",
     .Category = kFind,
     .Command = {RunQuickAlphaSelector}},

    // Group
    {.Name = "actNewGroup",
     .Caption = "New Group...",
     .Category = kGroup,
     .Command = Handled<&GroupActions::NewGroup>()},
    {.Name = "actNewSubGroup",
     .Caption = "New Sub-Group...",
     .Category = kGroup,
     .Command = Handled<&GroupActions::NewSubGroup>()},
    {.Name = "actEditGroup",
     .Caption = "Edit Group...",
     .Category = kGroup,
     .Command = Handled<&GroupActions::EditGroup>()},
    {.Name = "actDeleteGroup",
     .Caption = "Delete Group...",
     .Category = kGroup,
     .Command = Handled<&GroupActions::DeleteGroup>()},
    {.Name = "actGroupList",
     .Caption = "Group List...",
     .Category = kGroup,
     .Command = {[](MainWindow&, QAction&) { LifeCycle().DisplayOptions(true, 0, false); }}},
    {.Name = "actBulkAddGroups",
     .Caption = "Add Multiple Groups...",
     .Category = kGroup,
     .Command = Handled<&GroupActions::BulkAddGroups>()},
    {.Name = "actGroupsSelectAll",
     .Caption = "Select All",
     .Category = kGroup,
     .Command = {[](MainWindow& w, QAction&) {
         // Select, Deselect, Skip and Find Group all go through RunOnGroupTree. With no group tree
         // in use they show its error message and do not touch anything.
         RunOnGroupTree(w, [](TVtjvCheckTreeView& tree) { tree.CheckAll(false); });
     }}},
    {.Name = "actGroupsDeselectAll",
     .Caption = "Deselect All",
     .Category = kGroup,
     .Command = {[](MainWindow& w, QAction&) {
         RunOnGroupTree(w, [](TVtjvCheckTreeView& tree) { tree.UncheckAll(); });
     }}},
    {.Name = "actGroupsSkipAll",
     .Caption = "Skip All",
     .Category = kGroup,
     .Command = {[](MainWindow& w, QAction&) { RunOnGroupTree(w, [](TVtjvCheckTreeView& tree) { tree.GrayAll(); }); }}},
    {.Name = "actGroupsFindGroup",
     .Caption = "Find Group...",
     .Category = kGroup,
     .Command = {[](MainWindow& w, QAction&) {
                     // The search works inside the tree in use, which the dialog receives by
                     // reference. It has to be finished with the tree when the call returns.
                     RunOnGroupTree(w, [](TVtjvCheckTreeView& tree) { FindGroupInTree(tree); });
                 }}},

    // History
    {.Name = "actErrorEditAndReprocess",
     .Caption = "Edit and Reprocess...",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ReprocessErroneousEntry>()},
    {.Name = "actErrorReprocessAll",
     .Caption = "Reprocess by ignoring blocking rules",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ReprocessSelectedErrors>()},
    {.Name = "actErrorAddToUnsub",
     .Caption = "Add address to unsubscribed list",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::AddSelectedErrorsToUnsubscribers>()},
    {.Name = "actErrorReprocess",
     .Caption = "Reprocess",
     .Category = kHistory,
     .Command = {kHeading.Execute, PageProvided<HistoryPage>}},
    {.Name = "actDoubleOptReprocess",
     .Caption = "Reprocess",
     .Category = kHistory,
     .Command = {kHeading.Execute, PageProvided<HistoryPage>}},
    {.Name = "actRemovedReprocess",
     .Caption = "Reprocess",
     .Category = kHistory,
     .Command = {kHeading.Execute, PageProvided<HistoryPage>}},
    {.Name = "actDoubleOptProcess",
     .Caption = "Process this Subscribe/Unsubscribe",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     // ProcessDoubleOptRecords takes an argument, so PageCommand cannot express
                     // this entry. Note is called by hand in the same place, before the page
                     // starts work.
                     Note(w);
                     History().ProcessDoubleOptRecords(false);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actDoubleOptResendConfirmation",
     .Caption = "Resend confirmation message",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // The same method as for actDoubleOptProcess: false processes the selected
                     // requests, true sends the confirmation message again.
                     History().ProcessDoubleOptRecords(true);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actDoubleOptEdit",
     .Caption = "Edit Double Opt-In",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::EditDoubleOptRecipient>()},
    {.Name = "actRemovedRestore",
     .Caption = "Add address back to mailing list",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // The number chooses what happens to the removed addresses: 0 puts them back
                     // on the list, 1 repeats the removal and 2, two entries below, takes them out
                     // of all groups. The three commands share this method and differ in nothing
                     // else.
                     History().ReprocessRemovedMembers(0);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actRemovedRemoveAgain",
     .Caption = "Reprocess removal of address",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     History().ReprocessRemovedMembers(1);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actRemovedRemoveFromAll",
     .Caption = "Remove address from all groups",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     History().ReprocessRemovedMembers(2);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actRemovedViewRemoval",
     .Caption = "View Removal",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ShowRemovalDetails>()},
    {.Name = "actSendLogResendMessage",
     .Caption = "Resend Message",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // A free function and not a method of the history page, which is why the
                     // entry spells out both its work and its test.
                     OpenSendLogMessage();
                 },
                 [](MainWindow&, const QString&) {
                     // The log entry comes from the history page and the message opens in a
                     // message window, so both have to be provided. PageProvided alone would offer
                     // the command even where no window could show the message.
                     return History().Provided() && Instance<MessageWindows>().ProvidesMessageWindow();
                 }}},
    {.Name = "actSendLogFindRecipients",
     .Caption = "Find Recipients",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // The page prepares the search and reports whether there is one to run. On
                     // false the search panel is left alone, so that an older search is not run
                     // again by mistake.
                     if (History().FindSendTaskRecipients("Recipients of Message"))
                         w.Search().ExecuteSearch();
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actSendLogFindResponses",
     .Caption = "Find Responses",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // Differs from actSendLogFindRecipients just in this text, which tells the
                     // page whether to look for those who received the message or those who
                     // answered it.
                     if (History().FindSendTaskRecipients("Responded to Message"))
                         w.Search().ExecuteSearch();
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actHistoryViewEntry",
     .Caption = "View History Record...",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ViewHistoryEntry>()},
    {.Name = "actHistoryEditEntry",
     .Caption = "Edit History",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::EditHistoryEntry>()},
    {.Name = "actHistoryViewMessage",
     .Caption = "View Message",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ViewMessage>()},
    {.Name = "actHistoryCopyRecords",
     .Caption = "Copy Records",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // With false whole records go to the clipboard; actHistoryCopyAddresses
                     // passes true and copies the addresses alone.
                     History().CopySelectedToClipboard(false);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actHistoryCopyAddresses",
     .Caption = "Copy Email Addresses",
     .Category = kHistory,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     History().CopySelectedToClipboard(true);
                 },
                 PageProvided<HistoryPage>}},
    {.Name = "actHistoryDelete",
     .Caption = "Delete",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::ClearSelectedRecords>(),
     .Disabled = true},
    {.Name = "actHistoryPreviousMonth",
     .Caption = "Previous Month",
     .Category = kHistory,
     .Command = {[](MainWindow&, QAction&) { History().PreviousLogMonth(); },
                 PageProvided<HistoryPage>}},
    {.Name = "actHistoryNextMonth",
     .Caption = "Next Month",
     .Category = kHistory,
     .Command = {[](MainWindow&, QAction&) { History().NextLogMonth(); },
                 PageProvided<HistoryPage>}},
    {.Name = "actVacationLogMode",
     .Caption = "Vacation Mode",
     .Category = kHistory,
     .Command = {kHeading.Execute, PageProvided<HistoryPage>}},
    {.Name = "actVacationLogTurnOn",
     .Caption = "Yes (Sending to member disabled)",
     .Category = kHistory,
     // The members of the vacation list are on vacation already.
     .Command = {[](MainWindow&, QAction&) { Beep(); }, PageProvided<HistoryPage>},
     .Checkable = true,
     .Checked = true},
    {.Name = "actVacationLogTurnOff",
     .Caption = "No (Sending to member enabled)",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::DisableVacationOfSelected>(),
     .Checkable = true},
    {.Name = "actVacationLogSetExpiry",
     .Caption = "Set Expiry Date...",
     .Category = kHistory,
     .Command = PageCommand<&HistoryPage::SetVacationExpiryOfSelected>()},

    // Sending Task
    {.Name = "actTaskProperties",
     .Caption = "Task Properties...",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().OpenSelectedTask(0); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actEditTaskSchedule",
     .Caption = "Edit Schedule...",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().OpenSelectedTask(1); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actEditTaskMessage",
     .Caption = "Edit Message...",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().OpenSelectedTask(2); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actSendTaskNow",
     .Caption = "Send Now",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().PerformTaskAction(0); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actSendTaskToAll",
     .Caption = "Send to All Recipients",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().PerformTaskAction(1); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actPauseTask",
     .Caption = "Pause Sending",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().PerformTaskAction(2); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actRestartTask",
     .Caption = "Restart Sending",
     .Category = kSendingTask,
     .Command = {[](MainWindow&, QAction&) { Tasks().PerformTaskAction(4); },
                 PageProvided<SendingTasksPage>}},
    {.Name = "actPauseAllTasksUntil",
     .Caption = "Pause All Until...",
     .Category = kSendingTask,
     .Command = PageCommand<&SendingTasksPage::PauseAllSending>()},
    {.Name = "actDeleteTask",
     .Caption = "Delete Task",
     .Category = kSendingTask,
     .Command = PageCommand<&SendingTasksPage::DeleteSelectedTasks>()},
    {.Name = "actArchiveTask",
     .Caption = "Archive Task",
     .Category = kSendingTask,
     .Command = PageCommand<&SendingTasksPage::ArchiveSelectedTasks>()},
    {.Name = "actUnarchiveTask",
     .Caption = "Unarchive Task",
     .Category = kSendingTask,
     .Command = PageCommand<&SendingTasksPage::UnarchiveSelectedTasks>()},
    {.Name = "actSendWithoutISPLImits",
     .Caption = "Send without ISP Limits",
     .Category = kSendingTask,
     .Command = {RunSendWithoutLimits, PageProvided<SendingTasksPage>}},

    // Statistics
    {.Name = "actShowResponses",
     .Caption = "Show Responses",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleShowResponses>(),
     .Checkable = true},
    {.Name = "actShowBounces",
     .Caption = "Show Undeliverables",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleShowBounces>(),
     .Checkable = true},
    {.Name = "actShowDeletes",
     .Caption = "Show Deletions",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleShowDeletes>(),
     .Checkable = true},
    {.Name = "actShowLegend",
     .Caption = "Show Legend",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleLegend>(),
     .Checkable = true},
    {.Name = "actStackColumns",
     .Caption = "Stack Columns",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleStackColumns>(),
     .Checkable = true},
    {.Name = "actRotateLabels",
     .Caption = "Rotate Labels",
     .Category = kStatistics,
     .Command = PageCommand<&StatisticsPage::ToggleRotateLabels>(),
     .Checkable = true},
    {.Name = "actTimeScale",
     .Caption = "Time Scale",
     .Category = kStatistics,
     .Command = {kHeading.Execute, PageProvided<StatisticsPage>}},
    {.Name = "actChartStyle",
     .Caption = "Chart Style",
     .Category = kStatistics,
     .Command = {kHeading.Execute, PageProvided<StatisticsPage>}},
    {.Name = "actStatisticsPrevious",
     .Caption = "Previous Period",
     .Category = kStatistics,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     // One method moves the chart both ways: false goes to the previous period,
                     // true to the next.
                     Statistics().ShiftChartPeriod(false);
                 },
                 PageProvided<StatisticsPage>}},
    {.Name = "actStatisticsNext",
     .Caption = "Next Period",
     .Category = kStatistics,
     .Command = {[](MainWindow& w, QAction&) {
                     Note(w);
                     Statistics().ShiftChartPeriod(true);
                 },
                 PageProvided<StatisticsPage>}},
    {.Name = "actStatisticsGroupColumns",
     .Caption = "Columns",
     .Category = kStatistics,
     .Command = {kHeading.Execute, PageProvided<StatisticsPage>}},
    {.Name = "actStatisticsHideEmpty",
     .Caption = "Hide Empty",
     .Category = kStatistics,
     .Command = {RunStatisticsHideEmpty, PageProvided<StatisticsPage>},
     .Checkable = true},

    // View
    {.Name = "actMainGraphShowMembership",
     .Caption = "Membership Graph",
     .Category = kView,
     .Command = {[](MainWindow& w, QAction&) { ShowHomeGraph(w, false); }},
     .Checkable = true},
    {.Name = "actMainGraphShowSending",
     .Caption = "Sending Graph",
     .Category = kView,
     .Command = {[](MainWindow& w, QAction&) { ShowHomeGraph(w, true); }},
     .Checkable = true},
    {.Name = "actMainGraphSettings",
     .Caption = "Graph Settings...",
     .Category = kView,
     .Command = Handled<&GraphActions::MainGraphSettings>()},
    {.Name = "actShowAlphabetToolbar",
     .Caption = "Alpha Selector",
     .Category = kView,
     .Command = {RunShowAlphabetToolbar},
     .Checkable = true},
    {.Name = "actShowMemberProperties",
     .Caption = "Member Properties",
     .Category = kView,
     .Command = {[](MainWindow& w, QAction&) {
         PropertiesPanel& panel = w.Properties();
         // The new state comes from the panel itself and not from the check mark, which has
         // flipped already. The command therefore still toggles correctly if the panel was shown
         // or hidden in some other way. The task properties below follow the same pattern with
         // their own pair of methods.
         panel.SetMemberPropertiesVisible(!panel.MemberPropertiesVisible());
     }},
     .Checkable = true},
    {.Name = "actShowTaskProperties",
     .Caption = "Task Properties",
     .Category = kView,
     .Command = {[](MainWindow& w, QAction&) {
         PropertiesPanel& panel = w.Properties();
         panel.SetSendTaskPropertiesVisible(!panel.SendTaskPropertiesVisible());
     }},
     .Checkable = true},
    {.Name = "actGridSorting", .Caption = "Sorting", .Category = kView, .Command = kHeading},
    {.Name = "actGridColumns", .Caption = "Columns", .Category = kView, .Command = kHeading},
    {.Name = "actGroupPanelPosition", .Caption = "Group Box", .Category = kView, .Command = kHeading},

    // Tools
    {.Name = "actValidate",
     .Caption = "Validate Addresses",
     .Category = kTools,
     .Command = Handled<&MemberActions::Validate>()},
    {.Name = "actISPLimits",
     .Caption = "Configure ISP Limits...",
     .Category = kTools,
     .Command = {[](MainWindow&, QAction&) { LifeCycle().DisplayOptions(true, 5, false); }}},
};

}  // namespace

// Gives a view of the table, not a copy. The array has static storage, so the span and references
// to its entries stay valid while the program runs, and the entries come in the order written
// above. The table is const, so a change of state, such as hiding a command, has to be made on the
// QAction and cannot be written back here.
std::span<const ActionDefinition> ActionTable()
{
    return kActions;
}

// Settles the two places where a picture can be given. kPictures is built at program start, so
// this must not be called from the initializer of a global in another source file, where the hash
// may not exist yet.
int PictureOfAction(const ActionDefinition& definition)
{
    // A Picture of 0 or more in the entry wins, then the hash is asked by name, and -1 means no
    // picture. actNewDB gives its own 30; actAddAddresses names none and gets 90 from the hash;
    // actGridSorting is in neither place and ends at -1. actOpenDB has 135 in both, and there the
    // entry counts, so a change made in the hash alone would not show.
    return definition.Picture >= 0 ? definition.Picture : kPictures.value(definition.Name, -1);
}
