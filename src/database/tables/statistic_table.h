#pragma once

#include "database/table_definition.h"

/// Counters for each day and group.
namespace Statistic {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::Date, 0, true},
    {"Group", FieldType::Integer},
    {"Subscribes", FieldType::Integer},
    {"Unsubscribes", FieldType::Integer},
    {"Bounces", FieldType::Integer},
    {"Movement", FieldType::Integer},
    {"DBRecordTotal", FieldType::Integer, 0, false, "Members"},
    {"UniqueRecordTotal", FieldType::Integer, 0, false, "Unique Members"},
    {"Notes", FieldType::Memo},
    {"Week", FieldType::Integer},
    {"Month", FieldType::Integer},
    {"Quarter", FieldType::Integer},
    {"Year", FieldType::Integer},
    {"Deletes", FieldType::Integer},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true, .CaseInsensitive = true}},
    {"ByDate", "Date"},
    {"ByGroup", "Group"},
    {"ByWeek", "Week"},
    {"ByMonth", "Month"},
    {"ByQuarter", "Quarter"},
    {"ByYear", "Year"},
    {"ByDBRecordTotal", "DBRecordTotal"},
    {"ByUniqueRecordTotal", "UniqueRecordTotal"},
};

inline constexpr TableSpec kTable{.Number = TableNumber::Statistics,
                                  .FileName = "qvn_stat.dat",
                                  .Caption = "Statistics",
                                  .Fields = kFields,
                                  .Indexes = kIndexes};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, Group);
TABLE_COLUMN(int, Subscribes);
TABLE_COLUMN(int, Unsubscribes);
TABLE_COLUMN(int, Bounces);
TABLE_COLUMN(int, Movement);
TABLE_COLUMN(int, DBRecordTotal);
TABLE_COLUMN(int, UniqueRecordTotal);
TABLE_COLUMN(QString, Notes);
TABLE_COLUMN(int, Week);
TABLE_COLUMN(int, Month);
TABLE_COLUMN(int, Quarter);
TABLE_COLUMN(int, Year);
TABLE_COLUMN(int, Deletes);

}  // namespace Statistic
