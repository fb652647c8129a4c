/*
 * Wraps names and texts in a quote character and doubles that character inside them, so that it's
 * becomes 'it''s' and the inner quote doesn't end the literal.
 */
#include "database/sql_names.h"

#include "database/data_module.h"

namespace {

QString Quoted(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

}  // namespace

QString SqlField(const QString& name)
{
    return Quoted(name, '"');
}

QString SqlTable(const TableSpec& table)
{
    return Quoted(dmQV().DBQV.Folder() + QString::fromLatin1(table.FileName), '"');
}

QString SqlText(const QString& text)
{
    return Quoted(text, '\'');
}
