#include "ui/members/member_command_windows.h"

#include "app/program_mail_store.h"
#include "app/retrieval_host.h"
#include "foundation/outlook_folder.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/smtp_address.h"
#include "incoming/folder_address_extraction.h"
#include "mailstore/mail_program/outlook_items.h"
#include "platform/program_state.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/incoming/folder_processing_task_dialog.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/address_update_dialog.h"
#include "ui/members/group_membership_dialog.h"
#include "ui/members/removal_confirmation_dialog.h"
#include "ui/members/replace_dialog.h"
#include "ui/members/vacation_status_dialog.h"
#include "ui/sending/send_sms_window.h"

#include <QApplication>

namespace {

class MemberDialogs : public MemberCommandWindows {
public:
    bool Provided() const override { return true; }
    int ConfirmRemoval(qint64 count, const QString& member) override
    {
        return PromptToConfirmRemoval(nullptr, count, member);
    }
    GroupMembershipAnswer GroupMembership(const GroupMembershipRequest& request) override
    {
        return PromptForGroupMembership(request);
    }
    bool VacationStatus(VacationStatusChoice& choice) override
    {
        return PromptVacationStatus(choice.Address, choice.Count, choice.Expiry, choice.OnVacation);
    }
    void UpdateEmailAddresses(const QString& oldAddress, const QString& newAddress) override
    {
        PromptToUpdateEmailAddresses(TextToSmtpAddress(oldAddress), TextToSmtpAddress(newAddress));
    }
    ReplaceDialogAnswer Replace(int mode, qint64 count) override { return RunReplaceDialog(mode, count); }
    void ComposeSms(const QStringList* numbers) override { PromptToSendSMSMessage(numbers); }
    // The desktop store answers as the mail program's version that searches all folders.
    bool OutlookSearchAllowed() override { return true; }
    void SearchOutlookForMember(const QString& address, const QString& name) override
    {
        SearchMemberInOutlook(ProgramMailStore(), MakeSmtpAddress(address, name), SearchWindowPlace::Previous);
    }

    // The export of a mail folder's messages to a CSV file: the file and delimiter chosen first are the ones that the
    // run writes, and the next export offers them again.
    bool ChooseMessageCsvExport(const QString&) override
    {
        return EditMessageExportSettings(QApplication::activeWindow(), m_exportFile, m_exportDelimiter);
    }
    QString ChooseOutlookFolder(const QString& heading) override
    {
        TOutlookFolder folder;
        if (!PromptForOutlookFolder(QApplication::activeWindow(), heading, folder))
            return QString();
        return OutlookFolderToString(folder);
    }
    void ProcessOutlookFolder(const QString& folder, int taskKind, const QString& caption,
                              const QString& progressCaption) override
    {
        FolderRunSettings run;
        run.Action = taskKind;
        run.ExportFile = m_exportFile;
        run.FieldDelimiter = m_exportDelimiter;
        run.Caption = caption;
        run.Text = progressCaption;
        CollectedAddresses result;
        // The run stops at the first row that cannot be written; the user must not take that for a finished export.
        if (!ProcessOutlookFolderMessages(RetrievalLayerHost(), result, folder, run) && !ProcessingCancelled())
            ShowError(QString("The messages could not be exported to \"%1\".").arg(m_exportFile));
    }

private:
    QString m_exportFile;
    QString m_exportDelimiter;
};

}  // namespace

void ProvideMemberCommandWindows()
{
    Provide<MemberCommandWindows, MemberDialogs>();
}
