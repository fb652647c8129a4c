#pragma once

// The state of a cursor, shared by its source files. Private to the store.

#include "store/cursor_order.h"
#include "store/cursor_rows.h"
#include "store/statement.h"
#include "store/table.h"

#include <QElapsedTimer>

#include <deque>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

struct Table::Data {
    using Side = cursor::Side;

    Database* Db = nullptr;
    QString GivenName;
    QString Name;  ///< The name inside the database, once the layout is known.
    QString QuotedTable;
    std::optional<TableDef> LayoutDef;
    QString SelectList;  ///< rowid, then every field in layout order.
    /// The texts of statements that depend only on the layout, by the field ordinals they name: the INSERT and
    /// UPDATE of a post, and the index that a locate uses. A long run of posts and locates builds each once.
    mutable std::map<std::vector<int>, QString> InsertSql;
    mutable std::map<std::vector<int>, QString> UpdateSql;
    mutable std::map<std::vector<int>, QString> KeyIndexClauses;
    /// The locates' statements by the shape of their conditions, while the filter and the order stay.
    std::map<std::vector<int>, QString> LocateSql;
    int LocateSqlFilterGeneration = -1;
    int LocateSqlOrderGeneration = -1;
    /// The read of one row by its ID, without and with the filter.
    QString FetchByIdSql[2];
    int FetchByIdFilterGeneration = -1;

    bool IsActive = false;
    CursorState CurrentState = CursorState::Inactive;

    QString OrderIndexName;
    QString OrderFieldNames;
    std::vector<cursor::KeyPart> Order;
    int OrderGeneration = 0;  ///< Counts the changes of Order.

    QString FilterText;
    bool FilterOn = false;
    bool FilterTranslated = false;  ///< FilterSql holds FilterText's condition; it applies while FilterOn.
    QString FilterSql;
    QList<Value> FilterValues;
    int FilterGeneration = 0;

    // The rows around the current one, in order. The cursor holds a stretch of the result, fetched in blocks by key.
    std::deque<cursor::Row> Window;
    std::vector<cursor::Row> Spare;  ///< Rows that left the window, kept for their buffers.
    int Position = -1;               ///< The current row in Window; -1 when there is none.
    bool WindowAtStart = false;      ///< Window's first row is the first of the result.
    bool WindowAtEnd = false;
    qint64 WindowRecNo = 0;  ///< The record number of Window's first row; 0 while unknown.
    qint64 WindowChangeCount = -1;
    int BlockSize = 0;
    Side LastDirection = Side::After;  ///< Blocks grow while the cursor keeps going one way.
    bool AtBof = true;
    bool AtEof = true;

    // What the last reading of the table's change count saw, to know when it needs no new reading.
    mutable sqlite3* SeenHandle = nullptr;
    mutable qint64 SeenTotalChanges = -1;
    mutable qint64 SeenDataVersion = -1;
    mutable qint64 SeenChangeCount = -1;
    mutable QElapsedTimer SinceAsked;

    qint64 Count = -1;
    qint64 CountChangeCount = -1;
    int CountGeneration = -1;

    // The row being edited or appended.
    QList<Value> Buffer;
    std::vector<bool> Changed;
    cursor::Row Original;
    qint64 LastInsert = 0;
    bool InHandler = false;  ///< An error handler runs: moves made by it must not post the row again.

    // table.cpp
    const TableDef& EnsureLayout();
    sqlite3* Handle() const;
    void RequireActive() const;
    [[noreturn]] void Fail(EngineError code, const QString& message) const;
    void BuildOrder();
    void SetOrder(Table& table, const QString& indexName, const QString& fieldNames);
    const FieldDef& FieldOf(int ordinal) const;
    int OrdinalOf(const QString& name) const;

    // table_moving.cpp
    /// How sure a reading of the change count must be of other programs' commits: Ask begins a read to learn of
    /// them; Known takes what the connection's last statement saw, which is as good right after one of ours;
    /// Throttled asks when it last did so a while ago.
    enum class Freshness { Ask, Known, Throttled };
    qint64 CurrentChangeCount(Freshness freshness = Freshness::Ask) const;
    bool IsStale(Freshness freshness = Freshness::Ask) const;
    const cursor::Row* Current() const;
    void ResetWindow();
    void SetWindowTo(cursor::Row row);
    void BindFilter(sqlite3_stmt* statement, int& place) const;
    void BindKey(sqlite3_stmt* statement, int& place, const cursor::Row& key, int part) const;
    std::vector<bool> NullParts(const cursor::Row& key) const;
    QString WhereClause(const QString& condition) const;
    std::vector<cursor::Row> FetchOrdered(bool reversed, int limit, qint64 offset);
    std::vector<cursor::Row> FetchBeyond(const cursor::Row& key, Side side, int limit);
    std::optional<cursor::Row> FetchById(qint64 id, bool withFilter);
    qint64 CountBefore(const cursor::Row& key);
    int NextBlockSize(Side side);
    cursor::Row& NewRow(std::vector<cursor::Row>& rows);
    void TrimWindow();
    void LoadFirst();
    void LoadLast();
    bool StepForward();
    bool StepBackward();
    bool SettleStaleWindow(Side side);
    /// Makes the removed row's neighbour current: the next one for Side::After, or the other when there is none.
    void SettleAfterRemoval(const cursor::Row& removed, Side side, bool windowFresh);
    void MoveToRow(cursor::Row row);
    void LoadAt(qint64 recNo);
    /// Reads the current row anew, or its successor when it is gone.
    void Reload();
    /// INDEXED BY the index that begins with the most of the fields, or nothing when none does.
    QString KeyIndexClause(const std::vector<int>& ordinals) const;
    QString BestKeyIndexClause(const std::vector<int>& ordinals) const;
    /// The INSERT or UPDATE of a post that writes these fields.
    const QString& WriteSql(bool inserting, const std::vector<int>& columns) const;
    /// Up to limit rows that meet the condition too, after the key in the order, or from the first row without one.
    std::vector<cursor::Row> FetchWhere(const cursor::Row* key, const QString& condition, const QList<Value>& values,
                                        int limit);
    std::optional<cursor::Row> LocateRow(const QStringList& fields, const QList<Value>& values, LocateOptions options);

    // table_editing.cpp
    void CheckBrowseMode(Table& table);
    void VerifyUnchanged(const cursor::Row& readRow);
    bool SameOrderKey(const cursor::Row& a, const cursor::Row& b) const;
};
