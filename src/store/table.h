#pragma once

#include "store/database.h"
#include "store/schema.h"
#include "store/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// What a cursor is doing with its current row.
enum class CursorState { Inactive = 0, Browse = 1, Edit = 2, Insert = 3 };

/// What an error handler tells the cursor to do about a failed post, edit or delete.
enum class ErrorAction { Fail = 0, Abort = 1, Retry = 2 };

struct LocateOptions {
    bool CaseInsensitive = true;
    bool PartialKey = false;  ///< The last value matches the start of the field.
};

/// A position to come back to. It names the row by its ID and stays valid while that row exists.
struct Bookmark {
    qint64 Id = 0;
    bool IsValid() const { return Id != 0; }
};

/// The events of a cursor. Each is optional. An error handler gets the error and the cursor, and decides.
struct CursorEvents {
    std::function<void()> AfterOpen;
    std::function<void()> BeforeScroll;  ///< May raise EAbort to keep the cursor where it is.
    std::function<void()> AfterScroll;
    std::function<void()> BeforePost;
    std::function<void()> AfterPost;
    std::function<void()> BeforeDelete;
    std::function<void()> AfterDelete;
    std::function<ErrorAction(const EDatabaseError&)> OnEditError;
    std::function<ErrorAction(const EDatabaseError&)> OnPostError;
    std::function<ErrorAction(const EDatabaseError&)> OnDeleteError;
};

class Table;
namespace cursor {
struct Row;
}

/// One field of the current row, reached by name: for the user's columns, grids and filters. Our own code uses the
/// typed Column constants instead.
class Field {
public:
    const FieldDef& Def() const { return *m_def; }
    QString Name() const { return m_def->Name; }
    FieldType DataType() const { return m_def->Type; }
    int Size() const { return m_def->Size; }
    QString DisplayLabel() const;

    Value AsValue() const;
    QString AsString() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    DateTime AsDateTime() const;
    bool IsNull() const;
    void SetValue(const Value& value);

private:
    friend class Table;
    Field(Table& table, const FieldDef& def, int ordinal) : m_table(&table), m_def(&def), m_ordinal(ordinal) {}
    Table* m_table;
    const FieldDef* m_def;
    int m_ordinal;
};

/// A cursor on one table. Several cursors on one table are independent, and each sees what the others post.
///
/// The cursor keeps its place by the key of its order, not by a row number: moving seeks the next key and fetches
/// rows in blocks, so that every step costs the same at row 10 as at row 900,000. No statement is left running
/// between calls. The count is kept until the table changes or the filter does.
///
///     Table members(database, "qvn_main");
///     members.Open();
///     members.SetIndexName("ByEmail");
///     if (members.Locate({"Email"}, {address})) {
///         members.Edit();
///         members.Set(Member::Vacation, true);
///         members.Post();
///     }
class Table {
public:
    Table(Database& database, const QString& tableName);
    virtual ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Database& GetDatabase() const;
    QString TableName() const;
    const TableDef& Layout() const;

    void Open();
    void Close();
    bool Active() const;
    CursorState State() const;
    /// Reads the rows anew, keeping the current row when it still exists.
    void Refresh();

    CursorEvents Events;

    // Order

    /// Orders by a named index of the table; empty for the primary order by "Index". Rows that tie are ordered by
    /// "Index". Raises EDatabaseError for an unknown name.
    void SetIndexName(const QString& name);
    QString IndexName() const;
    /// Orders by fields, separated by ";": "LastName;FirstName".
    void SetIndexFieldNames(const QString& fields);
    QString IndexFieldNames() const;

    // Filter. The text is the user's dialect; it is kept exactly as set. A text that cannot be read raises
    // EDatabaseError and leaves the filter as it was.

    void SetFilter(const QString& text);
    QString Filter() const;
    void SetFiltered(bool filtered);
    bool Filtered() const;

    // Moving

    void First();
    void Last();
    void Next();
    void Prior();
    /// Moves by a number of rows; gives how far it moved.
    qint64 MoveBy(qint64 rows);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    /// The rows that the filter lets through.
    qint64 RecordCount() const;
    /// The current row's position, from 1; 0 when there is none.
    qint64 RecNo() const;
    void SetRecNo(qint64 recNo);

    Bookmark GetBookmark() const;
    /// False, and no move, when the row is gone.
    bool GotoBookmark(const Bookmark& bookmark);

    /// Makes the first row whose fields equal the values current, in the current filter. A miss leaves the cursor
    /// where it was. The search uses an index on the fields when there is one.
    bool Locate(const QStringList& fields, const QList<Value>& values, LocateOptions options = {});
    /// The same without moving: the value of a field of the row found, or nothing.
    std::optional<Value> Lookup(const QStringList& fields, const QList<Value>& values, const QString& resultField,
                                LocateOptions options = {}) const;
    /// Makes current the next row after the current one, in the order and inside the filter, that meets a condition
    /// in the engine's SQL (unqualified column names) and that accept, when given, takes; it gets a row's field
    /// values in layout order. With wrap the search goes on from the first row up to the current one. A miss leaves
    /// the cursor where it was. Each step reads a block of the rows that meet the condition, never the whole table.
    bool LocateNextWhere(const QString& condition, const QList<Value>& values, bool wrap,
                         const std::function<bool(const QList<Value>& fields)>& accept = {});
    /// Makes the row with this ID current, ignoring the filter's order but not the filter.
    bool FindId(qint64 id);

    // Changing. Post writes only the fields that changed, so that untouched indexes stay untouched. After a delete,
    // or a post that takes the row out of the filter, the next row becomes current.

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    /// The ID of the row that the last post appended.
    qint64 LastInsertId() const;

    // Fields of the current row. On an empty cursor every field reads as empty.

    template <class T>
    T Get(Column<T> column) const
    {
        return Convert<T>(ValueAt(column.Ordinal));
    }
    template <class T>
    void Set(Column<T> column, const std::type_identity_t<T>& value)
    {
        SetValueAt(column.Ordinal, Value(value));
    }
    template <class T>
    bool IsNull(Column<T> column) const
    {
        return ValueAt(column.Ordinal).IsNull();
    }
    template <class T>
    void Clear(Column<T> column)
    {
        SetValueAt(column.Ordinal, Value());
    }

    int FieldCount() const;
    Field FieldAt(int ordinal);
    /// Raises EDatabaseError "Field '...' not found" for an unknown name.
    Field FieldByName(const QString& name);
    /// Nothing for an unknown name.
    std::optional<Field> FindField(const QString& name);

    Value ValueAt(int ordinal) const;
    void SetValueAt(int ordinal, const Value& value);
    bool Modified() const;

protected:
    /// For a query's snapshot, which is a table in memory.
    Table(Database& database);
    void Attach(const QString& tableName);

private:
    template <class T>
    static T Convert(const Value& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.AsString();
        else if constexpr (std::is_same_v<T, bool>)
            return value.AsBoolean();
        else if constexpr (std::is_same_v<T, double>)
            return value.AsFloat();
        else if constexpr (std::is_same_v<T, DateTime>)
            return value.AsDateTime();
        else if constexpr (std::is_same_v<T, QByteArray>)
            return value.AsBytes();
        else
            return static_cast<T>(value.AsInteger());
    }

    /// Makes the row current, with the scroll events around the move.
    void ScrollToRow(cursor::Row&& row);

    struct Data;
    std::unique_ptr<Data> d;
};
