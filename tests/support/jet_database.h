#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Writes small Access databases of the Jet 4 kind (".mdb") for the tests: no program on the build machines writes
// them. The file holds the catalog and the given tables with their rows, and no indexes, relations, queries or forms.

/// The column types that the writer knows, by their numbers in the file.
enum class JetType : quint8 {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    LongInteger = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    OleObject = 0x0B,
    Memo = 0x0C,
};

struct JetColumn {
    QString Name;
    JetType Type = JetType::Text;
    int Length = 50;  ///< Characters of a text column; the other types have their own sizes.
};

struct JetTable {
    QString Name;
    QList<JetColumn> Columns;
    /// A value for each column: a null QVariant is NULL; dates are QDateTime; currency is a double.
    QList<QVariantList> Rows;
};

/// The database's bytes; empty when a row does not fit on one page or a value does not fit its column.
QByteArray JetDatabase(const QList<JetTable>& tables);
