#pragma once

#include "database/table_definition.h"
#include "database/tables/blocked_table.h"
#include "database/tables/custom_field_table.h"
#include "database/tables/custom_value_table.h"
#include "database/tables/group_table.h"
#include "database/tables/history_table.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "database/tables/pending_table.h"
#include "database/tables/processing_error_table.h"
#include "database/tables/removed_table.h"
#include "database/tables/send_log_table.h"
#include "database/tables/send_task_table.h"
#include "database/tables/statistic_table.h"

#include <array>

/// The list's thirteen tables, in the order in which the schema operations handle them.
inline constexpr std::array<const TableSpec*, 13> kListTables = {
    &History::kTable,  &ProcessingError::kTable, &Group::kTable,   &CustomField::kTable, &Link::kTable,
    &Member::kTable,   &Pending::kTable,         &Removed::kTable, &SendLog::kTable,     &Statistic::kTable,
    &SendTask::kTable, &CustomValue::kTable,     &Blocked::kTable};

const TableSpec& TableSpecOf(TableNumber table);
/// The table's layout as the schema operations create it.
TableDef TableDefinition(TableNumber table);
