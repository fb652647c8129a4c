/*
 * Carries out the commands on members: remove, block, vacation, group membership, field
 * replacement, messages, validation and quick find. The methods of MemberActions take the
 * selection from the window, hand its size to the free functions and then refresh what the command
 * may have changed. The free functions ask the user and run a batch over the selection, or work on
 * the current record where one member is selected. Dialogs are reached through
 * MemberCommandWindows, and a command that needs them returns at once when none are provided.
 * Clean-up and refreshes sit in scope guards, so they also run after a cancel or an exception.
 */
#include "ui/main/member_action_handlers.h"

#include "app/address_validation.h"
#include "app/automated_sending.h"
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "database/module_table_events.h"
#include "database/tables.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/batch_operations.h"
#include "members/blocked_list.h"
#include "members/history_codes.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/double_opt_in.h"
#include "requests/find_member.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/group_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/properties_panel.h"
#include "ui/main/window_state.h"
#include "ui/members/address_validation_dialog.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// The instance is fetched for each command and not kept, so a command uses the windows provided at
// that moment.
MemberCommandWindows& Windows()
{
    return Instance<MemberCommandWindows>();
}

Table& Members()
{
    return dmQV().tblMain;
}

/// Holds back the members table's after-delete handling while members go, and runs it once at the end.
class BulkRemoval {
public:
    // Create this only after the user has confirmed: its destructor runs the after-delete handling
    // even if nothing was removed.
    BulkRemoval() : m_bulk(dmQV().BulkOperation, true) {}
    ~BulkRemoval()
    {
        // The flag is lowered by hand because m_bulk is destroyed only after this body ends;
        // otherwise the handler below would still run under the bulk flag.
        dmQV().BulkOperation = false;
        // An exception that left a destructor would end the program, and this one may already be
        // running because the removal threw.
        try {
            tblMainAfterDelete(dmQV());
        } catch (...) {
            // The grid's place is a nicety; the removal's own outcome is what the caller must see.
        }
    }
    Q_DISABLE_COPY_MOVE(BulkRemoval)

private:
    ScopedValue<bool> m_bulk;
};

// Both texts take one %s: the current member's address or name for a count of 1, the formatted
// number for any other count.
QString SelectionQuestion(qint64 count, const QString& single, const QString& several)
{
    return count == 1 ? Format(single, CurrentMemberText()) : Format(several, FormatThousands(count));
}

// The batch writes into the local list through the pointer, so the result is complete only when
// the batch has returned. An empty list may mean that no selected member had anything to collect.
QStringList CollectFromSelection(BatchAction action)
{
    QStringList list;
    BatchProcessSelectedMembers(action, {.List = &list});
    return list;
}

}  // namespace

int NoMemberCommandWindows::ConfirmRemoval(qint64, const QString&)
{
    // Without a dialog nobody can agree to a removal, so the answer is the one on which
    // RemoveSelectedMembers stops.
    return kRemovalCancelled;
}

// The address comes first and the full name stands in when the address is blank. The result is
// empty if both are.
QString CurrentMemberText()
{
    const QString address = Members().Get(Member::Email).trimmed();
    return address.isEmpty() ? Members().Get(Member::FullName).trimmed() : address;
}

void RemoveSelectedMembers(qint64 count)
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided() || count <= 0)
        return;
    // The dialog both confirms and chooses: its answer is the kind of removal, passed on unchanged
    // for one member or for many.
    const int action = windows.ConfirmRemoval(count, CurrentMemberText());
    if (action == kRemovalCancelled)
        return;
    const auto hourglass = ShowHourglass();
    // Declared after the hourglass and so destroyed before it: the after-delete handling still
    // runs under the hourglass.
    const BulkRemoval bulk;
    if (count == 1)
        RemoveCurrentMemberByAction(action);
    else
        BatchProcessSelectedMembers(BatchAction::Remove, {.IntParam = action});
}

// With one member the address is blocked and the record removed here in two steps; with several
// the batch action does the work for each.
void BlockSelectedMembers(qint64 count, bool domain)
{
    if (count <= 0)
        return;
    // This is a copy taken from the current record, so it does not depend on the record once that
    // is removed. It is used only when the count is 1.
    const QString address = Members().Get(Member::Email).trimmed();
    QString question;
    if (count == 1 && domain)
        question = Format("Are you sure you want to block all addresses of the domain \"%s\" and delete the selected "
                          "contact?",
                          ExtractDomain(address, true, true));
    else if (domain)
        question = Format("Are you sure you want to move the domains of the %s selected members to your blocked "
                          "address list and delete them from your mailing list?",
                          FormatThousands(count));
    else
        question =
            SelectionQuestion(count, "Are you sure you want to move the member, %s, to your blocked address list?",
                              "Are you sure you want to move the %s selected members to your blocked address "
                              "list?");
    if (!Confirm(question))
        return;
    const auto hourglass = ShowHourglass();
    const BulkRemoval bulk;
    if (count > 1) {
        BatchProcessSelectedMembers(domain ? BatchAction::BlockDomain : BatchAction::BlockAddress);
        return;
    }
    // The whole domain, "*@mail.example.org", not only its first label.
    AddToBlockedAddressesList(domain ? DomainWildcard(address) : address, false, true);
    // The record goes after its address is on the list. If adding fails with an exception, the
    // member is still there.
    RemoveCurrentMemberAndSubbedGroups(
        -9, domain ? "Moving domains to Blocked Addresses List" : "Moving addresses to Blocked Addresses List", true,
        Now(), HistoryCode::AdminDeletedMember, true);
}

// An empty selection is passed over without a message. Switching on sends 0 in the parameter in
// which SetSelectedVacationExpiry sends a number of days.
void SwitchSelectedVacation(qint64 count, bool on)
{
    if (count <= 0)
        return;
    const QString question =
        on ? SelectionQuestion(count, "Are you sure you want to enable vacation mode for %s?",
                               "Are you sure you want to enable vacation mode for the %s selected members?")
           : SelectionQuestion(count, "Are you sure you want to disable vacation mode for %s?",
                               "Are you sure you want to disable vacation mode for the %s selected members?");
    if (!Confirm(question))
        return;
    if (on)
        BatchProcessSelectedMembers(BatchAction::VacationOn, {.IntParam = 0});
    else
        BatchProcessSelectedMembers(BatchAction::VacationOff);
}

// Counts calendar days, not spans of 24 hours: from 23:00 on the 10th to 01:00 on the 11th is 1,
// and from 09:00 to 18:00 on the same day is 0. An expiry that has passed also gives 0, never a
// negative number.
int VacationDaysLeft(DateTime expiry, DateTime now)
{
    if (now >= expiry)
        return 0;
    return expiry.DayNumber() - now.DayNumber();
}

void SetSelectedVacationExpiry(qint64 count)
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided() || count <= 0)
        return;
    // The dialog starts from the current member's address and vacation state even when several are
    // selected; the choice then goes to the whole selection.
    VacationStatusChoice choice{.Address = Members().Get(Member::Email), .Count = count};
    choice.OnVacation = Members().Get(Member::Vacation);
    if (choice.OnVacation)
        choice.Expiry = GetVacationExpiryDate(static_cast<int>(Members().Get(Member::Index)));
    if (!windows.VacationStatus(choice))
        return;
    // The choice is read again after the dialog. The expiry becomes a number of days counted from
    // now, at the moment the batch starts.
    if (choice.OnVacation)
        BatchProcessSelectedMembers(BatchAction::VacationOn, {.IntParam = VacationDaysLeft(choice.Expiry, Now())});
    else
        BatchProcessSelectedMembers(BatchAction::VacationOff);
}

Answer ChangeSelectedMembership(qint64 count, bool grayLargeSelections)
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided() || count <= 0)
        return Answer::None;
    // The bracket lasts until the function returns, so it spans the batch as well as the dialog.
    const DialogBracket bracket;
    GroupMembershipRequest request{.Count = count};
    if (count == 1) {
        request.Heading = Format("Specify the group membership for %s:", CurrentMemberText());
    } else {
        request.Heading = Format("Specify the group membership for %s selected members:", FormatThousands(count));
        // Reading the memberships of a very large selection takes long; its tree then shows no check marks.
        if (!grayLargeSelections || count <= 4000) {
            // With the graying setting on, 4000 members are still read and 4001 are not; with it
            // off, the memberships are read for any size.
            const QStringList ids = CollectFromSelection(BatchAction::CollectIds);
            for (const QString& id : ids)
                request.MemberIDs.append(id.toInt());
            // The count was above zero, so an empty list means that the collection failed. The
            // command stops before the dialog can show memberships that were never read.
            if (request.MemberIDs.isEmpty()) {
                ShowError("Error encountered getting your selection.");
                return Answer::None;
            }
        }
    }
    const GroupMembershipAnswer answer = windows.GroupMembership(request);
    if (answer.Result == Answer::Ok && count == 1) {
        // A single member is changed directly on the current record; only larger selections need
        // the batch and its slots.
        ChangeMembershipByAdministrator(answer.CheckedGroupIds, answer.ClearedGroupIds, answer.SendWelcomeMessages,
                                        false);
    } else if (answer.Result == Answer::Ok) {
        // The batch reads the dialog's choices through the window's slots while it runs.
        BatchWindow& window = BatchState().Window;
        // The callbacks refer to the local answer, so they must not be called after this function.
        // These guards are declared after the answer and are destroyed before it.
        const ScopedValue<std::function<QStringList()>> checked(window.CheckedGroupIds,
                                                                [&] { return answer.CheckedGroupIds; });
        const ScopedValue<std::function<QStringList()>> cleared(window.ClearedGroupIds,
                                                                [&] { return answer.ClearedGroupIds; });
        const ScopedValue<std::function<bool()>> welcome(window.SendWelcomeMessages,
                                                         [&] { return answer.SendWelcomeMessages; });
        const ScopedValue<std::function<void()>> recount(window.RecountMembershipGroups, answer.RecountGroups);
        BatchProcessSelectedMembers(BatchAction::ChangeMembership);
    } else if (answer.Result == Answer::No) {
        // The answer No stands for removing the selected members, and it goes through the batch
        // even for a count of 1.
        BatchProcessSelectedMembers(BatchAction::Remove, {.IntParam = -1});
    }
    return answer.Result;
}

// The count is not checked for zero here: the dialog may answer with all members, which needs no
// selection. The mode only goes to the dialog.
void ReplaceInSelection(int mode, qint64 count)
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided())
        return;
    const ReplaceDialogAnswer answer = windows.Replace(mode, count);
    if (!answer.Accepted)
        return;
    BatchWindow& window = BatchState().Window;
    // The batch gets the new values through these two slots, so they must be filled before it
    // starts and stay filled until it returns.
    const ScopedValue<std::function<bool()>> textMode(window.ReplaceTextMode, answer.ReplaceTextMode);
    const ScopedValue<std::function<void()>> update(window.UpdateCurrentMemberField, answer.UpdateCurrentMemberField);
    if (answer.AllMembers)
        BatchProcessAllMembers(BatchAction::UpdateField, true);
    else
        BatchProcessSelectedMembers(BatchAction::UpdateField);
}

void FindDuplicatesInSelection()
{
    QStringList duplicates = CollectFromSelection(BatchAction::CollectDuplicates);
    // Sorting without regard to case puts spellings of one address that differ only in capitals
    // next to each other in the dialog.
    duplicates.sort(Qt::CaseInsensitive);
    if (duplicates.isEmpty()) {
        ShowInformation("No duplicate addresses were found in the selection.");
        return;
    }
    ShowProcessAddressesDialog(
        {.Caption = "Process Duplicate Addresses",
         .Message = Format("Specify how to process the %d duplicate addresses:", static_cast<int>(duplicates.size())),
         .Addresses = duplicates,
         .Suspend = true});
}

// When the selection yields no address, nothing opens and no message is shown, unlike the text
// message command below.
void EmailSelection()
{
    const QStringList addresses = CollectFromSelection(BatchAction::CollectAddresses);
    if (!addresses.isEmpty())
        PromptToSendMessage({}, false, &addresses);
}

void SmsToSelection(bool withSelection)
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided())
        return;
    CreatedmMailSend();
    // Declared before the bracket, so it runs after the bracket has closed, on each way out from
    // here on.
    const Finally forget([] { ForgetUserActivity(); });
    const DialogBracket bracket;
    if (!withSelection) {
        // A null list means a message without preset recipients; an empty list is never passed, as
        // the check below shows an error instead.
        windows.ComposeSms(nullptr);
        return;
    }
    const QStringList numbers = CollectFromSelection(BatchAction::CollectMobileNumbers);
    if (numbers.isEmpty())
        ShowError("None of the selected contacts have a mobile phone number.");
    else
        windows.ComposeSms(&numbers);
}

// Asks for the export options first and the folder second. Cancelling the first, or an empty
// folder name from the second, ends the command before any message is read.
void ExportMailFolderToCsv()
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided())
        return;
    if (!windows.ChooseMessageCsvExport("Export Messages to CSV File"))
        return;
    const QString folder = windows.ChooseOutlookFolder("Select an Outlook folder to export to CSV:");
    if (folder.isEmpty())
        return;
    windows.ProcessOutlookFolder(folder, kExportMessagesToCsvTask, "Exporting Outlook Messages to CSV",
                                 "Exporting Messages to CSV");
}

// The window part

MemberActions::MemberActions(MainWindow& window) : m_window(window) {}
MemberActions::~MemberActions() = default;

// The window calls Build on its parts, but this one has no widgets to place and nothing to
// connect.
void MemberActions::Build() {}

// The listed commands depend on the dialogs behind Windows(). A new command that does so must be
// added by its action name, or it would be offered and then do nothing. Names not in the list are
// always available.
bool MemberActions::Available(const QString& actionName) const
{
    static const QStringList needWindows = {"actRemoveMember",       "actGroupMembership", "actSetVacationExpiry",
                                            "actUpdateEmailAddress", "actReplace",         "actUpdateField",
                                            "actSMSToSelection",     "actNewSMS",          "actFindMemberInOutlook",
                                            "actExportOutlookFolder"};
    return !needWindows.contains(actionName) || Windows().Provided();
}

qint64 MemberActions::SelectionCount() const
{
    return m_window.Members().SelectionCount();
}

bool MemberActions::HasSelection(bool showMessage)
{
    return m_window.Members().HasSelectedMembers(showMessage);
}

void MemberActions::RepaintGroupTreeInGroupsMode()
{
    // Only the groups mode has the tree in use, so a repaint elsewhere would be wasted. The
    // request goes through the MainWindowView interface.
    if (m_window.Display().GetDisplayMode() == dmGroups)
        Instance<MainWindowView>().RepaintGroupTree();
}

void MemberActions::AfterRemoval()
{
    m_window.Display().UpdateDisplay(true, false);
    RepaintGroupTreeInGroupsMode();
}

void MemberActions::RemoveMember()
{
    if (!HasSelection(true))
        return;
    // Set up after the selection check, so an empty selection causes no refresh, while a cancelled
    // dialog still does.
    const Finally after([this] {
        AfterRemoval();
        m_window.State().NoteUserActivity();
    });
    RemoveSelectedMembers(SelectionCount());
}

void MemberActions::BlockMember()
{
    if (!HasSelection(true))
        return;
    const Finally after([this] { AfterRemoval(); });
    BlockSelectedMembers(SelectionCount(), false);
}

void MemberActions::BlockDomain()
{
    if (!HasSelection(true))
        return;
    const Finally after([this] { AfterRemoval(); });
    BlockSelectedMembers(SelectionCount(), true);
}

void MemberActions::GroupMembership()
{
    // Set up before anything else, so the refresh also runs with an empty selection, for which
    // ChangeSelectedMembership returns None without a dialog.
    const Finally after([this] {
        RepaintGroupTreeInGroupsMode();
        m_window.State().NoteUserActivity();
        m_window.Properties().RefreshMemberProperties();
    });
    // Taken once, because the test after the dialog must use the size the command began with and
    // the change itself can alter the selection.
    const qint64 count = SelectionCount();
    const Answer answer = ChangeSelectedMembership(count, Instance<TProgramSettings>().GrayGroupsForLargeSelections);
    if (answer == Answer::Ok && count == 1)
        m_window.Display().UpdateDisplay(true, false);
}

void MemberActions::VacationModeOn()
{
    SwitchSelectedVacation(SelectionCount(), true);
}

void MemberActions::VacationModeOff()
{
    SwitchSelectedVacation(SelectionCount(), false);
}

void MemberActions::SetVacationExpiry()
{
    if (!HasSelection(true))
        return;
    SetSelectedVacationExpiry(SelectionCount());
    m_window.State().NoteUserActivity();
}

void MemberActions::UpdateEmailAddress()
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided())
        return;
    // The dialog is given an old address only when a member mode has a selection; in other modes
    // the current record is not what the user sees.
    QString oldAddress;
    if (IsMemberMode(m_window.Display().GetDisplayMode()) && SelectionCount() > 0)
        oldAddress = Members().Get(Member::Email);
    {
        // The inner block closes the bracket before the properties panel is updated.
        const DialogBracket bracket;
        windows.UpdateEmailAddresses(oldAddress, {});
    }
    m_window.Properties().UpdatePropertiesPanel();
}

void MemberActions::OpenCurrentMember(bool print)
{
    // When the database admits only entries with an address, a member without one is not opened;
    // the user hears a beep instead.
    if (Instance<TDatabaseSettings>().OnlyInsertEmailEntries && Members().Get(Member::Email).trimmed().isEmpty()) {
        Beep();
        m_window.State().NoteUserActivity();
        return;
    }
    ShowMemberEditDialog(0, true, print);
    m_window.Properties().RefreshMemberProperties();
    m_window.State().NoteUserActivity();
}

void MemberActions::EditMember()
{
    OpenCurrentMember(false);
}

void MemberActions::PrintMember()
{
    OpenCurrentMember(true);
}

void MemberActions::Replace()
{
    const Finally after([this] {
        m_window.State().NoteUserActivity();
        m_window.Properties().RefreshMemberProperties();
    });
    // Same path as UpdateField, which passes mode 0 in place of 2.
    ReplaceInSelection(2, SelectionCount());
}

void MemberActions::UpdateField()
{
    const Finally after([this] {
        m_window.State().NoteUserActivity();
        m_window.Properties().RefreshMemberProperties();
    });
    ReplaceInSelection(0, SelectionCount());
}

void MemberActions::FindDuplicates()
{
    FindDuplicatesInSelection();
}

void MemberActions::EmailToSelection()
{
    EmailSelection();
}

void MemberActions::SMSToSelection()
{
    SmsToSelection(true);
}

void MemberActions::NewSMS()
{
    // A group choice still waiting is applied first, so the message window opens on the groups now
    // chosen.
    m_window.Groups().ApplyPendingGroupSelection();
    SmsToSelection(false);
}

void MemberActions::FindMemberInOutlook()
{
    MemberCommandWindows& windows = Windows();
    if (!windows.Provided() || !HasSelection(true))
        return;
    if (!windows.OutlookSearchAllowed())
        throw EError("Searching is only available in Outlook 2007 or newer.");
    windows.SearchOutlookForMember(Members().Get(Member::Email), Members().Get(Member::FullName));
}

void MemberActions::ExportOutlookFolder()
{
    ExportMailFolderToCsv();
}

void MemberActions::Validate()
{
    const DialogBracket bracket;
    // The callback takes this pointer by value and tests it, so it copes with a window that goes
    // while the validation runs.
    const QPointer<MainWindow> link(&m_window);
    const bool validated = ValidateMemberAddresses([link](AddressValidationChoice& choice) {
        // Worked out when the callback is called, not when the command starts, so it reflects the
        // mode and the records at that moment. All four conditions must hold for members to count
        // as displayed.
        const bool displayed = link && IsMemberMode(link->Display().GetDisplayMode()) &&
                               link->Members().DataSourceAttached() && !dmQV().tblMain.IsEmpty();
        return PromptAddressValidation(link, displayed, choice);
    });
    // After a validation the window turns to the filter that shows the validated members;
    // otherwise the mode stays.
    if (validated)
        m_window.Display().SelectDisplayMode(dmOtherFilters, QString::number(kValidatedMembersFilter), true);
}

void MemberActions::QuickFind(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    bool found = false;
    if (IsSendingTaskMode(m_window.Display().GetDisplayMode())) {
        found = Instance<SendingTasksPage>().OpenTaskByText(text);
    } else if (QuickFindMember(text)) {
        // EditMember opens the current record, so it relies on QuickFindMember having moved there.
        // The text counts as found even if EditMember only beeps.
        EditMember();
        found = true;
    }
    // Text that found nothing stays in the box, where the user can correct it.
    if (!found)
        return;
    // The box is found by its object name; if the widget is named differently, it is simply not
    // cleared.
    if (auto* box = m_window.findChild<QLineEdit*>("edtQuickFind"))
        box->clear();
}
