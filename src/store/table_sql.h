#pragma once

// How a TableDef becomes SQL: the column types, the indexes, and the layout kept as JSON in the meta table.

#include "store/schema.h"

#include <QString>
#include <QStringList>

/// "name" with inner quotes doubled.
QString QuoteName(const QString& name);

/// A table's name inside the database as Database::ResolveTableName gives it: "qvn_main" for a table of the folder,
/// "mem.Name" for one in memory.
struct TableRef {
    QString Schema;  ///< "main" or "mem".
    QString Name;

    static TableRef FromResolved(const QString& resolvedName);
    QString Resolved() const { return Schema == "mem" ? "mem." + Name : Name; }
};

/// The table for use in SQL: "qvn_main", or mem."Name".
QString QuotedTable(const QString& resolvedName);

/// The declaration of one column: "Email" TEXT COLLATE NOCASE.
QString ColumnSql(const FieldDef& field);
QString CreateTableSql(const TableDef& table, const TableRef& ref);
/// The index's name inside the database: "<table>_<IndexName>".
QString IndexSqlName(const QString& tableName, const QString& indexName);
/// CREATE INDEX as the database keeps it (without the schema); empty for the primary index.
QString CreateIndexSql(const TableDef& table, const QString& tableName, const IndexDef& index);
/// The same statement with the schema in front of the index's name, to run.
QString QualifiedCreateIndexSql(const QString& createIndexSql, const QString& schema);

QString LayoutToJson(const TableDef& table);
/// False when the text is no layout.
bool LayoutFromJson(const QString& json, TableDef& table);

/// The column type that ColumnSql gives a field, for telling a changed field from the same one.
QString StorageType(FieldType type);
bool IsTextType(FieldType type);
