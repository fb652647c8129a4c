/*
 * Describes the table of the members' custom field values, with one row for a pair of UserID and
 * FieldID. Value is a memo without an index; ValueStr and ValueFlo are the text and number forms
 * that can be searched through one.
 */
#pragma once

#include "database/table_definition.h"

/// The members' values of the custom fields.
namespace CustomValue {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},          {"UserID", FieldType::Integer},    {"FieldID", FieldType::Integer},
    {"InsertionDate", FieldType::DateTime}, {"EditDate", FieldType::DateTime}, {"Value", FieldType::Memo},
    {"ValueStr", FieldType::String, 80},    {"ValueFlo", FieldType::Float},
};

// The unique pair allows one value per member and field: a second row for UserID 15001 and FieldID
// 11 collides, so a changed value has to go into the existing row.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByUserID", "UserID"},
    {"ByFieldID", "FieldID"},
    {"ByUserIDFieldID", "UserID;FieldID", {.Unique = true}},
    {"ByValueStr", "ValueStr", {.CaseInsensitive = true}},
    {"ByValueFlo", "ValueFlo"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::CustomFieldValues,
                                  .FileName = "qvn_clnk.dat",
                                  .Caption = "Custom Fields",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(int, UserID);
TABLE_COLUMN(int, FieldID);
TABLE_COLUMN(DateTime, InsertionDate);
TABLE_COLUMN(DateTime, EditDate);
TABLE_COLUMN(QString, Value);
TABLE_COLUMN(QString, ValueStr);
TABLE_COLUMN(double, ValueFlo);

}  // namespace CustomValue
