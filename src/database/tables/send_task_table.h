#pragma once

#include "database/table_definition.h"

/// The sending tasks.
namespace SendTask {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"TaskName", FieldType::String, 50, false, "Name"},
    {"IsSchedTask", FieldType::Boolean},
    {"TaskCreateDate", FieldType::DateTime, 0, false, "Task Date"},
    {"NextSend", FieldType::DateTime, 0, false, "Next Send"},
    {"Frequency", FieldType::Integer},
    {"SendCountPerBatch", FieldType::Integer, 0, false, "Send Count Per Batch"},
    {"RecipientTotal", FieldType::Integer, 0, false, "Total Recipients"},
    {"RecipientSent", FieldType::Integer, 0, false, "Sent Count"},
    {"Subject", FieldType::String, 200},
    {"Body", FieldType::Memo},
    {"PlainTextBody", FieldType::Memo},
    {"CustomizedPlainTextBody", FieldType::Boolean},
    {"HTMLFormat", FieldType::Boolean},
    {"HTMLBasePath", FieldType::Memo},
    {"Attachments", FieldType::Memo},
    {"Urgent", FieldType::Boolean},
    {"IsPersonalized", FieldType::Boolean},
    {"PersonalizedFields", FieldType::Memo},
    {"PersonalizedFieldsDefaults", FieldType::Memo},
    {"SendMethod", FieldType::Integer, 0, false, "Sending Profile"},
    {"SendAttempts", FieldType::Integer, 0, false, "Send Attempts"},
    {"SendRecipPerMessage", FieldType::Integer},
    {"SendRecipField", FieldType::SmallInt},
    {"SendCustomToRecip", FieldType::Memo},
    {"SendCustomCCRecip", FieldType::Memo},
    {"SendCustomBCCRecip", FieldType::Memo},
    {"MessageSender", FieldType::Memo},
    {"SendTableFile", FieldType::Memo},
    {"SendLogFile", FieldType::Memo},
    {"Status", FieldType::Integer},
    {"CheckUserID", FieldType::Integer},
    {"CheckUserGroup", FieldType::Integer},
    {"DupeCheck", FieldType::Integer},
    {"MessageType", FieldType::SmallInt, 0, false, "Message Type"},
    {"CharSet", FieldType::Memo},
    {"LastError", FieldType::Memo, 0, false, "Last Error"},
    {"TaskID", FieldType::Integer, 0, false, "Task ID"},
    {"UpdateRecips", FieldType::Boolean},
    {"RecipientSentSuccess", FieldType::Integer, 0, false, "Sent Successfully"},
    {"RecipientSentFailure", FieldType::Integer, 0, false, "Failure Count"},
    {"DisplayRecipients", FieldType::Memo, 0, false, "Recipients"},
    {"DeleteAttachments", FieldType::Boolean},
    {"TimeSensitive", FieldType::Boolean, 0, false, "Time Sensitive"},
    {"RemainingInBatch", FieldType::Integer},
    {"SchedMsgHistoryText", FieldType::Memo},
    {"BouncedCount", FieldType::Integer},
    {"SendingStartDate", FieldType::DateTime},
    {"SendingLastDate", FieldType::DateTime},
    {"SendingSpeed", FieldType::Float, 0, false, "Sending Speed"},
    {"PersonalizedDateFormat", FieldType::Memo},
    {"PersonalizedDateCurrentYear", FieldType::Memo},
    {"ResponseCount", FieldType::Integer, 0, false, "Response Count"},
    {"UnsubscribedCount", FieldType::Integer},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByStatus", "Status"},
    {"ByNextSend", "NextSend"},
    {"ByCheckUserID", "CheckUserID"},
    {"ByCheckUserGroup", "CheckUserGroup"},
    {"ByDupeCheck", "DupeCheck"},
    {"ByMessageType", "MessageType"},
    {"ByTaskID", "TaskID"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::SendTasks,
                                  .FileName = "qvn_task.dat",
                                  .Caption = "Sending Tasks",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, TaskName);
TABLE_COLUMN(bool, IsSchedTask);
TABLE_COLUMN(DateTime, TaskCreateDate);
TABLE_COLUMN(DateTime, NextSend);
TABLE_COLUMN(int, Frequency);
TABLE_COLUMN(int, SendCountPerBatch);
TABLE_COLUMN(int, RecipientTotal);
TABLE_COLUMN(int, RecipientSent);
TABLE_COLUMN(QString, Subject);
TABLE_COLUMN(QString, Body);
TABLE_COLUMN(QString, PlainTextBody);
TABLE_COLUMN(bool, CustomizedPlainTextBody);
TABLE_COLUMN(bool, HTMLFormat);
TABLE_COLUMN(QString, HTMLBasePath);
TABLE_COLUMN(QString, Attachments);
TABLE_COLUMN(bool, Urgent);
TABLE_COLUMN(bool, IsPersonalized);
TABLE_COLUMN(QString, PersonalizedFields);
TABLE_COLUMN(QString, PersonalizedFieldsDefaults);
TABLE_COLUMN(int, SendMethod);
TABLE_COLUMN(int, SendAttempts);
TABLE_COLUMN(int, SendRecipPerMessage);
TABLE_COLUMN(int, SendRecipField);
TABLE_COLUMN(QString, SendCustomToRecip);
TABLE_COLUMN(QString, SendCustomCCRecip);
TABLE_COLUMN(QString, SendCustomBCCRecip);
TABLE_COLUMN(QString, MessageSender);
TABLE_COLUMN(QString, SendTableFile);
TABLE_COLUMN(QString, SendLogFile);
TABLE_COLUMN(int, Status);
TABLE_COLUMN(int, CheckUserID);
TABLE_COLUMN(int, CheckUserGroup);
TABLE_COLUMN(int, DupeCheck);
TABLE_COLUMN(int, MessageType);
TABLE_COLUMN(QString, CharSet);
TABLE_COLUMN(QString, LastError);
TABLE_COLUMN(int, TaskID);
TABLE_COLUMN(bool, UpdateRecips);
TABLE_COLUMN(int, RecipientSentSuccess);
TABLE_COLUMN(int, RecipientSentFailure);
TABLE_COLUMN(QString, DisplayRecipients);
TABLE_COLUMN(bool, DeleteAttachments);
TABLE_COLUMN(bool, TimeSensitive);
TABLE_COLUMN(int, RemainingInBatch);
TABLE_COLUMN(QString, SchedMsgHistoryText);
TABLE_COLUMN(int, BouncedCount);
TABLE_COLUMN(DateTime, SendingStartDate);
TABLE_COLUMN(DateTime, SendingLastDate);
TABLE_COLUMN(double, SendingSpeed);
TABLE_COLUMN(QString, PersonalizedDateFormat);
TABLE_COLUMN(QString, PersonalizedDateCurrentYear);
TABLE_COLUMN(int, ResponseCount);
TABLE_COLUMN(int, UnsubscribedCount);

}  // namespace SendTask
