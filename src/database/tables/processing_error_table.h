#pragma once

#include "database/table_definition.h"

/// Subscribe, unsubscribe and modify requests that could not be carried out.
namespace ProcessingError {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime, 0, true},
    {"Action", FieldType::Integer},
    {"Email", FieldType::String, 80, false, "E-mail"},
    {"FullName", FieldType::String, 50, false, "Full Name"},
    {"Group", FieldType::String, 120},
    {"AddressFields", FieldType::Memo, 0, false, "Address"},
    {"CustomFields", FieldType::Memo},
    {"Details", FieldType::Memo},
    {"FailureCode", FieldType::Integer, 0, false, "Error"},
    {"ExtraInt", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean},
    {"SubscribeMessage", FieldType::Blob},
    {"SubscribeMessageExt", FieldType::String, 4},
    {"Language", FieldType::String, 2},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByActionEmailGroup", "Action;Email;Group", {.CaseInsensitive = true}},
};

inline constexpr TableSpec kTable{.Number = TableNumber::ProcessingErrors,
                                  .FileName = "qvn_errs.dat",
                                  .Caption = "Processing Errors",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, Action);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(QString, FullName);
TABLE_COLUMN(QString, Group);
TABLE_COLUMN(QString, AddressFields);
TABLE_COLUMN(QString, CustomFields);
TABLE_COLUMN(QString, Details);
TABLE_COLUMN(int, FailureCode);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);
TABLE_COLUMN(QByteArray, SubscribeMessage);
TABLE_COLUMN(QString, SubscribeMessageExt);
TABLE_COLUMN(QString, Language);

}  // namespace ProcessingError
