#pragma once

#include "foundation/smtp_address.h"
#include "platform/build_settings.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>

// The small routines that request handling, the timers, the sending engine and the member windows ask of the main
// window: address and name helpers, the maker's excluded mail domain, the confirmation of automated actions, the
// default groups, and the entry points of the member edit, add-history, address, import and export windows.
// The import wizard and the member export have seams of their own (ExchangeWindows, MemberFileExport).

/// The choices of this run that the default groups follow; cleared at start. The add-addresses frame and the import
/// dialog set them.
struct MainWindowChoices {
    QString LastAddGroup;      ///< The group last chosen for adding members.
    QString LastRemoveGroups;  ///< The group list last chosen for removing members.
};

/// The result of the member edit dialog.
struct MemberEditResult {
    bool Saved = false;  ///< The dialog saved the member.
    /// What the dialog asks for after it closed: 1000 the current sending-log message again, 1002 the search, 7001
    /// a new e-mail to the selection, 7002 a new SMS to it, 7003 a call to the member; -1 when it failed to show.
    int Result = 0;
};

/// The add/remove addresses dialog's arguments. The three lookup lists run in parallel: for each address the member
/// record and the group to use; giving Groups also makes the dialog use a group for each address.
struct ProcessAddressesRequest {
    QString Caption;
    QString Message;
    QStringList Addresses;
    QStringList LookupAddresses;
    QStringList Records;
    QStringList Groups;
    bool Suspend = false;             ///< Inside the dialog bracket.
    bool PasteFromClipboard = false;  ///< The dialog pastes the clipboard's addresses at once.
};

/// The add-history dialog's choice.
struct AddHistoryChoice {
    bool Accepted = false;
    int Code = 0;
    QString Comment;
    DateTime Date;
};

struct ReprocessingConfirmation;

class WindowlessDialogs;

/// The windows that the program's own routines open: the member windows and batch operations of the main window's
/// routines, the history operations' confirmation, the request checks' group choice, the blocked list's reading of a
/// structured file, and the group choice and address collection of the toolbar
/// add-in's hand-over. ProvideMemberWindows (ui/members/member_windows.h) puts the real ones in place. Every entry is
/// for the implementation to give, so that a window that leaves one out does not build; until a window is provided,
/// WindowlessDialogs stands in, and the program's seam check fails.
class MainWindowDialogs {
public:
    /// What Instance<MainWindowDialogs>() gives before a window provides the dialogs.
    using Standby = WindowlessDialogs;

    virtual ~MainWindowDialogs() = default;

    /// Mode 1 a blank new member, 2 one prefilled from the current member; printAndClose prints and closes.
    virtual MemberEditResult ShowMemberEditDialog(int mode, bool printAndClose) = 0;
    /// The follow-up that the member edit dialog asked for.
    virtual void RunMemberEditFollowUp(int result) = 0;
    /// The add-history dialog with its caption, heading and default history code.
    virtual AddHistoryChoice ShowAddHistoryDialog(const QString& caption, const QString& heading, int defaultCode) = 0;
    virtual bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request) = 0;
    /// Whether a window provides the dialogs above; the commands that open one that is missing are hidden.
    virtual bool ProvidesMemberEdit() const = 0;
    virtual bool ProvidesAddHistory() const = 0;
    virtual bool ProvidesProcessAddresses() const = 0;

    /// The member grid: the number of selected rows and one of the selected members' names (empty when the member
    /// has none).
    virtual int SelectedMemberCount() = 0;
    virtual QString SelectedMemberName() = 0;
    /// The checked groups of the main window's group tree, by name.
    virtual QStringList CheckedGroups() = 0;
    /// A numbered member batch action over the selected members: 13 capitalise names, 21 add history.
    virtual void RunMemberBatchAction(int action, const AddHistoryChoice& history) = 0;
    /// Shows the current member again in the main window's properties panel.
    virtual void RefreshMemberProperties() = 0;

    /// The "Confirm Reprocessing" dialog of the history operations; true for OK.
    virtual bool ConfirmReprocessing(const ReprocessingConfirmation& confirmation) = 0;
    /// Asks for the groups that a handed-over message goes to, with the heading: after OK, groups is a comma list
    /// and exclude says that the message goes to all groups but those. False when the user cancelled.
    virtual bool SelectHandOverGroups(const QString& heading, QString& groups, bool& exclude) = 0;
    /// The main window's address collection on handed-over items: with showDialog the user chooses the parts of
    /// the messages first, else the addresses go straight to the add-addresses window.
    virtual void CollectHandedOverAddresses(const QStringList& entryIDs, bool showDialog) = 0;
    /// The group-selection dialog of a request check: the chosen group (empty for all groups, which allowAll
    /// offers) and, with showAddress, the edited address; false when the user cancelled.
    virtual bool SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress,
                             QString& group, TSmtpAddress& address) = 0;
    /// Reads the addresses (or, with phoneNumbers, the phone numbers) of a structured file through the recipients
    /// dialog; false when the user cancelled it or it failed, which it has reported.
    virtual bool LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries, bool phoneNumbers) = 0;

    /// The folder chooser of the lists, with the folders' descriptions, of the older format only when asked; empty
    /// when cancelled.
    virtual QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                         bool olderFormatOnly) = 0;
};

/// The program without member windows, that nobody watches: a window that is asked for tells the user that it is
/// not available and changes nothing; the reprocessing is confirmed with a plain question, the hand-over chooses no
/// groups and collects nothing, no group is chosen and no structured file read; the selection is the main window's
/// count, without names or checked groups; a list's folder is chosen with the prompts' folder choice.
class WindowlessDialogs : public MainWindowDialogs {
public:
    MemberEditResult ShowMemberEditDialog(int mode, bool printAndClose) override;
    void RunMemberEditFollowUp(int result) override;
    AddHistoryChoice ShowAddHistoryDialog(const QString& caption, const QString& heading, int defaultCode) override;
    bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request) override;
    bool ProvidesMemberEdit() const override { return false; }
    bool ProvidesAddHistory() const override { return false; }
    bool ProvidesProcessAddresses() const override { return false; }
    int SelectedMemberCount() override;
    QString SelectedMemberName() override { return {}; }
    QStringList CheckedGroups() override { return {}; }
    void RunMemberBatchAction(int action, const AddHistoryChoice& history) override;
    void RefreshMemberProperties() override {}
    bool ConfirmReprocessing(const ReprocessingConfirmation& confirmation) override;
    bool SelectHandOverGroups(const QString&, QString&, bool&) override { return false; }
    void CollectHandedOverAddresses(const QStringList&, bool) override {}
    bool SelectGroup(const QString&, const QString&, bool, bool, QString&, TSmtpAddress&) override { return false; }
    bool LoadAddressesFromRecipientsFile(const QString&, QStringList&, bool) override { return false; }
    QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                 bool olderFormatOnly) override;
};

/// The folder of a named list: the per-user data folder + the name + "/". A name other than "DB" loses the
/// characters that a file name cannot hold, and the apostrophe.
QString DefaultDatabasePath(const QString& name);

/// The masks of the files that open as a message: also the mail programs' own files while the extended mail
/// interface is in use.
QString GetOpenMessageFileMask();

/// The address passes the request checks with the blocking rules when asked. With showMessages an empty address is
/// reported and a failing one may still be used when the user agrees.
bool ControlHasValidEmailAddress(TSmtpAddress& address, bool checkBlocking, const QString& groupName,
                                 const QString& country, bool showMessages);

/// The maker's own mail domain and its one exempt address, as the build names them. The program reads them here,
/// so that a test of a build that names no domain can name one.
struct ExcludedMailDomain {
    QString Domain = BuildSettings::ExcludedMailDomain();
    QString ExemptAddress = BuildSettings::ExemptAddress();
};

/// The address belongs to the maker's own mail domain, which the sending engine, the exports and the address
/// collection skip, unless AllowVantorelAddresses is on.
bool IsVendorAddress(const QString& address);
/// The rule itself, for a domain and its exempt address: an address that begins with "TEST" is not excluded either.
bool IsAddressOfExcludedDomain(const QString& address, const QString& domain, const QString& exemptAddress);
/// The address, or "*@" + its domain, is in the setting IgnoreDomains.
bool IsIgnoredAddress(const TSmtpAddress& address);

/// A free file name in a sub-folder of the settings folder: base name + ".qvn", with "_n" added when taken.
QString NewMessageFileName(const QString& subFolder, const QString& baseName);

/// Asks the user to allow an automated action while ConfirmAllAutomatedActions is on; All switches it off.
bool ConfirmAutomatedAction(const QString& message);

/// The group for members being added, and the groups for members being removed.
QString GetDefaultGroup();
QString GetDefaultRemoveGroups();

/// The text about an address for e-mail replies: its memberships, or that no member has it. An empty address leaves
/// the text as it is.
void GenerateUserRecord(const TSmtpAddress& address, const QString& groupName, QString& text);

/// The address's name in proper capitals, then CompleteMemberNames on it.
void CompleteAddressNames(TSmtpAddress& address, QString& firstName, QString& lastName);
/// Splits a full name into first and last name when both are empty and GuessFirstLastName is on; an empty full name
/// becomes first and last name.
void CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName);
/// Fills an empty country from the address's top-level domain, and an empty language from it, with GuessCountry on.
void GuessMemberCountry(QString& country, QString& language, const QString& address);
bool IsSSLAvailable();

/// The member edit dialog; with suspend inside the dialog bracket, and only then followed by what it asked for.
void ShowMemberEditDialog(int mode, bool suspend, bool printAndClose);
void ShowMemberEditDialogForAddress(const TSmtpAddress& address, int mode, bool suspend, bool printAndClose);
/// Fixes the capitals of the selected members' names; asks first with ask.
void CapitalizeSelectedNames(bool ask);
/// Adds a history entry to the current or the selected members (display modes 3 to 6).
void AddHistoryToSelection(bool singleOnly, bool userCodeDefault);

/// Imports a member list or a command script. Silent shows no window and asks nothing. True when it was imported.
bool ImportMailingListFile(bool promptImmediately, const QString& fileName, bool silent);

bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request);
/// Creates the sending engine when acknowledgements are sent automatically or double opt-in is in use.
void PrepareSendingEngine();
/// Exports the members of the groups (all members for an all-groups name) inside the dialog bracket.
bool ExportMembersToFile(const QString& fileName, const QString& groupNames, bool showMessages);

/// The scheduled-send timer's check that its step works on the task it expects: logs the step and, when the current
/// task is another, says so. True when it is the expected task.
bool CheckSendingTaskIsSelected(int step, int expectedTaskId);

/// A trace hook of the group statistics; writes nothing.
void AddToTraceLog(const QString& text);

/// The personalization token of a recipient file's data column: "%Column:" + the name with "_" for blanks + "%".
QString ColumnPersonalizationField(const QString& columnName);

