/*
 * Opens and closes a table cursor and keeps its order, its filter and the access to its fields.
 * Table is a thin front for its Data object, which holds the state that these methods share. Open
 * loads the layout, builds the order from it, translates the filter and then loads the first rows;
 * a later change of order or filter on an open cursor loads the window anew. A Field stores no
 * value of its own but reads and writes through ValueAt and SetValueAt of its table.
 */
#include "store/table.h"

#include "foundation/format.h"
#include "store/dialect.h"
#include "store/table_data.h"
#include "store/table_sql.h"

#include <sqlite3.h>

using cursor::KeyPart;

// The cursor's life, its order, its filter and its fields. Moving is in table_moving.cpp, changing in
// table_editing.cpp.

const TableDef& Table::Data::EnsureLayout()
{
    // The layout is loaded once and kept until Attach drops it.
    if (LayoutDef)
        return *LayoutDef;
    // A name that does not resolve is tried as it was given; if that yields no fields either, the
    // error below shows the caller's own spelling.
    QString resolved = Db->ResolveTableName(GivenName);
    if (resolved.isEmpty())
        resolved = GivenName;
    TableDef layout = Db->TableLayout(resolved);
    if (layout.Fields.isEmpty())
        Fail(EngineError::UnknownTable, Format("Table '%s' not found", GivenName));
    Name = resolved;
    QuotedTable = ::QuotedTable(resolved);
    // The row ID comes first, so the field with ordinal n is column n + 1 of the select list.
    QStringList columns{"rowid"};
    for (const FieldDef& field : layout.Fields)
        columns << QuoteName(field.Name);
    SelectList = columns.join(", ");
    // These texts depend on the table's name and fields, so none of them may outlive a change of
    // layout.
    InsertSql.clear();
    UpdateSql.clear();
    KeyIndexClauses.clear();
    LocateSql.clear();
    FetchByIdSql[0].clear();
    FetchByIdSql[1].clear();
    // Stored last, so that a failure above leaves LayoutDef unset and the next call starts over.
    LayoutDef = std::move(layout);
    return *LayoutDef;
}

sqlite3* Table::Data::Handle() const
{
    return Db->Handle();
}

void Table::Data::RequireActive() const
{
    if (!IsActive)
        Fail(EngineError::General, Format("Cannot perform this operation on the closed table %s", GivenName));
    if (!Db->IsOpen())
        Fail(EngineError::General,
             Format("Cannot perform this operation on table %s: its database is closed", GivenName));
}

void Table::Data::Fail(EngineError code, const QString& message) const
{
    throw EDatabaseError(code, message);
}

const FieldDef& Table::Data::FieldOf(int ordinal) const
{
    if (!LayoutDef || ordinal < 0 || ordinal >= LayoutDef->Fields.size())
        Fail(EngineError::UnknownField, Format("Field number %d not found in table %s", ordinal, GivenName));
    return LayoutDef->Fields[ordinal];
}

// Without a layout no name is found, so callers load it first.
int Table::Data::OrdinalOf(const QString& name) const
{
    const int ordinal = LayoutDef ? LayoutDef->FieldIndex(name) : -1;
    if (ordinal < 0)
        Fail(EngineError::UnknownField, Format("Field '%s' not found", name));
    return ordinal;
}

// Turns the index name, or failing that the field names, into the list of key parts. The list
// always ends with the row ID, which is unique, so rows with equal keys still have one fixed
// sequence.
void Table::Data::BuildOrder()
{
    const TableDef& layout = EnsureLayout();
    QStringList fields;
    bool descending = false;
    if (!OrderIndexName.isEmpty()) {
        const IndexDef* index = layout.FindIndex(OrderIndexName);
        if (!index)
            Fail(EngineError::General, Format("Index '%s' not found in table %s", OrderIndexName, GivenName));
        fields = index->Fields;
        descending = index->Descending;
    } else if (!OrderFieldNames.isEmpty()) {
        fields = OrderFieldNames.split(';', Qt::SkipEmptyParts);
    }

    std::vector<KeyPart> order;
    for (const QString& name : std::as_const(fields)) {
        const int ordinal = OrdinalOf(name.trimmed());
        const FieldDef& field = layout.Fields[ordinal];
        // The ID column is the row's own key, and the last part of every order.
        if (field.Type == FieldType::AutoInc) {
            // Parts after the row ID could never decide anything, so the loop stops:
            // "Name;Index;City", with Index as the AutoInc field, gives Name and rowid. Ordinal -1
            // marks the part that is the row ID.
            order.push_back({.Expression = "rowid", .Ordinal = -1, .Descending = descending, .CanBeNull = false});
            break;
        }
        order.push_back({.Expression = QuoteName(field.Name),
                         .Ordinal = ordinal,
                         .Descending = descending,
                         .CanBeNull = !field.Required});
    }
    // An ordinal of 0 or more at the end means that the last part is an ordinary field. The row ID
    // added here ascends even when the index descends.
    if (order.empty() || order.back().Ordinal >= 0)
        order.push_back({.Expression = "rowid", .Ordinal = -1, .Descending = false, .CanBeNull = false});
    // Order is replaced only when the new list is complete, so an unknown index or field name
    // leaves the old one in force.
    Order = std::move(order);
    ++OrderGeneration;
}

void Table::Data::SetOrder(Table& table, const QString& indexName, const QString& fieldNames)
{
    if (IsActive)
        CheckBrowseMode(table);
    const QString oldIndex = OrderIndexName, oldFields = OrderFieldNames;
    OrderIndexName = indexName;
    OrderFieldNames = fieldNames;
    // A closed table only notes the names; Open checks them when it builds the order.
    if (!IsActive)
        return;
    try {
        BuildOrder();
    } catch (const EDatabaseError&) {
        // BuildOrder has not touched Order when it throws, so putting the names back restores the
        // former state in full.
        OrderIndexName = oldIndex;
        OrderFieldNames = oldFields;
        throw;
    }
    // The same row stays current; its neighbours are those of the new order.
    const cursor::Row* current = Current();
    // The row is fetched again by its ID; if it is no longer found, the cursor goes to the first
    // row instead.
    std::optional<cursor::Row> row = current ? FetchById(current->Id, true) : std::nullopt;
    if (row)
        SetWindowTo(std::move(*row));
    else
        LoadFirst();
}

// Table

Table::Table(Database& database, const QString& tableName) : d(std::make_unique<Data>())
{
    // Only a pointer is kept, so the database must outlive the table.
    d->Db = &database;
    d->GivenName = tableName;
}

Table::Table(Database& database) : d(std::make_unique<Data>())
{
    d->Db = &database;
}

// Defined here, where Data is a complete type, as deleting it through the pointer requires.
Table::~Table() = default;

// Drops the layout, so references that Layout() gave end here. The filter text and the order names
// are kept and are applied to the new table's layout at the next Open, which raises if a name does
// not exist there.
void Table::Attach(const QString& tableName)
{
    Close();
    d->GivenName = tableName;
    d->Name.clear();
    d->LayoutDef.reset();
    d->FilterTranslated = false;
}

Database& Table::GetDatabase() const
{
    return *d->Db;
}

QString Table::TableName() const
{
    return d->Name.isEmpty() ? d->GivenName : d->Name;
}

const TableDef& Table::Layout() const
{
    return d->EnsureLayout();
}

void Table::Open()
{
    if (d->IsActive)
        return;
    // Layout, order and filter can each raise, and they come before IsActive is set, so a failure
    // in them leaves the table closed.
    d->EnsureLayout();
    d->BuildOrder();
    // A filter given before the layout was known is translated now; blank text gives empty SQL.
    if (!d->FilterTranslated) {
        TranslatedStatement filter;
        if (!d->FilterText.trimmed().isEmpty())
            filter = TranslateFilter(d->FilterText, *d->LayoutDef);
        d->FilterSql = filter.Sql;
        d->FilterValues = filter.Values;
        d->FilterTranslated = true;
        ++d->FilterGeneration;
    }
    d->IsActive = true;
    d->CurrentState = CursorState::Browse;
    d->Count = -1;
    d->LoadFirst();
    // The handler runs last, when the rows are loaded and fields can be read.
    if (Events.AfterOpen)
        Events.AfterOpen();
}

// Values set but not posted are discarded. Layout, order and filter remain for the next Open.
void Table::Close()
{
    if (!d->IsActive)
        return;
    d->IsActive = false;
    d->CurrentState = CursorState::Inactive;
    d->Buffer.clear();
    d->Changed.clear();
    d->ResetWindow();
    d->Count = -1;
}

bool Table::Active() const
{
    return d->IsActive;
}

CursorState Table::State() const
{
    return d->CurrentState;
}

// Order

void Table::SetIndexName(const QString& name)
{
    // The empty second name clears any field order, as BuildOrder would otherwise have two
    // sources; SetIndexFieldNames does the reverse.
    d->SetOrder(*this, name, {});
}

QString Table::IndexName() const
{
    return d->OrderIndexName;
}

void Table::SetIndexFieldNames(const QString& fields)
{
    d->SetOrder(*this, {}, fields);
}

QString Table::IndexFieldNames() const
{
    return d->OrderFieldNames;
}

// Filter

void Table::SetFilter(const QString& text)
{
    // The same text is worked through again only if the layout has become known since and the text
    // is still untranslated.
    if (text == d->FilterText && (d->FilterTranslated || !d->LayoutDef))
        return;
    // The text is read as soon as the layout is known, so that a bad one changes nothing.
    TranslatedStatement filter;
    const bool translate = d->LayoutDef.has_value() && !text.trimmed().isEmpty();
    if (translate)
        filter = TranslateFilter(text, *d->LayoutDef);
    if (d->IsActive)
        d->CheckBrowseMode(*this);
    d->FilterText = text;
    d->FilterSql = filter.Sql;
    d->FilterValues = filter.Values;
    // Without a layout this stays false, which tells Open to do the translation.
    d->FilterTranslated = d->LayoutDef.has_value();
    // With filtering off the new text is only kept, and the rows shown stay as they are.
    if (d->FilterOn) {
        ++d->FilterGeneration;
        if (d->IsActive)
            d->LoadFirst();
    }
}

QString Table::Filter() const
{
    return d->FilterText;
}

void Table::SetFiltered(bool filtered)
{
    if (filtered == d->FilterOn)
        return;
    if (d->IsActive)
        d->CheckBrowseMode(*this);
    // The switch and the generation change before LoadFirst, which moves the cursor to the first
    // row under the new setting.
    d->FilterOn = filtered;
    ++d->FilterGeneration;
    if (d->IsActive)
        d->LoadFirst();
}

bool Table::Filtered() const
{
    return d->FilterOn;
}

// Fields

int Table::FieldCount() const
{
    return static_cast<int>(d->EnsureLayout().Fields.size());
}

Field Table::FieldAt(int ordinal)
{
    d->EnsureLayout();
    return Field(*this, d->FieldOf(ordinal), ordinal);
}

Field Table::FieldByName(const QString& name)
{
    d->EnsureLayout();
    const int ordinal = d->OrdinalOf(name);
    return Field(*this, d->LayoutDef->Fields[ordinal], ordinal);
}

// An unknown name gives nullopt here, where FieldByName raises.
std::optional<Field> Table::FindField(const QString& name)
{
    const int ordinal = d->EnsureLayout().FieldIndex(name);
    if (ordinal < 0)
        return std::nullopt;
    return Field(*this, d->LayoutDef->Fields[ordinal], ordinal);
}

// Reading a closed table or one without a current row gives a null value rather than an error.
// While a row is edited or inserted the value comes from Buffer, so callers see what has been set
// but not yet posted.
Value Table::ValueAt(int ordinal) const
{
    if (!d->IsActive)
        return {};
    const FieldDef& field = d->FieldOf(ordinal);
    if (d->CurrentState == CursorState::Edit || d->CurrentState == CursorState::Insert)
        return d->Buffer[ordinal];
    const cursor::Row* row = d->Current();
    return row ? cursor::CellValue(*row, ordinal, field) : Value();
}

void Table::SetValueAt(int ordinal, const Value& value)
{
    d->RequireActive();
    const FieldDef& field = d->FieldOf(ordinal);
    if (d->CurrentState != CursorState::Edit && d->CurrentState != CursorState::Insert)
        d->Fail(EngineError::General, Format("Table %s is not in edit or insert mode", TableName()));
    // Normalized before it is compared, so that both sides have the stored form.
    const Value stored = cursor::Normalized(value, field);
    d->Buffer[ordinal] = stored;
    // An insert has no earlier row to compare with, so a value counts as changed when it is not
    // null. In an edit the comparison is with the original row: setting 5 to 7 marks the field,
    // and setting it back to 5 clears the mark.
    if (d->CurrentState == CursorState::Insert)
        d->Changed[static_cast<size_t>(ordinal)] = !stored.IsNull();
    else
        d->Changed[static_cast<size_t>(ordinal)] = stored != cursor::CellValue(d->Original, ordinal, field);
}

bool Table::Modified() const
{
    // Worked out from the marks on each call, so undoing the last change by hand makes this false
    // again; after Close there are no marks.
    return std::find(d->Changed.begin(), d->Changed.end(), true) != d->Changed.end();
}

// Field

QString Field::DisplayLabel() const
{
    return m_def->Label.isEmpty() ? m_def->Name : m_def->Label;
}

Value Field::AsValue() const
{
    // Asked of the table each time, so one Field can be kept while the cursor moves and gives the
    // current row's value.
    return m_table->ValueAt(m_ordinal);
}

QString Field::AsString() const
{
    const Value value = AsValue();
    // NULL is left to the Value's own text, so that it does not show as "False".
    if (m_def->Type == FieldType::Boolean && !value.IsNull())
        return value.AsBoolean() ? "True" : "False";
    return value.AsString();
}

qint64 Field::AsInteger() const
{
    return AsValue().AsInteger();
}

bool Field::AsBoolean() const
{
    return AsValue().AsBoolean();
}

double Field::AsFloat() const
{
    return AsValue().AsFloat();
}

DateTime Field::AsDateTime() const
{
    return AsValue().AsDateTime();
}

bool Field::IsNull() const
{
    return AsValue().IsNull();
}

void Field::SetValue(const Value& value)
{
    // The table must be in edit or insert mode, or SetValueAt raises.
    m_table->SetValueAt(m_ordinal, value);
}
