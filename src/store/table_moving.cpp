/*
 * Keeps the cursor's window in line with the table and answers moves, counts and row numbers from
 * it. First, Last, MoveBy and SetRecNo raise BeforeScroll, change the window and raise
 * AfterScroll; single steps walk inside the window and fetch a block when they reach its edge.
 * When IsStale finds the window outdated, SettleStaleWindow or Reload builds it again around the
 * current row, or around a neighbour if that row is gone. Position, WindowAtStart, WindowAtEnd and
 * WindowRecNo describe one window and must change together; WindowRecNo is the number of its first
 * row, with 0 for not known.
 */
#include "store/table_data.h"

#include <sqlite3.h>

#include <algorithm>

// Moving, counting and finding. The cursor holds a stretch of rows around the current one (the window) and fetches
// the next block by the key of the row at its edge, never by an offset, so a step costs the same anywhere in the
// table. A window is as fresh as the table's change count when it was read; a move that finds the count changed
// starts again from the current row's key.

using cursor::KeyPart;
using cursor::KeyRange;
using cursor::Row;
using cursor::Side;

namespace {

constexpr int kFirstBlock = 25;
constexpr int kMaxBlock = 200;
// Leaves room for a full block on each side of the current row when TrimWindow cuts. MoveBy also
// uses it as the distance beyond which it jumps by row number.
constexpr int kMaxWindow = 3 * kMaxBlock;
/// SetRecNo reads a few rows before the one asked for, so that stepping back needs no fetch at once.
constexpr int kRowsBehind = 10;
/// A walk asks for other programs' commits this often; a step at the pace of a person asks every time.
constexpr qint64 kAskEveryMs = 25;

}  // namespace

// The window

qint64 Table::Data::CurrentChangeCount(Freshness freshness) const
{
    // Reading the table's counter costs a statement. Nothing can have changed it while this connection wrote
    // nothing (its total of changed rows stands) and no other connection committed (the data version stands).
    // Asking SQLite for the data version begins a read, which takes locks, too dear for every step of a walk; the
    // version that the connection's last read saw is free, and is current right after a statement of ours.
    sqlite3* handle = Handle();
    const qint64 totalChanges = sqlite3_total_changes64(handle);
    // Throttled becomes one of the other two: Known within 25 ms of the last question, and Ask
    // after that or when nothing was asked yet.
    if (freshness == Freshness::Throttled)
        freshness = SinceAsked.isValid() && SinceAsked.elapsed() < kAskEveryMs ? Freshness::Known : Freshness::Ask;
    qint64 dataVersion = 0;
    if (freshness == Freshness::Ask) {
        Statement version(*Db, "PRAGMA main.data_version");
        if (version.Step())
            dataVersion = sqlite3_column_int64(version.Handle(), 0);
        SinceAsked.start();
    } else {
        unsigned int version = 0;
        sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        dataVersion = version;
    }
    // The handle is compared as well, because both counters belong to one connection and say
    // nothing about another. A mismatch costs no more than reading the table's counter again.
    if (handle == SeenHandle && totalChanges == SeenTotalChanges && dataVersion == SeenDataVersion)
        return SeenChangeCount;
    SeenChangeCount = Db->KnownChangeCount(Name);
    SeenHandle = handle;
    SeenTotalChanges = totalChanges;
    SeenDataVersion = dataVersion;
    return SeenChangeCount;
}

bool Table::Data::IsStale(Freshness freshness) const
{
    return CurrentChangeCount(freshness) != WindowChangeCount;
}

const Row* Table::Data::Current() const
{
    // The pointer leads into the window and does not survive a refill or a trim, so code that is
    // about to change the window copies the row first.
    if (Position < 0 || Position >= static_cast<int>(Window.size()))
        return nullptr;
    return &Window[static_cast<size_t>(Position)];
}

void Table::Data::ResetWindow()
{
    // An empty window counts as both the beginning and the end. WindowAtStart and WindowAtEnd may
    // be false, since the steps give up on an empty window before they look at them.
    Window.clear();
    Position = -1;
    WindowAtStart = WindowAtEnd = false;
    WindowRecNo = 0;
    AtBof = AtEof = true;
}

void Table::Data::SetWindowTo(Row row)
{
    // The window holds one row with neither edge known, so the next step either way has to fetch.
    // BlockSize 0 makes that fetch start small again, and WindowRecNo 0 makes RecNo count when
    // asked.
    WindowChangeCount = CurrentChangeCount(Freshness::Known);
    Window.clear();
    Window.push_back(std::move(row));
    Position = 0;
    WindowAtStart = WindowAtEnd = false;
    WindowRecNo = 0;
    BlockSize = 0;
    AtBof = AtEof = false;
}

void Table::Data::MoveToRow(Row row)
{
    // In a fresh window the row is replaced in place by the newer copy, which keeps its neighbours
    // and the known row number. In a stale window the neighbours cannot be relied on, so the
    // window starts over with this row alone.
    if (!IsStale(Freshness::Known)) {
        for (size_t i = 0; i < Window.size(); ++i) {
            if (Window[i].Id == row.Id) {
                Window[i] = std::move(row);
                Position = static_cast<int>(i);
                AtBof = AtEof = false;
                return;
            }
        }
    }
    SetWindowTo(std::move(row));
}

int Table::Data::NextBlockSize(Side side)
{
    // A walk in one direction fetches 25, 50, 100, 200 and then 200 each time; a turn, or
    // BlockSize 0, goes back to 25.
    BlockSize = side == LastDirection && BlockSize > 0 ? std::min(BlockSize * 2, kMaxBlock) : kFirstBlock;
    LastDirection = side;
    return BlockSize;
}

Row& Table::Data::NewRow(std::vector<Row>& rows)
{
    // A reused row still has its old contents, so the caller must read into it at once.
    if (Spare.empty())
        return rows.emplace_back();
    rows.push_back(std::move(Spare.back()));
    Spare.pop_back();
    return rows.back();
}

// Cuts the window back to kMaxWindow on the side away from the current row. Walking forward from
// the first row, the window grows to 775 rows with Position 575; 175 rows leave at the front,
// which makes Position 400 and WindowRecNo 176.
void Table::Data::TrimWindow()
{
    // The rows that leave keep their buffers for the next block.
    while (static_cast<int>(Window.size()) > kMaxWindow && Position > kMaxBlock) {
        if (Spare.size() < static_cast<size_t>(kMaxBlock))
            Spare.push_back(std::move(Window.front()));
        Window.pop_front();
        --Position;
        // The second row becomes the first, so the number goes up by one; 0 stays not known.
        if (WindowRecNo > 0)
            ++WindowRecNo;
        WindowAtStart = false;
    }
    // Above kMaxWindow a Position that the first loop leaves alone is at most 200, so this loop
    // can always finish the cut.
    while (static_cast<int>(Window.size()) > kMaxWindow && Position < static_cast<int>(Window.size()) - kMaxBlock) {
        if (Spare.size() < static_cast<size_t>(kMaxBlock))
            Spare.push_back(std::move(Window.back()));
        Window.pop_back();
        WindowAtEnd = false;
    }
}

// Statements

void Table::Data::BindFilter(sqlite3_stmt* statement, int& place) const
{
    // This test must stay the same as the one in WhereClause, or the values would not fit the
    // question marks. Filter values go first; place is left at the next free mark.
    if (!FilterOn || FilterSql.isEmpty())
        return;
    for (const Value& value : FilterValues)
        ::BindValue(statement, place++, value);
}

void Table::Data::BindKey(sqlite3_stmt* statement, int& place, const Row& key, int part) const
{
    // An ordinal below 0 stands for the row ID, which is not among the cells.
    const KeyPart& keyPart = Order[static_cast<size_t>(part)];
    if (keyPart.Ordinal < 0)
        sqlite3_bind_int64(statement, place++, key.Id);
    else
        cursor::BindCell(statement, place++, key, keyPart.Ordinal);
}

std::vector<bool> Table::Data::NullParts(const Row& key) const
{
    // A comparison with null is never true in SQL, so the ranges have to be told which parts of
    // the key are null. The row ID never is.
    std::vector<bool> nulls;
    nulls.reserve(Order.size());
    for (const KeyPart& part : Order)
        nulls.push_back(part.Ordinal >= 0 && key.Cells[static_cast<size_t>(part.Ordinal)].Type == SQLITE_NULL);
    return nulls;
}

QString Table::Data::WhereClause(const QString& condition) const
{
    // The filter goes first, as BindFilter expects, and in parentheses, so that an OR inside it
    // cannot undo the terms after it. The condition is joined as it stands, so a caller whose
    // condition contains OR must bring its own parentheses.
    QStringList terms;
    if (FilterOn && !FilterSql.isEmpty())
        terms << '(' + FilterSql + ')';
    if (!condition.isEmpty())
        terms << condition;
    return terms.isEmpty() ? QString() : " WHERE " + terms.join(" AND ");
}

// With reversed the rows come last one first, and the caller has to turn them round.
std::vector<Row> Table::Data::FetchOrdered(bool reversed, int limit, qint64 offset)
{
    const QString sql = "SELECT " + SelectList + " FROM " + QuotedTable + WhereClause({}) + " ORDER BY " +
                        cursor::OrderByList(Order, reversed) + (offset > 0 ? " LIMIT ? OFFSET ?" : " LIMIT ?");
    Statement run(*Db, sql);
    int place = 1;
    BindFilter(run.Handle(), place);
    sqlite3_bind_int(run.Handle(), place++, limit);
    if (offset > 0)
        sqlite3_bind_int64(run.Handle(), place++, offset);
    const int fieldCount = static_cast<int>(LayoutDef->Fields.size());
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(limit));
    while (run.Step())
        NewRow(rows).Read(run.Handle(), fieldCount);
    return rows;
}

// Rows come nearest to the key first on either side, so those before it are in reverse order. The
// filter's values, the parts of the key and the limit are bound in the order of the text.
std::vector<Row> Table::Data::FetchBeyond(const Row& key, Side side, int limit)
{
    const int fieldCount = static_cast<int>(LayoutDef->Fields.size());
    const QString orderBy = " ORDER BY " + cursor::OrderByList(Order, side == Side::Before) + " LIMIT ?";
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(limit));
    for (const KeyRange& range : cursor::RangesBeyond(Order, NullParts(key), side)) {
        const QString sql = "SELECT " + SelectList + " FROM " + QuotedTable + WhereClause(range.Condition) + orderBy;
        Statement run(*Db, sql);
        int place = 1;
        BindFilter(run.Handle(), place);
        for (const int part : range.Parts)
            BindKey(run.Handle(), place, key, part);
        sqlite3_bind_int(run.Handle(), place, limit - static_cast<int>(rows.size()));
        while (run.Step())
            NewRow(rows).Read(run.Handle(), fieldCount);
        // Stopping here is right only because the ranges come nearest first; a later range is
        // needed only when the earlier ones ran out.
        if (static_cast<int>(rows.size()) >= limit)
            break;
    }
    return rows;
}

std::optional<Row> Table::Data::FetchById(qint64 id, bool withFilter)
{
    // Every post reads its row back: the text is made once while the filter stays.
    if (FetchByIdFilterGeneration != FilterGeneration) {
        // Only the text with the filter goes out of date; the one at 0 does not mention it.
        FetchByIdSql[1].clear();
        FetchByIdFilterGeneration = FilterGeneration;
    }
    QString& sql = FetchByIdSql[withFilter ? 1 : 0];
    if (sql.isEmpty())
        sql = "SELECT " + SelectList + " FROM " + QuotedTable +
              (withFilter ? WhereClause("rowid = ?") : QString(" WHERE rowid = ?"));
    Statement run(*Db, sql);
    int place = 1;
    if (withFilter)
        BindFilter(run.Handle(), place);
    sqlite3_bind_int64(run.Handle(), place, id);
    if (!run.Step())
        return std::nullopt;
    Row row;
    row.Read(run.Handle(), static_cast<int>(LayoutDef->Fields.size()));
    return row;
}

// Adds up the counts of the ranges, so the ranges must not overlap. The key's row itself is not
// counted, which is why RecNo adds 1.
qint64 Table::Data::CountBefore(const Row& key)
{
    qint64 count = 0;
    for (const KeyRange& range : cursor::RangesBeyond(Order, NullParts(key), Side::Before)) {
        Statement run(*Db, "SELECT COUNT(*) FROM " + QuotedTable + WhereClause(range.Condition));
        int place = 1;
        BindFilter(run.Handle(), place);
        for (const int part : range.Parts)
            BindKey(run.Handle(), place, key, part);
        if (run.Step())
            count += sqlite3_column_int64(run.Handle(), 0);
    }
    return count;
}

// Steps

void Table::Data::LoadFirst()
{
    // Clearing BlockSize makes the block start at 25 even if the last walk went the same way.
    BlockSize = 0;
    const int limit = NextBlockSize(Side::After);
    std::vector<Row> rows = FetchOrdered(false, limit, 0);
    // Taken after the fetch, because Known uses the data version that the connection's last read
    // saw.
    WindowChangeCount = CurrentChangeCount(Freshness::Known);
    Window.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    Position = Window.empty() ? -1 : 0;
    WindowAtStart = true;
    // Only the elements were moved out, so the vector still has its size. Fewer rows than asked
    // for means that the table ends here.
    WindowAtEnd = static_cast<int>(rows.size()) < limit;
    WindowRecNo = 1;
    AtBof = true;
    AtEof = Window.empty();
}

void Table::Data::LoadLast()
{
    BlockSize = 0;
    const int limit = NextBlockSize(Side::Before);
    std::vector<Row> rows = FetchOrdered(true, limit, 0);
    WindowChangeCount = CurrentChangeCount(Freshness::Known);
    // The rows were read last one first; the reverse iterators put them back into the cursor's
    // order.
    Window.assign(std::make_move_iterator(rows.rbegin()), std::make_move_iterator(rows.rend()));
    Position = static_cast<int>(Window.size()) - 1;
    WindowAtEnd = true;
    WindowAtStart = static_cast<int>(rows.size()) < limit;
    // The number of the first row is known only if the block reached back to it. Otherwise RecNo
    // works it out when somebody asks.
    WindowRecNo = WindowAtStart ? 1 : 0;
    AtEof = true;
    AtBof = Window.empty();
}

// Does not look at staleness and leaves AtBof and AtEof alone; MoveBy sees to both. False means
// that there is no next row.
bool Table::Data::StepForward()
{
    if (Window.empty())
        return false;
    if (Position + 1 < static_cast<int>(Window.size())) {
        ++Position;
        return true;
    }
    if (WindowAtEnd)
        return false;
    const int limit = NextBlockSize(Side::After);
    std::vector<Row> rows = FetchBeyond(Window.back(), Side::After, limit);
    // A full block leaves the question open even if it ended exactly at the last row; the next
    // fetch then comes back empty and settles it.
    WindowAtEnd = static_cast<int>(rows.size()) < limit;
    if (rows.empty())
        return false;
    for (Row& row : rows)
        Window.push_back(std::move(row));
    ++Position;
    TrimWindow();
    return true;
}

bool Table::Data::StepBackward()
{
    if (Window.empty())
        return false;
    if (Position > 0) {
        --Position;
        return true;
    }
    if (WindowAtStart)
        return false;
    const int limit = NextBlockSize(Side::Before);
    std::vector<Row> rows = FetchBeyond(Window.front(), Side::Before, limit);
    WindowAtStart = static_cast<int>(rows.size()) < limit;
    if (rows.empty()) {
        // Nothing lies before the window, so its first row is number 1, whatever was known until
        // now.
        WindowRecNo = 1;
        return false;
    }
    // The rows come nearest first, so pushing them to the front one by one restores the order.
    for (Row& row : rows)
        Window.push_front(std::move(row));
    // The old first row was at 0 and now stands behind the new rows, and the step goes one back
    // from it: 25 new rows give Position 24.
    Position += static_cast<int>(rows.size()) - 1;
    // At the start the number is certain. Otherwise a known number goes down by the rows added,
    // 101 to 76 for 25 rows, and a result that would fall below 1 becomes 0, to be counted again.
    if (WindowAtStart)
        WindowRecNo = 1;
    else if (WindowRecNo > 0)
        WindowRecNo = std::max<qint64>(WindowRecNo - static_cast<qint64>(rows.size()), 0);
    TrimWindow();
    return true;
}

// True means that settling has already placed the cursor, so MoveBy takes no extra step for it;
// false means that the current row is still there, freshly read, and the step is yet to be made.
bool Table::Data::SettleStaleWindow(Side side)
{
    const Row* current = Current();
    if (!current) {
        LoadFirst();
        return !Window.empty();
    }
    // A copy, because SetWindowTo and SettleAfterRemoval both replace the window that current
    // points into.
    const Row anchor = *current;
    if (std::optional<Row> fresh = FetchById(anchor.Id, true)) {
        SetWindowTo(std::move(*fresh));
        return false;
    }
    // The current row is gone, or no longer in the filter: its neighbour in the direction of travel is the step.
    SettleAfterRemoval(anchor, side, false);
    return true;
}

// Puts the cursor on the neighbour of a row that is gone, in the direction of side if there is one
// and otherwise on the other side. The removed row must not be a reference into the window: its
// key is still needed after the erase.
void Table::Data::SettleAfterRemoval(const Row& removed, Side side, bool windowFresh)
{
    if (windowFresh && Current() && Current()->Id == removed.Id) {
        Window.erase(Window.begin() + Position);
        // After the erase the next row has moved into Position, while the previous one is at
        // Position - 1. If neither is in the window on that side, the window is read anew.
        const bool hasNext = side == Side::After ? Position < static_cast<int>(Window.size()) : Position > 0;
        if (hasNext) {
            if (side == Side::Before)
                --Position;
            AtBof = AtEof = false;
            return;
        }
    }
    const int limit = NextBlockSize(side);
    std::vector<Row> rows = FetchBeyond(removed, side, limit);
    Side landed = side;
    // Nothing is left in the wanted direction, so the neighbour on the other side is taken.
    if (rows.empty()) {
        landed = side == Side::After ? Side::Before : Side::After;
        rows = FetchBeyond(removed, landed, limit);
    }
    const qint64 stamp = CurrentChangeCount(Freshness::Known);
    if (rows.empty()) {
        ResetWindow();
        WindowChangeCount = stamp;
        return;
    }
    const bool complete = static_cast<int>(rows.size()) < limit;
    if (landed == Side::After) {
        Window.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        Position = 0;
        // Not looked into, only unknown: if nothing lies before these rows, the first step back
        // finds that out.
        WindowAtStart = false;
        WindowAtEnd = complete;
    } else {
        Window.assign(std::make_move_iterator(rows.rbegin()), std::make_move_iterator(rows.rend()));
        Position = static_cast<int>(Window.size()) - 1;
        WindowAtStart = complete;
        WindowAtEnd = false;
    }
    WindowRecNo = WindowAtStart ? 1 : 0;
    WindowChangeCount = stamp;
    // A flag is set only when the cursor had to turn back: a search forward that landed before the
    // removed row is at the end.
    AtBof = landed != side && side == Side::Before;
    AtEof = landed != side && side == Side::After;
}

// Moving

void Table::First()
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    if (Events.BeforeScroll)
        Events.BeforeScroll();
    d->LoadFirst();
    if (Events.AfterScroll)
        Events.AfterScroll();
}

void Table::Last()
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    if (Events.BeforeScroll)
        Events.BeforeScroll();
    d->LoadLast();
    if (Events.AfterScroll)
        Events.AfterScroll();
}

void Table::Next()
{
    MoveBy(1);
}

void Table::Prior()
{
    MoveBy(-1);
}

// Returns how many rows the cursor really moved, negative when it went back. Zero rows is no move
// and raises no events; a move stopped at the edge still raises both.
qint64 Table::MoveBy(qint64 rows)
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    if (rows == 0)
        return 0;
    if (Events.BeforeScroll)
        Events.BeforeScroll();
    const Side side = rows > 0 ? Side::After : Side::Before;
    const qint64 wanted = rows > 0 ? rows : -rows;
    qint64 moved = 0;
    if (wanted > kMaxWindow && !d->Window.empty()) {
        // A long way is one OFFSET from the row number, not thousands of steps.
        const qint64 from = RecNo();
        // From row 10 a move by 1000 in a table of 500 rows goes to 500 and counts 490; from row
        // 700 a move by -1000 goes to 1 and counts 699.
        const qint64 target = std::clamp<qint64>(from + rows, 1, RecordCount());
        d->LoadAt(target);
        moved = target > from ? target - from : from - target;
    } else {
        // Landing on the neighbour of a removed row already counts as one step, unless settling
        // ended at the edge in the direction of travel.
        if (d->IsStale(Data::Freshness::Throttled) && d->SettleStaleWindow(side))
            moved = d->Current() && !(side == Side::After ? d->AtEof : d->AtBof) ? 1 : 0;
        while (moved < wanted && (side == Side::After ? d->StepForward() : d->StepBackward()))
            ++moved;
    }
    if (moved > 0)
        d->AtBof = d->AtEof = false;
    // Falling short means that the cursor ran into the edge. It stays on the last row it reached,
    // and only the flag tells the caller that there was no further one.
    if (moved < wanted) {
        (side == Side::After ? d->AtEof : d->AtBof) = true;
        if (d->Window.empty())
            d->AtBof = d->AtEof = true;
    }
    if (Events.AfterScroll)
        Events.AfterScroll();
    return side == Side::After ? moved : -moved;
}

bool Table::Bof() const
{
    return !d->IsActive || d->AtBof;
}

bool Table::Eof() const
{
    return !d->IsActive || d->AtEof;
}

bool Table::IsEmpty() const
{
    if (!d->IsActive || !d->Db->IsOpen())
        return true;
    // The row being inserted counts, even if the table has no other.
    if (d->CurrentState == CursorState::Insert)
        return false;
    // Only a browsing cursor is reloaded here, so asking during an edit does not replace the
    // window under it.
    if (d->CurrentState == CursorState::Browse && d->IsStale())
        d->Reload();
    return d->Window.empty();
}

qint64 Table::RecordCount() const
{
    if (!d->IsActive || !d->Db->IsOpen())
        return 0;
    // Read before counting: if the table changes in between, the kept count has an old stamp and
    // the next call counts again.
    const qint64 stamp = d->CurrentChangeCount();
    if (d->Count >= 0 && d->CountChangeCount == stamp && d->CountGeneration == d->FilterGeneration)
        return d->Count;
    const QString where = d->WhereClause({});
    if (where.isEmpty()) {
        // Every cursor on the table shares the count of all its rows.
        d->Count = d->Db->RowCount(d->Name);
        d->CountChangeCount = stamp;
        d->CountGeneration = d->FilterGeneration;
        return d->Count;
    }
    Statement run(*d->Db, "SELECT COUNT(*) FROM " + d->QuotedTable + where);
    int place = 1;
    d->BindFilter(run.Handle(), place);
    d->Count = run.Step() ? sqlite3_column_int64(run.Handle(), 0) : 0;
    d->CountChangeCount = stamp;
    d->CountGeneration = d->FilterGeneration;
    return d->Count;
}

qint64 Table::RecNo() const
{
    const Row* current = d->Current();
    if (!d->IsActive || !d->Db->IsOpen() || !current || d->CurrentState == CursorState::Insert)
        return 0;
    // The kept number belongs to the window as it was read, so a stale window has its current row
    // counted directly and nothing is stored.
    if (d->IsStale())
        return d->CountBefore(*current) + 1;
    // At the end of the table the shared count is enough: 1000 rows and a window of 25 make its
    // first row 976, and Position 24 is row 1000. Elsewhere the rows before the window are
    // counted, once for each window.
    if (d->WindowRecNo == 0) {
        d->WindowRecNo = d->WindowAtEnd ? RecordCount() - static_cast<qint64>(d->Window.size()) + 1
                                        : d->CountBefore(d->Window.front()) + 1;
    }
    return d->WindowRecNo + d->Position;
}

// For row 100 the offset is 89 and the limit 35, so the window begins at row 90 and Position is
// 10. For row 5 the offset stops at 0 and Position is 4.
void Table::Data::LoadAt(qint64 recNo)
{
    const qint64 offset = std::max<qint64>(recNo - 1 - kRowsBehind, 0);
    BlockSize = 0;
    const int limit = kRowsBehind + NextBlockSize(Side::After);
    std::vector<Row> rows = FetchOrdered(false, limit, offset);
    WindowChangeCount = CurrentChangeCount(Freshness::Known);
    Window.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // If the table has become shorter than recNo, the cursor lands on the last row read; with no
    // rows at all Position is -1.
    Position = std::min(static_cast<int>(recNo - 1 - offset), static_cast<int>(Window.size()) - 1);
    WindowAtStart = offset == 0;
    WindowAtEnd = static_cast<int>(rows.size()) < limit;
    WindowRecNo = Window.empty() ? 0 : offset + 1;
    AtBof = AtEof = Window.empty();
}

// Numbers outside the table go to the nearest end, so 0 means the first row. An empty table is
// left alone without events.
void Table::SetRecNo(qint64 recNo)
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    const qint64 count = RecordCount();
    if (count == 0)
        return;
    const qint64 target = std::clamp<qint64>(recNo, 1, count);
    if (Events.BeforeScroll)
        Events.BeforeScroll();
    // A fresh window with a known number can serve the move without a statement; -1 sends it to
    // LoadAt.
    const qint64 inWindow = d->IsStale() || d->WindowRecNo == 0 ? -1 : target - d->WindowRecNo;
    if (inWindow >= 0 && inWindow < static_cast<qint64>(d->Window.size())) {
        d->Position = static_cast<int>(inWindow);
        d->AtBof = d->AtEof = false;
    } else {
        d->LoadAt(target);
    }
    if (Events.AfterScroll)
        Events.AfterScroll();
}

void Table::Data::Reload()
{
    const Row* current = Current();
    if (!current) {
        LoadFirst();
        return;
    }
    // A copy, since both branches below replace the window.
    const Row anchor = *current;
    if (std::optional<Row> fresh = FetchById(anchor.Id, true))
        SetWindowTo(std::move(*fresh));
    else
        SettleAfterRemoval(anchor, Side::After, false);
}

void Table::Refresh()
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    // Forgets the count even if the change count stands, so the next RecordCount asks again.
    d->Count = -1;
    d->Reload();
}
