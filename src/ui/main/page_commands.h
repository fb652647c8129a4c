#pragma once

#include <QString>

#include <functional>

class TVtjvCheckTreeView;

// What the main window's commands ask of a few dialogs that live in the other folders of ui/: a set of slots reached
// through Instance<...>(), empty until the dialog provides it (ConnectWindows puts them in place). A command whose
// slot is empty is hidden, with its buttons and menu items. The pages carry out their commands through their own
// interfaces (ui/main/embedded_pages.h).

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
