/*
 * Finds fields and indexes by name in a table's definition, ignoring case, and takes the table's
 * name from its file name up to the last dot.
 */
#include "store/schema.h"

#include <QFileInfo>

QString TableDef::Name() const
{
    return QFileInfo(FileName).completeBaseName();
}

int TableDef::FieldIndex(const QString& name) const
{
    for (qsizetype i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into Indexes and holds only until that list changes.
const IndexDef* TableDef::FindIndex(const QString& name) const
{
    for (const IndexDef& index : Indexes)
        if (index.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}
