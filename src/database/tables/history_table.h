#pragma once

#include "database/table_definition.h"

/// What happened to each member and to the list: one row an event.
namespace History {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::DateTime},
    {"UserID", FieldType::Integer, 0, false, "Member ID"},
    // As long as a member's address, so that the history is found by the address of any member.
    {"Email", FieldType::String, 80},
    {"HistoryCode", FieldType::Integer, 0, false, "History Item"},
    {"Detail", FieldType::Memo},
    {"DetailID", FieldType::Integer},
    {"SearchHit", FieldType::Integer},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByUserID", "UserID"},
    {"ByDate", "Date", {.Descending = true}},
    {"ByHistoryCode", "HistoryCode"},
    {"ByEmail", "Email", {.CaseInsensitive = true}},
    {"BySearchHit", "SearchHit"},
    {"ByDetailID", "DetailID"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::History,
                                  .FileName = "qvn_hist.dat",
                                  .Caption = "History",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, UserID);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(int, HistoryCode);
TABLE_COLUMN(QString, Detail);
TABLE_COLUMN(int, DetailID);
TABLE_COLUMN(int, SearchHit);

}  // namespace History
