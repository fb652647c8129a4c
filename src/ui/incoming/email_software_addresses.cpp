#include "ui/incoming/email_software_addresses.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_host.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "ui/incoming/process_folders_dialog.h"

#include <QApplication>

namespace {

/// The address book that the e-mail program keeps.
AddressSource AddressBookSource(EmailSoftwareKind kind)
{
    switch (kind) {
    case EmailSoftwareKind::WindowsMail: return AddressSource::WindowsContacts;
    case EmailSoftwareKind::OutlookExpress: return AddressSource::WindowsAddressBook;
    case EmailSoftwareKind::Eudora: return AddressSource::EudoraAddressBook;
    default: return AddressSource::ContactsFolder;
    }
}

/// Where the e-mail program keeps its mail.
AddressSource MailSource(EmailSoftwareKind kind)
{
    switch (kind) {
    case EmailSoftwareKind::Outlook: return AddressSource::MailFolder;
    case EmailSoftwareKind::OutlookExpress: return AddressSource::OutlookExpressFolder;
    default: return AddressSource::Inbox;
    }
}

MessageAddressParts DefaultParts()
{
    QString fields = Instance<TProgramSettings>().DefaultAddressRetrievalFields;
    if (fields.size() < 4)
        fields = "1100";
    return {.Sender = fields[0] == u'1',
            .Recipients = fields[1] == u'1',
            .Body = fields[2] == u'1',
            .Attachments = fields[3] == u'1'};
}

}  // namespace

QStringList CollectAddressLinesFromEmailSoftware()
{
    QStringList lines;
    GetAddressesFromOutlook(false, &lines, nullptr, true);
    return lines;
}

void GetAddressesFromOutlook(bool fromEmailSoftware, QStringList* lines, const QStringList* entryIDs, bool showDialog)
{
    PrepareSendingEngine();
    const EmailSoftwareKind kind = Instance<TEmailSoftwareSetting>().Kind();
    if (fromEmailSoftware && (kind == EmailSoftwareKind::None || kind == EmailSoftwareKind::NotChosen)) {
        ShowInformation("You have not specified supported email software for the retrieval of contacts.  You can do "
                        "this under File > Options, Other.");
        return;
    }
    SetProcessingCancelled(false);
    const DialogBracket bracket;
    TdlgProcessFolders dialog(QApplication::activeWindow());
    dialog.TwoStep = lines == nullptr;
    bool shownTwoStep = false;
    bool shown = false;
    if (entryIDs) {
        dialog.Mode = AddressSource::SelectedItems;
        dialog.EntryIDs = *entryIDs;
        if (showDialog) {
            if (dialog.exec() != QDialog::Accepted)
                return;
            shown = true;
            shownTwoStep = dialog.TwoStep;
        } else {
            const auto hourglass = ShowHourglass();
            ProcessOutlookItemsByEntryID(RetrievalLayerHost(), dialog.Collected, *entryIDs, DefaultParts(), true);
        }
    } else if (fromEmailSoftware) {
        // The address book of the e-mail program is read at once, without the wizard's window.
        dialog.Mode = AddressBookSource(kind);
        dialog.RunStep();
    } else {
        dialog.Mode = MailSource(kind);
        if (dialog.exec() != QDialog::Accepted)
            return;
        shown = true;
        shownTwoStep = dialog.TwoStep;
    }

    // The shown wizard reviewed its collection when it collected; what was read without it is reviewed here.
    if (!shown)
        dialog.Review = ReviewCollectedAddresses(dialog.Collected);
    const QString review = CollectionReviewText(dialog.Review);
    const CollectedAddresses& found = dialog.Collected;
    if (found.Lines().isEmpty()) {
        if (!ProcessingCancelled())
            ShowInformation("No e-mail addresses were found in specified folder" +
                            (review.isEmpty() ? QString() : "\n\n" + review));
        return;
    }
    if (lines) {
        lines->append(found.Lines());
        return;
    }
    if (shownTwoStep)
        return;
    ShowProcessAddressesDialog({.Caption = "Process Addresses (Step 2 of 2)",
                                .Message = Format("%s addresses were retrieved from the specified folder",
                                                  FormatThousands(found.Lines().size())) +
                                           (review.isEmpty() ? QString() : "\n\n" + review),
                                .Addresses = found.Lines(),
                                .LookupAddresses = found.Keys(),
                                .Records = found.Details(),
                                .Groups = found.CategoriesGiven() ? found.Categories() : QStringList()});
}
