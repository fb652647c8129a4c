#pragma once

#include "platform/date_time.h"
#include "store/schema.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <string_view>
#include <type_traits>

// The list's tables are written down once, as constant field and index lists; the TableDef that creates a table
// and the typed Column constants that our code reads it with are both made from those lists, so that a column's
// position and name cannot drift from the table's layout.

/// The numbers of the list's tables, as a set of them is passed to the schema operations.
enum class TableNumber {
    Members = 0,
    Statistics = 1,
    Memberships = 2,
    History = 3,
    SendTasks = 4,
    Pending = 5,
    ProcessingErrors = 6,
    Removed = 7,
    SendHistory = 8,
    Groups = 9,
    CustomFieldValues = 10,
    CustomFields = 11,
    BlockedAddresses = 12
};

/// The layout version that the schema operations give every table.
inline constexpr int kTableVersion = 1300;

struct FieldSpec {
    const char* Name;
    FieldType Type;
    int Size = 0;
    bool Required = false;
    const char* Label = "";
};

struct IndexOptions {
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
};

struct IndexSpec {
    const char* Name;    ///< Empty for the primary index.
    const char* Fields;  ///< Separated by ";".
    IndexOptions Options = {};
};

struct TableSpec {
    TableNumber Number;
    const char* FileName;
    const char* Caption;  ///< What the progress shows while the table is created or altered.
    std::span<const FieldSpec> Fields;
    std::span<const IndexSpec> Indexes;
    qint64 LastAutoInc = 0;  ///< Where a new table's IDs start: the first row gets the next one.
};

/// The TableDef that creates the table, at this layout's version.
TableDef MakeTableDef(const TableSpec& spec);

/// Whether a Column<T> may stand for a field of this type: one C++ type for each kind of field.
template <class T>
consteval bool ColumnTypeFits(FieldType type)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer: return std::is_same_v<T, int>;
    case FieldType::Boolean: return std::is_same_v<T, bool>;
    case FieldType::Float: return std::is_same_v<T, double>;
    case FieldType::Date:
    case FieldType::DateTime: return std::is_same_v<T, DateTime>;
    case FieldType::String:
    case FieldType::Memo: return std::is_same_v<T, QString>;
    case FieldType::Blob: return std::is_same_v<T, QByteArray>;
    }
    return false;
}

/// The column of a field by its name. Evaluated by the compiler: a name that the list lacks, or a C++ type that does
/// not fit the field, stops the build.
template <class T, std::size_t N>
consteval Column<T> ColumnOf(const FieldSpec (&fields)[N], std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (std::string_view(fields[i].Name) != name)
            continue;
        if (!ColumnTypeFits<T>(fields[i].Type))
            throw "the column's type does not fit its field";
        return Column<T>{static_cast<int>(i), fields[i].Name};
    }
    throw "the table has no field of this name";
}

/// Declares the column constant of the field with the constant's own name, from the kFields of the namespace.
#define TABLE_COLUMN(type, name) inline constexpr Column<type> name = ColumnOf<type>(kFields, #name)
