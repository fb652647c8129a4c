/*
 * Describes the table that defines the custom fields: a row holds one field's name, type, default
 * value and category. The members' values are kept apart in CustomValue, whose rows carry a
 * FieldID.
 */
#pragma once

#include "database/table_definition.h"

/// The definitions of the custom fields.
namespace CustomField {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},         {"Name", FieldType::String, 120},      {"Type", FieldType::SmallInt},
    {"DefaultValue", FieldType::Memo},     {"CategoryIndex", FieldType::Integer}, {"Description", FieldType::Memo},
    {"CreationDate", FieldType::DateTime}, {"Deleted", FieldType::Boolean},       {"Locked", FieldType::Boolean},
};

// ByName is not unique, so two definitions can share a name, and only Index is sure to tell them
// apart.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByName", "Name", {.CaseInsensitive = true}},
    {"ByType", "Type"},
    {"ByDeleted", "Deleted"},
};

// With 10 as the last number given, the first definition gets Index 11.
inline constexpr TableSpec kTable{.Number = TableNumber::CustomFields,
                                  .FileName = "qvn_cust.dat",
                                  .Caption = "Additional Fields",
                                  .Fields = kFields,
                                  .Indexes = kIndexes,
                                  .LastAutoInc = 10};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, Name);
TABLE_COLUMN(int, Type);
TABLE_COLUMN(QString, DefaultValue);
TABLE_COLUMN(int, CategoryIndex);
TABLE_COLUMN(QString, Description);
TABLE_COLUMN(DateTime, CreationDate);
TABLE_COLUMN(bool, Deleted);
TABLE_COLUMN(bool, Locked);

}  // namespace CustomField
