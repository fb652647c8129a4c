/*
 * Lays out the table of blocked addresses and domains as constant data. kTable joins the fields
 * and indexes, kListTables points to it as the last of its thirteen tables, and the columns give
 * the fields typed names.
 */
#pragma once

#include "database/table_definition.h"

/// Blocked addresses and domains.
namespace Blocked {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime, 0, true},
    {"Email", FieldType::String, 80, false, "Address"},
    {"Type", FieldType::SmallInt},
    {"Checked", FieldType::Boolean},
    {"HitCount", FieldType::Integer, 0, false, "Occurences"},
    {"HitDate", FieldType::DateTime, 0, true, "Last Occurence"},
};

// Email is unique without regard to case, so an entry that differs from a stored one only in its
// capitals counts as a duplicate.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByEmail", "Email", {.Unique = true, .CaseInsensitive = true}},
    {"ByType", "Type"},
    {"ByChecked", "Checked"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::BlockedAddresses,
                                  .FileName = "qvn_blok.dat",
                                  .Caption = "Blocked Addresses",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(int, Type);
TABLE_COLUMN(bool, Checked);
TABLE_COLUMN(int, HitCount);
TABLE_COLUMN(DateTime, HitDate);

}  // namespace Blocked
