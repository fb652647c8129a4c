#include "store/table_sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString QuoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

TableRef TableRef::FromResolved(const QString& resolvedName)
{
    if (resolvedName.startsWith("mem.", Qt::CaseInsensitive))
        return {"mem", resolvedName.mid(4)};
    return {"main", resolvedName};
}

QString QuotedTable(const QString& resolvedName)
{
    const TableRef ref = TableRef::FromResolved(resolvedName);
    return ref.Schema == "mem" ? "mem." + QuoteName(ref.Name) : QuoteName(ref.Name);
}

bool IsTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo;
}

QString StorageType(FieldType type)
{
    switch (type) {
    case FieldType::AutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case FieldType::String:
    case FieldType::Memo: return "TEXT COLLATE NOCASE";
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::Boolean: return "INTEGER";
    case FieldType::Float: return "REAL";
    case FieldType::Date:
    case FieldType::DateTime: return "TEXT";
    case FieldType::Blob: return "BLOB";
    }
    return "BLOB";
}

QString ColumnSql(const FieldDef& field)
{
    return QuoteName(field.Name) + ' ' + StorageType(field.Type);
}

QString CreateTableSql(const TableDef& table, const TableRef& ref)
{
    QStringList columns;
    for (const FieldDef& field : table.Fields)
        columns << ColumnSql(field);
    const QString name = ref.Schema == "mem" ? "mem." + QuoteName(ref.Name) : QuoteName(ref.Name);
    return "CREATE TABLE " + name + " (" + columns.join(", ") + ")";
}

QString IndexSqlName(const QString& tableName, const QString& indexName)
{
    return tableName + '_' + indexName;
}

QString CreateIndexSql(const TableDef& table, const QString& tableName, const IndexDef& index)
{
    if (index.Name.isEmpty())
        return {};
    QStringList parts;
    bool hasIndexField = false;
    for (const QString& name : index.Fields) {
        const int ordinal = table.FieldIndex(name);
        const FieldDef* field = ordinal >= 0 ? &table.Fields[ordinal] : nullptr;
        QString part = QuoteName(field != nullptr ? field->Name : name);
        if (field != nullptr && index.CaseInsensitive && IsTextType(field->Type))
            part += " COLLATE NOCASE";
        if (index.Descending)
            part += " DESC";
        parts << part;
        if (name.compare("Index", Qt::CaseInsensitive) == 0)
            hasIndexField = true;
    }
    // Rows that tie order by their ID, which also makes every key of the index unique for the cursor's seeks.
    const int idOrdinal = table.FieldIndex("Index");
    if (!index.Unique && !hasIndexField && idOrdinal >= 0)
        parts << QuoteName(table.Fields[idOrdinal].Name);
    return QString("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.Unique ? "UNIQUE " : "", QuoteName(IndexSqlName(tableName, index.Name)), QuoteName(tableName),
             parts.join(", "));
}

QString QualifiedCreateIndexSql(const QString& createIndexSql, const QString& schema)
{
    if (schema == "main")
        return createIndexSql;
    const qsizetype at = createIndexSql.indexOf("INDEX ") + 6;
    return createIndexSql.left(at) + schema + '.' + createIndexSql.mid(at);
}

QString LayoutToJson(const TableDef& table)
{
    QJsonArray fields;
    for (const FieldDef& field : table.Fields) {
        QJsonObject object{{"Name", field.Name}, {"Type", static_cast<int>(field.Type)}};
        if (field.Size != 0)
            object["Size"] = field.Size;
        if (field.Required)
            object["Required"] = true;
        if (!field.Label.isEmpty())
            object["Label"] = field.Label;
        fields.append(object);
    }
    QJsonArray indexes;
    for (const IndexDef& index : table.Indexes) {
        QJsonObject object{{"Name", index.Name}, {"Fields", QJsonArray::fromStringList(index.Fields)}};
        if (index.Unique)
            object["Unique"] = true;
        if (index.Descending)
            object["Descending"] = true;
        if (index.CaseInsensitive)
            object["CaseInsensitive"] = true;
        indexes.append(object);
    }
    const QJsonObject root{
        {"FileName", table.FileName}, {"Caption", table.Caption}, {"Fields", fields}, {"Indexes", indexes}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool LayoutFromJson(const QString& json, TableDef& table)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    table.FileName = root["FileName"].toString();
    table.Caption = root["Caption"].toString();
    table.Fields.clear();
    table.Indexes.clear();
    for (const QJsonValue& value : root["Fields"].toArray()) {
        const QJsonObject object = value.toObject();
        table.Fields.append({.Name = object["Name"].toString(),
                             .Type = static_cast<FieldType>(object["Type"].toInt(static_cast<int>(FieldType::Memo))),
                             .Size = object["Size"].toInt(),
                             .Required = object["Required"].toBool(),
                             .Label = object["Label"].toString()});
    }
    for (const QJsonValue& value : root["Indexes"].toArray()) {
        const QJsonObject object = value.toObject();
        QStringList fields;
        for (const QJsonValue& field : object["Fields"].toArray())
            fields << field.toString();
        table.Indexes.append({.Name = object["Name"].toString(),
                              .Fields = fields,
                              .Unique = object["Unique"].toBool(),
                              .Descending = object["Descending"].toBool(),
                              .CaseInsensitive = object["CaseInsensitive"].toBool()});
    }
    return !table.Fields.isEmpty();
}
