#pragma once

#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The batch engine that every command on several members goes through: it visits the selected members, the
// displayed ones or all of them, shows progress with Cancel, applies one numbered action to each, and asks whether
// to go on when a member fails. Actions that only set fields run as one statement for each block of up to 5000
// members. The members of a run are first written into a temporary table of their IDs, so that no statement carries a
// list of IDs, and are then worked through in those blocks, with progress and Cancel between the blocks and a commit
// after each. An action that does more than set fields puts each member in turn on the members cursor, looked up by its
// ID, so that removals on the way skip nobody.

/// The numbered actions; the values are those that callers pass around.
enum class BatchAction {
    ResetBounceCount = 1,
    EnableSendRights = 2,
    DisableSendRights = 3,
    ClearNewUser = 4,
    Check = 5,
    Uncheck = 6,
    Remove = 8,
    BlockAddress = 9,
    ChangeMembership = 10,
    CopyToClipboard = 11,
    UpdateField = 12,
    CapitalizeNames = 13,
    CheckSelection = 14,
    CopyAddressesToClipboard = 15,
    CollectAddresses = 16,
    VacationOn = 17,
    VacationOff = 18,
    BlockDomain = 19,
    CollectMobileNumbers = 20,
    AddHistory = 21,
    AddToGroup = 22,
    CollectIds = 23,
    ExamineCheckboxFields = 24,
    RemoveBlockedByException = 25,
    ClearCustomField = 26,
    CollectDuplicates = 27,
    MarkDuplicates = 28,
    RecordUndeliverable = 29,
    RecordReadReceipt = 30,
    RecordResponse = 31,
};

/// The members that the grid has selected, held in a temporary table of their IDs in grid order, so that a
/// selection of a million members is never written into a statement's text.
class MemberSelection {
public:
    MemberSelection();
    ~MemberSelection();
    Q_DISABLE_COPY_MOVE(MemberSelection)

    void Clear();
    /// Appends members in grid order; an ID already selected stays where it was.
    void Add(const QList<qint64>& memberIds);
    /// Appends the members that a filter in the dialect shows, in ID order; empty for all members.
    void AddFiltered(const QString& filter);
    qint64 Count() const;
    /// The table's name in the engine's SQL; its columns are Pos (grid order) and ID.
    QString TableSql() const { return m_table; }

private:
    void Prepare() const;

    QString m_table;
};

/// What the batch engine needs of the main window. Each is optional: a program without a window leaves them unset.
struct BatchWindow {
    /// The grid's selection; null while there is none.
    std::function<const MemberSelection*()> Selection;
    /// The member grid's filter text (dialect) and whether it is switched on.
    std::function<QString()> Filter;
    /// Disables the members table's controls during a run of several members, and with redraw also holds the grid's
    /// updates and the window's drawing, so that they are drawn once at the end.
    std::function<void(bool suspended, bool redraw)> SuspendGrid;
    std::function<void()> UpdateDisplay;
    std::function<void()> RefreshMemberProperties;
    /// The group membership dialog: the IDs of its checked and cleared groups, "Send Welcome Messages", and the
    /// recount of its checked and cleared groups after a large run.
    std::function<QStringList()> CheckedGroupIds;
    std::function<QStringList()> ClearedGroupIds;
    std::function<bool()> SendWelcomeMessages;
    std::function<void()> RecountMembershipGroups;
    /// The replace dialog: whether it replaces text, and its update of the current member.
    std::function<bool()> ReplaceTextMode;
    std::function<void()> UpdateCurrentMemberField;
    /// Whether an address lies in the domain that copies leave out.
    std::function<bool(const QString& address)> IsExcludedDomain;
    std::function<bool(const QString& number)> IsValidPhoneNumber;
    std::function<void(const QString& text)> SetClipboardText;
};

/// State that lives for the run of the program.
struct MemberBatchState {
    /// Every member's Tagged says whether its address has a duplicate.
    bool DuplicateFlagsCurrent = false;
    BatchWindow Window;
    /// Numbers the selections' tables, so that two selections never share one.
    int SelectionTables = 0;
};
MemberBatchState& BatchState();

enum class BatchSource { Selected = 0, Table = 1 };

struct BatchRun {
    BatchAction Action = BatchAction::Check;
    BatchSource Source = BatchSource::Table;
    /// With BatchSource::Table: the filter (dialect) of the members visited; empty for all.
    QString Filter;
    /// With BatchSource::Selected: the selection; the window's when null.
    const MemberSelection* Selection = nullptr;
    bool Refresh = false;
    QString Text;
    int IntParam = 0;
    DateTime Date;
    /// Filled or read by some actions; may be null.
    QStringList* List = nullptr;
    /// Action 24: one counter for each field name of List.
    QList<int>* Counts = nullptr;
};

/// The engine. False only when the user chose not to go on after a member failed; Cancel gives true.
bool BatchProcessMembers(const BatchRun& run);

struct BatchArguments {
    QString Text;
    int IntParam = 0;
    DateTime Date;
    QStringList* List = nullptr;
    QList<int>* Counts = nullptr;
};

/// The grid's selected members; false, after "You have not selected any members.", without a selection.
bool BatchProcessSelectedMembers(BatchAction action, const BatchArguments& arguments = {});
/// Every member, in ID order.
bool BatchProcessAllMembers(BatchAction action, bool refresh, const BatchArguments& arguments = {});
/// The members that the grid's filter shows, in ID order.
bool BatchProcessDisplayedMembers(BatchAction action, bool refresh, const BatchArguments& arguments = {});

/// Whether another member than memberId has the address.
bool IsDuplicateMemberAddress(const QString& email, qint64 memberId);
/// Marks every member's Tagged with whether its address has a duplicate.
void RefreshDuplicateMembers();

enum class CheckboxCountMode { MarkChecked = 0, ClearAll = 1, ShowCounts = 2 };
/// Marks the members with a checked checkbox field, clears every checkbox field, or shows the counts of each.
/// Mode MarkChecked tells about missing checkbox fields only when tellWhenNone is set.
void ShowCheckboxFieldCounts(CheckboxCountMode mode, bool tellWhenNone = true);
