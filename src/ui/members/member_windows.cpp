#include "ui/members/member_windows.h"

#include "app/history_operations.h"
#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "incoming/remote_admin.h"
#include "members/batch_operations.h"
#include "members/group_tree_view.h"
#include "members/history_codes.h"
#include "platform/program_state.h"
#include "requests/member_editor.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/exchange/recipients_file_dialog.h"
#include "ui/database/open_database_dialog.h"
#include "ui/history/history_add_dialog.h"
#include "ui/incoming/email_software_addresses.h"
#include "ui/incoming/process_addresses_dialog.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/properties_panel.h"
#include "ui/members/group_select_dialog.h"
#include "ui/members/group_select_multiple_dialog.h"
#include "ui/members/member_confirm_overwrite_dialog.h"
#include "ui/members/member_edit_dialog.h"
#include "ui/members/member_properties_frame.h"
#include "ui/members/phone_call_dialog.h"
#include "ui/members/reprocessing_confirmation_dialog.h"

#include <QApplication>
#include <QPointer>

namespace {

/// The follow-ups that the member edit window, or a history row of the panel, asks for.
void RunFollowUp(int result)
{
    switch (result) {
    case kMemberEditResend: OpenSendLogMessage(); break;
    case kMemberEditFindRecipients:
        // The viewer's search has run and the window shows its members already.
        break;
    case kMemberEditEmail: EmailSelection(); break;
    case kMemberEditSms: SmsToSelection(true); break;
    case kMemberEditPhone: {
        if (PromptPhoneCall() == 99) {
            Instance<TProgramSettings>().DefaultAddHistoryType = HistoryCode::CustomerContactTelephoneSuccess;
            AddHistoryToSelection(true, true);
        }
        break;
    }
    default: break;
    }
}

/// The member edit window, for the main window's routines.
class MemberWindowDialogs : public MainWindowDialogs {
public:
    MemberEditResult ShowMemberEditDialog(int mode, bool printAndClose) override
    {
        TdlgMemberEdit dialog(DialogOwner());
        dialog.SetEditMode(static_cast<MemberEditor::Mode>(std::clamp(mode, 0, 2)));
        dialog.SetPrintAndClose(printAndClose);
        const int result = dialog.exec();
        return {.Saved = dialog.WasSaved(), .Result = result};
    }
    void RunMemberEditFollowUp(int result) override { RunFollowUp(result); }
    bool ProvidesMemberEdit() const override { return true; }
    AddHistoryChoice ShowAddHistoryDialog(const QString& caption, const QString& heading, int defaultCode) override
    {
        return ::ShowAddHistoryDialog(DialogOwner(), caption, heading, defaultCode);
    }
    bool ProvidesAddHistory() const override { return true; }
    bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request) override
    {
        return RunProcessAddressesDialog(request);
    }
    bool ProvidesProcessAddresses() const override { return true; }

    int SelectedMemberCount() override { return Instance<MainWindowView>().SelectedMemberCount(); }
    QString SelectedMemberName() override
    {
        // The grid keeps the members cursor on the row that the user selected last.
        const Table& members = dmQV().tblMain;
        if (!dmQV().DatabaseOpen || !members.Active() || members.IsEmpty())
            return {};
        const QString fullName = members.Get(Member::FullName).trimmed();
        if (!fullName.isEmpty())
            return fullName;
        return (members.Get(Member::FirstName).trimmed() + ' ' + members.Get(Member::LastName).trimmed()).trimmed();
    }
    QStringList CheckedGroups() override
    {
        QStringList names;
        if (const GroupTreeView* tree = Instance<MainGroupTree>().View)
            for (const GroupTreeNode& node : tree->Nodes())
                if (node.State == GroupCheckState::Checked)
                    names.append(node.Text);
        return names;
    }
    void RunMemberBatchAction(int action, const AddHistoryChoice& history) override
    {
        switch (static_cast<BatchAction>(action)) {
        case BatchAction::CapitalizeNames: BatchProcessSelectedMembers(BatchAction::CapitalizeNames); break;
        case BatchAction::AddHistory:
            BatchProcessSelectedMembers(BatchAction::AddHistory,
                                        {.Text = history.Comment, .IntParam = history.Code, .Date = history.Date});
            break;
        default: AddToDebugLog("RunMemberBatchAction", "Unknown action: %d", action); break;
        }
    }
    void RefreshMemberProperties() override
    {
        if (const auto& refresh = BatchState().Window.RefreshMemberProperties)
            refresh();
    }

    bool ConfirmReprocessing(const ReprocessingConfirmation& asked) override
    {
        return ::ConfirmReprocessing(QApplication::activeWindow(), asked.GroupText, asked.ActionType, asked.Heading);
    }
    bool SelectHandOverGroups(const QString& heading, QString& groups, bool& exclude) override
    {
        return PromptToSelectGroups(QApplication::activeWindow(), groups, exclude, heading);
    }
    void CollectHandedOverAddresses(const QStringList& entryIDs, bool showDialog) override
    {
        GetAddressesFromOutlook(false, nullptr, &entryIDs, showDialog);
    }
    // The group check of requests asks here for a group that it does not know; it checks the answer itself.
    bool SelectGroup(const QString& caption, const QString& heading, bool allowAll, bool showAddress, QString& group,
                     TSmtpAddress& address) override
    {
        GroupChoice choice{.Caption = caption,
                           .Heading = heading,
                           .GroupName = group,
                           .ShowAddress = showAddress,
                           .Address = address,
                           .CheckGroup = false,
                           .AllowAllGroups = allowAll};
        if (!PromptToSelectGroup(QApplication::activeWindow(), choice))
            return false;
        group = choice.GroupName;
        address = choice.Address;
        return true;
    }
    bool LoadAddressesFromRecipientsFile(const QString& fileName, QStringList& entries, bool phoneNumbers) override
    {
        return ::LoadAddressesFromRecipientsFile(QApplication::activeWindow(), fileName, entries, phoneNumbers);
    }
    QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                 bool olderFormatOnly) override
    {
        return ChooseDatabaseFolderWindow(caption, prompt, newFolderButton, olderFormatOnly);
    }
};

/// The compact frame of the main window's properties panel.
class MemberPanelFrame : public MemberPropertiesFrame {
public:
    bool Provided() const override { return true; }
    QWidget* Create(QWidget* parent, std::function<void()> changed) override
    {
        m_frame = TfraMemberProperties::CreateInPanel(parent, std::move(changed), true);
        m_frame->OnViewerResult = [](int result) { RunFollowUp(result); };
        m_frame->RestoreActivePage();
        return m_frame;
    }
    bool IsEditing() const override { return m_frame && m_frame->Modified(); }
    bool HasActiveEditControl() const override { return m_frame && m_frame->HasActiveEditControl(); }
    bool SaveMember() override { return !m_frame || m_frame->SaveMember(); }
    int ActivePage() const override { return m_frame ? m_frame->ActivePage() : mpAllFields; }
    void RestoreLastPage(int page) override
    {
        if (m_frame && page > 0)
            m_frame->SetActivePage(page);
    }
    void SetEditingEnabled(bool enabled) override
    {
        if (m_frame)
            m_frame->SetEditingEnabled(enabled);
    }
    void LoadCurrentMember() override
    {
        if (!m_frame)
            return;
        try {
            m_frame->LoadMember();
        } catch (const std::exception& error) {
            AddToDebugLog("LoadCurrentMember", "Error: %s", ErrorText(error));
            m_frame->SetEditingEnabled(false);
        }
    }

private:
    QPointer<TfraMemberProperties> m_frame;
};

}  // namespace

void ProvideMemberWindows()
{
    Provide<MainWindowDialogs, MemberWindowDialogs>();
    Provide<MemberPropertiesFrame, MemberPanelFrame>();
}
