/*
 * Copies an entry field by field into a new row of the log table, posts it, and reports a failed
 * write by its return value instead of an exception.
 */
#include "database/send_log.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/prompts.h"

namespace {

constexpr int kSmsTaskType = 2;

}  // namespace

int AddToSendLog(const SendLogEntry& entry)
{
    Table& log = dmQV().tblSendLog;
    try {
        log.Append();
        log.Set(SendLog::Date, entry.Date);
        log.Set(SendLog::Recipients, entry.Recipients);
        log.Set(SendLog::RecipientString, entry.RecipientGroups);
        log.Set(SendLog::RecipientCount, entry.RecipientCount);
        log.Set(SendLog::SenderEmail, entry.Sender.GetAddress());
        log.Set(SendLog::SenderName, entry.Sender.Name);
        // Stored the other way round: a sender who is a member gives false.
        log.Set(SendLog::SenderIsAdmin, !entry.SenderIsMember);
        log.Set(SendLog::Subject, entry.Message.Subject);
        log.Set(SendLog::Body, entry.Message.Body);
        log.Set(SendLog::PlainTextBody, entry.Message.PlainTextBody);
        log.Set(SendLog::HTMLFormat, entry.Message.HTML);
        log.Set(SendLog::CustomizedPlainTextBody, entry.CustomizedPlainText);
        log.Set(SendLog::HTMLBasePath, entry.HTMLBasePath);
        // Several attachments become one text with a line break between them; with none the field
        // is not set.
        if (!entry.Attachments.isEmpty())
            log.Set(SendLog::Attachments, entry.Attachments.join("\r\n"));
        log.Set(SendLog::SendLogFile, entry.SendLogFile);
        log.Set(SendLog::ExtraInt, entry.TaskType);
        log.Set(SendLog::ExtraBool, entry.TaskType == kSmsTaskType);
        log.Post();
        return static_cast<int>(log.LastInsertId());
    } catch (const std::exception& error) {
        // A failure before the row was posted can leave the cursor in insert; cancelling drops the
        // half-filled row, so that the shared cursor is free for its next user.
        if (log.State() == CursorState::Insert)
            log.Cancel();
        // A duplicate is recognized by the error's text alone, in upper case so that its spelling
        // does not matter.
        if (!ErrorText(error).toUpper().contains("DUPLICATE"))
            ShowError("An error was encountered saving your message to the log: " + ErrorText(error));
        return -1;
    }
}
