/*
 * Turns a request for a row into a SELECT and, on a hit, moves the cursor to the row it returned.
 * Locate and Lookup share LocateRow, which sorts each field's value into a kind of condition,
 * keeps the SQL text for each shape of search, and binds by position. Locate, FindId and
 * LocateNextWhere pass their row to ScrollToRow, so the scroll events fire on a hit and not on a
 * miss; Lookup reads one cell and leaves the cursor alone. LocateNextWhere pages through a
 * caller's condition with FetchWhere, starting from the current row.
 */
#include "foundation/format.h"
#include "store/case_folding.h"
#include "store/table_data.h"
#include "store/table_sql.h"

#include <sqlite3.h>

#include <algorithm>

// Finding rows: by ID, by bookmark, and by the values of some fields. A search is one statement through the index
// of its fields, inside the filter, in the cursor's order; a miss leaves the cursor where it was.

using cursor::Row;

namespace {

/// Only A to Z differ under SQLite's NOCASE, so only they are folded.
QString FoldAscii(const QString& text)
{
    // Letters beyond ASCII pass through unchanged and the length stays the same, which lets
    // LocateRow replace just the last character of the result.
    QString folded = text;
    for (QChar& character : folded)
        if (character >= 'A' && character <= 'Z')
            character = QChar(character.unicode() + ('a' - 'A'));
    return folded;
}

// SQLite's substr counts characters, not UTF-16 units, so a surrogate pair must count once and its
// low half is skipped. The letter "a" followed by a character stored as a pair has size 3 but
// counts 2.
qint64 CodePoints(const QString& text)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++count;
    return count;
}

// The length is given in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite take its
// own copy, so the string need not outlive the call.
void BindText(sqlite3_stmt* statement, int place, const QString& text)
{
    sqlite3_bind_text16(statement, place, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

}  // namespace

// Bookmarks and finding

Bookmark Table::GetBookmark() const
{
    // During an insert the result is empty even if the window still stands on a row, so that row's
    // ID is not taken for the new one's.
    const Row* current = d->Current();
    if (!d->IsActive || !current || d->CurrentState == CursorState::Insert)
        return {};
    return {current->Id};
}

// An invalid bookmark is refused before FindId is called, so it raises no events. A bookmark whose
// row is deleted or hidden by the filter is a miss as well.
bool Table::GotoBookmark(const Bookmark& bookmark)
{
    return bookmark.IsValid() && FindId(bookmark.Id);
}

// Callers fetch the row first and come here only on a hit. The row is held apart from the window,
// so it stays usable whatever a BeforeScroll handler does to the window.
void Table::ScrollToRow(cursor::Row&& row)
{
    if (Events.BeforeScroll)
        Events.BeforeScroll();
    d->MoveToRow(std::move(row));
    if (Events.AfterScroll)
        Events.AfterScroll();
}

// The fetch runs inside the filter, so a row that exists but is filtered out counts as not found.
bool Table::FindId(qint64 id)
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    std::optional<Row> row = d->FetchById(id, true);
    if (!row)
        return false;
    ScrollToRow(std::move(*row));
    return true;
}

// Works in three passes: sort each value into a Kind and collect its bind values, find or build
// the SQL for that shape, then bind and step once. Only the last field can match by prefix, and
// only if it is text. The window is not touched, so Lookup can use this too.
std::optional<Row> Table::Data::LocateRow(const QStringList& fields, const QList<Value>& values, LocateOptions options)
{
    // An empty list is refused because a search without conditions would match the first row.
    if (fields.isEmpty() || fields.size() != values.size())
        Fail(EngineError::General, Format("Locate in table %s needs one value for each field", GivenName));

    // The value for one question mark. Binding goes by position alone, so this list must follow
    // the order in which the conditions below write their marks.
    struct Place {
        enum Kind { Field, Text, Number } kind;
        Value value;  ///< For a field: bound as the field stores it.
        int ordinal = 0;
        QString text;
        qint64 number = 0;
    };
    // The statement's text depends only on the fields, the kind of each condition and the options: it is made once
    // for each such shape while the filter and the order stay.
    enum Kind { IsNull, Equal, Range, RangeAndPrefix, Prefix, TextNoCase, TextExact, TextFolded, TextFoldedInRange };
    std::vector<Place> places;
    // They end up in an INDEXED BY clause, and SQLite refuses to prepare a statement whose named
    // index it cannot use. So a field belongs here only when its condition has an equality, IS
    // NULL or a range on the bare column, not when it has just a substr or CASEFOLD comparison.
    std::vector<int> ordinals;  ///< The fields whose condition an index can serve.
    // Two option flags come first, then a pair of ordinal and Kind for each field. A
    // case-insensitive partial search for "Smi" in field 3 gives {1, 1, 3, Range}.
    std::vector<int> shape{options.CaseInsensitive ? 1 : 0, options.PartialKey ? 1 : 0};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int ordinal = OrdinalOf(fields[i].trimmed());
        const FieldDef& field = LayoutDef->Fields[ordinal];
        const Value value = cursor::Normalized(values[i], field);
        const bool isText = field.Type == FieldType::String || field.Type == FieldType::Memo;
        Kind kind = Equal;
        if (value.IsNull()) {
            // An equality with null is never true in SQL, so null needs its own condition. It has
            // no question mark and adds nothing to places.
            kind = IsNull;
            ordinals.push_back(ordinal);
        } else if (!isText) {
            ordinals.push_back(ordinal);
            places.push_back({.kind = Place::Field, .value = value, .ordinal = ordinal});
        } else if (options.PartialKey && i == fields.size() - 1 && options.CaseInsensitive &&
                   !IsAsciiText(value.AsString())) {
            // Letters beyond ASCII, which NOCASE does not fold: the range of the prefix's ASCII beginning, and
            // then the prefix compared folded.
            const QString prefix = value.AsString();
            const auto range = NocaseRangeOfAsciiLead(prefix);
            // Without a range the field stays out of ordinals, and the substr comparison has to do
            // all the work.
            if (range) {
                places.push_back({.kind = Place::Text, .text = range->From});
                places.push_back({.kind = Place::Text, .text = range->Before});
                ordinals.push_back(ordinal);
            }
            // The length goes before the text, as in substr(column, 1, ?) = ?.
            places.push_back({.kind = Place::Number, .number = CodePoints(prefix)});
            places.push_back({.kind = Place::Text, .text = prefix});
            kind = range ? RangeAndPrefix : Prefix;
        } else if (options.PartialKey && i == fields.size() - 1) {
            // A prefix is a range of the index: from the folded prefix up to the folded prefix with its last
            // character raised by one, which holds exactly the texts that begin with it. NOCASE orders "A" to "Z"
            // as small letters, so the character after "@" is "[".
            const QString prefix = value.AsString(), folded = FoldAscii(prefix);
            const QChar last = folded.back();
            // The range is given up where the last unit cannot be raised: a high surrogate is only
            // half a character, 0xdfff would leave the low surrogates and break its pair, and
            // 0xffff would wrap to 0.
            const bool range = !last.isHighSurrogate() && last.unicode() != 0xdfff && last.unicode() != 0xffff;
            if (range) {
                // "Smith" gives the range from "smith" up to but not including "smiti"; a prefix
                // ending in "z" gets "{" in that place.
                const QChar next = last == '@' ? QChar('[') : QChar(last.unicode() + 1);
                places.push_back({.kind = Place::Text, .text = folded});
                places.push_back({.kind = Place::Text, .text = folded.chopped(1) + next});
                ordinals.push_back(ordinal);
            }
            // The range holds the prefix in any mix of ASCII case, which is already the answer
            // when case is ignored. An exact search adds a BINARY comparison: "Smith" binds
            // "smith", "smiti", 5 and "Smith", and "SMITHERS" drops out.
            const bool byPrefix = !options.CaseInsensitive || !range;
            if (byPrefix) {
                places.push_back({.kind = Place::Number, .number = CodePoints(prefix)});
                places.push_back({.kind = Place::Text, .text = prefix});
            }
            kind = range ? (byPrefix ? RangeAndPrefix : Range) : Prefix;
        } else if (options.CaseInsensitive && !IsAsciiText(value.AsString())) {
            // Every text that folds to the value begins with the value's ASCII beginning: a range of the index.
            const auto range = NocaseRangeOfAsciiLead(value.AsString());
            if (range) {
                places.push_back({.kind = Place::Text, .text = range->From});
                places.push_back({.kind = Place::Text, .text = range->Before});
                ordinals.push_back(ordinal);
            }
            // The range only narrows the rows to look at; this comparison under CASEFOLD decides.
            places.push_back({.kind = Place::Text, .text = value.AsString()});
            kind = range ? TextFoldedInRange : TextFolded;
        } else {
            ordinals.push_back(ordinal);
            places.push_back({.kind = Place::Text, .text = value.AsString()});
            kind = options.CaseInsensitive ? TextNoCase : TextExact;
            // An exact search has two marks for the same value: a comparison under the column's
            // own collation, which an index can serve, and a BINARY one that settles the case.
            if (!options.CaseInsensitive)
                places.push_back({.kind = Place::Text, .text = value.AsString()});
        }
        shape.push_back(ordinal);
        shape.push_back(kind);
    }

    // The filter's text and the order are part of every kept statement, so a change of either
    // makes them all useless. The filter's values are not in the text and are bound on each run.
    if (LocateSqlFilterGeneration != FilterGeneration || LocateSqlOrderGeneration != OrderGeneration) {
        LocateSql.clear();
        LocateSqlFilterGeneration = FilterGeneration;
        LocateSqlOrderGeneration = OrderGeneration;
    }
    // A new shape inserts an empty string, and the reference lets the code below fill the map's
    // own entry.
    QString& sql = LocateSql[shape];
    if (sql.isEmpty()) {
        QStringList conditions;
        // Starts after the two option flags and takes one pair at a time.
        for (size_t i = 2; i < shape.size(); i += 2) {
            const QString column = QuoteName(LayoutDef->Fields[shape[i]].Name);
            const QString collation = options.CaseInsensitive ? " COLLATE CASEFOLD" : " COLLATE BINARY";
            switch (static_cast<Kind>(shape[i + 1])) {
            case IsNull: conditions << column + " IS NULL"; break;
            case Equal:
            case TextNoCase: conditions << column + " = ?"; break;
            case TextExact: conditions << column + " = ?" << column + " = ? COLLATE BINARY"; break;
            case Range: conditions << column + " >= ? AND " + column + " < ?"; break;
            case RangeAndPrefix:
                conditions << column + " >= ? AND " + column + " < ?"
                           << "substr(" + column + ", 1, ?) = ?" + collation;
                break;
            case Prefix: conditions << "substr(" + column + ", 1, ?) = ?" + collation; break;
            case TextFolded: conditions << column + " = ? COLLATE CASEFOLD"; break;
            case TextFoldedInRange:
                conditions << column + " >= ? AND " + column + " < ?" << column + " = ? COLLATE CASEFOLD";
                break;
            }
        }
        // The first match in the current order, found through the index that begins with the most of the fields:
        // a plain WHERE would let SQLite take the filter's index, or the order's, and walk it until a row matches.
        sql = "SELECT " + SelectList + " FROM " + QuotedTable + KeyIndexClause(ordinals) +
              WhereClause(conditions.join(" AND ")) + " ORDER BY " + cursor::OrderByList(Order, false) + " LIMIT 1";
    }
    Statement run(*Db, sql);
    int place = 1;
    // WhereClause puts the filter before the search conditions, so its values take the first
    // places and leave place at the first mark of the search.
    BindFilter(run.Handle(), place);
    for (const Place& item : places) {
        switch (item.kind) {
        case Place::Field: cursor::BindValue(run.Handle(), place++, item.value, LayoutDef->Fields[item.ordinal]); break;
        case Place::Text: BindText(run.Handle(), place++, item.text); break;
        case Place::Number: sqlite3_bind_int64(run.Handle(), place++, item.number); break;
        }
    }
    if (!run.Step())
        return std::nullopt;
    Row row;
    row.Read(run.Handle(), static_cast<int>(LayoutDef->Fields.size()));
    return row;
}

QString Table::Data::KeyIndexClause(const std::vector<int>& ordinals) const
{
    // Looks the list up with find because an empty clause is a valid answer, worth keeping as much
    // as any other.
    const auto known = KeyIndexClauses.find(ordinals);
    if (known != KeyIndexClauses.end())
        return known->second;
    return KeyIndexClauses[ordinals] = BestKeyIndexClause(ordinals);
}

QString Table::Data::BestKeyIndexClause(const std::vector<int>& ordinals) const
{
    // Counts how many leading fields of each index are among the searched ones and stops at the
    // first that is not. For a search on A and B, an index on (B, A, C) covers 2, one on (A)
    // covers 1, and one on (C, A) covers 0.
    const IndexDef* best = nullptr;
    qsizetype bestCovered = 0;
    for (const int ordinal : ordinals)
        if (LayoutDef->Fields[ordinal].Type == FieldType::AutoInc)
            return {};  // The row's own key serves best.
    for (const IndexDef& index : LayoutDef->Indexes) {
        // INDEXED BY needs a name.
        if (index.Name.isEmpty())
            continue;
        qsizetype covered = 0;
        while (covered < index.Fields.size() &&
               std::find(ordinals.begin(), ordinals.end(), LayoutDef->FieldIndex(index.Fields[covered])) !=
                   ordinals.end())
            ++covered;
        // On a tie the index with fewer fields wins: for A and B, (A, B) beats (A, B, C). An index
        // that covers nothing is not taken, since best is still null then.
        if (covered > bestCovered || (covered == bestCovered && best && index.Fields.size() < best->Fields.size())) {
            best = &index;
            bestCovered = covered;
        }
    }
    if (!best || bestCovered == 0)
        return {};
    return " INDEXED BY " + QuoteName(IndexSqlName(TableRef::FromResolved(Name).Name, best->Name));
}

bool Table::Locate(const QStringList& fields, const QList<Value>& values, LocateOptions options)
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    std::optional<Row> row = d->LocateRow(fields, values, options);
    if (!row)
        return false;
    ScrollToRow(std::move(*row));
    return true;
}

// Unlike Locate it neither calls CheckBrowseMode nor scrolls. An empty optional means that no row
// matched, which differs from a matching row whose cell is null.
std::optional<Value> Table::Lookup(const QStringList& fields, const QList<Value>& values, const QString& resultField,
                                   LocateOptions options) const
{
    d->RequireActive();
    const int ordinal = d->OrdinalOf(resultField);
    std::optional<Row> row = d->LocateRow(fields, values, options);
    if (!row)
        return std::nullopt;
    return cursor::CellValue(*row, ordinal, d->LayoutDef->Fields[ordinal]);
}

// Returns at most limit rows that lie after the key in the cursor's order and meet the condition;
// a null key starts at the first row. The caller's values must be in the order of the question
// marks in its condition.
std::vector<Row> Table::Data::FetchWhere(const Row* key, const QString& condition, const QList<Value>& values,
                                         int limit)
{
    const int fieldCount = static_cast<int>(LayoutDef->Fields.size());
    const QString orderBy = " ORDER BY " + cursor::OrderByList(Order, false) + " LIMIT ?";
    // The parentheses keep an OR in the caller's condition from reaching past the filter and the
    // range.
    const QString extra = '(' + condition + ')';
    std::vector<Row> rows;
    auto run = [&](const QString& rangeCondition, const std::vector<int>& parts) {
        const QString where = rangeCondition.isEmpty() ? extra : '(' + rangeCondition + ") AND " + extra;
        Statement statement(*Db, "SELECT " + SelectList + " FROM " + QuotedTable + WhereClause(where) + orderBy);
        // Places run in the order the text is put together: filter, range, condition, limit.
        int place = 1;
        BindFilter(statement.Handle(), place);
        for (const int part : parts)
            BindKey(statement.Handle(), place, *key, part);
        for (const Value& value : values)
            ::BindValue(statement.Handle(), place++, value);
        // Each range asks only for what the earlier ones left: with 64 wanted and 40 found, the
        // limit is 24.
        sqlite3_bind_int(statement.Handle(), place, limit - static_cast<int>(rows.size()));
        while (statement.Step())
            NewRow(rows).Read(statement.Handle(), fieldCount);
    };
    if (!key) {
        run({}, {});
        return rows;
    }
    for (const cursor::KeyRange& range : cursor::RangesBeyond(Order, NullParts(*key), Side::After)) {
        run(range.Condition, range.Parts);
        if (static_cast<int>(rows.size()) >= limit)
            break;
    }
    return rows;
}

// Searches from the row after the current one to the end and then, with wrap, from the first row
// on. Without a current row it searches the whole table once, whatever wrap says.
bool Table::LocateNextWhere(const QString& condition, const QList<Value>& values, bool wrap,
                            const std::function<bool(const QList<Value>& fields)>& accept)
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    const Row* current = d->Current();
    // A copy, because Current points into the window and accept is the caller's code, which runs
    // during the search.
    const std::optional<Row> start = current ? std::optional<Row>(*current) : std::nullopt;
    const int fieldCount = static_cast<int>(d->LayoutDef->Fields.size());
    auto takes = [&](const Row& row) {
        if (!accept)
            return true;
        QList<Value> fields;
        fields.reserve(fieldCount);
        for (int ordinal = 0; ordinal < fieldCount; ++ordinal)
            fields << cursor::CellValue(row, ordinal, d->LayoutDef->Fields[static_cast<size_t>(ordinal)]);
        return accept(fields);
    };
    // Rows that the condition lets through but accept refuses are stepped over a block at a time.
    constexpr int kBlock = 64;
    std::optional<Row> found;
    auto search = [&](const Row* from, bool upToStart) {
        std::optional<Row> key = from ? std::optional<Row>(*from) : std::nullopt;
        while (true) {
            std::vector<Row> rows = d->FetchWhere(key ? &*key : nullptr, condition, values, kBlock);
            for (Row& row : rows) {
                // The starting row is tested before the search stops at it, so a wrapped search
                // can land where it began if nothing else matches. If that row no longer turns up,
                // the search ends at the last row instead.
                const bool isStart = upToStart && start && row.Id == start->Id;
                if (takes(row)) {
                    found = std::move(row);
                    return;
                }
                if (isStart)
                    return;
            }
            // A block that is not full was the last one. This also keeps back() below from meeting
            // an empty list.
            if (static_cast<int>(rows.size()) < kBlock)
                return;
            key = rows.back();
        }
    };
    if (start)
        search(&*start, false);
    if (!found && (wrap || !start))
        search(nullptr, true);
    if (!found)
        return false;
    ScrollToRow(std::move(*found));
    return true;
}
