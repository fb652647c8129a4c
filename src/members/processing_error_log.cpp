/*
 * Writes failed requests as rows of the processing-error table. AddToErrorLog turns the action and
 * its source into one stored number, looks for an earlier row with the same number, address and
 * group, and then appends and posts a new one. Exceptions end in the debug log and not with the
 * caller.
 */
#include "members/processing_error_log.h"

#include "database/data_module.h"
#include "database/failure_codes.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/languages.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kUnprocessedMessageFailure = ProcessingFailure::InvalidListMessage;

/// The stored copy of the message; nothing when the file cannot be read.
void StoreMessageCopy(Table& errors, const QString& fileName)
{
    // A file that cannot be read costs only the copy: both fields stay unset and the row is still
    // posted. The extension is kept without its dot, so "mail.1.eml" gives "eml".
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    errors.Set(ProcessingError::SubscribeMessage, file.readAll());
    errors.Set(ProcessingError::SubscribeMessageExt, QFileInfo(fileName).suffix());
}

}  // namespace

int StoredErrorAction(int action, RequestSource source)
{
    // The numeric values of RequestSource become part of the stored action, so reordering that
    // enum would change the meaning of new rows.
    const int offset = static_cast<int>(source);
    switch (action) {
    case RequestKind::Subscribe: return FailureType::MemberSubscribe + offset;
    case RequestKind::Unsubscribe:
        // Unsubscribe and update have no number of their own for an import, so it shares the
        // member's: 120 and not 122. A subscription by import does have one, 100 + 2 = 102.
        return source == RequestSource::Import ? FailureType::MemberUnsubscribe
                                               : FailureType::MemberUnsubscribe + offset;
    case RequestKind::Modify:
        return source == RequestSource::Import ? FailureType::MemberModify : FailureType::MemberModify + offset;
    default: return action;
    }
}

void AddToErrorLog(const ProcessingErrorEntry& entry)
{
    const QString email = entry.Address.GetAddress();
    if (email.isEmpty())
        return;
    Table& errors = dmQV().tblErrors;
    try {
        AddToDebugLog("AddToErrorLog", "Action: %d, Email: %s, Group: %s", entry.Action, email, entry.Group);
        // Translated before the look-up, because the table holds the stored numbers. A member's
        // and an administrator's subscription (100 and 101) are thus separate entries, while a
        // member's and an import's unsubscription (both 120) count as the same.
        const int action = StoredErrorAction(entry.Action, entry.Source);
        AddToDebugLog("AddToErrorLog", "Error Type: %d", action);
        // A filter could hide an earlier row from the duplicate check.
        errors.SetFiltered(false);
        if (!entry.AllowDuplicates &&
            errors.Lookup({ProcessingError::Action.Name, ProcessingError::Email.Name, ProcessingError::Group.Name},
                          {action, email, entry.Group}, ProcessingError::Index.Name)) {
            AddToDebugLog("AddToErrorLog", "Duplicate Entry Found");
            return;
        }
        errors.Append();
        errors.Set(ProcessingError::Date, entry.Date.Days() >= 1 ? entry.Date : Now());
        errors.Set(ProcessingError::Action, action);
        errors.Set(ProcessingError::Email, email);
        errors.Set(ProcessingError::FullName, entry.Address.Name);
        errors.Set(ProcessingError::Group, entry.Group);
        errors.Set(ProcessingError::AddressFields, entry.AddressFields.GetTabText());
        // The entry only points to the caller's list, which must live until this call returns.
        // Null leaves the field unset.
        if (entry.CustomFields)
            errors.Set(ProcessingError::CustomFields, entry.CustomFields->join("\r\n"));
        errors.Set(ProcessingError::Details, entry.Details);
        errors.Set(ProcessingError::FailureCode, entry.FailureCode);
        if (!entry.MessageFileName.isEmpty())
            StoreMessageCopy(errors, entry.MessageFileName);
        errors.Set(ProcessingError::Language, LanguageToCode(entry.Language, u""));
        errors.Post();
    } catch (const std::exception& error) {
        AddToDebugLog("AddToErrorLog", "Error: %s", error);
        // A row that the engine refused is dropped, so that the cursor is free for the next one.
        try {
            // The error may have come before the new row was begun, and then there is nothing to
            // cancel.
            if (errors.State() == CursorState::Insert)
                errors.Cancel();
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the row is lost either way.
        }
    }
}

void AddUnprocessedMessageErrorLog(const QString& messageFileName, const TSmtpAddress& address, const QString& group,
                                   const QStringList* customFields, const QString& details, DateTime date)
{
    // Duplicates are allowed because every such message has the same action: a second one from the
    // same address and group would otherwise be dropped together with its copy.
    AddToErrorLog({.Action = kUnprocessedMessageAction,
                   .Source = RequestSource::Member,
                   .Address = address,
                   .AllowDuplicates = true,
                   .Details = details,
                   .FailureCode = kUnprocessedMessageFailure,
                   .MessageFileName = messageFileName,
                   .Date = date,
                   .Group = group,
                   .CustomFields = customFields});
}
