#pragma once

#include "store/database.h"
#include "store/value.h"

#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

/// The rows of one statement of the engine's own language, read one at a time as the caller asks for them. Several
/// readers on one database may be read side by side, so that rows of related tables can be merged in one order
/// without a statement for each row; while any of them is reading, all of them see the same committed state.
///
///     RowReader members(database, R"(SELECT "Index", "Email" FROM "qvn_main" ORDER BY "Index")");
///     while (members.Next())
///         Use(members.Integer(0), members.Text(1));
///
/// The statement is prepared for this reader alone and finished when it goes.
class RowReader {
public:
    /// Raises EDatabaseError when the statement cannot be prepared.
    RowReader(Database& database, const QString& sql, const QList<Value>& values = {});
    ~RowReader();
    Q_DISABLE_COPY_MOVE(RowReader)

    /// Steps to the next row; false at the end, and from then on. Raises EDatabaseError.
    bool Next();
    int ColumnCount() const;

    // The current row's columns, from 0.
    Value At(int column) const;
    QString Text(int column) const;  ///< Empty for NULL.
    /// The same into a text that is read again and again, whose room is kept: no allocation for each row.
    void TextInto(int column, QString& text) const;
    /// The column as the engine keeps its text, in UTF-8; valid until the next step.
    QByteArrayView Utf8(int column) const;
    qint64 Integer(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    sqlite3* m_connection = nullptr;
    bool m_done = false;
};
