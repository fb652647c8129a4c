/*
 * Describes the table that joins members to groups, with the date and details of each joining.
 * ByUserID leads to the groups of one member, ByGroupID to the members of one group.
 */
#pragma once

#include "database/table_definition.h"

/// One row for each member in each group.
namespace Link {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},         {"UserID", FieldType::Integer},
    {"GroupID", FieldType::Integer},       {"InsertionDate", FieldType::DateTime},
    {"InsertionInfo", FieldType::Memo},    {"ExtraInt", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean},     {"SubscribeCount", FieldType::Integer},
    {"SubscribeMessage", FieldType::Blob}, {"SubscribeMessageExt", FieldType::String, 4},
};

// The unique pair keeps a member in a group at most once: member 15001 can have rows for groups 11
// and 12, but a second row for group 11 collides.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByUserID", "UserID"},
    {"ByGroupID", "GroupID"},
    {"ByUserIDGroupID", "UserID;GroupID", {.Unique = true}},
};

inline constexpr TableSpec kTable{.Number = TableNumber::Memberships,
                                  .FileName = "qvn_link.dat",
                                  .Caption = "Membership",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(int, UserID);
TABLE_COLUMN(int, GroupID);
TABLE_COLUMN(DateTime, InsertionDate);
TABLE_COLUMN(QString, InsertionInfo);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);
TABLE_COLUMN(int, SubscribeCount);
// A Blob field, so it is read as raw bytes and not as text.
TABLE_COLUMN(QByteArray, SubscribeMessage);
TABLE_COLUMN(QString, SubscribeMessageExt);

}  // namespace Link
