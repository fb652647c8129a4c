#pragma once

#include "database/table_definition.h"

/// Double opt-in and opt-out requests that wait for their confirmation.
namespace Pending {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime},
    {"Action", FieldType::SmallInt},
    {"Email", FieldType::String, 80, false, "E-mail"},
    {"FullName", FieldType::String, 50, false, "Full Name"},
    {"Group", FieldType::Integer},
    {"AddressFields", FieldType::Memo},
    {"CustomFields", FieldType::Memo},
    {"Details", FieldType::Memo},
    {"ReminderSent", FieldType::Boolean},
    {"LegacyIndex", FieldType::Integer},
    {"ExtraInt", FieldType::Integer},
    {"Language", FieldType::String, 2},
    {"UserID", FieldType::Integer},
    {"ExpiryDate", FieldType::DateTime},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByEmail", "Email", {.CaseInsensitive = true}},
    {"ByGroup", "Group"},
    {"ByAction", "Action"},
    {"ByDate", "Date"},
    {"ByExpiryDate", "ExpiryDate"},
    {"ByUserID", "UserID"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::Pending,
                                  .FileName = "qvn_opts.dat",
                                  .Caption = "Pending Members",
                                  .Fields = kFields,
                                  .Indexes = kIndexes,
                                  .LastAutoInc = 15000};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, Action);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(QString, FullName);
TABLE_COLUMN(int, Group);
TABLE_COLUMN(QString, AddressFields);
TABLE_COLUMN(QString, CustomFields);
TABLE_COLUMN(QString, Details);
TABLE_COLUMN(bool, ReminderSent);
TABLE_COLUMN(int, LegacyIndex);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(QString, Language);
TABLE_COLUMN(int, UserID);
TABLE_COLUMN(DateTime, ExpiryDate);

}  // namespace Pending
