#pragma once

#include "database/table_definition.h"

/// One row for each message or mailing sent.
namespace SendLog {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime},
    {"Recipients", FieldType::String, 40},
    {"RecipientString", FieldType::String, 200},
    {"RecipientCount", FieldType::Integer, 0, false, "Recipient Count"},
    {"SenderEmail", FieldType::String, 50, false, "Sender E-mail"},
    {"SenderName", FieldType::String, 60, false, "Sender Name"},
    {"SenderIsAdmin", FieldType::Boolean},
    {"Subject", FieldType::String, 200},
    {"Body", FieldType::Memo},
    {"PlainTextBody", FieldType::Memo},
    {"CustomizedPlainTextBody", FieldType::Boolean},
    {"HTMLFormat", FieldType::Boolean},
    {"HTMLBasePath", FieldType::Memo},
    {"Attachments", FieldType::Memo},
    {"SendLogFile", FieldType::Memo},
    {"Notes", FieldType::Memo},
    {"ExtraInt", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean, 0, false, "SMS"},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"BySubject", "Subject", {.CaseInsensitive = true}},
    {"BySenderIsAdmin", "SenderIsAdmin"},
    {"ByExtraInt", "ExtraInt"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::SendHistory,
                                  .FileName = "qvn_sent.dat",
                                  .Caption = "Sending History",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(QString, Recipients);
TABLE_COLUMN(QString, RecipientString);
TABLE_COLUMN(int, RecipientCount);
TABLE_COLUMN(QString, SenderEmail);
TABLE_COLUMN(QString, SenderName);
TABLE_COLUMN(bool, SenderIsAdmin);
TABLE_COLUMN(QString, Subject);
TABLE_COLUMN(QString, Body);
TABLE_COLUMN(QString, PlainTextBody);
TABLE_COLUMN(bool, CustomizedPlainTextBody);
TABLE_COLUMN(bool, HTMLFormat);
TABLE_COLUMN(QString, HTMLBasePath);
TABLE_COLUMN(QString, Attachments);
TABLE_COLUMN(QString, SendLogFile);
TABLE_COLUMN(QString, Notes);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);

}  // namespace SendLog
