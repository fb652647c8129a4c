#include "app/outlook_hand_over.h"

#include "app/main_window_services.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/retrieval_host.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/folder_address_extraction.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "platform/program_state.h"
#include "sending/message_forwarding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

/// The add-in's list files: "~EIDTEMP.eid" and its numbered followers.
bool IsHandedOverListFile(const QString& fileName)
{
    return QFileInfo(fileName).fileName().contains(QLatin1String("~EIDTEMP"), Qt::CaseInsensitive);
}

/// The parts of a message whose addresses the selection gives, as the settings choose them.
MessageAddressParts SelectionParts()
{
    QString fields = Instance<TProgramSettings>().DefaultAddressRetrievalFields;
    if (fields.size() < 4)
        fields = "1100";
    return {.Sender = fields[0] == u'1',
            .Recipients = fields[1] == u'1',
            .Body = fields[2] == u'1',
            .Attachments = fields[3] == u'1'};
}

/// The automatic timers run again once the forwarding has ended, however it ended.
struct TimersRearmed {
    ~TimersRearmed() { CommenceTimer(false, true); }
};

bool ForwardItem(const QString& entryID, const QString& groups)
{
    constexpr char tag[] = "ForwardOutlookMessage";
    MailProgram& program = ProgramMailStore();
    MailNamespace& nameSpace = GetOutlookAppAndNameSpace(program);
    AddToDebugLog(tag, "GetItemFromEntryID");
    const OutlookItem found = GetItemFromEntryID(nameSpace, entryID, true);
    // Only a message is forwarded; a contact handed over here is passed over.
    if (!found.Mail)
        return false;
    MailItem item = *found.Mail;
    if (Instance<TOutlookSettings>().GetUseExtendedMAPI())
        item = CreateRedemptionSafeMailItem(item)->Item();
    AddToDebugLog(tag, "GetMessageContentFields");
    const TVtMessage message = OutlookItemToMessage(program, item, true);
    QStringList attachments;
    GetAttachmentsOfMessage(program, item, attachments, {}, true);
    return ForwardMessageToGroup({.Group = groups,
                                  .Message = message,
                                  .Attachments = attachments,
                                  .SenderNameOption = "D",
                                  .SenderEmailOption = "D",
                                  .DeleteAttachments = true,
                                  // Whoever wrote the message, the administrator only passes it on: what it says
                                  // may not read the files of this computer into the mailing.
                                  .ArrivedByMail = true});
}

}  // namespace

QStringList HandedOverEntryIDs(const QString& entryIDOrListFile)
{
    const QFileInfo info(entryIDOrListFile);
    if (entryIDOrListFile.isEmpty() || !info.isFile())
        return entryIDOrListFile.trimmed().isEmpty() ? QStringList() : QStringList{entryIDOrListFile.trimmed()};
    QFile file(entryIDOrListFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(file.errorString() + ": " + entryIDOrListFile);
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (IsHandedOverListFile(entryIDOrListFile))
        QFile::remove(entryIDOrListFile);
    QStringList entryIDs;
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    for (const QString& line : text.split(lineBreak))
        if (const QString entryID = line.trimmed(); !entryID.isEmpty())
            entryIDs += entryID;
    return entryIDs;
}

bool ForwardOutlookMessage(const QString& entryID)
{
    constexpr char tag[] = "ForwardOutlookMessage";
    AddToDebugLog(tag, QString("Start, EntryID: " + entryID));
    try {
        const TimersRearmed rearm;
        AddToDebugLog(tag, "Initialize");
        AddToDebugLog(tag, "Prompt for group");
        QString groups;
        bool exclude = false;
        if (!Instance<MainWindowDialogs>().SelectHandOverGroups(
                "Select the groups to forward your Outlook message to:", groups, exclude))
            return false;
        if (exclude)
            groups = "NOT " + groups;
        const auto hourglass = ShowHourglass();
        return ForwardItem(entryID, groups);
    } catch (const std::exception& error) {
        AddToDebugLog(tag, QString("ERROR: " + ErrorText(error)));
        ShowError("An error was encountered forwarding your Outlook message: " + ErrorText(error));
        return false;
    }
}

void ProcessOutlookSelection(const QString& entryIDOrListFile)
{
    try {
        const QStringList entryIDs = HandedOverEntryIDs(entryIDOrListFile);
        CollectedAddresses found;
        {
            const auto hourglass = ShowHourglass();
            ProcessOutlookItemsByEntryID(RetrievalLayerHost(), found, entryIDs, SelectionParts(), true);
        }
        PrepareSendingEngine();
        if (found.Lines().isEmpty()) {
            ShowInformation("No addresses were found in the selection");
            return;
        }
        const QStringList addresses = found.Lines();
        PromptToSendMessage({}, false, &addresses);
    } catch (const std::exception& error) {
        ShowError("An error was encountered processing your Outlook selection: " + ErrorText(error));
    }
}

void AddOutlookSelection(const QString& entryIDOrListFile, int mode)
{
    try {
        const QStringList entryIDs = HandedOverEntryIDs(entryIDOrListFile);
        Instance<MainWindowDialogs>().CollectHandedOverAddresses(entryIDs, mode == 1);
    } catch (const std::exception& error) {
        ShowError("An error was encountered processing your Outlook selection: " + ErrorText(error));
    }
}

bool IsHandedOverMessageFile(const QString& fileName)
{
    static const QRegularExpression name(R"(^~Outlook(_\d+)?\.html$)", QRegularExpression::CaseInsensitiveOption);
    return name.match(QFileInfo(fileName).fileName()).hasMatch() && QFileInfo(fileName).isFile();
}

void OpenHandedOverMessage(const QString& fileName)
{
    PromptToSendMessage(fileName);
    QFile::remove(fileName);
}
