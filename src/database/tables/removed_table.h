#pragma once

#include "database/table_definition.h"

/// Addresses that were removed, unsubscribed or found undeliverable.
namespace Removed {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime, 0, true},
    {"Email", FieldType::String, 80, false, "E-mail"},
    {"FullName", FieldType::String, 50, false, "Full Name"},
    {"AddressFields", FieldType::Memo, 0, false, "Address"},
    {"WasInGroup", FieldType::Integer, 0, false, "Group"},
    {"WasBounce", FieldType::Boolean},
    {"RemoveReason", FieldType::Memo},
    {"Notes", FieldType::Memo},
    {"ExtraInt", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean},
    {"Language", FieldType::String, 2},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true, .CaseInsensitive = true}},
    {"ByEmail", "Email", {.CaseInsensitive = true}},
    {"ByDate", "Date", {.Descending = true}},
    {"ByWasInGroup", "WasInGroup"},
    {"ByWasBounce", "WasBounce"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::Removed,
                                  .FileName = "qvn_rmvd.dat",
                                  .Caption = "Removed Members",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(QString, FullName);
TABLE_COLUMN(QString, AddressFields);
TABLE_COLUMN(int, WasInGroup);
TABLE_COLUMN(bool, WasBounce);
TABLE_COLUMN(QString, RemoveReason);
TABLE_COLUMN(QString, Notes);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);
TABLE_COLUMN(QString, Language);

}  // namespace Removed
