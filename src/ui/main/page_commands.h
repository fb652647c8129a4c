#pragma once

#include <QString>

#include <functional>

class TVtjvCheckTreeView;

// What the main window's commands ask of the pages and dialogs that live in the other folders of ui/: the
// sending-task grid, the history page, the statistics page and a few dialogs. Each is a set of slots reached through
// Instance<...>(), empty until the page or dialog provides it (ConnectWindows puts them in place). A command whose
// slot is empty is hidden, with its buttons and menu items.

/// The sending-task grid of the Outbox, Completed Tasks, Automated Emails and Archived Tasks modes.
struct SendingTaskPageCommands {
    /// 0 the task's properties, 1 its schedule, 2 its message, 3 its properties for printing.
    std::function<void(int page)> OpenSelectedTask;
    /// 0 send now, 1 send to all recipients, 2 pause, 4 restart.
    std::function<void(int action)> PerformTaskAction;
    std::function<void()> PauseAllSending;
    std::function<void()> DeleteSelectedTasks;
    std::function<void()> ArchiveSelectedTasks;
    std::function<void()> UnarchiveSelectedTasks;
    std::function<void()> ExportTasksToCSV;
    /// Sets the task commands' states for the selected task; runs with every update of the commands.
    std::function<void()> UpdateTaskActions;
};

/// The history page of the six history modes: its operations work on the grid of its visible tab.
struct HistoryPageCommands {
    std::function<void()> ReprocessErroneousEntry;
    std::function<void()> ReprocessSelectedErrors;
    std::function<void()> AddSelectedErrorsToUnsubscribers;
    /// resend: send the confirmation requests again instead of confirming the entries.
    std::function<void(bool resend)> ProcessDoubleOptRecords;
    std::function<void()> EditDoubleOptRecipient;
    /// 0 adds the members back, 1 removes them again from their groups, 2 removes them from all groups.
    std::function<void(int how)> ReprocessRemovedMembers;
    std::function<void()> ShowRemovalDetails;
    /// The recipients of the selected sent message, or its responders, as the search shows them under the caption;
    /// true when it found members.
    std::function<bool(const QString& caption)> FindSendTaskRecipients;
    std::function<void()> ViewHistoryEntry;
    std::function<void()> EditHistoryEntry;
    std::function<void()> ViewMessage;
    std::function<void(bool addressesOnly)> CopySelectedToClipboard;
    std::function<void()> ClearSelectedRecords;
    std::function<void()> PreviousLogMonth;
    std::function<void()> NextLogMonth;
    std::function<void()> DisableVacationOfSelected;
    std::function<void()> SetVacationExpiryOfSelected;
    std::function<void()> ImportHistory;
    std::function<void()> ImportUnsubscribers;
    std::function<void()> ImportUndeliverableAddresses;
    std::function<void()> ImportVacationAddresses;
    std::function<void()> ExportActivePage;
    std::function<void()> PrintActiveGrid;
    /// Sets the History page's caption and the history commands for the visible tab; runs with every update of the
    /// commands, so it reads the record count it keeps, renewed after a write or a filter change, and never counts.
    std::function<void()> UpdateActions;
};

/// The dialogs of the commands that later work builds.
struct CommandDialogs {
    /// The Options dialog on a page (-1 the last used one), or only that page; the window's MainWindowView
    /// forwards to it, inside the life cycle's DisplayOptions.
    std::function<void(int pageIndex, bool onlyThatPage)> Options;
    /// The mailing-list properties dialog; 1999 when it closed through its "Graphs..." button.
    std::function<int()> ListProperties;
    /// "Export Mailing List" and "Print Mailing List".
    std::function<void()> ExportMembers;
    std::function<void()> PrintMembers;
    /// The letter editor, or the label editor.
    std::function<void(bool labels)> LetterEditor;
    /// "Call Member"; 99 when the user wants to record the call in the history.
    std::function<int()> PhoneCall;
    /// "Find Member": 1 edit the member found, 2 show the search.
    std::function<int()> FindMember;
    std::function<void(TVtjvCheckTreeView& tree)> FindGroupInTree;
    /// The e-mail program's addresses: from its mail folders, or from its address book.
    std::function<void(bool addressBook)> AddressesFromEmailSoftware;
    std::function<void()> ExportGroupsToEmailSoftware;
    std::function<void()> AddMembersToContacts;
    std::function<void()> ExportEmailSoftwareFolder;
    /// The SQL editor of the Advanced menu.
    std::function<void()> SqlEditor;
    /// The registration of the program's components with the desktop mail program.
    std::function<void()> RegisterComponents;
    /// The set-up wizard, in first-run mode or not; true when it was finished.
    std::function<bool(bool firstRun)> SetUpWizard;
};
