#pragma once

#include "foundation/prompts.h"
#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;

/// What the group membership dialog is opened with.
struct GroupMembershipRequest {
    qint64 Count = 0;  ///< The selected members.
    QString Heading;
    /// The selected members' IDs; empty for one member (the current one) and for a selection too large to read.
    QList<int> MemberIDs;
};

/// How the group membership dialog closed: Ok applies the check marks, No takes every group away, Cancel does
/// nothing. The lists are group IDs.
struct GroupMembershipAnswer {
    Answer Result = Answer::Cancel;
    QStringList CheckedGroupIds;
    QStringList ClearedGroupIds;
    bool SendWelcomeMessages = false;
    /// Recounts the checked and cleared groups after a run over many members; may be empty.
    std::function<void()> RecountGroups;
};

/// The vacation status dialog's values, edited in place.
struct VacationStatusChoice {
    QString Address;  ///< The current member's.
    qint64 Count = 0;
    DateTime Expiry;  ///< Zero while the member is not on vacation.
    bool OnVacation = false;
};

/// The replace dialog, open while its update runs over the members.
struct ReplaceDialogAnswer {
    bool Accepted = false;
    bool AllMembers = false;  ///< Every member of the list, not only the selection.
    std::function<bool()> ReplaceTextMode;
    std::function<void()> UpdateCurrentMemberField;
};

class NoMemberCommandWindows;

/// The windows that the member commands open: the member dialogs of ui/members (ProvideMemberCommandWindows,
/// ui/members/member_command_windows.h). Until they are provided NoMemberCommandWindows stands in, and the commands
/// that open them are not offered.
class MemberCommandWindows {
public:
    using Standby = NoMemberCommandWindows;

    virtual ~MemberCommandWindows() = default;
    virtual bool Provided() const = 0;
    /// The removal confirmation: the chosen removal action, or kRemovalCancelled.
    virtual int ConfirmRemoval(qint64 count, const QString& member) = 0;
    virtual GroupMembershipAnswer GroupMembership(const GroupMembershipRequest& request) = 0;
    /// The vacation status dialog; true for OK.
    virtual bool VacationStatus(VacationStatusChoice& choice) = 0;
    virtual void UpdateEmailAddresses(const QString& oldAddress, const QString& newAddress) = 0;
    /// Mode 0 updates a field, 2 replaces text.
    virtual ReplaceDialogAnswer Replace(int mode, qint64 count) = 0;
    /// The SMS composer; null numbers for a new message without recipients.
    virtual void ComposeSms(const QStringList* numbers) = 0;
    /// The mail program's contacts: whether it can search them, and the search.
    virtual bool OutlookSearchAllowed() = 0;
    virtual void SearchOutlookForMember(const QString& address, const QString& name) = 0;
    /// The export of a mail folder's messages: the CSV file and its options (false when cancelled), the folder
    /// (empty when cancelled), and the run over the folder's messages as the task kind, with its captions.
    virtual bool ChooseMessageCsvExport(const QString& caption) = 0;
    virtual QString ChooseOutlookFolder(const QString& heading) = 0;
    virtual void ProcessOutlookFolder(const QString& folder, int taskKind, const QString& caption,
                                      const QString& progressCaption) = 0;
};

/// No member windows: nothing is asked or shown, and the commands that need a window are not offered.
class NoMemberCommandWindows : public MemberCommandWindows {
public:
    bool Provided() const override { return false; }
    int ConfirmRemoval(qint64, const QString&) override;
    GroupMembershipAnswer GroupMembership(const GroupMembershipRequest&) override { return {}; }
    bool VacationStatus(VacationStatusChoice&) override { return false; }
    void UpdateEmailAddresses(const QString&, const QString&) override {}
    ReplaceDialogAnswer Replace(int, qint64) override { return {}; }
    void ComposeSms(const QStringList*) override {}
    bool OutlookSearchAllowed() override { return false; }
    void SearchOutlookForMember(const QString&, const QString&) override {}
    bool ChooseMessageCsvExport(const QString&) override { return false; }
    QString ChooseOutlookFolder(const QString&) override { return {}; }
    void ProcessOutlookFolder(const QString&, int, const QString&, const QString&) override {}
};

/// The removal confirmation's answer for Cancel.
inline constexpr int kRemovalCancelled = -999;
/// The folder run that exports messages to a CSV file.
inline constexpr int kExportMessagesToCsvTask = 77;
/// The member filter of members that have been validated.
inline constexpr int kValidatedMembersFilter = 71;

// The commands themselves, on the selection of the member grid and its current member (the members table's current
// record). The window part calls them after its own checks and refreshes the display after them.

/// The current member's address, or its full name when it has none.
QString CurrentMemberText();
/// Asks for the removal action and removes the selected members by it.
void RemoveSelectedMembers(qint64 count);
/// Moves the selected members' addresses, or with domain their domains, to the blocked list and deletes them.
void BlockSelectedMembers(qint64 count, bool domain);
/// Switches vacation on or off for the selected members, after asking.
void SwitchSelectedVacation(qint64 count, bool on);
/// The days of vacation left until the expiry: 0 once it is reached.
int VacationDaysLeft(DateTime expiry, DateTime now);
void SetSelectedVacationExpiry(qint64 count);
/// The group membership dialog for the selection, and what it asks for. Gives how the dialog closed; None when it
/// was not shown.
Answer ChangeSelectedMembership(qint64 count, bool grayLargeSelections);
/// mode 0 updates a field, 2 replaces text.
void ReplaceInSelection(int mode, qint64 count);
void FindDuplicatesInSelection();
void EmailSelection();
/// Exports the messages of a mail folder that the user picks to a CSV file.
void ExportMailFolderToCsv();
/// The SMS composer for the selection's mobile numbers, or without recipients.
void SmsToSelection(bool withSelection);

/// The commands on members: edit, remove, block, vacation, group membership, e-mail and more.
class MemberActions {
public:
    explicit MemberActions(MainWindow& window);
    ~MemberActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void RemoveMember();
    void BlockMember();
    void BlockDomain();
    void GroupMembership();
    void VacationModeOn();
    void VacationModeOff();
    void SetVacationExpiry();
    void UpdateEmailAddress();
    void EditMember();
    void PrintMember();
    void Replace();
    void UpdateField();
    void FindDuplicates();
    void EmailToSelection();
    void SMSToSelection();
    void NewSMS();
    void FindMemberInOutlook();
    void ExportOutlookFolder();
    void Validate();
    /// Finds the member (or, in the sending-task modes, the task) for the text and opens it; the quick find box is
    /// cleared when it found one.
    void QuickFind(const QString& text);

private:
    qint64 SelectionCount() const;
    bool HasSelection(bool showMessage);
    /// What every removal does afterwards, also after a failure.
    void AfterRemoval();
    void RepaintGroupTreeInGroupsMode();
    void OpenCurrentMember(bool print);

    MainWindow& m_window;
};
