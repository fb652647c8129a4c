#include "app/history_operations.h"
#include "app/program_settings.h"
#include "app/sending_timer.h"
#include "compose/viewed_messages.h"
#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/failure_codes.h"
#include "database/tables.h"
#include "exchange/import_file.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/address_check.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/history_import.h"
#include "members/history_sentences.h"
#include "members/member_search.h"
#include "members/processing_error_log.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/history/double_opt_edit_dialog.h"
#include "ui/history/history_add_dialog.h"
#include "ui/history/history_page.h"
#include "ui/history/history_page_tabs.h"
#include "ui/history/history_record_dialog.h"
#include "ui/history/reprocess_dialog.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"
#include "ui/members/reprocessing_confirmation_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

// What the history page's commands do to the selected rows; the work itself is the history operations'.

void TrfmHistoryGrids::CopySelectedToClipboard(bool addresses)
{
    DataGrid* grid = GetActiveGrid();
    if (!grid || !HasSelection(true))
        return;
    const auto column = [grid](const char* name) { return grid->ColumnIndex(name); };
    switch (GetActivePageIndex()) {
    case kErrors: CopyGridRowsToClipboard(*grid, column("dxgErrorsEmail"), -1, false); break;
    case kOptIn:
        CopyGridRowsToClipboard(*grid, column("dxgDoubleOptEmail"), column("dxgDoubleOptFullName"), false);
        break;
    case kVacation:
        CopyGridRowsToClipboard(*grid, column("dxgVacationEmail"), column("dxgVacationFullName"), false);
        break;
    case kRemovals:
        CopyGridRowsToClipboard(*grid, column("dxgRemovalsEmail"), column("dxgRemovalsFullName"), false);
        break;
    case kSendLog:
        if (addresses)
            CopyGridRowsToClipboard(*grid, column("dxgSendLogSenderEmail"), -1, false);
        else
            CopyGridRowsToClipboard(*grid, column("dxgSendLogDate"), column("dxgSendLogSubject"), true);
        break;
    case kHistory:
        if (addresses)
            CopyGridRowsToClipboard(*grid, column("dxgHistoryEmail"), -1, false);
        else
            CopyGridRowsToClipboard(*grid, column("dxgHistoryDate"), column("dxgHistoryHistoryCode"), true);
        break;
    default: break;
    }
}

void TrfmHistoryGrids::ExportActivePage()
{
    DataGrid* grid = GetActiveGrid();
    if (!grid)
        return;
    const auto column = [grid](const char* name) { return grid->ColumnIndex(name); };
    switch (GetActivePageIndex()) {
    case kErrors: ExportGrid(*grid, {.Key = column("dxgErrorsEmail")}, false); break;
    case kOptIn:
        ExportGrid(*grid, {.Key = column("dxgDoubleOptEmail"), .Name = column("dxgDoubleOptFullName")}, false);
        break;
    case kVacation:
        ExportGrid(*grid, {.Key = column("dxgVacationEmail"), .Name = column("dxgVacationFullName")}, false);
        break;
    case kRemovals:
        ExportGrid(*grid, {.Key = column("dxgRemovalsEmail"), .Name = column("dxgRemovalsFullName")}, false);
        break;
    case kSendLog: ExportGrid(*grid, {.Key = column("dxgSendLogSenderEmail")}, false); break;
    case kHistory:
        ExportGrid(*grid,
                   {.Key = column("dxgHistoryEmail"),
                    .Date = column("dxgHistoryDate"),
                    .Text = column("dxgHistoryHistoryCode")},
                   true);
        break;
    default: break;
    }
}

void TrfmHistoryGrids::PrintActiveGrid()
{
    if (DataGrid* grid = GetActiveGrid())
        PrintGrid(window(), grid);
}

void TrfmHistoryGrids::ClearSelectedRecords()
{
    const int tab = GetActivePageIndex();
    if (!HasSelection(true) || tab == kVacation)
        return;
    const QList<qint64> keys = SelectedKeys();
    if (keys.size() > 1 && !Confirm(Format("Are you sure you want to clear the %s selected records in the current log?",
                                           FormatThousands(keys.size())))) {
        UpdateToolbar();
        return;
    }
    {
        const auto hourglass = ShowHourglass();
        DeleteLogRows(tab, keys);
    }
    DataGrid& grid = *m_grids[static_cast<size_t>(tab)];
    grid.ClearSelection();
    AfterChange();
    SelectFocusedNode(grid);
    UpdateToolbar();
}

void TrfmHistoryGrids::ReprocessErroneousEntry()
{
    if (!LoadCurrentError())
        return;
    {
        TdlgReprocess dialog(window());
        dialog.SetErrorGrid(m_grids[kErrors]);
        dialog.exec();
    }
    AfterChange();
}

void TrfmHistoryGrids::ReprocessSelectedErrors()
{
    if (!HasSelection(true))
        return;
    const QList<qint64> keys = SelectedKeys();
    if (!AskToConfirmReprocessing({.Caption = "Confirm Reprocessing",
                                   .Heading = Format("Add the %s selected addresses to your mailing list (by ignoring "
                                                     "blocking rules)?",
                                                     FormatThousands(keys.size())),
                                   .GroupText = "ALL GROUPS",
                                   .ActionType = 1}))
        return;
    {
        const auto hourglass = ShowHourglass();
        m_grids[kErrors]->BeginUpdate();
        const auto end = qScopeGuard([this] { m_grids[kErrors]->EndUpdate(); });
        ReprocessErrors(keys);
    }
    m_grids[kErrors]->ClearSelection();
    AfterChange();
}

void TrfmHistoryGrids::AddSelectedErrorsToUnsubscribers()
{
    if (!HasSelection(true))
        return;
    {
        const auto hourglass = ShowHourglass();
        m_grids[kErrors]->BeginUpdate();
        const auto end = qScopeGuard([this] { m_grids[kErrors]->EndUpdate(); });
        MoveErrorsToUnsubscribers(SelectedKeys());
    }
    m_grids[kErrors]->ClearSelection();
    if (m_bound[kRemovals])
        m_grids[kRemovals]->RefreshData();
    RenewCount(kRemovals);
    AfterChange();
}

void TrfmHistoryGrids::ProcessDoubleOptRecords(bool resend)
{
    if (!HasSelection(false))
        return;
    {
        const auto hourglass = ShowHourglass();
        ::ProcessDoubleOptRecords(SelectedKeys(), resend);
    }
    m_grids[kOptIn]->ClearSelection();
    // Confirming takes the table's filter off; the tab's own comes back.
    FilterDoubleOptIns();
}

void TrfmHistoryGrids::EditDoubleOptRecipient()
{
    Table& pending = TabTable(kOptIn);
    if (pending.IsEmpty())
        return;
    const TSmtpAddress address = MakeSmtpAddress(pending.Get(Pending::Email), pending.Get(Pending::FullName));
    const int groupId = pending.Get(Pending::Group);
    if (address.IsEmpty() && groupId == 0)
        return;
    const bool optOut = pending.Get(Pending::Action) == -1;
    DoubleOptEditChoice choice{.Address = address,
                               .Group = groupId == -1 && optOut ? QString(kAllGroupsText) : GetGroupNameByID(groupId)};
    if (!PromptToEditDoubleOptRecipient(window(), optOut, choice))
        return;
    try {
        EditCurrentDoubleOpt(choice.Address, choice.Group);
    } catch (const std::exception& error) {
        ShowError("An error was encountered editing your Double Opt-In recipient: " + ErrorText(error));
    }
    AfterChange();
}

void TrfmHistoryGrids::DisableVacationOfSelected()
{
    const QList<qint64> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    const QString question =
        keys.size() == 1
            ? Format("Are you sure you want to disable vacation mode for %s?", TabTable(kVacation).Get(Pending::Email))
            : Format("Are you sure you want to disable vacation mode for the %s selected members?",
                     FormatThousands(keys.size()));
    if (!Confirm(question))
        return;
    {
        const auto hourglass = ShowHourglass();
        ProcessVacationRecords(keys, false, {});
    }
    m_grids[kVacation]->ClearSelection();
    FilterVacations();
}

void TrfmHistoryGrids::SetVacationExpiryOfSelected()
{
    const QList<qint64> keys = SelectedKeys();
    if (keys.isEmpty())
        return;
    Table& pending = TabTable(kVacation);
    const std::optional<VacationExpiryChoice> choice =
        PromptVacationStatus(pending.Get(Pending::Email), keys.size(), pending.Get(Pending::ExpiryDate));
    if (!choice)
        return;
    {
        const auto hourglass = ShowHourglass();
        ProcessVacationRecords(keys, choice->On, choice->Expiry);
    }
    FilterVacations();
}

void TrfmHistoryGrids::ReprocessRemovedMembers(bool add, bool fromAllGroups)
{
    const QList<qint64> keys = SelectedKeys();
    RemovedReprocessingResult result;
    {
        m_grids[kRemovals]->BeginUpdate();
        const auto end = qScopeGuard([this] { m_grids[kRemovals]->EndUpdate(); });
        result = ::ReprocessRemovedMembers(keys, add, fromAllGroups);
    }
    if (result.Deleted > 0)
        m_grids[kRemovals]->ClearSelection();
    AfterChange();
}

void TrfmHistoryGrids::ShowRemovalDetails()
{
    if (HasSelection(false))
        ShowCurrentRemovalRecord();
}

bool TrfmHistoryGrids::FindSendTaskRecipients(const QString& caption)
{
    const Table& sent = TabTable(kSendLog);
    if (sent.IsEmpty())
        return false;
    return Instance<MessageViewerLinks>().SearchMembers(caption, SentMessageSearchTag(sent.Get(SendLog::Index)));
}

void TrfmHistoryGrids::ImportUnsubscribers()
{
    QStringList list;
    if (!AskEmailAddressList(window(), list,
                             {.Prompt = "Specify the e-mail addresses to import into your unsubscribers list:\r\nNOTE: "
                                        "The addresses are NOT unsubscribed from your mailing list"}) ||
        list.isEmpty())
        return;
    ImportFile({.List = list,
                .Action = ImportAction::RemovedAsUnsubscribed,
                .ChangeReason = EncodeChangeReason(ChangeReason::UnsubscribersImport),
                .ProgressCaption = "Import Unsubscribers",
                .ShowProgress = true});
    AfterChange();
}

void TrfmHistoryGrids::ImportUndeliverableAddresses()
{
    QStringList list;
    if (!AskEmailAddressList(window(), list,
                             {.Prompt = "Specify the e-mail addresses to import into your undeliverable addresses "
                                        "list:\r\nNOTE: The addresses are NOT removed from your mailing list"}) ||
        list.isEmpty())
        return;
    ImportFile({.List = list,
                .Action = ImportAction::RemovedAsUndeliverable,
                .ChangeReason = EncodeChangeReason(ChangeReason::UnsubscribersImport),
                .ProgressCaption = "Import Undeliverable Addresses",
                .ShowProgress = true});
    AfterChange();
}

void TrfmHistoryGrids::ImportVacationAddresses()
{
    QStringList list;
    if (!AskEmailAddressList(window(), list,
                             {.Prompt = "Specify the e-mail addresses of members who should be placed on vacation "
                                        "(delivery will be disabled):"}) ||
        list.isEmpty())
        return;
    ImportFile({.List = list,
                .Action = ImportAction::Vacation,
                .ChangeReason = EncodeChangeReason(ChangeReason::VacationersImport),
                .ProgressCaption = "Import Vacation Addresses",
                .ShowProgress = true});
    FilterVacations();
}

void TrfmHistoryGrids::ImportHistory()
{
    const Answer answer = MessageDialog(
        {.Text = "To import items into history you need to specify a CSV file in the format:\r\n\r\nDATE,EMAIL,"
                 "HISTORY\r\n\r\nDo you want to view further information?",
         .Type = MessageType::Confirmation,
         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Cancel || answer == Answer::None)
        return;
    if (answer == Answer::Yes)
        ShowHelpTopic(window(), "index71.htm#History");
    const QString file = PromptForOpenFile(
        {.Title = "Specify History Import Filename", .Filter = "Comma Separated Text Files (*.csv)|*.csv"});
    if (file.isEmpty())
        return;
    ImportHistoryFromFile(file);
    FilterHistoryLog();
}

void TrfmHistoryGrids::HandleViewerResult(int result)
{
    // A search that the viewer prepared has run already; the main window shows it.
    if (result == kViewerResend)
        OpenSendLogMessage();
}

void TrfmHistoryGrids::ViewHistoryEntry()
{
    const int result = ShowHistoryRecord(window(), m_grids[kHistory]);
    if (result == kHistoryRecordShowAddressHistory) {
        edtLogSearch->setText(TabTable(kHistory).Get(History::Email));
        cmbDBLog->setCurrentIndex(4);
        FilterHistoryLog();
        return;
    }
    HandleViewerResult(result);
    UpdateToolbar();
}

void TrfmHistoryGrids::EditHistoryEntry()
{
    try {
        if (PromptToEditHistoryEntry(window(), -1))
            AfterChange();
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void TrfmHistoryGrids::ViewMessage()
{
    const int tab = GetActivePageIndex();
    if (tab == kErrors) {
        if (CurrentErrorType() != kUnprocessedMessageAction)
            return;
        ShowLogMessageViewer(ViewedMessageSource::UnknownMessages, m_grids[kErrors]);
    } else {
        const Table& sent = TabTable(kSendLog);
        if (sent.IsEmpty() || (sent.Get(SendLog::Subject).isEmpty() && sent.Get(SendLog::Body).isEmpty() &&
                               sent.Get(SendLog::SenderEmail).isEmpty())) {
            Beep();
            return;
        }
        try {
            const int result = ShowLogMessageViewer(ViewedMessageSource::SentMessages, m_grids[kSendLog]);
            if (result != kViewerClosed)
                HandleViewerResult(result);
        } catch (const std::exception&) {
            Beep();
        }
    }
    if (DataGrid* grid = GetActiveGrid())
        SelectFocusedNode(*grid);
    AfterChange();
}
